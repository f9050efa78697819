/*
 * Drives the animation state of one model instance and passes it to the shared mesh for drawing.
 * Load fetches the mesh, reads the list and sets a first pose; after that the play, queue, blend
 * and pose calls edit one channel queue, which the render and tag calls hand to the mesh. Update
 * moves that queue forward: it starts waiting channels, advances each one, collects key events and
 * drops channels that a completed fade has covered. The calls that take a name look up its index
 * and share the index-based path, so an unknown name ends at the same range check as a bad index.
 */
#include "engine/morph/AnimatedModel.h"

#include "app/CacheList.h"
#include "app/RefManager.h"
#include "engine/mesh/AnimationListText.h"
#include "engine/morph/AnimatedMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Has static storage, so the tag getters can return a reference to it when there is no mesh or no
// such tag.
const std::string kNoText;

// Wraps one step before the last frame, so lastFrame itself is not returned while a range has
// several frames: with a range of 10 to 20, frame 18 gives 19 and frame 19 gives 10.
int NextAfter(const AnimatedMeshChannel& c)
{
    return c.currentFrame + 1 < c.lastFrame ? c.currentFrame + 1 : c.firstFrame;
}

// Seconds until a started channel reaches its last frame; 0 right after it wrapped.
float TimeLeft(const AnimatedMeshChannel& c)
{
    if (c.looped)
        return 0.0f;
    // With lastFrame 20, currentFrame 15, fraction 0.5 and frameTime 1/30, 4.5 frames remain,
    // which is 0.15 seconds.
    return (static_cast<float>(c.lastFrame - c.currentFrame) - c.fraction) * c.frameTime;
}

// Tells whether a step from before to after touches key time t, both ends included. An after below
// before means the channel wrapped, so the step covers two pieces: going from 18.5 to 11, keys at
// 19 and 10.5 fire and a key at 15 does not.
bool KeyFires(float before, float after, float t)
{
    return (before <= t && (after >= t || after < before)) || (before > t && after >= t && after < before);
}
} // namespace

AnimatedModel::AnimatedModel(RefManager& cacheIn, const Settings& settingsIn)
    : cache(cacheIn), settings(settingsIn)
{
}

AnimatedModel::~AnimatedModel()
{
    animations.clear();
    ClearChannels();
    // Gives back the reference that Load took; without a loaded mesh there is none to return.
    if (mesh)
        cache.ReleaseAnimatedMesh(IdOf(mesh));
}

void AnimatedModel::Load(GraphicsDevice* device, const std::string& modelPath, std::string modelFolder,
                         std::string listPath)
{
    modelFolder = AnimationModelFolder(modelPath, modelFolder);
    // A mesh already held is kept, so repeated loads still take only one reference. The mesh has
    // to be in place before the list is read, because the list's frame numbers are converted with
    // the mesh's reduction factor.
    if (!mesh)
        mesh = FromId<AnimatedMesh>(cache.AddAnimatedMesh(device, modelPath, modelFolder));
    ReadAnimationList(AnimationListPath(modelFolder, listPath));
    SetPoseAtTime(0, 0.0f);
}

// Builds a channel resting on the first frame, neither started nor queued; the callers set that.
// The index is not checked here, so callers must do it first. For a speed of 30 and a factor of 2,
// rate is 60 frames per second and frameTime is 1/60 second.
AnimatedMeshChannel AnimatedModel::MakeChannel(int index, bool looping, float speedFactor) const
{
    const AnimationRecord& record = *animations[static_cast<size_t>(index)];
    AnimatedMeshChannel c;
    c.animationIndex = index;
    c.firstFrame = static_cast<int>(record.firstFrame);
    c.lastFrame = static_cast<int>(record.lastFrame);
    c.currentFrame = c.nextFrame = c.firstFrame;
    c.rate = record.speed * speedFactor;
    // A factor of 0 steps at the normal pace with a fraction that stays 0.
    c.frameTime = 1.0f / record.speed;
    if (speedFactor != 0.0f)
        c.frameTime = 1.0f / speedFactor / record.speed;
    c.looping = looping;
    return c;
}

void AnimatedModel::PlayAnimation(int index, bool looping, float speedFactor)
{
    if (!ValidIndex(index))
        return;
    ClearChannels();
    AnimatedMeshChannel c = MakeChannel(index, looping, speedFactor);
    c.started = true;
    // MakeChannel leaves nextFrame equal to the current frame, so a channel that starts now needs
    // its real successor.
    c.nextFrame = NextAfter(c);
    channels.push_front(c);
}

void AnimatedModel::PlayAnimationByName(const std::string& name, bool looping, float speedFactor)
{
    PlayAnimation(FindAnimation(name), looping, speedFactor);
}

void AnimatedModel::QueueAnimation(int index, bool looping, float crossFade, float speedFactor)
{
    if (!ValidIndex(index))
        return;
    AnimatedMeshChannel c = MakeChannel(index, looping, speedFactor);
    c.waiting = true;
    // Written as a negation so that NaN is replaced too, along with zero and negative values.
    if (!(crossFade > 0.0f))
        crossFade = 0.0001f;
    // The duration has a second use: Update compares it with the time left on the channel behind
    // to decide when this one starts.
    c.fadeInTimeLeft = c.fadeInDuration = crossFade;
    c.weight = 1.0f;
    channels.push_front(c);
}

