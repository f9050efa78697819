/*
 * Checks the character and pet sheets, which share StatsSheetWindow and differ in their half of
 * the screen and in the values they show. A test changes the character behind a sheet, draws a
 * frame so that labels, bands and buttons are brought up to date, and then reads them or points at
 * them. Clicks go the other way, from the sheet back into the character's stats, and show on the
 * sheet at the next draw. Most tests use the sheets the interface owns, while two build a pet
 * sheet of their own to see its first frame.
 */
#include "SheetFixture.h"
#include "data/Inventory.h"
#include "ui/CharacterStatsWindow.h"
#include "ui/PetStatsWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using V = StatsSheetWindow::Value;

class StatsSheetWindowTest : public SheetTest
{
  public:
    void SetUp() override
    {
        SheetTest::SetUp();
        hero.identity.name = "Aric";
        pet.identity.name = "Rex";
    }

    CharacterStatsWindow& HeroSheet()
    {
        auto& sheet = ui->Get<WindowSlot::CharacterStats>();
        sheet.SetOpen(true);
        return sheet;
    }
    PetStatsWindow& PetSheet()
    {
        auto& sheet = ui->Get<WindowSlot::PetStats>();
        sheet.SetOpen(true);
        return sheet;
    }

    // A sword in the main hand that adds the typed damage.
    void GiveWeapon(Character& bearer, int32_t damageType, int32_t amount)
    {
        MakeLevel();
        weaponTemplate = MakeTemplate("Flame Sword", ItemType::Sword, 10);
        std::unique_ptr<Item> sword = MakeItem(services, *weaponTemplate);
        // The two lists run side by side: the amount at one place belongs to the damage type at
        // the same place.
        sword->damageKinds = {damageType};
        sword->damageKindValues = {amount};
        ASSERT_TRUE(bearer.inventory->PlaceItem(sword, 2, *level));
        // Slot 2 is marked as equipped once the sword lies in it.
        bearer.inventory->MarkEquipped(2);
    }

    // Walks the window's linked list of labels and asks for text and scale on the same label. The
    // scale is compared exactly, so a caller must pass the very float the label was given.
    static bool HasText(const GameWindow& window, const std::string& text, float scale)
    {
        for (auto* node = window.texts.Head(); node; node = node->next)
            if (node->element->GetText() == text && node->element->GetScale() == scale)
                return true;
        return false;
    }

    std::unique_ptr<ItemTemplate> weaponTemplate;
};

TEST_F(StatsSheetWindowTest, PointButtonsComeWithPointsAndEachClickMovesOnePoint)
{
    StatsSheetWindow& sheet = HeroSheet();
    hero.stats.statPoints = 4;
    // All four statistics start equal, so a click that raised the wrong one would leave its own
    // row at 20 and fail the check for 21.
    hero.stats.strength = hero.stats.dexterity = hero.stats.vitality = hero.stats.magic = 20;
    Draw(sheet);
    ASSERT_TRUE(sheet.PointButtonsPresent());

    const struct
    {
        const char* name;
        int y;
        // A pointer to the member lets the loop read the statistic that belongs to the row it
        // clicks.
        int32_t Character::Statistics::*statistic;
    } rows[] = {{"Strength", 244, &Character::Statistics::strength},
                {"Dexterity", 324, &Character::Statistics::dexterity},
                {"Vitality", 404, &Character::Statistics::vitality},
                {"Magic", 485, &Character::Statistics::magic}};
    int left = 4;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        f.sound.ClearCalls();
        ClickIn(sheet, 234 + 26, row.y + 25);
        EXPECT_EQ(hero.stats.*row.statistic, 21);
        // The points left must run 3, 2, 1, 0, so a click that spent two or none fails at its own
        // row.
        EXPECT_EQ(hero.stats.statPoints, --left);
        EXPECT_EQ(f.sound.CountPlaysOf("SOUNDS/UI/givepoint.wav"), 1);
        EXPECT_EQ(f.sound.CountCalls("PlaySample"), 1);
    }
    // The last point spent: the buttons go at the next frame, and a click where one stood spends nothing.
    EXPECT_TRUE(sheet.PointButtonsPresent());
    Draw(sheet);
    EXPECT_FALSE(sheet.PointButtonsPresent());
    EXPECT_EQ(sheet.PointsValue()->GetText(), "0");
    ClickIn(sheet, 234 + 26, 244 + 25);
    EXPECT_EQ(hero.stats.strength, 21);
}

