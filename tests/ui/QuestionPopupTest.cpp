/*
 * Exercises the popup that asks a question with two buttons and holds one item in a slot. Each
 * test starts from a popup already shown with known ids and a known drop position, then points,
 * clicks, closes or renders it. Recording doubles for the sound, the device and the level tell
 * what it did. The item tests follow ownership: the popup holds the pending item, hands it to the
 * level when closed, and releases it when destroyed.
 */
#include "ui/QuestionPopup.h"

#include "WindowFixture.h"
#include "app/Material.h"
#include "characters/Character.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "platform/core/WindowMessages.h"
#include "tests/data/ItemDoubles.h"
#include "tests/data/RecordingServices.h"

#include <gtest/gtest.h>

namespace
{
// These ids are handed to Show and must come back unchanged from HoveredButton and ClickedButton.
constexpr int kBreak = 35;
constexpr int kCancel = 37;
const Vec3 kDropPosition{12.0f, 3.0f, -7.0f};

class QuestionPopupTest : public ::testing::Test
{
  protected:
    // The sound calls are cleared after Show, so a test counts only what it causes itself.
    void SetUp() override
    {
        popup = std::make_unique<QuestionPopup>(f.device, f.cache.get(), &f.settings, &f.stateQueue);
        popup->Show(f.device, kDropPosition, "Place an \bitem\b here to destroy any \bsocketed gems\b",
                    "Break", kBreak, "Cancel", kCancel, 0.8f);
        f.sound.ClearCalls();
    }

    // An item whose icon art, one cell wide and two high, comes from the cache.
    std::unique_ptr<Item> IconItem()
    {
        // The art must be in the folder before the item is created from its template. Its 48 x 96
        // pixels match the icon size set below, which the centring test relies on.
        f.folder.Write("ITEMS/sword.png", PngBytes(48, 96, 0xFF40C0FFu));
        auto source = MakeTemplate("sword", ItemType::Sword, 10);
        source->SetIcon("ITEMS/sword.png", "");
        source->iconWidth = 48;
        source->iconHeight = 96;
        services.device = f.device;
        services.cache = f.cache.get();
        services.settings = &f.settings;
        return Item::CreateFromTemplate(services, *source);
    }

    // The popup is built with the fixture's device, cache, settings and queue. Members are
    // destroyed in reverse order, so the popup declared last goes while those still exist.
    WindowFixture f;
    GameServices services;
    std::unique_ptr<QuestionPopup> popup;
};

TEST_F(QuestionPopupTest, ItClaimsTheLeftHalfOfTheScreenWhileOpen)
{
    const struct
    {
        MousePoint cursor;
        bool over;
    } cases[] = {
        {{512, 700}, true}, {{513, 10}, false}, {{0, 0}, true}, {{512, 0}, true}, {{900, 384}, false}};
    // The left half includes its border: x 512 belongs to the popup and x 513 does not, whatever
    // the height.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y);
        WindowFixture::PointAt(*popup, c.cursor.x, c.cursor.y);
        EXPECT_EQ(popup->IsMouseOver(), c.over);
    }
    popup->open = false;
    WindowFixture::PointAt(*popup, 100, 100);
    EXPECT_FALSE(popup->IsMouseOver());
}

TEST_F(QuestionPopupTest, ButtonsAnswerTheShownIdsAndTheSlotAnswersSilently)
{
    EXPECT_TRUE(popup->open);
    EXPECT_EQ(popup->dropPosition, kDropPosition);
    EXPECT_EQ(popup->messageLabel->GetScale(), 0.8f);
    EXPECT_EQ(popup->firstButton->GetCaption()->GetText(), "Break");
    const struct
    {
        const char* name;
        MousePoint cursor;
        int id;
        int sounds;
    } cases[] = {
        {"the first button", {256, 532}, kBreak, 1},
        {"the second button", {256, 590}, kCancel, 1},
        {"the slot's top-left corner", {208, 318}, QuestionPopup::kItemSlot, 0},
        {"the slot's bottom-right corner", {304, 510}, QuestionPopup::kItemSlot, 0},
        {"just past the slot", {305, 400}, -1, 0},
        {"the message", {256, 180}, -1, 0},
    };
    // The slot spans x 208 to 304 and y 318 to 510 with both corners included, so x 305 is the
    // first column outside. Hovering stays silent in every case, and a click sounds only on the
    // two buttons.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.sound.ClearCalls();
        WindowFixture::PointAt(*popup, c.cursor.x, c.cursor.y);
        EXPECT_EQ(popup->HoveredButton(), c.id);
        EXPECT_EQ(f.sound.CountCalls("PlaySample"), 0);
        EXPECT_EQ(popup->ClickedButton(true), c.id);
        EXPECT_EQ(f.sound.CountCalls("PlaySample"), c.sounds);
    }
}

