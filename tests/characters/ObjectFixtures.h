/*
 * Sets up a world in which items, tips and quests can be tried without shipped data files. The
 * constructor writes an item file and a tip file into the world's folder, loads a database from
 * each, points the services at them and then opens both inventories. The helpers lean on that
 * order: Make looks a template up by name, and Lay, FillUp, MakeQuest and Wear get their items
 * from Make. A name passed to them must therefore be one the constructor lists.
 */
#pragma once

// The hero and its pet of the numbers' tests, able to carry and wear anything, in the small dungeon room,
// with a few items to find, every context tip and a quest to carry.

#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/QuestTextTable.h"
#include "data/TipDatabase.h"
#include "tests/characters/CharacterNumbers.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

struct ObjectWorld : CharacterNumbers
{
    ObjectWorld()
    {
        formats::BlockTextWriter itemFile;
        // Only the first entry spells out std::pair: it fixes the element type as a pair of const
        // char*, and the plain braces after it convert to that.
        for (const auto& [name, type] : {std::pair{"Short Sword", "SWORD"},
                                         {"Long Sword", "SWORD"},
                                         {"Cap", "HELMET"},
                                         {"Buckler", "SHIELD"},
                                         {"Gold Ring", "RING"},
                                         {"Rough Garnet", "GEM"},
                                         {"Fishing Pole", "FISHINGPOLE"},
                                         {"Spark", "SPELL"},
                                         {"Bread", "GENERIC"},
                                         {"Stairs Up", "STAIRSUP"},
                                         {"Stairs Down", "STAIRSDOWN"},
                                         {"Return To Town", "TOWNPORTAL"},
                                         {"Dungeon Portal", "DUNGEONPORTAL"},
                                         {"Fishing Hole", "FISHINGHOLE"},
                                         {"Magic Anvil", "MAGICANVIL"},
                                         {"Shrine of Learning", "SHRINE"},
                                         {"Dorn's Statue", "STATUE"},
                                         {"Fountain", "FOUNTAIN"},
                                         {"Throne", "THRONE"},
                                         {"Healing Fountain", "HEALFOUNTAIN"},
                                         {"Mana Fountain", "MANAFOUNTAIN"},
                                         {"Stamina Fountain", "STAMINAFOUNTAIN"},
                                         {"Wellness Fountain", "WELLNESSFOUNTAIN"}})
            itemFile.Open("ITEM").Line("TYPE", type).Line("NAME", name).Line("VALUE", 800).Close();
        // The file has to be on disk before the database below is built from it. EXPECT is used
        // because gtest's ASSERT returns from the function and cannot stand in a constructor.
        EXPECT_TRUE(itemFile.Save(world.folder.Path() + "ITEMS/items.dat"));
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        world.services.itemTemplates = items.get();

        formats::BlockTextWriter tipFile;
        // Each text is made from its context, so FISH gets "tip FISH" and a test can tell which
        // tip it is looking at.
        for (const char* context : {"IDENTIFY", "INVENTORYFULL", "SPELL", "FISH", "GEM", "PETFULL"})
            tipFile.Line("CONTEXT_TIP", context, std::string("tip ") + context);
        world.folder.Write("TIPS/tips.dat", tipFile.Str());
        tips = std::make_unique<TipDatabase>("TIPS/tips.dat");
        world.services.tips = tips.get();
        world.settings.SetInt(IntSetting::ShowTips, 1);

        // Done for both characters alike, so that no later refusal comes from an item's type or a
        // closed equipment place unless a test closes it.
        for (Character* c : {&hero, &pet})
        {
            for (int32_t type = 0; type < kItemTypeCount; ++type)
                c->inventory->SetTypeAllowed(type, true);
            for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
                c->inventory->SetSlotAvailable(slot, true);
            c->placement.currentLevel = &level;
        }
    }

    std::unique_ptr<Item> Make(const std::string& name) const
    {
        const ItemTemplate* source = items->FindByName(name);
        EXPECT_NE(source, nullptr) << name;
        return Item::CreateFromTemplate(world.services, *source);
    }

    // The level takes ownership; the returned pointer only observes. Each call asks for the same
    // spot, the centre of cell (2, 1).
    Item* Lay(const std::string& name) { return level.AddItem(Make(name), level.CellCentre(2, 1)); }

    // Fills the backpack with bread, one item to a cell, and lets nothing more be worn.
    void FillUp(Character& c)
    {
        // Takes back the constructor's permissions for this character alone, and nothing here
        // restores them, so call Wear before this and not after.
        for (int32_t type = 0; type < kItemTypeCount; ++type)
            c.inventory->SetTypeAllowed(type, false);
        for (int32_t cell = 0; cell < kCharacterBackpackCells; ++cell)
        {
            // PlaceItem takes the pointer by reference, which is why the bread needs a name;
            // whatever is left in it is destroyed at the end of the pass.
            std::unique_ptr<Item> bread = Make("Bread");
            c.inventory->PlaceItem(bread, Slots::kFirstBackpack + cell, level);
        }
    }

    // A quest of the kind at the depth asking for the counts, and for the item when one is named.
    Quest MakeQuest(QuestKind kind, uint32_t depth, std::array<uint32_t, 3> required,
                    const std::string& itemName = "") const
    {
        Quest quest;
        quest.kind = static_cast<uint32_t>(kind);
        quest.depth = depth;
        quest.required = required;
        // Both target names are the same for every kind of quest, so tests can count on them.
        quest.targetName = "Grubnak";
        quest.secondTargetName = "Soldier";
        // With no name given, requiredItem stays null, which is how the quest asks for no item.
        if (!itemName.empty())
        {
            quest.requiredItem = std::make_unique<ItemRecord>();
            // The item lives only for this statement; the quest keeps the record filled from it.
            Make(itemName)->FillRecord(*quest.requiredItem, 0, 0);
        }
        return quest;
    }

    // Compares addresses, so another item made from the same template does not count.
    static bool Carries(const Character& c, const Item* item)
    {
        for (const auto& entry : c.inventory->Entries())
            if (entry->item.get() == item)
                return true;
        return false;
    }

    bool TipShown(TipContext tip) const { return tips->shown[static_cast<int>(tip)]; }

    // Puts the item on in the equipment place, through the backpack.
    Item* Wear(Character& c, const std::string& name, int32_t place)
    {
        // The last backpack cell must be free, as the item passes through it: Equip works on an
        // inventory entry, not on a loose item. The raw pointer is taken first because placing the
        // item may empty the unique_ptr.
        std::unique_ptr<Item> item = Make(name);
        Item* worn = item.get();
        c.inventory->PlaceItem(item, Slots::kFirstBackpack + kCharacterBackpackCells - 1, level);
        c.inventory->Equip(level, c.inventory->EntryAt(Slots::kFirstBackpack + kCharacterBackpackCells - 1),
                           place);
        EXPECT_EQ(c.inventory->ItemAt(place), worn) << name;
        return worn;
    }

    // The services hold plain pointers to these two. As members of the derived struct they are
    // destroyed before the base, so nothing in the base's teardown may read items or tips through
    // the services.
    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<TipDatabase> tips;
};
