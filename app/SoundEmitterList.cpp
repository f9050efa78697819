/*
 * Turns positions in the world into a volume and a stereo pan, and starts or stops looping sounds
 * as the listener moves. Update stores the listener and its inverse matrix, then runs each emitter
 * through PlaceSound; PlaySoundAt reuses that stored listener for one-shot sounds. An emitter's
 * channel field is its whole playing state: kNoChannel means silent, anything else is the channel
 * to adjust or stop.
 */
#include "app/SoundEmitterList.h"

#include "app/RefManager.h"
#include "platform/media/SoundLibrary.h"

#include <algorithm>
#include <cmath>

namespace
{
SoundSample* ToSample(ResourceId id)
{
    return FromId<SoundSample>(id);
}
} // namespace

SoundPlacement PlaceSound(const Vec3& listenerPosition, const Matrix& listenerInverse, const Vec3& position,
                          int volume, float radius)
{
    // Starts as out of range, volume 0 and centred, so the early returns below report silence.
    SoundPlacement placement;
    // A radius of zero or less has no inside: nothing would be heard, and the falloff
    // below would divide by it.
    if (!(radius > 0.0f))
    {
        // The negated test also sends a NaN radius here, which "radius <= 0" would let through.
        return placement;
    }
    const Vec3 offset = position - listenerPosition;
    const float distance = Vec3Length(offset);
    // A sound exactly at its radius still counts as in range, with a loudness of 0.
    if (!std::isfinite(distance) || distance > radius)
    {
        return placement;
    }
    placement.inRange = true;

    // Only the direction is transformed, because the offset is already relative to the listener.
    const float side = Vec3TransformNormal(offset, listenerInverse).x;
    // Pan reaches its limit at half the radius. With radius 10 and a side of 2.5, p is 0.5 and the
    // pan 192; from a side of 5 onwards it stays at 256.
    float p = 2.0f * side / radius;
    // std::clamp would pass a NaN on, and converting that to int is undefined, so anything not
    // finite becomes the centre.
    p = std::isfinite(p) ? std::clamp(p, -1.0f, 1.0f) : 0.0f;
    placement.pan = ClampSoundPan(static_cast<int>(128.0f * p + 128.0f));

    // At distance 5 of radius 20, a volume of 200 gives 0.75 * 200 = 150.
    const float loudness = (1.0f - distance / radius) * static_cast<float>(volume);
    placement.volume = static_cast<int>(std::clamp(loudness, 0.0f, 255.0f));
    return placement;
}

SoundEmitter::SoundEmitter(RefManager* cache, ResourceId sample, float radius, int volume,
                           const Vec3& position)
    : cache(cache), sample(sample), radius(radius), volume(volume), position(position)
{
}

SoundEmitter::~SoundEmitter()
{
    if (channel != kNoChannel)
    {
        // The channel goes quiet before the sample's reference is given back, so it is not left
        // playing a sample that may be gone.
        GetSoundLibrary().StopChannel(channel);
    }
    if (cache != nullptr)
    {
        cache->ReleaseSample(sample);
    }
}

SoundEmitterList::SoundEmitterList(RefManager* cache)
    : emitters(std::make_unique<PointerList<SoundEmitter>>()), cache(cache)
{
}

SoundEmitterList::~SoundEmitterList()
{
    Clear();
}

SoundEmitter* SoundEmitterList::Add(const Vec3& position, const std::string& sampleFile, int volume,
                                    float radius)
{
    // Without a cache the emitter carries id 0, and its destructor then has nothing to release.
    const ResourceId sample = cache != nullptr ? cache->AddSample(sampleFile, true) : 0;
    return emitters->AddToFront(new SoundEmitter(cache, sample, radius, volume, position));
}

void SoundEmitterList::Remove(SoundEmitter* emitter)
{
    for (auto* node = emitters->Head(); node != nullptr; node = node->next)
    {
        if (node->element == emitter)
        {
            emitters->Remove(node);
            // Leaves at once, since the loop step would read node->next from a node just removed.
            return;
        }
    }
}

void SoundEmitterList::Clear()
{
    emitters->Clear();
}

void SoundEmitterList::Update(const Vec3& position, const Matrix& matrix)
{
    listenerPosition = position;
    listenerMatrix = matrix;
    // Inverted once per update and shared by all emitters and by later PlaySoundAt calls.
    listenerInverse = MatrixInverse(matrix);
    for (auto* node = emitters->Head(); node != nullptr; node = node->next)
    {
        UpdateEmitter(*node->element);
    }
}

void SoundEmitterList::UpdateEmitter(SoundEmitter& emitter)
{
    SoundLibrary& library = GetSoundLibrary();
    const SoundPlacement placement =
        PlaceSound(listenerPosition, listenerInverse, emitter.position, emitter.volume, emitter.radius);
    if (!placement.inRange)
    {
        if (emitter.channel != kNoChannel)
        {
            library.StopChannel(emitter.channel);
            // Forgetting the channel is what lets the sound start again on return, and keeps the
            // destructor from stopping it a second time.
            emitter.channel = kNoChannel;
        }
        return;
    }
    // A sound already playing carries on; it restarts only after leaving and coming back.
    if (emitter.channel == kNoChannel)
    {
        // When no channel is free this stays kNoChannel, so the next Update tries again.
        emitter.channel = library.PlaySample(ToSample(emitter.sample));
    }
    if (emitter.channel != kNoChannel)
    {
        library.SetChannelVolume(emitter.channel, placement.volume);
        library.SetChannelPan(emitter.channel, placement.pan);
    }
}

// Volume and pan are set once at the start; unlike an emitter, the sound does not follow later
// listener moves.
int SoundEmitterList::PlaySoundAt(ResourceId sample, const Vec3& position, int volume, float radius)
{
    const SoundPlacement placement = PlaceSound(listenerPosition, listenerInverse, position, volume, radius);
    if (!placement.inRange)
    {
        return kNoChannel;
    }
    SoundLibrary& library = GetSoundLibrary();
    const int channel = library.PlaySample(ToSample(sample));
    if (channel != kNoChannel)
    {
        library.SetChannelVolume(channel, placement.volume);
        library.SetChannelPan(channel, placement.pan);
    }
    return channel;
}

void PlayOnFreeChannel(ResourceId sample)
{
    if (sample != 0)
        GetSoundLibrary().PlaySample(FromId<SoundSample>(sample));
}
