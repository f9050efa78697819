/*
 * Plays the clips of an animation list on a shared mesh and turns them into one pose to draw. Load
 * comes first and fills the mesh, the clips and the pose. The play, queue and blend calls put new
 * channels at the front of the list, so the newest comes first and older ones lie behind it.
 * Update moves the channels on in time, collects the keys they pass and drops those that a
 * finished fade has hidden; ComposePose then mixes the rest into the pose that the render calls
 * hand to the mesh.
 */
#include "engine/skinned/SkinnedModel.h"

#include "app/FileUtils.h"
#include "app/RefManager.h"
#include "engine/mesh/AnimationListText.h"
#include "engine/skinned/AnimationClip.h"
#include "engine/skinned/SkinnedMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
const std::string kNoText;
} // namespace

SkinnedModel::SkinnedModel(RefManager& cacheIn, Settings* settingsIn) : cache(cacheIn), settings(settingsIn)
{
}

SkinnedModel::~SkinnedModel()
{
    for (AnimationClip* clip : clips)
        cache.ReleaseAnimationClip(IdOf(clip));
    clips.clear();
    ClearChannels();
    if (mesh)
        cache.ReleaseSkinnedMesh(IdOf(mesh));
}

// False means no mesh or no list file. In the second case the mesh is kept and the render calls
// still work, with a pose sized from the skeleton.
bool SkinnedModel::Load(GraphicsDevice* device, const std::string& modelPath, const std::string& modelFolder,
                        const std::string& listPath)
{
    const std::string folder = AnimationModelFolder(modelPath, modelFolder);
    mesh = FromId<SkinnedMesh>(cache.AddSkinnedMesh(device, modelPath, folder));
    if (!mesh)
        return false;
    const bool listed = ReadAnimationList(AnimationListPath(folder, listPath));
    BoneHierarchy* hierarchy = mesh->GetHierarchy();
    if (!clips.empty())
    {
        // The first clip sets the track order for the whole model: the skeleton is bound to it and
        // the other clips are matched to it, so that one pose layout serves them all.
        pose = std::make_unique<SkeletonPose>(clips[0]->boneTrackCount);
        if (hierarchy)
            hierarchy->BindClip(*clips[0]);
        for (std::size_t i = 1; i < clips.size(); ++i)
            clips[i]->MatchTrackOrder(*clips[0]);
    }
    else
        pose = std::make_unique<SkeletonPose>(hierarchy ? hierarchy->BoneCount() : 0);
    // Needs the pose made above. Without clips it does nothing, since MakeChannel finds no index
    // 0.
    SetPoseAtTime(0, 0.0f);
    return listed;
}

// A clip line holds a name, a file and a number; a key line holds the marker, a clip name, a time
// and the key's name. A key has to come after its clip, because it is looked up among the clips
// loaded so far.
bool SkinnedModel::ReadAnimationList(const std::string& path)
{
    // Loading the clips below never purges the cache, so the kept lines stay where they are.
    const RefManager::ListedLines& listed = SharedAnimationListLines(cache, path);
    if (!listed.found)
        return false;
    const std::string folder = AnimationListFolder(path);
    for (const std::vector<std::string>& fields : listed.lines)
    {
        if (fields.size() < 3)
            continue;
        if (fields[0] == kAnimationKeyMarker)
        {
            // A key line without a key name has nothing to report.
            if (fields.size() < 4)
                continue;
            const int index = FindAnimation(fields[1]);
            // Times are kept in frames, the unit Update compares in: 0.5 with a speed factor of 30
            // is stored as 15.
            if (index >= 0)
                AddKey(static_cast<std::size_t>(index), fields[3],
                       AnimationListNumber(fields[2]) * clips[index]->speedFactor);
            continue;
        }
        // ResolveDataPath refuses a clip name that would reach outside the program folder.
        const std::string clipPath = cache.KeptDataPath(folder, fields[1]);
        AnimationClip* clip = FromId<AnimationClip>(
            cache.AddAnimationClip(fields[0], clipPath, mesh, AnimationListNumber(fields[2])));
        // A clip that fails to load takes no index, so indices count loaded clips and not lines.
        if (!clip)
            continue;
        clips.push_back(clip);
        // Keeps both key tables as long as clips, so a clip index is valid in them even when the
        // clip has no keys.
        if (keyNames.size() < clips.size())
        {
            keyNames.resize(clips.size());
            keyTimes.resize(clips.size());
        }
    }
    return true;
}

