/*
 * Opens the character, pet, skills and spell book windows by key and clicks them through the
 * owner's own update, so that the owner's routing is tested along with the windows.
 */
#include "SheetFixture.h"
#include "ui/CharacterStatsWindow.h"

#include <gtest/gtest.h>

namespace
{
class SheetWindowsOwnerTest : public SheetTest
{
};

TEST_F(SheetWindowsOwnerTest, EachSheetOpensByItsKeyAndClosesByItsCloseButton)
{
    const struct
    {
        const char* name;
        int key;
        WindowSlot slot;
        int closeX;
    } sheets[] = {{"character", 'C', WindowSlot::CharacterStats, 470},
                  {"pet", 'T', WindowSlot::PetStats, 535},
                  {"skills", 'K', WindowSlot::Skills, 535},
                  {"spell book", 'B', WindowSlot::SpellBook, 470}};
    for (const auto& sheet : sheets)
    {
        SCOPED_TRACE(sheet.name);
        Press(sheet.key);
        // Stops the test if the sheet failed to open, since the closed check below would then pass
        // for nothing.
        ASSERT_TRUE(ui->IsOpen(sheet.slot));
        PressAt(sheet.closeX, 600);
        EXPECT_FALSE(ui->IsOpen(sheet.slot));
    }
}

TEST_F(SheetWindowsOwnerTest, APlusClickedThroughTheOwnersUpdateSpendsAPoint)
{
    Press('C');
    hero.stats.statPoints = 1;
    hero.stats.vitality = 30;
    // The plus buttons follow the points when the sheet is drawn, so a frame comes before the
    // click.
    ui->WindowAt(WindowSlot::CharacterStats).Draw(f.device, {});
    PressAt(260, 404 + 25);
    EXPECT_EQ(hero.stats.vitality, 31);
    EXPECT_EQ(hero.stats.statPoints, 0);
    EXPECT_TRUE(ui->IsOpen(WindowSlot::CharacterStats));
}
} // namespace
