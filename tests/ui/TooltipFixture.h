/*
 * Builds a small game world for tooltip tests without any game data. The constructor points the
 * program folder at a temporary one, writes the spell and monster files there, loads them back
 * through the real databases, and then ties the characters together and fills the facts a tooltip
 * is made from. The facts hold pointers to the fixture's own members, so they are good for as long
 * as the fixture lives, and a test may change the characters after they are set.
 */
#pragma once

// What the tooltip tests build their cases from: a hero with his pet and a merchant to trade with, a spell
// file of two spells and a monster file of three creatures in a folder of their own, and items and spells
// made in code. The texts are compared whole with the band of each line.

#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/MonsterTemplateSet.h"
#include "data/SpellDatabase.h"
#include "data/SpellTemplate.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tests/data/ItemDoubles.h"
#include "tools/formats/BlockTextWriter.h"
#include "ui/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct TooltipFixture
{
    TooltipFixture()
    {
        // Comes first because the databases below are given paths relative to the program folder.
        SetProgramDirectoryForTesting(folder.Path());
        formats::BlockTextWriter spellFile;
        spellFile.Open("SPELL").Line("NAME", "Fire Dart").Line("SPHERE", "ATTACK");
        // The doubled backslash writes a backslash and an n into the file, not a line break.
        spellFile.Line("DESCRIPTION", "Hurls a dart\\nof flame.").Close();
        spellFile.Open("SPELL")
            .Line("NAME", "Heal")
            .Line("SPHERE", "DEFENSE")
            .Line("DESCRIPTION", "Mends.")
            .Close();
        // The fatal ASSERT macros cannot be used in a constructor, so a failed save is reported
        // and the setup goes on.
        EXPECT_TRUE(spellFile.Save(folder.Path() + "SPELLS/spells.dat"));
        formats::BlockTextWriter monsterFile;
        const auto monster =
            [&](const char* name, int strength, int dexterity, int vitality, int magic, int armour)
        {
            monsterFile.Open("MONSTER")
                .Line("NAME", name)
                .Line("STRENGTH", strength)
                .Line("DEXTERITY", dexterity);
            monsterFile.Line("VITALITY", vitality).Line("MAGIC", magic).Line("NATURAL_ARMOR", armour).Close();
        };
        monster("Terrier", 10, 12, 10, 3, 4);
        monster("Wolf", 12, 12, 10, 2, 4);
        monster("Bat", 1, 1, 1, 1, 1);
        EXPECT_TRUE(monsterFile.Save(folder.Path() + "MONSTERS/monsters.dat"));
        spells = std::make_unique<SpellDatabase>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 "SPELLS\\spells.dat");
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");

        hero.identity.headIndex = 0;
        // The bond is set from both ends, the hero's list of minions and the pet's master.
        hero.party.minions.push_back(&pet);
        pet.party.master = &hero;
        pet.party.isPet = true;
        // Names the first creature in the monster file, so the pet has a template to be looked up
        // by.
        pet.identity.templateName = "Terrier";
        merchant.party.isMerchant = true;
        merchant.party.merchantKind = MerchantKinds::kWeapons;
        facts.hero = &hero;
        facts.spells = spells.get();
        facts.monsters = monsters.get();
        facts.depth = 3;
    }
    // The program folder is kept outside the fixture, so it is set back here, before the temporary
    // folder goes.
    ~TooltipFixture() { SetProgramDirectoryForTesting(""); }

    std::unique_ptr<Item> MakeItem(const std::string& name, ItemType type, int32_t value = 100)
    {
        templates.push_back(MakeTemplate(name, type, value));
        // The leading colons reach the free function, which this method's own name would otherwise
        // hide.
        return ::MakeItem(*templates.back());
    }

    static std::unique_ptr<ItemEffect> Usage(int32_t type, float value, const std::string& name = "")
    {
        auto effect =
            std::make_unique<ItemEffect>(type, true, Activations::kUsage, kDurationInstant, value, 0.0f);
        // The name is not among the constructor's arguments, so it is set afterwards.
        effect->name = name;
        return effect;
    }

    static void ExpectTip(const TooltipText& tip, const std::string& text, const std::vector<int>& bands)
    {
        EXPECT_EQ(tip.text, text);
        // The bands are compared as a whole list, so an extra or absent line fails even where the
        // others agree.
        EXPECT_EQ(tip.bands, bands);
    }

    TempFolder folder;
    // Stands before the characters because they are built from it, and members are built in the
    // order they are declared.
    GameServices services;
    Character hero{services};
    Character pet{services};
    Character merchant{services};
    std::unique_ptr<SpellDatabase> spells;
    std::unique_ptr<MonsterTemplateSet> monsters;
    // Keeps the templates of the items made here. Each is held by pointer, so it stays at its
    // address when the list grows.
    std::vector<std::unique_ptr<ItemTemplate>> templates;
    TooltipFacts facts;
};

// Band values by name, for the tables.
namespace bands
{
// Taken from TooltipBands and not written as numbers, so the tables follow if the values there
// change.
inline constexpr int kMagic = TooltipBands::kMagic;
inline constexpr int kRefused = TooltipBands::kRefused;
inline constexpr int kMet = TooltipBands::kMet;
inline constexpr int kPenalty = TooltipBands::kPenalty;
inline constexpr int kPrice = TooltipBands::kPrice;
inline constexpr int kBonus = TooltipBands::kBonus;
inline constexpr int kUse = TooltipBands::kUse;
inline constexpr int kSocket = TooltipBands::kSocket;
inline constexpr int kUnique = TooltipBands::kUnique;
inline constexpr int kNone = TooltipBands::kNone;
} // namespace bands
