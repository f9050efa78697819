/*
 * Checks the text side of an item: the description built from its effects and the floating name
 * label with its backdrop. Each test makes an item from a template, changes its effects, bonuses
 * or names by hand, and reads back the strings and the layout. BuildNameLabel works from the name
 * as it stands, so a change of name has to drop the old label and a later build makes the new one.
 * The fixture supplies the font and a model factory that records, so no real model is loaded.
 */
#include "data/Item.h"

#include "data/ItemWords.h"
#include "platform/core/Random.h"
#include "support/WidgetFixture.h"
#include "tests/data/ItemDoubles.h"

#include <gtest/gtest.h>

namespace
{

class ItemTextsTest : public ::testing::Test
{
  protected:
    // A fixed seed makes whatever the items roll the same on each run.
    void SetUp() override { GameSrand(1); }
    // The leading :: is needed because this member hides the free function of the same name.
    std::unique_ptr<Item> MakeItem(const ItemTemplate& source) const { return ::MakeItem(services, source); }
    void BuildLabel(Item& item) const { item.BuildNameLabel(f.fontTexture, &f.font); }

    // Glyphs 16 units wide advancing 12 at scale 1, on a 512-texel font picture (32-unit cells).
    WidgetFixture f;
    RecordingModelFactory models;
    // Members are initialised in the order they are declared, so f and models must stay above this
    // one; the lambda reads both.
    const GameServices services = [this]
    {
        GameServices s;
        s.device = f.device;
        s.itemModels = &models;
        return s;
    }();
};
} // namespace