void AnimatedModel::QueueAnimationByName(const std::string& name, bool looping, float crossFade,
                                         float speedFactor)
{
    QueueAnimation(FindAnimation(name), looping, crossFade, speedFactor);
}

// Starts the new channel at once and leaves the older ones behind it, where they stay until Update
// sees the fade complete.
void AnimatedModel::BlendToAnimation(int index, bool looping, float crossFade, float speedFactor)
{
    if (!ValidIndex(index))
        return;
    AnimatedMeshChannel c = MakeChannel(index, looping, speedFactor);
    c.started = true;
    c.nextFrame = NextAfter(c);
    // Without a fade-in the new channel would keep weight 1 for ever and never hide the
    // older ones; the queue's own minimum is used instead.
    if (!(crossFade > 0.0f))
        crossFade = 0.0001f;
    c.fadeInTimeLeft = c.fadeInDuration = crossFade;
    c.weight = 1.0f;
    channels.push_front(c);
}

void AnimatedModel::BlendToAnimationByName(const std::string& name, bool looping, float crossFade,
                                           float speedFactor)
{
    BlendToAnimation(FindAnimation(name), looping, crossFade, speedFactor);
}

void AnimatedModel::SetPoseAtTime(int index, float time)
{
    if (!ValidIndex(index))
        return;
    const float r = mesh ? mesh->GetReductionFactor() : 1.0f;
    // Cleared only after the index check, so a bad index leaves the current pose alone.
    ClearChannels();
    const AnimationRecord& record = *animations[static_cast<size_t>(index)];
    const auto first = static_cast<double>(record.firstFrame);
    const auto last = static_cast<double>(record.lastFrame);
    double position = static_cast<double>(r) * time + first;
    // An infinite or NaN time falls back to the first frame, since it could not be converted to a
    // frame number below.
    if (!std::isfinite(position))
        position = first;
    // Past the end wraps by whole spans; a span of 0 (or less) has nothing to wrap by and
    // stays on its last frame.
    if (position > last)
    {
        const double span = last - first;
        // For a range of 10 to 20, position 35 is 15 past the end, so two spans come off and 15
        // remains. A position exactly on 20 is not wrapped.
        position = span > 0.0 ? position - std::ceil((position - last) / span) * span : last;
    }
    // Negative times hold on the first frame instead of wrapping. The bounds are sorted because
    // std::clamp requires low not above high, and first may exceed last.
    position = std::clamp(position, std::min(first, last), std::max(first, last));
    const double frame = std::floor(position);
    AnimatedMeshChannel c = MakeChannel(index, false, 1.0f);
    c.currentFrame = static_cast<int>(frame);
    // Unlike NextAfter, this lets the last frame be reached: in a range of 10 to 20, frame 19
    // leads to 20, and 20 leads back to 10.
    c.nextFrame = frame + 1.0 > last ? c.firstFrame : c.currentFrame + 1;
    c.fraction = static_cast<float>(position - frame);
    // Keeps the elapsed seconds in step with the fraction; a rate of 0 would divide by zero.
    c.elapsed = c.rate > 0.0f ? c.fraction / c.rate : 0.0f;
    c.started = false;
    channels.push_front(c);
}

void AnimatedModel::ClearQueuedAnimations()
{
    std::erase_if(channels, [](const AnimatedMeshChannel& c) { return c.waiting; });
}

void AnimatedModel::ClearChannels()
{
    channels.clear();
}

// Copies only the queue. Channels refer to animations by index, so the result makes sense only
// when both models have matching lists.
void AnimatedModel::CopyAnimationState(const AnimatedModel& other)
{
    if (&other == this)
        return;
    channels = other.channels;
}

void AnimatedModel::Update(float dt)
{
    // Events last for one update, so they must be read before the next call.
    firedKeys.clear();
    bool hideOlder = false;
    for (size_t k = 0; k < channels.size(); ++k)
    {
        AnimatedMeshChannel& c = channels[k];
        if (c.waiting)
        {
            // Stays true when nothing is behind, or when the channel behind is neither waiting nor
            // started, such as a pose from SetPoseAtTime.
            bool start = true;
            if (k + 1 < channels.size())
            {
                const AnimatedMeshChannel& behind = channels[k + 1];
                // Queued channels start in order, oldest first. The walk runs from newest to
                // oldest, so a channel behind that starts in this pass is noticed by the one in
                // front in the next update at the earliest.
                if (behind.waiting)
                    start = false;
                else if (behind.started)
                    // Seconds against seconds: the time the older channel has left against
                    // this one's cross-fade.
                    start = TimeLeft(behind) <= c.fadeInDuration;
            }
            if (start)
            {
                c.started = true;
                c.waiting = false;
                c.nextFrame = NextAfter(c);
            }
        }

        const float before = static_cast<float>(c.currentFrame) + c.fraction;
        c.Update(dt);
        const float after = static_cast<float>(c.currentFrame) + c.fraction;
        // The queue is public and can be copied from another model, so the index is checked again
        // before the list is used.
        if (ValidIndex(c.animationIndex))
        {
            const AnimationRecord& record = *animations[static_cast<size_t>(c.animationIndex)];
            for (size_t e = 0; e < record.keyTimes.size(); ++e)
                if (KeyFires(before, after, record.keyTimes[e]))
                    firedKeys.push_back(record.keyNames[e]);
        }
        // Tested before this channel's own fade is looked at, so a channel that completes its fade
        // hides those behind it but not itself. Hidden channels have still advanced and fired
        // their keys in this pass.
        if (hideOlder)
            c.finished = true;
        if (c.fadeInDone)
            hideOlder = true;
    }
    // The newest channel is kept even when finished, so the model does not lose its pose. The size
    // check also keeps begin() + 1 valid.
    if (channels.size() > 1)
        channels.erase(std::remove_if(channels.begin() + 1, channels.end(),
                                      [](const AnimatedMeshChannel& c) { return c.finished; }),
                       channels.end());
}