void SkinnedModel::AddKey(std::size_t clipIndex, const std::string& keyName, float time)
{
    if (keyNames.size() < clipIndex + 1)
    {
        keyNames.resize(clipIndex + 1);
        keyTimes.resize(clipIndex + 1);
    }
    keyNames[clipIndex].push_back(keyName);
    keyTimes[clipIndex].push_back(time);
}

// Gatekeeper for the play calls: a bad index, a clip without frames or a missing mesh gives null,
// and the callers then leave the running channels alone.
std::unique_ptr<AnimationChannel> SkinnedModel::MakeChannel(int index, bool loop, float speed) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= clips.size() || clips[index]->frameCount == 0 ||
        !mesh)
        return nullptr;
    AnimationClip* clip = clips[index];
    // A clip of 25 frames per second at speed 2 gets a rate of 50 and 0.02 seconds per frame. At
    // speed 0 the frame time stays 0.04, which avoids dividing by zero.
    const float rate = clip->framesPerSecond * speed;
    float frameTime = clip->framesPerSecond > 0.0f ? 1.0f / clip->framesPerSecond : 0.0f;
    if (speed != 0.0f)
        frameTime /= speed;
    return std::make_unique<AnimationChannel>(index, mesh->GetHierarchy(), clip, 0,
                                              static_cast<int>(clip->frameCount), rate, frameTime, loop);
}

void SkinnedModel::PlayAnimation(int index, bool loop, float speed)
{
    std::unique_ptr<AnimationChannel> channel = MakeChannel(index, loop, speed);
    if (!channel)
        return;
    // Queued channels go too. This waits until the new channel exists, so a refused request does
    // not stop what is playing.
    ClearChannels();
    channel->Start();
    channels.push_front(std::move(channel));
}

// The channel waits at the front, not playing, until Update finds that the one behind it has no
// more time left than the fade takes.
void SkinnedModel::QueueAnimation(int index, bool loop, float blendTime, float speed)
{
    std::unique_ptr<AnimationChannel> channel = MakeChannel(index, loop, speed);
    if (!channel)
        return;
    channel->playing = false;
    channel->queued = true;
    channel->fadeRemaining = channel->fadeTotal = blendTime > 0.0f ? blendTime : kMinimumBlendTime;
    channel->fadeFactor = 1.0f;
    channels.push_front(std::move(channel));
}

// Starts at once on top of the running channels, which stay underneath until the fade is over and
// Update removes them.
void SkinnedModel::BlendToAnimation(int index, bool loop, float blendTime, float speed)
{
    std::unique_ptr<AnimationChannel> channel = MakeChannel(index, loop, speed);
    if (!channel)
        return;
    channel->Start();
    // Without a fade the new channel would never hide the older ones.
    channel->fadeRemaining = channel->fadeTotal = blendTime > 0.0f ? blendTime : kMinimumBlendTime;
    channel->fadeFactor = 1.0f;
    channels.push_front(std::move(channel));
}

// An unknown name becomes -1, which MakeChannel rejects; the same holds for the other two by-name
// calls.
void SkinnedModel::PlayAnimationByName(const std::string& name, bool loop, float speed)
{
    PlayAnimation(FindAnimation(name), loop, speed);
}

void SkinnedModel::QueueAnimationByName(const std::string& name, bool loop, float blendTime, float speed)
{
    QueueAnimation(FindAnimation(name), loop, blendTime, speed);
}

