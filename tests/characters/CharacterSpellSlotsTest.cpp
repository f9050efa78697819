/*
 * Checks how a Character keeps spells in rows of slots, one row per sphere, and how the active
 * spell follows changes to them. A Spellbook owns the templates while the characters hold bare
 * pointers to them, so the book is declared before any character and outlives it. One test fills
 * slots directly and asks for the free one. The other runs a table: a fresh character learns
 * spells, one action follows, then the active spell and the known names are compared.
 */
#include "characters/Character.h"

#include "data/SpellTemplate.h"
#include "tests/characters/CharacterFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace
{
// Spells of the three schools, and a second template of one of them: a spell is known by its name.
class Spellbook
{
  public:
    Spellbook()
    {
        for (const auto& [name, sphere] : std::map<std::string, int32_t>{
                 {"Fire", 0}, {"Ice", 0}, {"Heal", 1}, {"Shield", 1}, {"Charm", 2}})
            Add(name, sphere);
        // Kept out of the map, so book["Fire"] and this one are two objects with equal names; code
        // that compared pointers would take them for different spells.
        other = Make("Fire", 0);
    }
    // A name outside the five makes at() throw, so a misspelt name in a case fails loudly instead
    // of passing a null spell. The book keeps ownership.
    const SpellTemplate* operator[](const std::string& name) const { return spells.at(name).get(); }

    std::unique_ptr<SpellTemplate> other;

  private:
    static std::unique_ptr<SpellTemplate> Make(const std::string& name, int32_t sphere)
    {
        return std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, name, 0, sphere, 1, 2, 50.0f, 5,
                                               1.0f);
    }
    void Add(const std::string& name, int32_t sphere) { spells[name] = Make(name, sphere); }

    std::map<std::string, std::unique_ptr<SpellTemplate>> spells;
};

std::string NameOf(const SpellTemplate* spell)
{
    return spell ? spell->name : "none";
}
} // namespace

TEST(CharacterSpellSlotsTest, FreeSlots)
{
    CharacterWorld world;
    Spellbook book;
    Character c(world.services);
    EXPECT_EQ(0, c.FindFreeSpellSlot(0));
    // Writing the array directly goes round LearnSpell, so one spell can fill the whole row; only
    // occupied slots matter to the search, not different names.
    for (int32_t slot = 0; slot < kSpellRowLength; ++slot)
        c.spells.spellSlots[0][slot] = book["Ice"];
    // This -1 may be handed straight on to LearnSpell, which is expected to ignore it; the table
    // below has a case for that.
    EXPECT_EQ(-1, c.FindFreeSpellSlot(0));
    EXPECT_EQ(0, c.FindFreeSpellSlot(1));
    c.spells.spellSlots[1][0] = book["Heal"];
    EXPECT_EQ(1, c.FindFreeSpellSlot(1));
    // Rows 3 and -1 lie outside the three spheres and give the same answer as a full row, with no
    // access outside the array.
    EXPECT_EQ(-1, c.FindFreeSpellSlot(3));
    EXPECT_EQ(-1, c.FindFreeSpellSlot(-1));
}

