/*
 * Draws a merchant's sell window over a stock the test lays out and reads the result from the
 * device's log as textured quads. Each picture is recognised by the tag of its texture, so a test
 * can ask where an icon, a backdrop, a socket or a mark was drawn, and how often. The window reads
 * the hero and the merchant through plain pointers, so changing gold, merchant kind or item
 * between two draws is enough to set up the next case. Pointing tests use the same cell positions
 * as the drawing.
 */
#include "ui/SellWindow.h"

#include "ItemWindowFixture.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/ItemRecord.h"
#include "tests/data/RecordingServices.h"

#include <gtest/gtest.h>

namespace
{
class SellWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The inventory gets its merchant size before a test shelves anything, because slots as
        // high as 126 are used.
        merchant.SetMerchant(true);
        merchant.inventory->SetSize(kMerchantBackpackCells);
        window = std::make_unique<SellWindow>(x.f.device, x.f.cache.get(), &x.f.settings, &x.f.stateQueue);
        window->hero = &hero;
        window->merchant = &merchant;
        window->open = true;
    }

    // Puts the item into the merchant's inventory and returns a plain pointer to it, taken before
    // ownership passes on. A failed placement is reported as a test failure but does not stop the
    // test.
    Item* Shelve(std::unique_ptr<Item> item, int32_t slot)
    {
        Item* kept = item.get();
        EXPECT_TRUE(merchant.inventory->PlaceItem(item, slot, level));
        return kept;
    }

    // The log is cleared first, so the returned quads belong to this one draw and counts do not
    // add up over several calls.
    std::vector<DrawnQuad> Drawn(const WindowDrawing& drawing = {})
    {
        x.f.device->ClearLog();
        window->Draw(x.f.device, drawing);
        return DrawnQuads(x.f.device->GetLog());
    }

    // The window is declared last and so is destroyed first, while the hero and merchant it points
    // to and the device it was built with still exist.
    ItemWindowFixture x;
    GameServices services;
    Character hero{services};
    Character merchant{services};
    RecordingLevel level;
    std::unique_ptr<SellWindow> window;
};

TEST_F(SellWindowTest, StockSlotsAreCellsOfTenColumnsFromTheWindowsCornerAndAnswerTheirCodes)
{
    const struct
    {
        int32_t slot;
        // Slot 17 is the first cell, at (13, 41), and cells are 48 pixels apart. Slot 26 is nine
        // columns on, 13 + 9 * 48 = 445. Slot 27 starts the next row at y 89. Slot 126 is 109
        // cells on, row 10 and column 9, so y is 41 + 480 = 521.
        float x, y;
    } cases[] = {{17, 13, 41}, {26, 445, 41}, {27, 13, 89}, {126, 445, 521}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        // Leaves one item in stock at a time, so the single icon found below is the one just
        // shelved.
        merchant.inventory->DeleteAllItems();
        Item* item = Shelve(x.MakeIconItem("potion", ItemType::Potion, 48, 48), c.slot);
        const std::vector<DrawnQuad> icon = x.DrawsWith(Drawn(), x.TagOfIcon(*item));
        ASSERT_EQ(icon.size(), 1u);
        EXPECT_FLOAT_EQ(icon[0].x, c.x);
        EXPECT_FLOAT_EQ(icon[0].y, c.y);
        // Edges count: the cell's own corner answers its code.
        WindowFixture::PointAt(*window, static_cast<int>(c.x), static_cast<int>(c.y));
        EXPECT_EQ(window->HoveredButton(), 5000 + c.slot);
    }
    WindowFixture::PointAt(*window, 470, 600);
    std::string tooltip;
    EXPECT_EQ(window->HoveredTooltip(tooltip), 1);
    EXPECT_EQ(tooltip, "Close");
    WindowFixture::PointAt(*window, 512, 760);
    EXPECT_TRUE(window->IsMouseOver());
    WindowFixture::PointAt(*window, 513, 10);
    EXPECT_FALSE(window->IsMouseOver());
}