TEST_F(StatsSheetWindowTest, NextLevelAndNextFameReadTheirTables)
{
    StatsSheetWindow& sheet = HeroSheet();
    // Levels 99 and 140 give the same figure, so a level past the end of the table reads its last
    // entry. Level 0 and rank 0 read as 0.
    const struct
    {
        int32_t level, rank;
        const char* nextLevel;
        const char* nextFame;
    } cases[] = {
        {0, 0, "0", "0"},
        {1, 1, "847", "500"},
        {99, 19, "24137891", "40100000"},
        {140, 20, "24137891", "40100000"},
        // A rank a broken save holds reads the top of the table.
        {5, 77, "6498", "40100000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        hero.stats.level = c.level;
        hero.stats.fameRank = c.rank;
        Draw(sheet);
        EXPECT_EQ(sheet.LevelValue().GetText(), std::to_string(c.level));
        EXPECT_EQ(sheet.NextLevelValue().GetText(), c.nextLevel);
        // The rank itself is shown as it stands, 77 in the last case, though the fame for the next
        // rank is read from the top of the table.
        EXPECT_EQ(sheet.RenownValue()->GetText(), std::to_string(c.rank));
        EXPECT_EQ(sheet.NextFameValue()->GetText(), c.nextFame);
    }
}

TEST_F(StatsSheetWindowTest, TitleNamesRankAndLineAndFitsItsRoom)
{
    StatsSheetWindow& sheet = HeroSheet();
    hero.stats.fameRank = 4;
    Draw(sheet);
    EXPECT_EQ(sheet.Title().GetText(), "Aric the Respected");
    EXPECT_FLOAT_EQ(sheet.Title().GetScale(), 0.8f);

    // The generation is added as a Roman numeral in a band of its own, 3 as III. With generation
    // 0, as above, the title has no numeral.
    hero.identity.generation = 3;
    Draw(sheet);
    EXPECT_EQ(sheet.Title().GetText(), "Aric the Respected \b(III)\b");

    hero.identity.name = "Bartholomew Ravenscroft of the Eastern Marches";
    Draw(sheet);
    // A long title is scaled down from 0.8 until its width meets the room, give or take half a
    // unit.
    EXPECT_LT(sheet.Title().GetScale(), 0.8f);
    EXPECT_NEAR(sheet.Title().GetTextWidth(), StatsSheetWindow::kTitleWidth, 0.5f);

    // A title changed while the label stands shrunk is fitted from its full size: one a little too long is
    // never left wider than its room, and a short one grows back.
    hero.identity.name = "Bartholomew Ravenscroft";
    hero.identity.generation = 0;
    Draw(sheet);
    EXPECT_LT(sheet.Title().GetScale(), 0.8f);
    EXPECT_NEAR(sheet.Title().GetTextWidth(), StatsSheetWindow::kTitleWidth, 0.5f);
    hero.identity.name = "Aric";
    Draw(sheet);
    EXPECT_FLOAT_EQ(sheet.Title().GetScale(), 0.8f);
}

TEST_F(StatsSheetWindowTest, BandsAndTooltipsBreakBonusesDown)
{
    StatsSheetWindow& sheet = HeroSheet();
    hero.stats.strength = 40;
    const struct
    {
        const char* name;
        float flat;
        const char* shown;
        int band;
        const char* tooltip;
    } cases[] = {
        {"raised by an item", 5, "45", 2, "40 + \b5\b"},
        {"lowered by an effect", -3, "37", 1, "40 - \b3\b"},
        {"unchanged", 0, "40", -1, "40"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The total is replaced and not added to, so each case starts again from the plain
        // strength of 40.
        hero.effectState.effectTotals[EffectTypes::kStrength] = c.flat;
        Draw(sheet);
        EXPECT_EQ(sheet.ValueLabel(V::kStrength).GetText(), c.shown);
        EXPECT_EQ(sheet.BandShown(V::kStrength), c.band);
        // On the strength row x 180 is the value, x 80 the name and x 260 the plus button.
        EXPECT_EQ(TooltipAt(sheet, 180, 270), c.tooltip);
    }
    // The row's name explains it; the Close button says what it does; a "+" says nothing.
    EXPECT_EQ(TooltipAt(sheet, 80, 270), "\bStrength\b affects \bdamage dealt\b");
    EXPECT_EQ(TooltipAt(sheet, 470, 600), "Close");
    hero.stats.statPoints = 1;
    // The plus button has to be drawn in first, or the point below would lie over nothing and
    // prove nothing about the button.
    Draw(sheet);
    EXPECT_EQ(TooltipAt(sheet, 260, 270), "");
}

TEST_F(StatsSheetWindowTest, AFireWeaponWidensTheHerosDamageButNotThePets)
{
    GiveWeapon(hero, DamageTypes::kFire, 5);
    StatsSheetWindow& sheet = HeroSheet();
    Draw(sheet);
    // This is the range without the fire damage. The hero's label must show 5 more at both ends,
    // while his tooltip gives this range and names the fire on a last line of its own.
    const int32_t low = hero.GetPetDamageBonus() + hero.GetMinDamage();
    const int32_t high = hero.GetPetDamageBonus() + hero.GetMaxDamage();
    EXPECT_EQ(sheet.ValueLabel(V::kDamage).GetText(),
              std::to_string(low + 5) + "-" + std::to_string(high + 5));
    EXPECT_EQ(sheet.BandShown(V::kDamage), 2);
    const std::string tooltip = TooltipAt(sheet, 430, 270);
    EXPECT_NE(tooltip.find(std::to_string(low) + "-"), std::string::npos);
    EXPECT_TRUE(tooltip.ends_with("\n5 \bFire Damage\b")) << tooltip;

    GiveWeapon(pet, DamageTypes::kFire, 5);
    StatsSheetWindow& petSheet = PetSheet();
    Draw(petSheet);
    const int32_t petLow = pet.GetPetDamageBonus() + pet.GetMinDamage();
    const int32_t petHigh = pet.GetPetDamageBonus() + pet.GetMaxDamage();
    EXPECT_EQ(petSheet.ValueLabel(V::kDamage).GetText(),
              std::to_string(petLow) + "-" + std::to_string(petHigh));
    // The pet bears the same kind of sword, but its label leaves the fire out, so there is no band
    // and the tooltip stays on one line.
    EXPECT_EQ(petSheet.BandShown(V::kDamage), -1);
    // The pet's sheet lies 512 to the right of the hero's, so the same value is found at 430 + 512
    // = 942.
    EXPECT_EQ(TooltipAt(petSheet, 430 + 512, 270).find('\n'), std::string::npos);
}

TEST_F(StatsSheetWindowTest, ThePetsSheetIsTheRightHalfCutToWhatAPetHas)
{
    StatsSheetWindow& petSheet = PetSheet();
    StatsSheetWindow& heroSheet = HeroSheet();
    EXPECT_TRUE(HasText(petSheet, "Attack Rating", 0.6f));
    EXPECT_FALSE(HasText(petSheet, "Renown", 0.7f));
    // The pet's sheet has no label for points, so callers get null here and must test for it,
    // unlike on the hero's sheet.
    EXPECT_EQ(petSheet.PointsValue(), nullptr);
    EXPECT_TRUE(HasText(heroSheet, "Attack", 0.8f));

    // Both sheets take in column 512: the hero's area ends with it and the pet's begins with it.
    const struct
    {
        const char* name;
        StatsSheetWindow* sheet;
        int x;
        bool over;
    } areas[] = {{"hero at 512", &heroSheet, 512, true},
                 {"hero at 513", &heroSheet, 513, false},
                 {"pet at 512", &petSheet, 512, true},
                 {"pet at 511", &petSheet, 511, false}};
    for (const auto& a : areas)
    {
        SCOPED_TRACE(a.name);
        WindowFixture::PointAt(*a.sheet, a.x, 700);
        EXPECT_EQ(a.sheet->IsMouseOver(), a.over);
        a.sheet->SetOpen(false);
        EXPECT_FALSE(a.sheet->IsMouseOver());
        // The cases share the two sheets, so each is opened again for the next case.
        a.sheet->SetOpen(true);
    }

    // A pet given a point from elsewhere spends it with the "+" on the left half.
    pet.stats.statPoints = 1;
    pet.stats.strength = 10;
    Draw(petSheet);
    // The button is at x 267, left of the column where the pet's mouse area begins, and it must
    // take the click all the same.
    ClickIn(petSheet, 241 + 26, 190 + 25);
    EXPECT_EQ(pet.stats.strength, 11);
    EXPECT_EQ(pet.stats.statPoints, 0);
}

TEST_F(StatsSheetWindowTest, APetsFirstTitleFitsFromTheBuildScale)
{
    const struct
    {
        const char* name;
        const char* petName;
        bool shrunk;
    } cases[] = {{"a short name", "Rex", false},
                 {"a long name", "Sir Woofington the Magnificent Hound", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new sheet for each case makes the name the first title that sheet fits. A long one
        // then comes out at 0.8 of the room, where the hero's title above, already drawn once,
        // fills all of it.
        PetStatsWindow sheet(f.device, f.cache.get(), &f.settings, &f.stateQueue);
        sheet.SetOpen(true);
        sheet.pet = &pet;
        pet.identity.name = c.petName;
        Draw(sheet);
        EXPECT_EQ(sheet.Title().GetText(), c.petName);
        if (c.shrunk)
            EXPECT_NEAR(sheet.Title().GetTextWidth(), 0.8f * StatsSheetWindow::kTitleWidth, 0.5f);
        else
            EXPECT_FLOAT_EQ(sheet.Title().GetScale(), 0.8f);
    }
}

TEST_F(StatsSheetWindowTest, WithoutACharacterTheSheetKeepsItsLastValuesAndSpendsNothing)
{
    PetStatsWindow sheet(f.device, f.cache.get(), &f.settings, &f.stateQueue);
    sheet.SetOpen(true);
    // No pet is given to this sheet, so the draw leaves the labels as they were built, level 1 and
    // damage 0-0, and brings in no point buttons.
    Draw(sheet);
    EXPECT_EQ(sheet.LevelValue().GetText(), "1");
    EXPECT_EQ(sheet.ValueLabel(V::kDamage).GetText(), "0-0");
    EXPECT_FALSE(sheet.PointButtonsPresent());
}
} // namespace
