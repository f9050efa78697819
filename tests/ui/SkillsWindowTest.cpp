/*
 * Checks the skills window in two ways. The tooltip texts are asked for by row and level alone,
 * with no window open, while the labels, bands and upgrade buttons are read from the window the
 * interface owns, which shows the fixture's hero. A test changes the hero's stats or effect
 * totals, draws a frame so the window takes them up, then reads it or clicks in it.
 */
#include "ui/SkillsWindow.h"
#include "SheetFixture.h"

#include <gtest/gtest.h>

namespace
{
class SkillsWindowTest : public SheetTest
{
  public:
    SkillsWindow& Skills()
    {
        auto& skills = ui->Get<WindowSlot::Skills>();
        skills.SetOpen(true);
        return skills;
    }

    // The middle of a row's name, value and upgrade button.
    static int RowY(int row) { return 95 + 32 * row; }
};

TEST_F(SkillsWindowTest, TheFormulaTooltipsTellTheEffectNowAndAtTheNextLevel)
{
    // Each effect is a piece to be found in the whole tooltip. The figures for rows 8 and 11 fit
    // 50 * 3n / (100 + 3n) at level n: level 5 gives 750 / 115 = 6.52174 and level 6 gives 900 /
    // 118 = 7.62712. In row 10 the right hand fits 75 + 25n / (20 + n) and the left 50 + 50n / (20
    // + n), so level 5 gives 80 and 60.
    const struct
    {
        int row, level;
        const char* effect;
    } cases[] = {
        {8, 0, "Chance of Critical Strike increases from \b0%\b to \b1.45631%\b"},
        // 1.45631 x 1.6 is 2.3300964 in single precision, six figures of which read 2.3301.
        {9, 0, "Spellcasting speed decrease changes from \b0%\b to \b2.3301%\b"},
        {10, 0,
         "Right-Hand Damage increased from \b75%\b to \b76.1905%\n\bLeft-Hand Damage increased from \b50%\b "
         "to "
         "\b52.381%\b"},
        {11, 5, "Chance of Block with Shield increases from \b6.52174%\b to \b7.62712%\b"},
        {10, 5, "Right-Hand Damage increased from \b80%\b to "},
        {10, 5, "Left-Hand Damage increased from \b60%\b to "},
        {8, 20, "Chance of Critical Strike increases from \b18.75%\b to \b19.3252%\b"},
        {9, 20, "Spellcasting speed decrease changes from \b30%\b to "},
        {10, 20, "Right-Hand Damage increased from \b87.5%\b to "},
        {10, 20, "Left-Hand Damage increased from \b75%\b to "},
        {3, 7,
         "\n\bAdds \b1 point\b to Damage when wielding this weapon\n Adds \b1 point\b to Attack when "
         "wielding "
         "this "
         "weapon\b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.effect);
        EXPECT_NE(SkillsWindow::NameTooltip(c.row, c.level).find(c.effect), std::string::npos)
            << SkillsWindow::NameTooltip(c.row, c.level);
    }
    EXPECT_EQ(SkillsWindow::NameTooltip(8, 0).find("Increases Chance of Dealing a Critical Strike\n\b"), 0u);
    // This row's bonus is flat, so its text must not change with the level.
    EXPECT_EQ(SkillsWindow::NameTooltip(3, 0), SkillsWindow::NameTooltip(3, 40));
    EXPECT_EQ(SkillsWindow::NameTooltip(13, 9), "Increases Potency of Defense Magic by 1 Level");
    // However far items push a skill, the chances stay under their ceilings.
    EXPECT_NE(SkillsWindow::NameTooltip(8, 1000000).find("to \b49."), std::string::npos);
    // The level after the largest int does not fit an int, yet the call must still return some
    // text.
    EXPECT_FALSE(SkillsWindow::NameTooltip(8, std::numeric_limits<int>::max()).empty());
}

TEST_F(SkillsWindowTest, TheRowsShowTheHerosLevelsWithTheirBandsAndTooltips)
{
    SkillsWindow& skills = Skills();
    hero.stats.skills[8] = 5;
    hero.stats.skills[3] = 7;
    // Skill effects lie in the same order as the rows, counted from kSkillSword, so this one
    // raises row 3.
    hero.effectState.effectTotals[EffectTypes::kSkillSword + 3] = 2;
    hero.stats.skills[4] = 6;
    hero.effectState.effectTotals[EffectTypes::kSkillSword + 4] = -2;
    Draw(skills);
    // Row 3 shows 7 + 2 = 9 in band 2 and row 4 shows 6 - 2 = 4 in band 1. Row 8 has no bonus, so
    // it has no band, which reads as -1, and a plain tooltip.
    const struct
    {
        int row;
        const char* shown;
        int band;
        const char* tooltip;
    } rows[] = {{3, "9", 2, "7 + \b2\b"}, {4, "4", 1, "6 - \b2\b"}, {8, "5", -1, "5"}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(skills.ValueLabel(r.row).GetText(), r.shown);
        EXPECT_EQ(skills.BandShown(r.row), r.band);
        EXPECT_EQ(TooltipAt(skills, 690, RowY(r.row)), r.tooltip);
    }
    // The name's tooltip follows the level the hero has now.
    EXPECT_EQ(TooltipAt(skills, 840, RowY(8)), SkillsWindow::NameTooltip(8, 5));
}

TEST_F(SkillsWindowTest, UpgradeButtonsSpendThePointsAndGoAfterTheLast)
{
    SkillsWindow& skills = Skills();
    Draw(skills);
    EXPECT_FALSE(skills.UpgradeButtonsPresent());
    hero.stats.skillPoints = 2;
    Draw(skills);
    ASSERT_TRUE(skills.UpgradeButtonsPresent());
    EXPECT_EQ(skills.PointsLabel().GetText(), "2");
    EXPECT_EQ(TooltipAt(skills, 633, RowY(0)), "Upgrade Sword Skill");

    // A click on a name or a value spends nothing.
    ClickIn(skills, 840, RowY(11));
    ClickIn(skills, 690, RowY(11));
    EXPECT_EQ(hero.stats.skillPoints, 2);

    for (const int row : {11, 14})
    {
        SCOPED_TRACE(row);
        // The calls are cleared before each click, so the counts below belong to that click and
        // prove that the point sound was the one sound played.
        f.sound.ClearCalls();
        ClickIn(skills, 633, RowY(row));
        EXPECT_EQ(hero.GetBaseSkill(row), 1);
        EXPECT_EQ(f.sound.CountPlaysOf("SOUNDS/UI/givepoint.wav"), 1);
        EXPECT_EQ(f.sound.CountCalls("PlaySample"), 1);
    }
    EXPECT_EQ(hero.stats.skillPoints, 0);
    Draw(skills);
    EXPECT_FALSE(skills.UpgradeButtonsPresent());
    EXPECT_EQ(skills.ValueLabel(14).GetText(), "1");
}
} // namespace
