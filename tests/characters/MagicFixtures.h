/*
 * Sets up a walled room in which spells can be cast and their results read back. Add and AddCaster
 * place characters that the level then owns and return references to them, while Spell and Effect
 * build the things to cast. After the cast, the query methods walk the level's own lists or the
 * recorded sound calls, so a test can compare what appeared. References and pointers handed out
 * here are borrowed and last no longer than the level's objects.
 */
#pragma once

// Casters and their targets in a room of the test level, for the tests of casting, the effect pass and the
// town portal: creatures that note who provoked them, spells built in code with a FAIL sound, and effects.

#include "app/Settings.h"
#include "characters/Character.h"
#include "data/ItemEffect.h"
#include "data/SoundSet.h"
#include "data/SpellTemplate.h"
#include "tests/characters/CharacterFixtures.h"
#include "world/level/Level.h"
#include "world/level/SpellInstance.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Notes the attacker first and then passes the call on, so the normal reaction still takes place.
// Repeated provocations are kept as repeated entries, in order of arrival.
class Provoked : public Character
{
  public:
    using Character::Character;
    void OnAttackedBy(Character* attacker) override
    {
        attackers.push_back(attacker);
        Character::OnAttackedBy(attacker);
    }
    std::vector<Character*> attackers;
};

struct MagicWorld
{
    // A room of 5 x 4 cells of 8 units: x from 8 to 48, z from -8 to -40.
    explicit MagicWorld(int32_t depth = 1)
    {
        world.settings.SetInt(IntSetting::SfxVolume, 100);
        world.WriteStandardSounds();
        test_level::Options options;
        options.depth = depth;
        level =
            test_level::Dungeon(world.services, world.folder.Path(),
                                {"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#######"}, options);
    }

    Provoked& Add(Alignment alignment, const Vec3& at)
    {
        Character* c = level->AddCharacter(std::make_unique<Provoked>(world.services), at);
        c->party.alignment = alignment;
        c->party.baseAlignment = alignment;
        c->stats.maxLife = 100;
        c->stats.life = 50.0f;
        // The cast holds because the character handed to the level on the way in was made as a
        // Provoked. Life is 50 of 100, which leaves room for both healing and harm.
        return static_cast<Provoked&>(*c);
    }

    // The caster: the hero when `hero`, with 10 mana of 100.
    Provoked& AddCaster(Alignment alignment, const Vec3& at, bool hero)
    {
        Provoked& c = Add(alignment, at);
        if (hero)
            c.identity.headIndex = 0;
        c.stats.maxMana = 100;
        // At the 5 mana that Spell charges, 10 pays for two casts and not a third.
        c.stats.mana = 10.0f;
        return c;
    }

    // Costs 5 mana; plays only its FAIL sound.
    std::unique_ptr<SpellTemplate> Spell(SpellTargetKind kind, Alignment alignment, float range = 10.0f,
                                         float castTime = 0.0f, SpellSphere sphere = SpellSphere::Attack)
    {
        auto spell = std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, "Test", 0,
                                                     static_cast<int32_t>(sphere), static_cast<int32_t>(kind),
                                                     static_cast<int32_t>(alignment), range, 5, castTime);
        spell->sounds = std::make_unique<SoundSet>(&world.cache, &world.settings, &world.emitters);
        spell->sounds->Add(static_cast<int>(SpellSoundEvent::Fail), "SOUNDS/SPELLS/fail.wav", true);
        return spell;
    }

    static std::unique_ptr<ItemEffect> Effect(int32_t type, float value, int32_t duration = 10,
                                              int32_t chance = 100)
    {
        auto effect = std::make_unique<ItemEffect>(type, true, Activations::kUsage, duration, value, 0.0f);
        effect->chanceOfSuccess = chance;
        return effect;
    }

    // Counts all samples played, whatever their source, so it equals the failures only while
    // nothing else in the test makes a sound.
    int32_t FailSounds() const { return world.sound.CountCalls("PlaySample"); }

    int32_t CountTexts(const std::string& text) const
    {
        int32_t n = 0;
        // The comparison adds 1 or 0, and the whole text has to match, not a part of it.
        for (auto* node = level->contents.worldTexts.Head(); node; node = node->next)
            n += node->element->text == text;
        return n;
    }
    int32_t TextCount() const
    {
        int32_t n = 0;
        for (auto* node = level->contents.worldTexts.Head(); node; node = node->next)
            ++n;
        return n;
    }
    // Answers the entry at the head of the list, or null when there are no texts, so callers must
    // check before reading it.
    const WorldText* LastText() const
    {
        auto* node = level->contents.worldTexts.Head();
        return node ? node->element : nullptr;
    }

    std::vector<const SpellInstance*> Instances() const
    {
        std::vector<const SpellInstance*> found;
        for (auto* node = level->contents.spellInstances.Head(); node; node = node->next)
            found.push_back(node->element);
        return found;
    }

    std::vector<Item*> Items() const
    {
        std::vector<Item*> found;
        for (auto* node = level->contents.items.Head(); node; node = node->next)
            found.push_back(node->element);
        return found;
    }

    // An event may have moved on to be the last one or may still be waiting in the queue, so both
    // places are searched.
    static bool Said(const Character& c, int32_t event)
    {
        const std::deque<int32_t>& queue = c.narrator.narratorQueue;
        return c.narrator.lastNarratorEvent == event ||
               std::find(queue.begin(), queue.end(), event) != queue.end();
    }

    // Declared before the level so that it is destroyed after it: the level and its characters use
    // these services until they are gone.
    CharacterWorld world;
    std::unique_ptr<Level> level;
};
