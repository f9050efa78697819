/*
 * Checks what the hero's, the pet's and the trade inventory windows draw and what they answer
 * under the cursor. Items go into a character's inventory through Put, a window is drawn into a
 * cleared device log through Drawn, and the resulting quads are picked out by texture tag and
 * compared with screen positions. The hero's window and the trade window use the right half of the
 * screen, the pet's window the left. Slot numbers tie it together: worn slots come first, and the
 * grid of ten columns by four rows runs from slot 17 to slot 56.
 */
#include "ui/InventoryWindow.h"

#include "ItemWindowFixture.h"
#include "characters/Character.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/ItemRecord.h"
#include "tests/data/RecordingServices.h"

#include <gtest/gtest.h>

namespace
{
class InventoryWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Opens each slot and item type to both characters, so that PlaceItem does not refuse an
        // item for reasons these tests are not about.
        for (Character* c : {&hero, &pet})
        {
            for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
                c->inventory->SetSlotAvailable(slot, true);
            for (int32_t type = 0; type < kItemTypeCount; ++type)
                c->inventory->SetTypeAllowed(type, true);
        }
        // The pet's window finds the quests to mark through this link, so the quest mark test
        // depends on it.
        pet.party.master = &hero;
        heroWindow =
            std::make_unique<InventoryWindow>(x.f.device, x.f.cache.get(), &x.f.settings, &x.f.stateQueue);
        petWindow =
            std::make_unique<PetInventoryWindow>(x.f.device, x.f.cache.get(), &x.f.settings, &x.f.stateQueue);
        tradeWindow = std::make_unique<PetTradeInventoryWindow>(x.f.device, x.f.cache.get(), &x.f.settings,
                                                                &x.f.stateQueue);
        for (InventoryWindow* w : {heroWindow.get(), petWindow.get(), tradeWindow.get()})
        {
            w->hero = &hero;
            w->pet = &pet;
            w->open = true;
        }
    }

    // PlaceItem takes the pointer by reference and may empty it, so the raw pointer is read
    // beforehand. It stays usable only while the inventory keeps the item. A refused item is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
    Item* Put(Character& owner, std::unique_ptr<Item> item, int32_t slot)
    {
        Item* kept = item.get();
        EXPECT_TRUE(owner.inventory->PlaceItem(item, slot, level));
        return kept;
    }

    // The log is cleared first, so the quads come from this one draw, in the order they were
    // drawn. A later quad lies over an earlier one.
    std::vector<DrawnQuad> Drawn(InventoryWindow& window, const WindowDrawing& drawing = {})
    {
        x.f.device->ClearLog();
        window.Draw(x.f.device, drawing);
        return DrawnQuads(x.f.device->GetLog());
    }

    // The windows are declared last and so destroyed first, while the characters they point to and
    // the fixture's device and cache still exist.
    ItemWindowFixture x;
    GameServices services;
    Character hero{services};
    Character pet{services};
    RecordingLevel level;
    std::unique_ptr<InventoryWindow> heroWindow;
    std::unique_ptr<InventoryWindow> petWindow;
    std::unique_ptr<InventoryWindow> tradeWindow;
};