void SkinnedModel::BlendToAnimationByName(const std::string& name, bool loop, float blendTime, float speed)
{
    BlendToAnimation(FindAnimation(name), loop, blendTime, speed);
}

void SkinnedModel::SetPoseAtTime(int index, float time)
{
    std::unique_ptr<AnimationChannel> channel = MakeChannel(index, false, 1.0f);
    if (!channel)
        return;
    const AnimationClip& clip = *clips[index];
    ClearChannels();
    const auto frames = static_cast<int>(clip.frameCount);
    // A position at or past the end holds the last stored frame.
    const float position = std::clamp(time * clip.speedFactor, 0.0f, static_cast<float>(frames - 1));
    const int frame = static_cast<int>(std::floor(position));
    const float fraction = position - static_cast<float>(frame);
    channel->currentFrame = frame;
    channel->nextFrame = std::min(frame + 1, frames - 1);
    channel->playing = false;
    channel->inFrameFraction = fraction;
    channel->timeInFrame = channel->framesPerSecond > 0.0f ? fraction / channel->framesPerSecond : 0.0f;
    channels.push_front(std::move(channel));
    Update(0.0f);
}

void SkinnedModel::ClearChannels()
{
    channels.clear();
}

// May leave the list empty; the pose then keeps its last state, as ComposePose returns early.
void SkinnedModel::ClearQueuedAnimations()
{
    std::erase_if(channels, [](const std::unique_ptr<AnimationChannel>& c) { return c->queued; });
}

void SkinnedModel::CopyAnimationState(const SkinnedModel& other)
{
    ClearChannels();
    BoneHierarchy* hierarchy = mesh ? mesh->GetHierarchy() : nullptr;
    // The copies are tied to the skeleton of this model's mesh and keep their order, on which the
    // blending weights depend.
    for (const std::unique_ptr<AnimationChannel>& channel : other.channels)
        channels.push_back(std::make_unique<AnimationChannel>(*channel, hierarchy));
    ComposePose();
}

// Walks from newest to oldest, so a queued channel judges the one behind it before that one has
// moved in this step.
void SkinnedModel::Update(float dt)
{
    firedKeys.clear();
    bool hideOlder = false;
    for (std::size_t k = 0; k < channels.size(); ++k)
    {
        AnimationChannel& channel = *channels[k];
        if (channel.queued)
        {
            // Starts straight away when there is nothing behind it or that channel has stopped;
            // behind another queued channel it waits its turn.
            bool start = true;
            if (k + 1 < channels.size())
            {
                const AnimationChannel& behind = *channels[k + 1];
                if (behind.queued)
                    start = false;
                else if (behind.playing)
                {
                    // Seconds left of the channel behind, against this one's fade in seconds.
                    float framesLeft = 0.0f;
                    if (!behind.wrapped)
                    {
                        framesLeft = 1.0f - behind.inFrameFraction;
                        if (behind.endFrame != behind.currentFrame + 1)
                            framesLeft += static_cast<float>(behind.endFrame - behind.currentFrame);
                    }
                    // With 0.75 frames left at 0.04 seconds each, 0.03 seconds remain, so a fade
                    // of 0.2 starts now. A wrapped channel counts as having none left.
                    start = framesLeft * behind.secondsPerFrame <= channel.fadeTotal;
                }
            }
            if (start)
                channel.Start();
        }
        const float before = static_cast<float>(channel.currentFrame) + channel.inFrameFraction;
        channel.Update(dt);
        const float after = static_cast<float>(channel.currentFrame) + channel.inFrameFraction;
        const auto clipIndex = static_cast<std::size_t>(channel.animationIndex);
        if (channel.playing && clipIndex < keyTimes.size())
            for (std::size_t key = 0; key < keyTimes[clipIndex].size(); ++key)
            {
                const float t = keyTimes[clipIndex][key];
                const bool wrappedPast = after < before;
                // Catches keys passed in this step, also across a loop's end. From 27.5 to 2.5, a
                // key at 28 meets the first test and a key at 2 the second, while one at 10 meets
                // neither.
                if ((before <= t && (after >= t || wrappedPast)) || (before > t && after >= t && wrappedPast))
                    firedKeys.push_back(keyNames[clipIndex][key]);
            }
        // Tested before fadeDone below, so a channel whose fade is over hides those behind it but
        // not itself.
        if (hideOlder)
            channel.finished = true;
        if (channel.fadeDone)
            hideOlder = true;
    }
    // The front channel stays whatever it says.
    for (std::size_t k = 1; k < channels.size();)
    {
        if (channels[k]->finished)
            channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(k));
        else
            ++k;
    }
    ComposePose();
}

