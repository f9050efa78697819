/*
 * Lets a test put characters into a level, send spells at them and read back what arrived. A test
 * builds a template with its effects, adds characters at chosen points, starts instances or
 * applies the payload, and then looks at the recorded lists and the counts. Instances refer to the
 * template by raw pointer, so the template has to outlive each update that may still release it.
 */
#pragma once

// Spells, casters and victims for the tests of spell instances and payloads: a character that keeps the
// effects handed to it and the attackers it was told of, and spell templates built in code.

#include "data/ItemEffect.h"
#include "data/SpellTemplate.h"
#include "tests/world/level/LevelFixtures.h"
#include "world/level/SpellInstance.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KeepingCharacter : public ScriptedCharacter
{
  public:
    using ScriptedCharacter::ScriptedCharacter;

    // Runs the hook before anything is recorded, so a test can change the level in the middle of a
    // strike. Each call then adds one entry to all four lists, so equal indexes describe the same
    // call until a test clears one of them. The effect is stored, not run, and the returned
    // pointer stays valid while kept holds the entry, even when the vector grows.
    ItemEffect* ApplyEffect(LevelServices& level, std::unique_ptr<ItemEffect> effect, int32_t skill,
                            CharacterServices* source, bool showVisuals) override
    {
        if (onEffect)
            onEffect(static_cast<Level&>(level));
        skills.push_back(skill);
        sources.push_back(source);
        visualsShown.push_back(showVisuals);
        kept.push_back(std::move(effect));
        return kept.back().get();
    }
    void OnAttackedBy(Character* attacker) override { attackers.push_back(attacker); }

    std::vector<std::unique_ptr<ItemEffect>> kept;
    std::vector<int32_t> skills;
    std::vector<CharacterServices*> sources;
    std::vector<bool> visualsShown;
    std::vector<Character*> attackers;
    std::function<void(Level&)> onEffect;
};

class SpellTest : public LevelTest
{
  protected:
    static std::unique_ptr<SpellTemplate> MakeSpell(SpellTargetKind target, Alignment alignment,
                                                    float range = 10.0f,
                                                    SpellSphere sphere = SpellSphere::Attack)
    {
        return std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, "TEST", 0,
                                               static_cast<int32_t>(sphere), static_cast<int32_t>(target),
                                               static_cast<int32_t>(alignment), range, 0, 0.0f);
    }
    // The default chance of 100 lets the effect take without the test minding the roll, and the
    // duration of 10 makes it a timed one.
    static std::unique_ptr<ItemEffect> Effect(int32_t type, float value, int32_t chance = 100,
                                              int32_t duration = 10)
    {
        auto effect = std::make_unique<ItemEffect>(type, true, Activations::kUsage, duration, value, 0.0f);
        effect->chanceOfSuccess = chance;
        return effect;
    }
    static SpellSfx Visual(SfxMotion motion, float duration, bool lasting = true, float speed = 0.0f,
                           const std::string& model = "SPELLS/none.mdl", bool exclusive = false)
    {
        return SpellSfx(static_cast<int32_t>(motion), model, duration, lasting, speed, 0.0f, exclusive,
                        false);
    }

    KeepingCharacter* AddKeeping(Level& level, const Vec3& at, Alignment alignment = Alignment::Evil)
    {
        auto* c = new KeepingCharacter(world.services);
        c->placement.position = at;
        c->party.alignment = alignment;
        // The newest character comes first in the list, and the tests that depend on strike order
        // rely on this.
        level.contents.characters.AddToFront(c);
        return c;
    }
    // Standing on the ground point, with a box a projectile's segment meets.
    KeepingCharacter* AddSolid(Level& level, const Vec3& ground, Alignment alignment = Alignment::Evil)
    {
        KeepingCharacter* c = AddKeeping(level, ground, alignment);
        MakeSolid(*c, ground);
        return c;
    }

    static int CountTexts(Level& level, const std::string& text, bool highlighted)
    {
        int n = 0;
        // The comparisons bind before the &&, whose bool adds 0 or 1.
        for (auto* node = level.contents.worldTexts.Head(); node; node = node->next)
            n += node->element->text == text && node->element->highlighted == highlighted;
        return n;
    }
    // An instance that has finished still counts until an update erases it.
    static int CountInstances(const Level& level)
    {
        int n = 0;
        for (auto* node = level.contents.spellInstances.Head(); node; node = node->next)
            ++n;
        return n;
    }
};
