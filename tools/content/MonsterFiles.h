#pragma once

// Where a creature's files lie, as the monster templates name them and the art modules
// write them, so the two never spell a folder apart.

#include "app/StringUtils.h"

#include <string>
#include <string_view>

namespace content
{
// "MONSTERS/RAT/" for the model "rat"; the files inside keep the model's own spelling.
inline std::string MonsterFolder(std::string_view model)
{
    return "MONSTERS/" + StringToUpper(std::string(model)) + "/";
}

inline std::string MonsterModelPath(std::string_view model)
{
    return MonsterFolder(model) + std::string(model) + ".sms";
}

// Every creature's collision box, loaded as a static mesh.
inline std::string MonsterCollisionPath(std::string_view model)
{
    return MonsterFolder(model) + "collision.mdl";
}

// A creature's own voice for an event ("idle", "attack", "death"): "SOUNDS/rat_idle.wav".
inline std::string MonsterSoundPath(std::string_view model, std::string_view event)
{
    return "SOUNDS/" + std::string(model) + "_" + std::string(event) + ".wav";
}
} // namespace content