TEST_F(InventoryWindowTest, ItemsAreDrawnCentredInTheirSlotsAndFromTheirCellOnTheGrid)
{
    // Slot 3 is 96 x 192 with its corner at (550, 53), so a 48 x 144 sword is drawn at 550 + 24 =
    // 574 and 53 + 24 = 77. The hero's grid starts at (528, 378) with cells of 48, so slot 17 + 20
    // + 3 is row 2, column 3, at 528 + 144 = 672 and 378 + 96 = 474. The pet's grid starts at x
    // 16, which gives 160.
    const struct
    {
        const char* name;
        bool onPet;
        ItemType type;
        int width, height;
        int32_t slot;
        float x, y;
    } cases[] = {
        {"helmet 96 x 96 in slot 0", false, ItemType::Helmet, 96, 96, 0, 724, 53},
        {"ring 48 x 48 in slot 8", false, ItemType::Ring, 48, 48, 8, 661, 299},
        {"sword 48 x 144 in slot 3", false, ItemType::Sword, 48, 144, 3, 574, 77},
        {"shield 96 x 144 in slot 4", false, ItemType::Shield, 96, 144, 4, 899, 77},
        {"grid row 2 column 3", false, ItemType::Potion, 48, 48, 17 + 20 + 3, 672, 474},
        {"the pet's grid row 2 column 3", true, ItemType::Potion, 48, 48, 17 + 20 + 3, 160, 474},
        {"the pet's necklace", true, ItemType::Necklace, 48, 48, 6, 236, 128},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Character& owner = c.onPet ? pet : hero;
        // Clears out what an earlier case left, so that each case draws one item alone.
        owner.inventory->DeleteAllItems();
        Item* item = Put(owner, x.MakeIconItem(c.name, c.type, c.width, c.height), c.slot);
        const std::vector<DrawnQuad> icon =
            x.DrawsWith(Drawn(c.onPet ? *petWindow : *heroWindow), x.TagOfIcon(*item));
        ASSERT_EQ(icon.size(), 1u);
        EXPECT_FLOAT_EQ(icon[0].x, c.x);
        EXPECT_FLOAT_EQ(icon[0].y, c.y);
    }
    // The trade window shows the pet's grid on the right half, as the hero's window does.
    pet.inventory->DeleteAllItems();
    Item* potion = Put(pet, x.MakeIconItem("potion", ItemType::Potion, 48, 48), 17);
    const std::vector<DrawnQuad> icon = x.DrawsWith(Drawn(*tradeWindow), x.TagOfIcon(*potion));
    ASSERT_EQ(icon.size(), 1u);
    // The pet's own grid column at x 16, moved right by 512.
    EXPECT_FLOAT_EQ(icon[0].x, 528.0f);
    // Belt items are never shown.
    hero.inventory->DeleteAllItems();
    // Slot 11 lies between the worn belt's slot 10 and the first grid slot 17.
    Item* belted = Put(hero, x.MakeIconItem("belted", ItemType::Potion, 48, 48), 11);
    EXPECT_TRUE(x.DrawsWith(Drawn(*heroWindow), x.TagOfIcon(*belted)).empty());
}