TEST_F(SellWindowTest, OnlyWhatCostsMoreThanTheHerosGoldIsMarkedUnaffordableAndTheStashAsksNothing)
{
    std::unique_ptr<Item> item = x.MakeIconItem("cloak", ItemType::Shirt, 96, 144);
    // The price is read before the item is moved to the merchant. It must be at least 1, since the
    // case one gold short subtracts from an unsigned number.
    const uint32_t price = item->GetValue();
    Shelve(std::move(item), 17);
    const struct
    {
        const char* name;
        int32_t kind;
        uint32_t gold;
        bool marked;
    } cases[] = {
        {"exactly the price", MerchantKinds::kArmor, price, false},
        {"one gold short", MerchantKinds::kArmor, price - 1, true},
        {"at the stash with no gold", MerchantKinds::kStash, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        merchant.SetMerchantKind(c.kind);
        hero.inventory->RemoveGold(hero.inventory->GetGold());
        // Gold equal to the price is enough: the mark appears only when the price is greater. At
        // the stash even an empty purse marks nothing.
        hero.inventory->AddGold(c.gold);
        const std::vector<DrawnQuad> marks = x.DrawsWith(Drawn(), x.TagOf(window->unaffordableMark));
        ASSERT_EQ(marks.size(), c.marked ? 1u : 0u);
        if (c.marked)
        {
            EXPECT_FLOAT_EQ(marks[0].x, 13.0f);
            EXPECT_FLOAT_EQ(marks[0].y, 41.0f);
        }
    }
}

TEST_F(SellWindowTest, AGamblerHidesTheRarityOfWhatIsUnknownAndEverySocket)
{
    std::unique_ptr<Item> ring = x.MakeIconItem("ring", ItemType::Ring, 48, 96);
    // The effect is what earns the ring its magic backdrop, so a missing backdrop means that the
    // rarity was hidden.
    ring->AddEffectOwned(Passive(EffectTypes::kStrength, 3.0f));
    ring->sockets = 1;
    Item* shelved = Shelve(std::move(ring), 17);
    const std::string magic = x.TagOf(window->magicBackdrop);
    const std::string socket = x.TagOf(window->socketArt);
    const struct
    {
        const char* name;
        int32_t kind;
        bool identified;
        bool backdrop, sockets;
    } cases[] = {
        {"a gambler's unknown item", MerchantKinds::kGambler, false, false, false},
        {"a gambler's known item", MerchantKinds::kGambler, true, true, false},
        {"a magic merchant's", MerchantKinds::kMagic, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        merchant.SetMerchantKind(c.kind);
        shelved->identified = c.identified;
        // Both ways of calling Draw must agree, so each case is drawn once with the item named in
        // the drawing and once without it.
        for (const WindowDrawing drawing : {WindowDrawing{shelved, false}, WindowDrawing{nullptr, true}})
        {
            const std::vector<DrawnQuad> quads = Drawn(drawing);
            EXPECT_EQ(x.DrawsWith(quads, magic).size(), c.backdrop ? 1u : 0u);
            EXPECT_EQ(x.DrawsWith(quads, socket).size(), c.sockets ? 1u : 0u);
        }
    }
    // A gambler asks the gamble price for what he has not shown, the value for the rest.
    merchant.SetMerchantKind(MerchantKinds::kGambler);
    shelved->identified = false;
    // The price follows the same flag as the backdrop, so it changes as soon as the item counts as
    // identified.
    EXPECT_EQ(AskingPrice(merchant, *shelved), shelved->GetGamblePrice());
    shelved->identified = true;
    EXPECT_EQ(AskingPrice(merchant, *shelved), shelved->GetValue());
}

TEST_F(SellWindowTest, SocketsAndQuestMarksFollowTheItemsCell)
{
    merchant.SetMerchantKind(MerchantKinds::kWeapons);
    // 48 x 144 in the second column: its icon's centre is (85, 113).
    std::unique_ptr<Item> spear = x.MakeIconItem("spear", ItemType::Spear, 48, 144);
    spear->sockets = 3;
    ItemRecord record;
    // The record is filled while the test still owns the spear. Both quests below then require
    // this very item.
    spear->FillRecord(record, 0, 0);
    Item* shelved = Shelve(std::move(spear), 18);
    for (int n = 0; n < 2; ++n)
    {
        hero.journey.quests.push_back(std::make_unique<Quest>());
        hero.journey.quests.back()->requiredItem = std::make_unique<ItemRecord>(record);
    }
    const std::vector<DrawnQuad> quads = Drawn({shelved, false});
    const std::vector<DrawnQuad> sockets = x.DrawsWith(quads, x.TagOf(window->socketArt));
    ASSERT_EQ(sockets.size(), 3u);
    // Three sockets stand one cell apart about the icon's centre, at y 65, 113 and 161, all on its
    // middle column.
    const float ys[] = {113.0f - 48.0f, 113.0f, 113.0f + 48.0f};
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(sockets[k].x, 85.0f);
        EXPECT_FLOAT_EQ(sockets[k].y, ys[k]);
    }
    const std::vector<DrawnQuad> marks = x.DrawsWith(quads, x.TagOf(window->questMark));
    // Each quest that requires the item adds its own mark, so two quests give two. The second one
    // sits at the cell's top-left corner, x 13 + 48 = 61, not at the icon's centre.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_FLOAT_EQ(marks[1].x, 61.0f);
    EXPECT_FLOAT_EQ(marks[1].y, 41.0f);
    // A merchant with no stock, or none bound, draws only the frame.
    window->merchant = nullptr;
    // The drawing still names the spear, yet without a merchant its icon must not appear.
    EXPECT_TRUE(x.DrawsWith(Drawn({shelved, true}), x.TagOfIcon(*shelved)).empty());
}
} // namespace
