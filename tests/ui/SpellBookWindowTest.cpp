/*
 * Checks the spell book by itself: which button id lies under a point, the level shown for each
 * school, and the crosses over spells the hero cannot cast. Hit tests need just an open window and
 * a cursor position, while the levels and crosses are worked out from the hero during a draw, so
 * those tests draw again after each change.
 */
#include "ui/SpellBookWindow.h"
#include "SheetFixture.h"

#include <gtest/gtest.h>

namespace
{
class SpellBookWindowTest : public SheetTest
{
  public:
    SpellBookWindow& Book()
    {
        auto& book = ui->Get<WindowSlot::SpellBook>();
        book.SetOpen(true);
        return book;
    }
};

TEST_F(SpellBookWindowTest, SlotsCountTheirEdgesAndTheCloseButtonDoesNot)
{
    SpellBookWindow& book = Book();
    // Slot ids run from 6000 with 1000 for each school and 1 for each slot, so the third slot of
    // the second school is 7002 and the sixth of the third is 8005. A slot takes in both its
    // corners, 87 to 135 across, but the Close button leaves its own corner out.
    const struct
    {
        const char* name;
        int x, y, id;
    } points[] = {
        {"a slot's top-left corner", 87, 257, 6000},
        {"a slot's bottom-right corner", 135, 305, 6000},
        {"between two slots", 140, 280, -1},
        {"the last slot of the last school", 377 + 24, 457 + 24, 8005},
        {"the second school's third slot", 203, 357, 7002},
        {"the active spell", 254, 167, 9000},
        {"the Close button's corner", 453, 582, -1},
        {"inside the Close button", 454, 583, UiIds::kSpellBook},
    };
    for (const auto& p : points)
    {
        SCOPED_TRACE(p.name);
        WindowFixture::PointAt(book, p.x, p.y);
        EXPECT_EQ(book.HoveredButton(), p.id);
        EXPECT_EQ(book.ClickedButton(true), p.id);
    }
    std::string text;
    WindowFixture::PointAt(book, 100, 270);
    // An empty slot still reports its id, but it gives no text.
    EXPECT_EQ(book.HoveredTooltip(text), 6000);
    EXPECT_EQ(text, "");

    // The last column that belongs to the book is 512.
    WindowFixture::PointAt(book, 512, 700);
    EXPECT_TRUE(book.IsMouseOver());
    WindowFixture::PointAt(book, 513, 700);
    EXPECT_FALSE(book.IsMouseOver());
    book.SetOpen(false);
    WindowFixture::PointAt(book, 100, 270);
    EXPECT_FALSE(book.IsMouseOver());
    EXPECT_EQ(book.HoveredButton(), -1);
    EXPECT_EQ(book.HoveredTooltip(text), -1);
    EXPECT_EQ(book.ClickedButton(true), -1);
}

TEST_F(SpellBookWindowTest, SchoolLevelsFollowTheHerosSkillsEveryFrame)
{
    // Nothing gives this window a hero, so its draw must manage without one and show 0.
    SpellBookWindow unbound(f.device, f.cache.get(), &f.settings, &f.stateQueue);
    unbound.SetOpen(true);
    Draw(unbound);
    EXPECT_EQ(unbound.SchoolValue(0).GetText(), "0");

    SpellBookWindow& book = Book();
    // The three schools read skills 12, 13 and 14. The third shows the skill and its effect
    // together, 1 + 2 = 3.
    hero.stats.skills[12] = 3;
    hero.stats.skills[14] = 1;
    hero.effectState.effectTotals[EffectTypes::kSkillSword + 14] = 2;
    Draw(book);
    EXPECT_EQ(book.SchoolValue(0).GetText(), "3");
    EXPECT_EQ(book.SchoolValue(1).GetText(), "0");
    EXPECT_EQ(book.SchoolValue(2).GetText(), "3");
    hero.stats.skills[13] = 4;
    Draw(book);
    EXPECT_EQ(book.SchoolValue(1).GetText(), "4");
}

TEST_F(SpellBookWindowTest, ACrossCoversTheSpellsTheHeroCannotCastYet)
{
    SpellBookWindow& book = Book();
    auto spark = Spell("Spark");
    auto storm = Spell("Storm");
    storm->AddRequirement(4, 30); // level 30
    hero.stats.level = 5;
    hero.spells.spellSlots[0][0] = spark.get();
    hero.spells.spellSlots[0][1] = storm.get();
    Draw(book);
    // The one cross is for Storm, which asks for level 30 when the hero has 5.
    EXPECT_EQ(book.CrossesDrawn(), 1);
    // The active spell is never crossed, whatever it asks for.
    hero.spells.activeSpell = storm.get();
    hero.spells.spellSlots[0][1] = nullptr;
    Draw(book);
    EXPECT_EQ(book.CrossesDrawn(), 0);
    hero.spells.activeSpell = nullptr;
}
} // namespace
