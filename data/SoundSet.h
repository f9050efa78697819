#pragma once

#include "app/CacheList.h"
#include "platform/core/Math.h"

#include <string>
#include <vector>

class RefManager;
class Settings;
class SoundEmitterList;

// Sound samples grouped by event, so an object plays one of its attack or trap sounds at random each time.
// The set holds one reference on every sample in its lists and gives them back in Clear (and when it is
// destroyed). Event numbers are small integers the owner chooses; an event without samples plays nothing.
class SoundSet
{
  public:
    SoundSet(RefManager* cache, Settings* settings, SoundEmitterList* player)
        : cache(cache), settings(settings), player(player)
    {
    }
    ~SoundSet() { Clear(); }
    SoundSet(const SoundSet&) = delete;
    SoundSet& operator=(const SoundSet&) = delete;

    // A negative event, or a sample that does not load, adds nothing; an event past the table grows it.
    void Add(int event, const std::string& samplePath, bool load);
    // One of the event's samples, picked with one draw, played once at the position; its channel, or -1 for
    // an event with no samples.
    int PlayRandom(int event, const Vec3& position, int volume, float radius) const;
    void Clear();

    int EventCount() const { return static_cast<int>(events.size()); }
    // Empty for an event out of range.
    const std::vector<ResourceId>& Samples(int event) const;
    Settings* GetSettings() const { return settings; }

  private:
    RefManager* cache;
    Settings* settings;
    SoundEmitterList* player;
    std::vector<std::vector<ResourceId>> events;
};