TEST_F(InventoryWindowTest, SlotsAnswerTheirCodesCellsCountTheirEdgesAndTheOffHandIsSlotFour)
{
    // A code is 1000 plus the slot for the hero's items and 2000 plus the slot for the pet's, also
    // in the trade window; the Close buttons answer 1 and 16. Grid cells count their edges, so
    // (1007, 570) still belongs to slot 56 and answers 1056. Slot 0 does not: its corner (724, 53)
    // answers -1 and (725, 54) answers 1000.
    const struct
    {
        const char* name;
        InventoryWindow* window;
        int x, y;
        int code;
        const char* tooltip;
    } cases[] = {
        {"the first cell's corner", heroWindow.get(), 527, 378, 1017, ""},
        {"the last cell's far corner", heroWindow.get(), 527 + 480, 378 + 192, 1056, ""},
        {"slot 0's corner", heroWindow.get(), 724, 53, -1, ""},
        {"inside slot 0", heroWindow.get(), 725, 54, 1000, "Drag Helmet Here To Wear"},
        {"the off hand", heroWindow.get(), 940, 100, 1004, "Drag Shield Or Weapon Here To Wear"},
        {"the weapon hand", heroWindow.get(), 600, 100, 1003, "Drag Weapon Here To Wield"},
        {"the belt", heroWindow.get(), 770, 320, 1010, "Drag Belt Here To Wear"},
        {"Close", heroWindow.get(), 540, 600, 1, "Close"},
        {"the pet's first cell", petWindow.get(), 15, 378, 2017, ""},
        {"the pet's ring", petWindow.get(), 170, 150, 2008, ""},
        {"the pet's Close", petWindow.get(), 470, 600, 16, "Close"},
        {"the trade window's necklace", tradeWindow.get(), 770, 150, 2006, ""},
        {"where the hero's helmet would be", tradeWindow.get(), 770, 100, -1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WindowFixture::PointAt(*c.window, c.x, c.y);
        EXPECT_EQ(c.window->HoveredButton(), c.code);
        std::string tooltip = "untouched";
        EXPECT_EQ(c.window->HoveredTooltip(tooltip), c.code);
        // With nothing under the cursor the caller's string is left alone. A hit always writes it,
        // even if only with an empty text.
        EXPECT_EQ(tooltip, c.code == -1 ? "untouched" : c.tooltip);
    }
    // The hero's and the trade window lie over the right half, the pet's over the left, x 512 in both.
    const struct
    {
        InventoryWindow* window;
        int x;
        bool over;
    } halves[] = {{heroWindow.get(), 512, true},
                  {heroWindow.get(), 511, false},
                  {tradeWindow.get(), 1023, true},
                  {petWindow.get(), 512, true},
                  {petWindow.get(), 513, false}};
    for (const auto& h : halves)
    {
        SCOPED_TRACE(h.x);
        WindowFixture::PointAt(*h.window, h.x, 700);
        EXPECT_EQ(h.window->IsMouseOver(), h.over);
    }
}

TEST_F(InventoryWindowTest, AMagicalItemShowsTheBackdropOfItsRarityAndAPlainOneNone)
{
    // An artifact wins over a unique, and a unique over plain magic, but an item without magic
    // gets no backdrop even when it is marked unique.
    const struct
    {
        const char* name;
        bool unique, artifact, magic;
        ResourceId InventoryWindow::*backdrop;
    } cases[] = {
        {"artifact", true, true, true, &InventoryWindow::artifactBackdrop},
        {"unique", true, false, true, &InventoryWindow::uniqueBackdrop},
        {"magic", false, false, true, &InventoryWindow::magicBackdrop},
        {"unique without magic", true, false, false, nullptr},
        {"plain", false, false, false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hero.inventory->DeleteAllItems();
        std::unique_ptr<Item> ring = x.MakeIconItem("ring", ItemType::Ring, 48, 48);
        ring->unique = c.unique;
        ring->artifact = c.artifact;
        if (c.magic)
            ring->AddEffectOwned(Passive(EffectTypes::kStrength, 3.0f));
        Put(hero, std::move(ring), 17);
        std::unique_ptr<Item> blade = x.MakeIconItem("blade", ItemType::Sword, 48, 144);
        blade->unique = c.unique;
        blade->artifact = c.artifact;
        // The blade is made magical by a damage bonus and the ring by an effect, so both ways of
        // being magical are covered.
        if (c.magic)
            blade->AddKindBonus(DamageTypes::kFire, 2);
        Put(hero, std::move(blade), Slots::kRightHand);
        const std::vector<DrawnQuad> quads = Drawn(*heroWindow);
        for (ResourceId InventoryWindow::*each :
             {&InventoryWindow::artifactBackdrop, &InventoryWindow::uniqueBackdrop,
              &InventoryWindow::magicBackdrop})
        {
            const std::vector<DrawnQuad> drawn = x.DrawsWith(quads, x.TagOf((*heroWindow).*each));
            // A null backdrop differs from all three members, so for the last two cases none of
            // them may be drawn.
            if (each != c.backdrop)
            {
                EXPECT_TRUE(drawn.empty());
                continue;
            }
            // Behind the grid icon at its corner, over the whole weapon slot at the slot's corner.
            ASSERT_EQ(drawn.size(), 2u);
            EXPECT_FLOAT_EQ(drawn[1].x, 528.0f);
            EXPECT_FLOAT_EQ(drawn[1].y, 378.0f);
            // The worn slots are drawn before the grid, so the blade's backdrop comes first. It
            // sits at the slot's corner (550, 53), not at the icon's (574, 77).
            EXPECT_FLOAT_EQ(drawn[0].x, 550.0f);
            EXPECT_FLOAT_EQ(drawn[0].y, 53.0f);
        }
    }
}

TEST_F(InventoryWindowTest, MarksStandInTheirCornersAndAQuestMarkIsDrawnOncePerQuest)
{
    std::unique_ptr<Item> helmet = x.MakeIconItem("helmet", ItemType::Helmet, 96, 96);
    helmet->grade = 2;
    helmet->variant = 1;
    Put(hero, std::move(helmet), Slots::kHelmet);
    std::unique_ptr<Item> wanted = x.MakeIconItem("relic", ItemType::Generic, 96, 48);
    ItemRecord record;
    // The record has to be taken before the item is moved into the pet's inventory. Both quests
    // then ask for a copy of it.
    wanted->FillRecord(record, 0, 0);
    Put(pet, std::move(wanted), 17 + 1);
    for (int n = 0; n < 2; ++n)
    {
        hero.journey.quests.push_back(std::make_unique<Quest>());
        hero.journey.quests.back()->requiredItem = std::make_unique<ItemRecord>(record);
    }
    // A quest that is given no required item; it must add no mark, so the count below stays at
    // two.
    hero.journey.quests.push_back(std::make_unique<Quest>());

    const std::vector<DrawnQuad> quads = Drawn(*heroWindow);
    const std::vector<DrawnQuad> star = x.DrawsWith(quads, x.TagOf(heroWindow->gradeMark));
    const std::vector<DrawnQuad> elite = x.DrawsWith(quads, x.TagOf(heroWindow->eliteMark));
    ASSERT_EQ(star.size(), 1u);
    ASSERT_EQ(elite.size(), 1u);
    // The slot's top-right 32 x 32, the elite mark after the star, so over it.
    EXPECT_FLOAT_EQ(star[0].x, 724.0f + 96.0f - 32.0f);
    EXPECT_FLOAT_EQ(star[0].y, 53.0f);
    EXPECT_FLOAT_EQ(elite[0].x, star[0].x);
    const auto starAt =
        std::find_if(quads.begin(), quads.end(),
                     [&](const DrawnQuad& q) { return q.texture == x.TagOf(heroWindow->gradeMark); });
    const auto eliteAt =
        std::find_if(quads.begin(), quads.end(),
                     [&](const DrawnQuad& q) { return q.texture == x.TagOf(heroWindow->eliteMark); });
    EXPECT_LT(starAt - quads.begin(), eliteAt - quads.begin());
    // The wanted item is in the pet's inventory, so the hero's own window has nothing to mark.
    EXPECT_TRUE(x.DrawsWith(quads, x.TagOf(heroWindow->questMark)).empty());

    // The pet's windows mark what the pet's master's quests want, at the icon's corner.
    const std::vector<DrawnQuad> marks = x.DrawsWith(Drawn(*petWindow), x.TagOf(petWindow->questMark));
    ASSERT_EQ(marks.size(), 2u);
    for (const DrawnQuad& mark : marks)
    {
        EXPECT_FLOAT_EQ(mark.x, 16.0f + 48.0f);
        EXPECT_FLOAT_EQ(mark.y, 378.0f);
    }
}

TEST_F(InventoryWindowTest, SocketsStackOnTheIconAndShowForTheHoveredItemOrAllWhileAGemIsHeld)
{
    // 48 x 144 in the grid's first column: its centre is (552, 450).
    std::unique_ptr<Item> staff = x.MakeIconItem("staff", ItemType::Staff, 48, 144);
    staff->sockets = 3;
    std::unique_ptr<Item> gem = x.MakeIconItem("gem", ItemType::Gem, 48, 48);
    // The tag is read now because the gem is moved into the staff on the next line.
    const std::string gemTag = x.TagOfIcon(*gem);
    staff->AddContent(std::move(gem));
    Item* socketed = Put(hero, std::move(staff), 17);
    std::unique_ptr<Item> cap = x.MakeIconItem("cap", ItemType::Helmet, 96, 96);
    cap->sockets = 2;
    Put(hero, std::move(cap), Slots::kHelmet);
    const std::string socket = x.TagOf(heroWindow->socketArt);

    // Neither a hovered item nor a held gem, so no sockets show.
    EXPECT_TRUE(x.DrawsWith(Drawn(*heroWindow), socket).empty());
    const std::vector<DrawnQuad> quads = Drawn(*heroWindow, {socketed, false});
    const std::vector<DrawnQuad> sockets = x.DrawsWith(quads, socket);
    ASSERT_EQ(sockets.size(), 3u);
    // Sockets are 48 apart and centred as a group on the icon: 450 - 48, 450 and 450 + 48.
    const float ys[] = {402.0f, 450.0f, 498.0f};
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(sockets[k].x, 552.0f);
        EXPECT_FLOAT_EQ(sockets[k].y, ys[k]);
    }
    // The one gem fills the first socket.
    const std::vector<DrawnQuad> gems = x.DrawsWith(quads, gemTag);
    ASSERT_EQ(gems.size(), 1u);
    EXPECT_FLOAT_EQ(gems[0].y, 402.0f);

    // Holding a gem shows every item's sockets: two about the helmet's centre (772, 101), 48 apart.
    const std::vector<DrawnQuad> all = x.DrawsWith(Drawn(*heroWindow, {nullptr, true}), socket);
    // The staff's three and the helmet's two. An even count straddles the centre, so the helmet's
    // are at 101 - 24 = 77 and 101 + 24 = 125.
    ASSERT_EQ(all.size(), 5u);
    int helmetSockets = 0;
    for (const DrawnQuad& s : all)
        if (s.x == 772.0f && (s.y == 77.0f || s.y == 125.0f))
            ++helmetSockets;
    EXPECT_EQ(helmetSockets, 2);
}

TEST_F(InventoryWindowTest, AnEmptySlotShowsItsOutlineAndTheShieldsGoesWithAnythingInTheOffHand)
{
    // Draws the window afresh on each call, so the answer follows what has been put in since. It
    // matches by texture, so it finds every slot that shares the picture, not just the one asked
    // for.
    const auto outline = [&](int32_t slot)
    {
        const Material* art = heroWindow->silhouettes[static_cast<size_t>(slot)]->material;
        return x.DrawsWith(Drawn(*heroWindow), x.f.device->ResourceTag(art->GetTexture()));
    };
    // The shield outline, 96 x 144, centred in the off hand's 96 x 192.
    std::vector<DrawnQuad> drawn = outline(Slots::kShield);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].x, 899.0f);
    EXPECT_FLOAT_EQ(drawn[0].y, 77.0f);
    // A weapon rather than a shield, to show that the outline goes by the slot being filled and
    // not by the item's type.
    Put(hero, x.MakeIconItem("dagger", ItemType::Sword, 48, 96), Slots::kLeftHand);
    EXPECT_TRUE(outline(Slots::kShield).empty());
    // A ring hides its own slot's outline only; both ring slots share one picture.
    EXPECT_EQ(outline(Slots::kRing1).size(), 2u);
    Put(hero, x.MakeIconItem("band", ItemType::Ring, 48, 48), Slots::kRing1);
    drawn = outline(Slots::kRing1);
    ASSERT_EQ(drawn.size(), 1u);
    // The outline left is the other ring slot's, at x 835.
    EXPECT_FLOAT_EQ(drawn[0].x, 835.0f);
}
} // namespace