TEST_F(QuestionPopupTest, ShowClearsInputButOpeningThroughSetOpenDoesNot)
{
    RecordingLevel level;
    // The held button is the marker. It survives closing and reopening through SetOpen, and only
    // Show clears it.
    popup->MouseEvent(msg::kLButtonDown, 0);
    popup->SetOpen(level, false);
    popup->SetOpen(level, true);
    EXPECT_TRUE(popup->mouse.IsHeld(0));
    popup->Show(f.device, kDropPosition, "Again", "Yes", 26, "No", 27, 1.0f);
    EXPECT_FALSE(popup->mouse.IsHeld(0));
    EXPECT_EQ(popup->messageLabel->GetText(), "Again");
    popup->SetText(f.device, "Changed");
    EXPECT_EQ(popup->messageLabel->GetText(), "Changed");
}

TEST_F(QuestionPopupTest, ClosingDropsThePendingItemIntoTheLevel)
{
    RecordingLevel level;
    // An empty slot: only the flag changes.
    popup->SetOpen(level, false);
    EXPECT_FALSE(popup->open);
    EXPECT_TRUE(level.items.empty());
    EXPECT_TRUE(level.openRadii.empty());

    // Reopening this way keeps the drop position given to Show in SetUp, which is where the item
    // is expected to be put down.
    popup->SetOpen(level, true);
    GameServices services;
    Character owner(services);
    popup->pendingItem = IconItem();
    popup->pendingItemOwner = &owner;
    // Closing moves the item to the level and empties pendingItem, so the plain pointer is taken
    // first to prove that the same object arrives.
    Item* item = popup->pendingItem.get();
    level.openPoints = {{14.0f, 0.0f, -5.0f}};
    popup->SetOpen(level, false);
    EXPECT_FALSE(popup->open);
    EXPECT_EQ(popup->pendingItem, nullptr);
    EXPECT_EQ(popup->pendingItemOwner, nullptr);
    ASSERT_EQ(level.items.size(), 1u);
    EXPECT_EQ(level.items[0].get(), item);
    EXPECT_EQ(level.itemPositions[0], kDropPosition);
    // The usual drop: a landing point near where it was put, reached in flight.
    EXPECT_EQ(level.openRadii, std::vector<float>{6.0f});
    // The item is put at the drop position and then flies to its landing point, so its recorded
    // position is still the drop position.
    EXPECT_TRUE(item->flying);
}

TEST_F(QuestionPopupTest, ThePendingItemsIconIsCentredOnTheSlot)
{
    popup->pendingItem = IconItem();
    const auto* icon = FromId<Material>(popup->pendingItem->iconMaterial);
    ASSERT_TRUE(icon != nullptr && icon->hasTexture);
    // Loading and creating the item may have used the device, so the log starts again just before
    // the frame that is counted.
    f.device->ClearLog();
    popup->Render(f.device);
    const std::vector<std::string>& log = f.device->GetLog();
    // The item's own icon is the last thing drawn, with its own texture bound.
    const std::string bind = "SetTexture 0 " + f.device->ResourceTag(icon->GetTexture());
    ASSERT_EQ(CountLogLines(log, bind), 1u);
    const UiImage& image = *popup->pendingItem->icon;
    EXPECT_EQ(CountLogLines(log, "SetStreamSource 0 " + f.device->ResourceTag(image.GetVertexBuffer())), 1u);
    EXPECT_EQ(log.back(), "DrawPrimitive TriangleFan 0 2");
    Matrix view;
    // The view's origin is the centre of a 1024 x 768 screen with y pointing up, so both axes are
    // converted to pixels from the top-left corner. A translation of (-280, 18) gives left 232 and
    // top 366, which is (256, 414) less half of 48 x 96.
    f.device->GetTransform(TransformType::View, view);
    // 48 x 96 about (256, 414): the top-left corner at (232, 366).
    const float left = view.m[3][0] + 512.0f, top = 384.0f - view.m[3][1];
    EXPECT_FLOAT_EQ(left, 232.0f);
    EXPECT_FLOAT_EQ(top, 366.0f);
    // Drawing it there leaves the image where its item keeps it.
    EXPECT_EQ(image.GetX(), 0.0f);
    EXPECT_EQ(image.GetY(), 0.0f);

    // An icon without its art draws nothing rather than the last texture bound.
    popup->pendingItem->icon->material = nullptr;
    // Only the item's own drawing is called below, so an empty log means that not even a texture
    // was bound.
    f.device->ClearLog();
    popup->RenderPendingItem(f.device);
    EXPECT_TRUE(f.device->GetLog().empty());
}

TEST_F(QuestionPopupTest, APendingItemGoesWithThePopup)
{
    popup->pendingItem = IconItem();
    // The id is copied because the item that holds it is destroyed together with the popup.
    const ResourceId icon = popup->pendingItem->iconMaterial;
    EXPECT_EQ(f.References(icon), 1);
    popup.reset();
    EXPECT_EQ(f.References(icon), 0);
}
} // namespace
