#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

struct DataBlock;
class DataReadLog;

// How a visual effect moves; the record stores the index.
enum class SfxMotion : int32_t
{
    StationaryTarget = 0,
    StationaryOwner = 1,
    Stationary = 2,
    StationaryPortal = 3,
    Beam = 4,
    FollowOwner = 5,
    FollowTarget = 6,
    ProjectileLocation = 7,
    ProjectileCharacter = 8,
    ProjectileLocationErratic = 9,
    ProjectileCharacterErratic = 10,
};

inline constexpr std::string_view kSfxMotionNames[] = {
    "STATIONARYTARGET",
    "STATIONARYOWNER",
    "STATIONARY",
    "STATIONARYPORTAL",
    "BEAM",
    "FOLLOWOWNER",
    "FOLLOWTARGET",
    "PROJECTILELOCATION",
    "PROJECTILECHARACTER",
    "PROJECTILELOCATIONERRATIC",
    "PROJECTILECHARACTERERRATIC",
};
inline constexpr int32_t kSfxMotionCount = 11;
static_assert(std::size(kSfxMotionNames) == kSfxMotionCount);
static_assert(kSfxMotionNames[static_cast<int>(SfxMotion::Beam)] == "BEAM");
static_assert(kSfxMotionNames[static_cast<int>(SfxMotion::FollowTarget)] == "FOLLOWTARGET");
static_assert(kSfxMotionNames[static_cast<int>(SfxMotion::ProjectileCharacterErratic)] ==
              "PROJECTILECHARACTERERRATIC");

// One visual effect: a model shown with a motion for a time. The level's spell effects run it; this only
// holds the numbers. Holders copy records by value when they are copied.
struct SpellSfx
{
    SpellSfx(int32_t motion, std::string model, float duration, bool lasting, float speed, float param,
             bool exclusive, bool extendsDuration)
        : motion(motion), model(std::move(model)), duration(duration), lasting(lasting), exclusive(exclusive),
          extendsDuration(extendsDuration), speed(speed), param(param)
    {
    }

    int32_t motion;
    std::string model;
    float duration;
    bool lasting;
    bool exclusive;
    // With `lasting`, the running time is the extra time its starter hands over plus `duration`.
    bool extendsDuration;
    float speed;
    float param;
};

// An SFX line holds motion, duration, lasting, speed, param and model, then optionally exclusive and
// extendsDuration. The monster file never reads the eighth value, so its readers pass 7 as `valuesRead`.
inline constexpr std::size_t kSfxLineMinValues = 6;
inline constexpr std::size_t kSfxLineMaxValues = 8;

// Null for a line of fewer than six values: without a model there is nothing to show (noted in the log).
std::unique_ptr<SpellSfx> ReadSfxLine(const DataBlock& line, DataReadLog* log,
                                      std::size_t valuesRead = kSfxLineMaxValues);