TEST_F(ItemTextsTest, DescriptionLines)
{
    struct Case
    {
        int32_t type;
        float value;
        const char* line;
    };
    // The sign of the value picks the wording, and some lines drop the sign: -4 damage taken reads
    // "4 ... Reduced". Fractions are cut, not rounded, so 0.7 shows as +0.
    const Case cases[] = {
        {EffectTypes::kStrength, 12, "+12 Strength Bonus"},
        {EffectTypes::kDamageTaken, -4, "4 Damage Taken Reduced"},
        {EffectTypes::kDamageTaken, 6, "6 Damage Taken Increased"},
        {EffectTypes::kStrength, -1, "-1 Strength Penalty"},
        {EffectTypes::kStrength, 0.7f, "+0 Strength Bonus"},
        {EffectTypes::kPercentHp, 15, "15% Life Bonus"},
        {EffectTypes::kPercentHp, -15, "15% Life Penalty"},
        {EffectTypes::kPercentGoldDrop, -20, "20% Less Gold Dropped By Enemies"},
        {61, 1, "Identify Item"},
        // An item recovers at a rate where a spell's line names an amount.
        {EffectTypes::kHpRecharge, 3, "+3 HP Recovery"},
        {EffectTypes::kHpRecharge, -2, "-2 HP Damage"},
        {EffectTypes::kManaRecharge, -2, "-2 Mana Drained"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        auto ring = MakeItem(*MakeTemplate("Ring", ItemType::Ring, 1));
        ring->AddEffectOwned(Passive(c.type, c.value));
        EXPECT_EQ(c.line, ring->DescriptionText(0));
    }
}

TEST_F(ItemTextsTest, DescriptionJoinsLinesWithoutATrailingBreak)
{
    auto ring = MakeItem(*MakeTemplate("Ring", ItemType::Ring, 1));
    EXPECT_EQ("", ring->DescriptionText(0));
    EXPECT_EQ("", ring->DescriptionText(1));
    ring->AddEffectOwned(Passive(EffectTypes::kStrength, 2));
    ring->AddEffectOwned(Passive(EffectTypes::kPercentHp, 5));
    EXPECT_EQ("+2 Strength Bonus\n5% Life Bonus", ring->DescriptionText(0));
    // An index with no effect list gives an empty text instead of failing.
    EXPECT_EQ("", ring->DescriptionText(7));
}

TEST_F(ItemTextsTest, UnidentifiedSocketedUniqueShowsItsShortName)
{
    auto source = MakeTemplate("Axe", ItemType::Axe, 1);
    source->unique = true;
    auto axe = MakeItem(*source);
    // The full name differs from the short one and has a line break of its own, so a label built
    // from the wrong name shows up at once.
    axe->fullName = "Olm's \nFlaming Axe";
    axe->shortName = "\bSuperior \bAxe";
    axe->sockets = 2;
    BuildLabel(*axe);
    ASSERT_TRUE(axe->nameLabel && axe->nameBackdrop);
    const TextLabel& label = *axe->nameLabel;
    // Sockets add a second line. The \b characters stay in the text but take no width, which is
    // why the first line counts as twelve glyphs.
    EXPECT_EQ("\bSuperior \bAxe\n\b-socketed-\b", label.GetText());
    EXPECT_EQ(512.0f, label.GetX());
    EXPECT_EQ(48.0f, label.GetY());
    EXPECT_EQ(0.8f, label.GetScale());
    EXPECT_EQ(TextLabel::kAlignCentre, label.GetAlignment());
    EXPECT_FALSE(label.IsHighlighted()); // no magic to show
    EXPECT_EQ(f.fontTexture, label.GetFontTexture());
    // On the 1024 x 768 screen the first line's top is at y 48: half a 25.6-unit glyph below the origin.
    EXPECT_FLOAT_EQ(384.0f - 48.0f - 12.8f, label.GetTranslation().m[3][1]);

    // Twelve glyphs on the wider line, 9.6 apart and 12.8 wide, and two lines 19.2 apart: 118.4 x 44.8,
    // with 6 more on every side, untextured, over the text as it was laid out.
    const UiImage& backdrop = *axe->nameBackdrop;
    EXPECT_EQ(nullptr, backdrop.material);
    EXPECT_EQ(kAnchorTopLeft, backdrop.GetAnchor());
    // 11 steps of 9.6 plus one glyph of 12.8 make 118.4; one line step of 19.2 plus 25.6 makes
    // 44.8.
    EXPECT_NEAR(118.4f + 12.0f, backdrop.GetWidth(), 1e-3f);
    EXPECT_NEAR(44.8f + 12.0f, backdrop.GetHeight(), 1e-3f);
    EXPECT_NEAR(512.0f - 59.2f - 6.0f, backdrop.GetX(), 1e-3f);
    EXPECT_NEAR(48.0f - 6.0f, backdrop.GetY(), 1e-3f);
    EXPECT_FALSE(axe->labelIdentified);
}

TEST_F(ItemTextsTest, MagicItemsAreHighlightedAndRebuildsDropTheLabel)
{
    auto sword = MakeItem(*MakeTemplate("Sword", ItemType::Sword, 1));
    // The bonus alone does not rename the item: the label still reads "Sword" until BuildName
    // runs.
    sword->AddKindBonus(DamageTypes::kFire, 2);
    BuildLabel(*sword);
    EXPECT_EQ("Sword", sword->nameLabel->GetText());
    EXPECT_TRUE(sword->nameLabel->IsHighlighted());
    EXPECT_TRUE(sword->labelIdentified);
    sword->BuildName();
    EXPECT_FALSE(sword->nameLabel);
    EXPECT_FALSE(sword->nameBackdrop);
    BuildLabel(*sword);
    EXPECT_EQ("Flaming Sword", sword->nameLabel->GetText());
    // Sockets are limited by the icon height, so it is set before the forced roll. The socket line
    // is part of the label, hence the drop.
    sword->iconHeight = 2;
    sword->RollSockets(true);
    EXPECT_FALSE(sword->nameLabel);

    auto ring = MakeItem(*MakeTemplate("Ring", ItemType::Ring, 1));
    ring->AddEffectOwned(Passive(EffectTypes::kStrength, 2));
    BuildLabel(*ring);
    EXPECT_TRUE(ring->nameLabel->IsHighlighted());
}
