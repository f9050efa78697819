#pragma once

// A hero, its pet and a stranger over the character services under test, in the small dungeon room, for
// the tests of the numbers a character derives, earns and loses.

#include "app/Settings.h"
#include "characters/Character.h"
#include "data/ItemEffect.h"
#include "tests/characters/CharacterFixtures.h"
#include "world/level/Level.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

struct CharacterNumbers
{
    CharacterNumbers()
    {
        world.settings.SetInt(IntSetting::SfxVolume, 100);
        hero.identity.headIndex = 0;
        hero.AddMinion(&pet);
        pet.party.isPet = true;
    }

    // Whether the narrator took the event up: it is playing or waiting its turn.
    static bool Said(const Character& c, int32_t event)
    {
        const std::deque<int32_t>& queue = c.narrator.narratorQueue;
        return c.narrator.lastNarratorEvent == event ||
               std::find(queue.begin(), queue.end(), event) != queue.end();
    }

    static std::unique_ptr<ItemEffect> Effect(int32_t type, float value, int32_t duration = kDurationAlways,
                                              const std::string& name = "")
    {
        auto effect = std::make_unique<ItemEffect>(type, true, Activations::kUsage, duration, value, 0.0f);
        effect->name = name;
        return effect;
    }

    // The newest world text of the level, null when there is none.
    WorldText* LastText() const
    {
        auto* node = level.contents.worldTexts.Head();
        return node ? node->element : nullptr;
    }

    // The level's spell instances, the newest first: the visuals the numbers start.
    std::vector<const SpellInstance*> Instances() const { return test_level::Instances(level); }

    CharacterWorld world;
    Level& level = world.TestLevel();
    Character hero{world.services};
    Character pet{world.services};
    Character stranger{world.services};
};