// Skips queued channels at the front, which do not show yet. If all are queued it gives 0, a
// usable index as long as the list is not empty.
std::size_t SkinnedModel::FirstActiveChannel() const
{
    for (std::size_t k = 0; k < channels.size(); ++k)
        if (!channels[k]->queued)
            return k;
    return 0;
}

void SkinnedModel::ComposePose()
{
    if (!pose || channels.empty())
        return;
    const std::size_t k = channels.size() == 1 ? 0 : FirstActiveChannel();
    pose->CopyFrom(*channels[k]->resultPose);
    float w = channels[k]->fadeFactor;
    for (std::size_t j = k + 1; j < channels.size(); ++j)
    {
        pose->Blend(*pose, *channels[j]->resultPose, w);
        w *= channels[j]->fadeFactor;
    }
}

// Exact match; with duplicate names the first clip wins.
int SkinnedModel::FindAnimation(const std::string& name) const
{
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

// No range check, unlike AnimationLength: the index must be that of a loaded clip, so a -1 from
// FindAnimation must not be passed on.
const std::string& SkinnedModel::AnimationName(int index) const
{
    return clips[static_cast<std::size_t>(index)]->name;
}

float SkinnedModel::AnimationLength(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= clips.size())
        return 0.0f;
    return clips[index]->Length();
}

bool SkinnedModel::IsPlaying() const
{
    return !channels.empty() && channels.front()->playing;
}

bool SkinnedModel::IsAnimationIndexPlaying(int index) const
{
    return std::any_of(channels.begin(), channels.end(),
                       [index](const std::unique_ptr<AnimationChannel>& c)
                       { return c->animationIndex == index && !c->queued && c->playing; });
}

bool SkinnedModel::IsAnimationIndexQueued(int index) const
{
    return std::any_of(channels.begin(), channels.end(),
                       [index](const std::unique_ptr<AnimationChannel>& c)
                       { return c->animationIndex == index && c->queued; });
}

// Gives identity when there is no channel or the tag is negative. Uses the same weights as
// ComposePose, so the tag stays in step with the blended bones.
Matrix& SkinnedModel::GetTagTransform(Matrix& out, int tag) const
{
    out = MatrixIdentity();
    if (channels.empty() || tag < 0)
        return out;
    const auto t = static_cast<std::size_t>(tag);
    const std::size_t k = channels.size() == 1 ? 0 : FirstActiveChannel();
    const AnimationChannel& first = *channels[k];
    if (k + 1 == channels.size())
        return first.clip->EvaluateTagMatrix(out, t, static_cast<std::uint32_t>(first.currentFrame),
                                             static_cast<std::uint32_t>(first.nextFrame),
                                             first.inFrameFraction);
    // Position and rotation are mixed apart, because averaging whole matrices would not leave a
    // pure rotation.
    Vec3 position;
    Quat rotation;
    first.clip->EvaluateTagPosition(position, t, static_cast<std::uint32_t>(first.currentFrame),
                                    static_cast<std::uint32_t>(first.nextFrame), first.inFrameFraction);
    first.clip->EvaluateTagRotation(rotation, t, static_cast<std::uint32_t>(first.currentFrame),
                                    static_cast<std::uint32_t>(first.nextFrame), first.inFrameFraction);
    float w = first.fadeFactor;
    for (std::size_t j = k + 1; j < channels.size(); ++j)
    {
        const AnimationChannel& c = *channels[j];
        Vec3 p;
        Quat q;
        c.clip->EvaluateTagPosition(p, t, static_cast<std::uint32_t>(c.currentFrame),
                                    static_cast<std::uint32_t>(c.nextFrame), c.inFrameFraction);
        c.clip->EvaluateTagRotation(q, t, static_cast<std::uint32_t>(c.currentFrame),
                                    static_cast<std::uint32_t>(c.nextFrame), c.inFrameFraction);
        position = position + (p - position) * w;
        rotation = QuatSlerp(rotation, q, w);
        w *= c.fadeFactor;
    }
    out = RotationTranslationMatrix(rotation, position);
    return out;
}

