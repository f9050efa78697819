/*
 * Checks what the journal window writes in its value labels and how it shares the mouse with its
 * owner. One test puts statistics and an age straight into the hero and reads the labels after a
 * Draw. The other opens the window through the owner's toggle and closes it with a click inside
 * it.
 */
#include "ui/JournalWindow.h"

#include "InterfaceFixture.h"
#include "characters/CharacterTables.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

namespace
{
using JournalWindowTest = InterfaceTest;

TEST_F(JournalWindowTest, EachRowShowsTheHerosTimePlayedOrCounterUnderItsName)
{
    JournalWindow& journal = ui->Get<WindowSlot::Journal>();
    journal.SetOpen(true);
    // Ten times the row index makes a label fed from the wrong row show: row 1 reads 10, row 15
    // reads 150. Row 0 is left out because its label shows the age.
    for (int32_t row = 1; row < kStatisticCount; ++row)
        hero.stats.statistics[static_cast<size_t>(row)] = row * 10;
    hero.stats.statistics[5] = -3;
    // Fractions of a second are dropped, not rounded: 3725.9 is 3600 + 2 * 60 + 5, and 86399.5
    // stays short of 24 hours.
    const struct
    {
        float age;
        const char* text;
    } cases[] = {{3725.9f, "1hrs 2mins 5secs"},
                 {86399.5f, "23hrs 59mins 59secs"},
                 // A time no real game reaches is shown at once.
                 {std::numeric_limits<float>::infinity(), "2555555555555hrs 33mins 20secs"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        hero.age = c.age;
        journal.Draw(f.device, {});
        EXPECT_EQ(journal.valueLabels[0]->GetText(), c.text);
    }
    EXPECT_EQ(journal.valueLabels[1]->GetText(), "10");
    EXPECT_EQ(journal.valueLabels[5]->GetText(), "-3");
    EXPECT_EQ(journal.valueLabels[15]->GetText(), "150");
    // The names stand beside their values, in the characters' order.
    EXPECT_EQ(journal.valueLabels[4]->GetY(), 175.0f + 23.0f * 4);
    bool named = false;
    for (auto* node = journal.texts.Head(); node; node = node->next)
        named = named ||
                (node->element->GetText() == "Deepest Depth" && node->element->GetY() == 175.0f + 23 * 4);
    EXPECT_TRUE(named);
}

TEST_F(JournalWindowTest, ItLiesOverTheRightHalfAndItsCloseGoesThroughTheToggle)
{
    ui->ToggleJournal();
    JournalWindow& journal = ui->Get<WindowSlot::Journal>();
    ASSERT_TRUE(journal.open);
    for (const auto& [x, y, over] : {std::tuple{512, 700, true}, {511, 100, false}, {1023, 0, true}})
    {
        WindowFixture::PointAt(journal, x, y);
        EXPECT_EQ(journal.IsMouseOver(), over) << x << "," << y;
    }
    f.sound.ClearCalls();
    // Its own update sounds the click, and the owner's look-up again, which closes it.
    PressAt(540, 600);
    EXPECT_FALSE(journal.open);
    EXPECT_EQ(f.sound.CountCalls("PlaySample"), 2);
    // This point lies in the right half, so only the closed state can make it miss.
    WindowFixture::PointAt(journal, 600, 300);
    EXPECT_FALSE(journal.IsMouseOver());
}
} // namespace
