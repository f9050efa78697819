#include "SheetFixture.h"
#include "platform/core/VirtualKeys.h"
#include "ui/SpellBookWindow.h"

#include <gtest/gtest.h>

namespace
{
// What a player does with the spells in the open book, through the interface's own update.
class SpellBookClicksTest : public SheetTest
{
  public:
    void SetUp() override
    {
        SheetTest::SetUp();
        MakeLevel();
        spark = Spell("Spark");
        storm = Spell("Storm");
        storm->AddRequirement(4, 30); // level 30
        hero.stats.level = 5;
        hero.spells.spellSlots[0][0] = spark.get();
        hero.spells.spellSlots[0][1] = storm.get();
        hero.spells.activeSpell = spark.get();
        Press('B');
        ASSERT_TRUE(ui->IsOpen(WindowSlot::SpellBook));
        f.sound.ClearCalls();
    }

    // The middle of slot `slot` of school `school`.
    static int X(int slot) { return static_cast<int>(SpellBookWindow::SlotX(slot)) + 24; }
    static int Y(int school) { return static_cast<int>(SpellBookWindow::SlotY(school)) + 24; }

    void RightPressAt(int x, int y)
    {
        ui->mouse.cursorX = x;
        ui->mouse.cursorY = y;
        ui->OnMouseMessage(msg::kRButtonDown, 0);
        Frame();
        ui->OnMouseMessage(msg::kRButtonUp, 0);
    }

    void CtrlPressAt(int x, int y)
    {
        ui->OnKeyMessage(msg::kKeyDown, static_cast<WParam>(key::kControl));
        PressAt(x, y);
        ui->OnKeyMessage(msg::kKeyUp, static_cast<WParam>(key::kControl));
    }

    std::unique_ptr<SpellTemplate> spark;
    std::unique_ptr<SpellTemplate> storm;
};

TEST_F(SpellBookClicksTest, ACrossedSpellIsRefusedAndAKnownOneBecomesActive)
{
    PressAt(X(1), Y(0));
    EXPECT_EQ(hero.spells.activeSpell, spark.get());
    EXPECT_EQ(f.sound.CountPlaysOf("SOUNDS/UI/error.wav"), 1);

    hero.stats.level = 30;
    PressAt(X(1), Y(0));
    EXPECT_EQ(hero.spells.activeSpell, storm.get());
    EXPECT_EQ(f.sound.CountPlaysOf("SOUNDS/UI/levelup.wav"), 1);

    // An empty slot takes no click.
    f.sound.ClearCalls();
    PressAt(X(4), Y(2));
    EXPECT_EQ(hero.spells.activeSpell, storm.get());
    EXPECT_EQ(f.sound.CountCalls("PlaySample"), 0);
}

TEST_F(SpellBookClicksTest, CtrlAndAClickRemoveASpellForGoodEvenACrossedOne)
{
    CtrlPressAt(X(1), Y(0));
    EXPECT_EQ(hero.spells.spellSlots[0][1], nullptr);
    EXPECT_EQ(f.sound.CountPlaysOf("SOUNDS/UI/levelup.wav"), 1);
    // The active spell removed: the first spell left takes its place.
    CtrlPressAt(X(0), Y(0));
    EXPECT_EQ(hero.spells.spellSlots[0][0], nullptr);
    EXPECT_EQ(hero.spells.activeSpell, nullptr);
}

TEST_F(SpellBookClicksTest, ARightClickCastsTheSlotsSpellThroughTheInterfacesChecks)
{
    // A spell aimed at an item stays on the cursor until an item is clicked.
    auto identify = Spell("Identify");
    identify->target = 3;
    hero.spells.spellSlots[1][2] = identify.get();
    hero.stats.mana = 100.0f;
    hero.stats.maxMana = 100;
    RightPressAt(X(2), Y(1));
    EXPECT_EQ(ui->heldSpell, identify.get());
    ui->ClearHeldState(nullptr);
    // An empty slot casts nothing.
    RightPressAt(X(5), Y(2));
    EXPECT_EQ(ui->heldSpell, nullptr);
}
} // namespace
