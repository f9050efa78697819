#include "data/Item.h"

#include "data/ItemWords.h"
#include "platform/core/Random.h"
#include "tests/data/ItemDoubles.h"

#include <gtest/gtest.h>

namespace
{

class ItemTextsTest : public ::testing::Test
{
  protected:
    void SetUp() override { GameSrand(1); }
    std::unique_ptr<Item> MakeItem(const ItemTemplate& source) const { return ::MakeItem(services, source); }

    RecordingModelFactory models;
    RecordingWidgets widgets;
    const GameServices services = [this]
    {
        GameServices s;
        s.itemModels = &models;
        s.itemWidgets = &widgets;
        return s;
    }();
};

RecordingWidgets::RecordingLabel& LabelOf(const Item& item)
{
    return *static_cast<RecordingWidgets::RecordingLabel*>(item.nameLabel.get());
}
} // namespace

TEST_F(ItemTextsTest, DescriptionLines)
{
    struct Case
    {
        int32_t type;
        float value;
        const char* line;
    };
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
    EXPECT_EQ("", ring->DescriptionText(7));
}

TEST_F(ItemTextsTest, UnidentifiedSocketedUniqueShowsItsShortName)
{
    auto source = MakeTemplate("Axe", ItemType::Axe, 1);
    source->unique = true;
    auto axe = MakeItem(*source);
    axe->fullName = "Olm's \nFlaming Axe";
    axe->shortName = "\bSuperior \bAxe";
    axe->sockets = 2;
    axe->BuildNameLabel(nullptr, LabelFont{});
    ASSERT_EQ(1u, widgets.labels.size());
    const RecordingWidgets::Label& label = widgets.labels[0];
    EXPECT_EQ("\bSuperior \bAxe\n\b-socketed-\b", label.text);
    EXPECT_EQ(512.0f, label.width);
    EXPECT_EQ(48.0f, label.height);
    EXPECT_EQ(0.8f, label.scale);
    EXPECT_EQ(2, label.alignment);
    EXPECT_EQ(1024, label.screenWidth);
    EXPECT_TRUE(LabelOf(*axe).highlighted.empty()); // no magic to show
    ASSERT_EQ(1u, widgets.images.size());
    EXPECT_EQ(0u, widgets.images[0].material);
    EXPECT_EQ(80.0f + 12.0f, widgets.images[0].width);
    EXPECT_EQ(20.0f + 12.0f, widgets.images[0].height);
    EXPECT_FALSE(axe->labelIdentified);
}

TEST_F(ItemTextsTest, MagicItemsAreHighlightedAndRebuildsDropTheLabel)
{
    auto sword = MakeItem(*MakeTemplate("Sword", ItemType::Sword, 1));
    sword->AddKindBonus(DamageTypes::kFire, 2);
    sword->BuildNameLabel(nullptr, LabelFont{});
    EXPECT_EQ("Sword", widgets.labels.back().text);
    EXPECT_EQ(std::vector<bool>{true}, LabelOf(*sword).highlighted);
    EXPECT_TRUE(sword->labelIdentified);
    sword->BuildName();
    EXPECT_FALSE(sword->nameLabel);
    EXPECT_FALSE(sword->nameBackdrop);
    sword->BuildNameLabel(nullptr, LabelFont{});
    EXPECT_EQ("Flaming Sword", widgets.labels.back().text);
    sword->iconHeight = 2;
    sword->RollSockets(true);
    EXPECT_FALSE(sword->nameLabel);
}
