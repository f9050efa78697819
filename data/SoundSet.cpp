/*
 * Keeps a list of cached samples per event number and plays a random one from it. Each list entry
 * stands for one reference in the cache, which Clear returns.
 */
#include "data/SoundSet.h"

#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/SoundEmitterList.h"

void SoundSet::Add(int event, const std::string& samplePath, bool load)
{
    if (event < 0 || !cache)
        return;
    const ResourceId sample = cache->AddSample(samplePath, load);
    if (sample == 0)
        return;
    if (static_cast<std::size_t>(event) >= events.size())
        events.resize(static_cast<std::size_t>(event) + 1);
    // A sample added twice is listed twice, which doubles its chance and is matched by two
    // releases in Clear.
    events[event].push_back(sample);
}

int SoundSet::PlayRandom(int event, const Vec3& position, int volume, float radius) const
{
    if (event < 0 || event >= EventCount())
        return -1;
    const std::vector<ResourceId>& samples = events[event];
    if (samples.empty())
        return -1;
    // Drawn before the player is checked, so the random sequence advances alike with or without
    // one.
    const int pick = RandomInt(0, static_cast<int>(samples.size()) - 1);
    if (!player)
        return -1;
    return player->PlaySoundAt(samples[pick], position, volume, radius);
}

void SoundSet::Clear()
{
    if (cache)
        for (const std::vector<ResourceId>& samples : events)
            for (const ResourceId sample : samples)
                cache->ReleaseSample(sample);
    // Emptying the table keeps a second Clear, such as the destructor's, from releasing anything
    // again.
    events.clear();
}

const std::vector<ResourceId>& SoundSet::Samples(int event) const
{
    static const std::vector<ResourceId> none;
    if (event < 0 || event >= EventCount())
        return none;
    return events[event];
}