// The first match wins, so a later animation with a duplicate name can be reached only by index.
int AnimatedModel::FindAnimation(const std::string& name) const
{
    for (size_t i = 0; i < animations.size(); ++i)
        if (animations[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

float AnimatedModel::AnimationLength(int index) const
{
    if (!ValidIndex(index))
        return 0.0f;
    const AnimationRecord& record = *animations[static_cast<size_t>(index)];
    // A speed of 0 would make the length infinite; such an animation never ends, and 0 is
    // the answer every caller already handles.
    if (record.speed == 0.0f)
        return 0.0f;
    return static_cast<float>(record.sourceFrameCount) / record.speed;
}

bool AnimatedModel::IsPlaying() const
{
    // Looks at the newest channel alone: with a waiting channel in front the answer is false even
    // while an older one runs.
    return !channels.empty() && channels.front().started;
}

// Searches the whole queue, so an animation being faded out still counts as playing.
bool AnimatedModel::IsAnimationIndexPlaying(int index) const
{
    return std::any_of(channels.begin(), channels.end(),
                       [index](const AnimatedMeshChannel& c)
                       { return !c.waiting && c.started && c.animationIndex == index; });
}

bool AnimatedModel::IsAnimationPlaying(const std::string& name) const
{
    const int index = FindAnimation(name);
    return index > -1 && IsAnimationIndexPlaying(index);
}

// Turns false as soon as Update starts the channel.
bool AnimatedModel::IsAnimationQueued(int index) const
{
    return std::any_of(channels.begin(), channels.end(),
                       [index](const AnimatedMeshChannel& c)
                       { return c.waiting && c.animationIndex == index; });
}

bool AnimatedModel::IsAnimationQueuedByName(const std::string& name) const
{
    const int index = FindAnimation(name);
    return index > -1 && IsAnimationQueued(index);
}

void AnimatedModel::Render(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection,
                           bool update)
{
    if (mesh)
        mesh->Render(device, modelView, channels, lightDirection, update);
}

void AnimatedModel::RenderWithCubeMap(GraphicsDevice* device, const Matrix& modelView,
                                      CubeTexture* environment, const Vec3& lightDirection, bool update)
{
    if (mesh)
        mesh->RenderWithCubeMap(device, modelView, channels, environment, lightDirection, update);
}

void AnimatedModel::RenderAdditive(GraphicsDevice* device, const Matrix& modelView,
                                   const Vec3& lightDirection, bool update)
{
    if (mesh)
        mesh->RenderAdditive(device, modelView, channels, lightDirection, update);
}

void AnimatedModel::RenderSimple(GraphicsDevice* device, const Matrix& modelView, bool update)
{
    if (mesh)
        mesh->RenderSimple(device, modelView, channels, update);
}

// Leaves out untouched when there is no mesh or no such tag, so the caller should set it
// beforehand.
void AnimatedModel::GetTagTransform(Matrix& out, std::uint32_t i)
{
    if (mesh && i < mesh->GetTagCount())
        mesh->GetTagTransform(out, i, channels);
}

void AnimatedModel::GetTagPosition(Vec3& out, std::uint32_t i)
{
    if (mesh && i < mesh->GetTagCount())
        mesh->GetTagPosition(out, i, channels);
}

const std::string& AnimatedModel::GetTagName(std::uint32_t i) const
{
    return mesh && i < mesh->GetTagCount() ? mesh->GetTagName(i) : kNoText;
}

const std::string& AnimatedModel::GetTagData(std::uint32_t i) const
{
    return mesh && i < mesh->GetTagCount() ? mesh->GetTagData(i) : kNoText;
}

std::uint32_t AnimatedModel::GetTagCount() const
{
    return mesh ? mesh->GetTagCount() : 0;
}

// Comes from the mesh without the channels being passed, so the current animation state plays no
// part.
Vec3 AnimatedModel::GetBoundsMin() const
{
    return mesh ? mesh->GetBoxMin() : Vec3{};
}

Vec3 AnimatedModel::GetBoundsMax() const
{
    return mesh ? mesh->GetBoxMax() : Vec3{};
}
