#pragma once

// Fighters over the character services under test: a hero and a monster with natural attacks and bodies that
// know their swing animations, weapons made in code, the level's world texts, and the draw a percentage
// roll needs.

#include "characters/Character.h"
#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "engine/model/ModelInstance.h"
#include "tests/characters/CharacterFixtures.h"
#include "tests/data/ItemDoubles.h"
#include "tests/support/SkinnedBody.h"
#include "tests/support/TestLevel.h"
#include "world/level/Level.h"

#include <memory>
#include <string>
#include <vector>

// The raw draw that RandomFloat(0, 100) turns into the given percentage, rounded down.
inline int PercentDraw(float percent)
{
    return static_cast<int>(percent * 32767.0f / 100.0f);
}

struct FightWorld
{
    FightWorld()
    {
        world.settings.SetInt(IntSetting::SfxVolume, 100);
        level = test_level::Town(world.services, world.folder.Path(), {-100.0f, 0.0f, -100.0f},
                                 {100.0f, 0.0f, 100.0f});
        hero.identity.headIndex = 0;
        hero.party.alignment = Alignment::Good;
        monster.party.alignment = Alignment::Evil;
        for (Character* c : {&hero, &monster})
        {
            c->stats.maxLife = 100;
            c->stats.life = 100.0f;
            c->stats.strength = 0;
            c->stats.dexterity = 0;
            c->combat.attacks.push_back(
                std::make_unique<Attack>("PUNCH", false, 6.0f, 8.0f, 10, 10, 0, 1.0f));
        }
        hero.SetPosition({0.0f, 1.5f, 0.0f});
        monster.SetPosition({0.0f, 1.5f, 4.0f});
    }

    // A body of IDLE, PUNCH (with a HIT key on its second frame when asked), DIE1 and SLASH, two frames at
    // 10 frames a second each.
    void GiveBody(Character& c, bool hitKey = false)
    {
        const std::string path = hitKey ? "BODYKEY/body.sms" : "BODY/body.sms";
        std::vector<test_bodies::Key> keys;
        if (hitKey)
            keys.push_back({"PUNCH", 1.0f, "HIT"});
        test_bodies::WriteSkinnedBody(world.folder, path, {"IDLE", "PUNCH", "DIE1", "SLASH"}, keys, 10.0f, 3);
        c.visuals.bodyModel =
            std::make_unique<ModelInstance>(world.device, world.cache, world.settings, path, "", "");
        for (const std::unique_ptr<Attack>& attack : c.combat.attacks)
            attack->animationIndex = c.visuals.bodyModel->FindAnimation(attack->animationName);
    }

    // A weapon of the type whose two attacks reach as far as given and deal the range.
    Item* Equip(Character& c, int32_t slot, ItemType type, int32_t low, int32_t high, float reach = 6.0f)
    {
        auto source = MakeTemplate("Weapon" + std::to_string(made++), type, 10);
        std::unique_ptr<Item> weapon = MakeItem(*source);
        templates.push_back(std::move(source));
        weapon->damageMin = low;
        weapon->damageMax = static_cast<uint32_t>(high);
        weapon->rightAttack =
            std::make_unique<Attack>("SLASH", true, reach, reach + 2.0f, low, high, 0, 1.0f);
        weapon->leftAttack = std::make_unique<Attack>("SLASH", true, reach, reach + 2.0f, low, high, 0, 1.0f);
        Item* kept = weapon.get();
        if (!c.inventory->PlaceItem(weapon, slot, *level))
            return nullptr;
        c.inventory->MarkEquipped(slot);
        return kept;
    }

    static std::unique_ptr<ItemEffect> Effect(int32_t type, float value,
                                              int32_t activation = Activations::kUsage,
                                              int32_t duration = kDurationAlways)
    {
        return std::make_unique<ItemEffect>(type, true, activation, duration, value, 0.0f);
    }

    // A permanent effect that counts in the character's totals from now on.
    static void Give(Character& c, int32_t type, float value)
    {
        c.AddTemplateEffect(Effect(type, value, Activations::kPassive), 0, nullptr);
        c.RecomputeEffectTotals();
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (auto* node = level->contents.worldTexts.Head(); node; node = node->next)
            texts.push_back(node->element->text);
        return texts;
    }

    CharacterWorld world;
    std::unique_ptr<Level> level;
    Character hero{world.services};
    Character monster{world.services};
    std::vector<std::unique_ptr<ItemTemplate>> templates;
    int made = 0;
};
