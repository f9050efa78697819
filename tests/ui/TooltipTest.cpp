/*
 * Checks the steps between the facts about the pointer and the box on the screen: ChooseTooltip
 * picks one kind of tooltip, the hint builders and BuildTooltipText make its text, PlaceTooltip
 * finds room for it, and DrawTooltip lays out the label, the box and the bands. TooltipTest covers
 * the choice, the wording and the placing with plain values. TooltipDrawTest adds a window fixture
 * and real widgets, and reads their positions back after drawing.
 */
#include "ui/Tooltip.h"

#include "TooltipFixture.h"
#include "WindowFixture.h"
#include "app/BitmapFont.h"
#include "app/Material.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "ui/TooltipItem.h"

namespace
{
using namespace bands;

class TooltipTest : public ::testing::Test
{
  protected:
    // The power becomes the value of the identify effect, which the cast hint compares with the
    // item's magic level.
    std::unique_ptr<SpellTemplate> IdentifySpell(float power)
    {
        auto spell =
            std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, "Insight", 0, 0, 3, 0, 0.0f, 5, 1.0f);
        spell->AddEffect(std::make_unique<ItemEffect>(EffectTypes::kIdentify, true, Activations::kUsage,
                                                      kDurationInstant, power, 0.0f));
        return spell;
    }

    // Needs a power of 20 to be identified. The hints print the short name, with its \b marks left
    // in place.
    std::unique_ptr<Item> HiddenSword()
    {
        auto sword = f.MakeItem("Sword", ItemType::Sword);
        sword->shortName = "\bSuperior \bSword";
        sword->AddEffectOwned(Passive(EffectTypes::kStrength, 5));
        sword->magicLevel = 20;
        sword->identified = false;
        return sword;
    }

    TooltipFixture f;
};

// Each row below the first takes away the winner of the row before, so together they fix the whole
// order. A held and a hovered item share the kind Item; which of the two is described is checked
// after the loop.
TEST_F(TooltipTest, AHeldSpellComesFirstThenAHeldUsableThenAHoveredSpellThenTheItem)
{
    auto spell = IdentifySpell(10);
    auto item = f.MakeItem("Potion", ItemType::Potion);
    auto other = f.MakeItem("Ring", ItemType::Ring);
    const struct
    {
        const char* name;
        bool heldSpell, heldUsable, hoveredSpell, heldItem, hoveredItem;
        TooltipKind kind;
    } cases[] = {
        {"nothing", false, false, false, false, false, TooltipKind::Button},
        {"everything", true, true, true, true, true, TooltipKind::CastHint},
        {"a usable and more", false, true, true, true, true, TooltipKind::UseHint},
        {"a spell and items", false, false, true, true, true, TooltipKind::Spell},
        {"an item held", false, false, false, true, false, TooltipKind::Item},
        {"an item hovered", false, false, false, false, true, TooltipKind::Item},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fresh facts for each case, so no pointer from an earlier row can win.
        TooltipFacts facts;
        facts.heldSpell = c.heldSpell ? spell.get() : nullptr;
        facts.heldUsable = c.heldUsable ? item.get() : nullptr;
        facts.hoveredSpell = c.hoveredSpell ? spell.get() : nullptr;
        facts.heldItem = c.heldItem ? item.get() : nullptr;
        facts.hoveredItem = c.hoveredItem ? other.get() : nullptr;
        EXPECT_EQ(ChooseTooltip(facts), c.kind);
    }
    // The held item is described before the hovered one.
    f.facts.heldItem = item.get();
    f.facts.hoveredItem = other.get();
    EXPECT_EQ(BuildTooltipText(f.facts).text, "Potion");
    // With nothing held or hovered the kind is Button, for which no text is built here.
    EXPECT_TRUE(BuildTooltipText(TooltipFacts{}).text.empty());
}