Vec3& SkinnedModel::GetTagPosition(Vec3& out, int tag) const
{
    out = Vec3{};
    if (channels.empty() || tag < 0)
        return out;
    const auto t = static_cast<std::size_t>(tag);
    const std::size_t k = channels.size() == 1 ? 0 : FirstActiveChannel();
    const AnimationChannel& first = *channels[k];
    first.clip->EvaluateTagPosition(out, t, static_cast<std::uint32_t>(first.currentFrame),
                                    static_cast<std::uint32_t>(first.nextFrame), first.inFrameFraction);
    float w = first.fadeFactor;
    for (std::size_t j = k + 1; j < channels.size(); ++j)
    {
        const AnimationChannel& c = *channels[j];
        Vec3 p;
        c.clip->EvaluateTagPosition(p, t, static_cast<std::uint32_t>(c.currentFrame),
                                    static_cast<std::uint32_t>(c.nextFrame), c.inFrameFraction);
        // With positions 0, 10 and 20 and weights 0.5 and 0.2 the result goes from 0 to 5 and then
        // to 8.
        out = out + (p - out) * w;
        w *= c.fadeFactor;
    }
    return out;
}

std::size_t SkinnedModel::GetTagCount() const
{
    return mesh ? mesh->GetTagCount() : 0;
}

const std::string& SkinnedModel::GetTagName(std::size_t i) const
{
    return mesh && i < mesh->GetTagCount() ? mesh->GetTagName(i) : kNoText;
}

const std::string& SkinnedModel::GetTagData(std::size_t i) const
{
    return mesh && i < mesh->GetTagCount() ? mesh->GetTagData(i) : kNoText;
}

// Null without a mesh; otherwise it points into the shared mesh, so use it only while this model
// holds that mesh.
const Vec3* SkinnedModel::GetBoundsMin() const
{
    return mesh ? &mesh->boundsMin : nullptr;
}

const Vec3* SkinnedModel::GetBoundsMax() const
{
    return mesh ? &mesh->boundsMax : nullptr;
}

// The pose exists only after Load has found a mesh, so drawing before that does nothing.
void SkinnedModel::Render(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection,
                          bool skin)
{
    if (mesh && pose)
        mesh->RenderPlain(device, modelView, *pose, skin, lightDirection);
}

void SkinnedModel::RenderEnvMapped(GraphicsDevice* device, const Matrix& modelView,
                                   DeviceCubeTexture* cubeTexture, const Vec3& lightDirection, bool skin)
{
    if (mesh && pose)
        mesh->RenderWithCubeMap(device, modelView, *pose, skin, cubeTexture, lightDirection);
}

void SkinnedModel::RenderAdditive(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection,
                                  bool skin)
{
    if (mesh && pose)
        mesh->RenderAdditive(device, modelView, *pose, skin, lightDirection);
}

void SkinnedModel::RenderSimple(GraphicsDevice* device, const Matrix& modelView, bool skin)
{
    if (mesh && pose)
        mesh->RenderSimple(device, modelView, *pose, skin);
}