// Each case learns spells into given slots (the first learnt becomes active), then acts; the active spell
// and what the slots know are checked after.
TEST(CharacterSpellSlotsTest, SlotsAndTheActiveSpell)
{
    CharacterWorld world;
    Spellbook book;
    struct Case
    {
        const char* name;
        // Spell name and slot within the row. The row itself comes from the template's sphere:
        // {"Heal", 2} lands in row 1, slot 2, which ClearSpellSlot(1, 2) then empties.
        std::vector<std::pair<std::string, int32_t>> learnt;
        std::function<void(Character&)> act;
        std::string active;
        // Order does not matter here, since the names are only searched for.
        std::vector<std::string> known;
    };
    // Slots are walked by row first, then by slot. Fire in row 0, Heal in row 1 and Charm in row 2
    // therefore cycle in that order, whatever order they were learnt in: from Charm, 1 wraps to
    // Fire, while 0 steps back to Heal just as -1 would.
    const Case cases[] = {
        {"the first spell learnt is active",
         {{"Heal", 3}, {"Fire", 5}},
         [](Character&) {},
         "Heal",
         {"Heal", "Fire"}},
        {"a known name from another template changes nothing",
         {{"Fire", 0}},
         [&](Character& c) { c.LearnSpell(book.other.get(), 1); },
         "Fire",
         {"Fire"}},
        {"a full row's -1 is no slot",
         {{"Fire", 0}},
         [&](Character& c) { c.LearnSpell(book["Ice"], -1); },
         "Fire",
         {"Fire"}},
        {"clearing the active slot activates the first remaining, row by row",
         {{"Heal", 2}, {"Charm", 0}, {"Ice", 4}},
         [](Character& c) { c.ClearSpellSlot(1, 2); },
         "Ice",
         {"Charm", "Ice"}},
        {"clearing the last slot leaves none active",
         {{"Heal", 2}},
         [](Character& c) { c.ClearSpellSlot(1, 2); },
         "none",
         {}},
        {"clearing another slot keeps the active spell",
         {{"Heal", 2}, {"Ice", 4}},
         [](Character& c) { c.ClearSpellSlot(0, 4); },
         "Heal",
         {"Heal"}},
        {"slot 6 is ignored", {{"Heal", 2}}, [](Character& c) { c.ClearSpellSlot(1, 6); }, "Heal", {"Heal"}},
        {"an active spell of another template is still the active slot's",
         {{"Fire", 1}, {"Heal", 0}},
         [&](Character& c)
         {
             // The active pointer is now one that no slot holds. Clearing Fire's slot must still
             // see by name that the active spell is gone and move on to Heal.
             c.SetActiveSpell(book.other.get());
             c.ClearSpellSlot(0, 1);
         },
         "Heal",
         {"Heal"}},
        {"cycling forward from the last wraps to the first",
         {{"Charm", 5}, {"Fire", 0}, {"Heal", 3}},
         [](Character& c) { c.CycleActiveSpell(1); },
         "Fire",
         {"Charm", "Fire", "Heal"}},
        {"cycling forward goes row by row",
         {{"Fire", 0}, {"Heal", 3}, {"Charm", 5}},
         [](Character& c) { c.CycleActiveSpell(1); },
         "Heal",
         {"Charm", "Fire", "Heal"}},
        {"cycling back from the first wraps to the last",
         {{"Fire", 0}, {"Heal", 3}, {"Charm", 5}},
         [](Character& c) { c.CycleActiveSpell(-1); },
         "Charm",
         {"Charm", "Fire", "Heal"}},
        {"cycling back goes the other way",
         {{"Charm", 5}, {"Fire", 0}, {"Heal", 3}},
         [](Character& c) { c.CycleActiveSpell(0); },
         "Heal",
         {"Charm", "Fire", "Heal"}},
        {"one known spell that is active stays",
         {{"Heal", 3}},
         [](Character& c) { c.CycleActiveSpell(1); },
         "Heal",
         {"Heal"}},
        {"one known spell and none active becomes active",
         {{"Heal", 3}},
         [](Character& c)
         {
             // Learning has made Heal active, so it is taken away first; otherwise the cycle would
             // have nothing to do.
             c.SetActiveSpell(nullptr);
             c.CycleActiveSpell(-1);
         },
         "Heal",
         {"Heal"}},
        {"cycling with nothing known does nothing",
         {},
         [](Character& c) { c.CycleActiveSpell(1); },
         "none",
         {}},
        {"an unknown spell is never made active",
         {{"Fire", 0}},
         [&](Character& c) { c.SetActiveSpell(book["Shield"]); },
         "Fire",
         {"Fire"}},
        {"an empty name changes nothing",
         {{"Fire", 0}, {"Ice", 1}},
         [](Character& c) { c.SetActiveSpellByName(""); },
         "Fire",
         {"Fire", "Ice"}},
        {"a name picks its spell",
         {{"Fire", 0}, {"Ice", 1}},
         [](Character& c) { c.SetActiveSpellByName("Ice"); },
         "Ice",
         {"Fire", "Ice"}},
        {"a name no slot holds changes nothing",
         {{"Fire", 0}},
         [](Character& c) { c.SetActiveSpellByName("Heal"); },
         "Fire",
         {"Fire"}},
        {"ensuring picks the first spell row by row",
         {{"Charm", 0}, {"Heal", 2}, {"Ice", 3}},
         [](Character& c)
         {
             // Ice wins from slot 3 because row 0 comes before Heal's row 1 and Charm's row 2,
             // although Charm sits in the lowest slot.
             c.SetActiveSpell(nullptr);
             c.EnsureActiveSpell();
         },
         "Ice",
         {"Charm", "Heal", "Ice"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Character c(world.services);
        for (const auto& [name, slot] : test.learnt)
            c.LearnSpell(book[name], slot);
        test.act(c);
        // Compared by name, so the two Fire templates count as equal here.
        EXPECT_EQ(test.active, NameOf(c.spells.activeSpell));
        // All five names are asked for, not just the expected ones, so a spell learnt or kept by
        // mistake shows up too.
        for (const std::string name : {"Fire", "Ice", "Heal", "Shield", "Charm"})
        {
            const bool known = std::find(test.known.begin(), test.known.end(), name) != test.known.end();
            EXPECT_EQ(known, c.KnowsSpell(book[name])) << name;
            EXPECT_EQ(known, c.KnowsSpellNamed(name)) << name;
        }
    }
}