// The sword's level is 20: a power of 20 is just enough and 19 is refused. An item without magic
// gives the same plain hint as no item at all, even at 19, because nothing needs to be found.
TEST_F(TooltipTest, ACastHintTellsWhetherTheSpellCanIdentifyTheHoveredItem)
{
    auto sword = HiddenSword();
    auto plain = f.MakeItem("Club", ItemType::Club);
    const struct
    {
        const char* name;
        float power;
        const Item* hovered;
        std::string text;
        std::vector<int> bands;
    } cases[] = {
        {"strong enough",
         20,
         sword.get(),
         "Left Click to Cast Insight on \bSuperior \bSword\nRight Click to Cancel",
         {kUse, kNone}},
        {"too weak",
         19,
         sword.get(),
         "Insufficient Attack Magic Skill Level To Cast Insight on \bSuperior \bSword\nRight Click to Cancel",
         {kRefused, kNone}},
        {"nothing to find",
         19,
         plain.get(),
         "Left Click to Cast Insight\nRight Click to Cancel",
         {kNone, kNone}},
        {"nothing under the pointer",
         19,
         nullptr,
         "Left Click to Cast Insight\nRight Click to Cancel",
         {kNone, kNone}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TooltipFixture::ExpectTip(BuildCastHint(*IdentifySpell(c.power), &f.hero, c.hovered), c.text,
                                  c.bands);
    }
    // The school's skill strengthens the spell: 19 + 1 x 1.
    auto spell = IdentifySpell(19);
    spell->effects.front()->valueBonus = 1.0f;
    // Index 12 is the skill for sphere 0, the school of this spell. The sum of 20 just reaches the
    // sword's level.
    f.hero.stats.skills[12] = 1;
    EXPECT_EQ(BuildCastHint(*spell, &f.hero, sword.get()).bands.front(), kUse);
}

TEST_F(TooltipTest, AUseHintNamesTheItemTheUsableWouldIdentify)
{
    auto scroll = f.MakeItem("Scroll", ItemType::Scroll);
    // The description supplies the words after "Left Click to" in the hint.
    scroll->description = "Identify";
    // A value of 1 is far below the sword's 20 and the hint still offers the use, so a usable item
    // is not held to the level as a spell is.
    scroll->AddEffectOwned(TooltipFixture::Usage(EffectTypes::kIdentify, 1));
    auto sword = HiddenSword();
    TooltipFixture::ExpectTip(BuildUseHint(*scroll, sword.get()),
                              "Left Click to Identify \bSuperior \bSword\nRight Click to Cancel",
                              {kUse, kNone});
    // Once identified, the sword is no longer a target, so its name and the kUse band go.
    sword->identified = true;
    TooltipFixture::ExpectTip(BuildUseHint(*scroll, sword.get()),
                              "Left Click to Identify\nRight Click to Cancel", {kNone, kNone});
}

// x is the centre of the box and y the top of the text, with a margin of 6 on each side. A width
// of 188 makes a box of 200, so x stays between 100 and 1024 - 100 = 924. Below the pointer y is
// 300 + 48 = 348; above it, 700 - (88 + 12) = 600.
TEST_F(TooltipTest, TheBoxStandsBesideThePointerAndNeverLeavesTheScreenAtTheTopOrTheRight)
{
    const struct
    {
        const char* name;
        float cursorX, cursorY, width, height;
        float x, y;
    } cases[] = {
        {"below the pointer", 500, 300, 188, 88, 500, 348},
        {"against the right edge", 1010, 300, 188, 88, 924, 348},
        {"against the left edge", 10, 300, 188, 88, 100, 348},
        // Near the bottom the box goes above the pointer, its bottom margin at the pointer.
        {"above the pointer", 500, 700, 188, 88, 500, 600},
        // A box too tall for either side keeps its top on the screen, margin and all.
        {"taller than the room", 500, 50, 188, 700, 500, 6},
        {"wider than the screen", 500, 300, 1088, 88, 474, 348},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TooltipPlace place = PlaceTooltip(c.cursorX, c.cursorY, c.width, c.height);
        EXPECT_FLOAT_EQ(place.x, c.x);
        EXPECT_FLOAT_EQ(place.y, c.y);
        EXPECT_FLOAT_EQ(place.boxWidth, c.width + 12);
        EXPECT_FLOAT_EQ(place.boxHeight, c.height + 12);
        // Only the top and the right edge are promised, as an oversized box has to overflow
        // somewhere.
        EXPECT_GE(place.y - 6, 0.0f);
        EXPECT_LE(place.x + place.boxWidth / 2, 1024.0f);
    }
}

class TooltipDrawTest : public TooltipTest
{
  protected:
    // Gives DrawTooltip its label, box and band images. The widgets struct only borrows them by
    // plain pointer; the fixture's members own them.
    TooltipDrawTest()
    {
        const auto* font = FromId<BitmapFont>(w.font);
        const auto* fontTexture =
            FromId<Material>(w.cache->AddTexture(w.device, "FONT/font.png", "", false, true));
        label =
            std::make_unique<TextLabel>(w.device, fontTexture, font, "", 512, 48, 1.0f, false,
                                        TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
        box = MakeImage();
        for (auto& band : bandImages)
            band = MakeImage();
        widgets.label = label.get();
        widgets.box = box.get();
        for (std::size_t i = 0; i < bandImages.size(); ++i)
            widgets.bands[i] = bandImages[i].get();
    }

    // Anchored at the centre, so the positions read back in the tests are middles, not corners.
    std::unique_ptr<UiImage> MakeImage()
    {
        return std::make_unique<UiImage>(w.device, nullptr, 0.0f, 0.0f, 32.0f, 32.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                                         kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight);
    }

    // Declared before the widgets built on its device, so it is destroyed after them.
    WindowFixture w;
    std::unique_ptr<TextLabel> label;
    std::unique_ptr<UiImage> box;
    // Indexed by the kind of band, not by line of text.
    std::array<std::unique_ptr<UiImage>, TooltipBands::kCount> bandImages;
    TooltipWidgets widgets;
};

TEST_F(TooltipDrawTest, TheBoxAndTheBandsFitTheTextBesideThePointer)
{
    const std::vector<int> lineBands{kPrice, kNone, kMagic};
    DrawTooltip(w.device, widgets, "Price : 10\nRing\nJewelry", &lineBands, 300, 200);
    const float height = label->GetTextHeight();
    EXPECT_FLOAT_EQ(box->GetWidth(), label->GetTextWidth() + 12);
    EXPECT_FLOAT_EQ(box->GetHeight(), height + 12);
    EXPECT_FLOAT_EQ(box->GetX(), 300);
    EXPECT_FLOAT_EQ(box->GetY(), 248 + height / 2);
    EXPECT_FLOAT_EQ(label->GetX(), 300);
    EXPECT_FLOAT_EQ(label->GetY(), 248);
    EXPECT_FLOAT_EQ(bandImages[kPrice]->GetY(), 248 + 12 + 6);
    EXPECT_FLOAT_EQ(bandImages[kMagic]->GetY(), 248 + 2.5f * 24 + 6);
    EXPECT_FLOAT_EQ(bandImages[kMagic]->GetWidth(), box->GetWidth());
    EXPECT_FLOAT_EQ(bandImages[kMagic]->GetHeight(), 24);

    // An empty text draws nothing and moves nothing.
    w.device->ClearLog();
    DrawTooltip(w.device, widgets, "", nullptr, 900, 700);
    EXPECT_TRUE(w.device->GetLog().empty());
    EXPECT_FLOAT_EQ(box->GetX(), 300);
}

TEST_F(TooltipDrawTest, ANameLongerThanALabelHoldsIsCutToWhatItHolds)
{
    auto ring = f.MakeItem("Ring", ItemType::Ring);
    // As a damaged or doctored save may carry.
    ring->fullName = std::string(TextLabel::kMaxGlyphs + 5000, 'W');
    const TooltipText tip = BuildItemTooltip(*ring, f.facts);
    DrawTooltip(w.device, widgets, tip.text, &tip.bands, 500, 300);
    // Cutting the text must still leave something to show, so the count is checked from both
    // sides.
    EXPECT_LE(label->GetGlyphCount(), TextLabel::kMaxGlyphs);
    EXPECT_GT(label->GetGlyphCount(), 0);
    EXPECT_LE(box->GetX() + box->GetWidth() / 2, 1024.0f);
    EXPECT_GE(box->GetY() - box->GetHeight() / 2, 0.0f);
}
} // namespace
