/*
 * Puts a two-answer question with an item slot on the left half of the screen. Build lays the
 * widgets out once, at construction; Show then fills in the message, captions and ids for each
 * question and opens the pop-up. The item in the slot is held by pendingItem and outlives a close
 * without a level. The SetOpen that takes a level hands it over at dropPosition, so Show has to
 * name that place before such a close.
 */
#include "ui/QuestionPopup.h"

#include "app/Material.h"
#include "data/Item.h"
#include "data/LevelServices.h"
#include "ui/DialogButtons.h"
#include "world/level/Level.h"

namespace
{
constexpr float kCentreX = 256.0f;
constexpr float kFirstY = 532.0f;
constexpr float kSecondY = 582.0f;
constexpr float kPopupY = 384.0f;
constexpr float kPopupWidth = 256.0f;
constexpr float kPopupHeight = 512.0f;
constexpr float kTextY = 174.0f;
// The second line (the enchanter's price) between the message and the item slot.
constexpr float kCostY = 262.0f;
constexpr float kTextScale = 0.8f;
constexpr float kWrapWidth = 210.0f;
// The slot is centred on the pop-up's column: 208 + 96 / 2 = 256, which is kCentreX. Down the
// screen 318 + 192 / 2 = 414, which is kIconCentreY, so a slot that moves needs the icon's centre
// moved with it.
constexpr float kSlotLeft = 208.0f;
constexpr float kSlotTop = 318.0f;
constexpr float kSlotWidth = 96.0f;
constexpr float kSlotHeight = 192.0f;
constexpr float kIconCentreY = 414.0f;
// The pop-up owns the screen's left half up to and including this column.
constexpr int kLastClaimedX = 512;
} // namespace

QuestionPopup::QuestionPopup(GraphicsDevice* device, RefManager* resources, Settings* settings,
                             AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    Build(device);
}

// Defined here because Item is complete here; the header merely declares it, and the unique_ptr
// needs the whole type to delete it.
QuestionPopup::~QuestionPopup() = default;

void QuestionPopup::Build(GraphicsDevice* device)
{
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    popupTexture = LoadColorKeyedTexture(device, "MENUS/popup2.png");
    auto* art = FromId<Material>(buttonsTexture);
    const DialogButtonArt rects = DialogButtonRects(art);
    firstButton = AddCaptionedButton(device, art, kCentreX, kFirstY, kDialogButtonWidth, kDialogButtonHeight,
                                     rects.normal, rects.hover, kDialogYes, "Yes");
    secondButton = AddCaptionedButton(device, art, kCentreX, kSecondY, kDialogButtonWidth,
                                      kDialogButtonHeight, rects.normal, rects.hover, kDialogNo, "No");
    sprites.AddToFront(new UiImage(device, FromId<Material>(popupTexture), kCentreX, kPopupY, kPopupWidth,
                                   kPopupHeight, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorCentre, kVirtualScreenWidth,
                                   kVirtualScreenHeight));
    messageLabel = texts.AddToFront(new TextLabel(device, FontTexture(), Font(), "This is a tip", kCentreX,
                                                  kTextY, kTextScale, false, TextLabel::kAlignCentre,
                                                  kVirtualScreenWidth, kVirtualScreenHeight));
    messageLabel->SetWrapWidth(device, kWrapWidth);
    costLabel =
        texts.AddToFront(new TextLabel(device, FontTexture(), Font(), "", kCentreX, kCostY, kTextScale, false,
                                       TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight));
    // The slot has no material or texture rectangles of its own; what shows in it is the icon
    // RenderPendingItem draws.
    UiButton* slot = buttons.AddToFront(new UiButton(device, nullptr, kSlotLeft, kSlotTop, kSlotWidth,
                                                     kSlotHeight, {}, {}, kAnchorTopLeft, kItemSlot,
                                                     kVirtualScreenWidth, kVirtualScreenHeight));
    slot->inclusiveEdges = true;
}

// The cost line and a pending item are not touched here. A cost left from the question before
// stays until SetCostText replaces it, and an item still waiting will now drop at the new
// position.
void QuestionPopup::Show(GraphicsDevice* device, const Vec3& position, const std::string& text,
                         const std::string& firstCaption, int firstId, const std::string& secondCaption,
                         int secondId, float textScale)
{
    dropPosition = position;
    open = true;
    messageLabel->SetText(device, text);
    messageLabel->SetScale(device, textScale);
    SetAnswer(device, *firstButton, firstCaption, firstId);
    SetAnswer(device, *secondButton, secondCaption, secondId);
    ResetInput();
}

void QuestionPopup::SetText(GraphicsDevice* device, const std::string& text)
{
    messageLabel->SetText(device, text);
}

void QuestionPopup::SetCostText(GraphicsDevice* device, const std::string& text)
{
    // The label is rebuilt only when the words differ, so the same text can be set again and again
    // at the price of a comparison.
    if (costLabel->GetText() != text)
        costLabel->SetText(device, text);
}

void QuestionPopup::SetOpen(LevelServices& level, bool flag)
{
    // The test is on the item, not on open: a pop-up already closed without a level still delivers
    // its item when this is called later with one.
    if (!flag && pendingItem)
    {
        // The level takes over the item; the pointer that comes back is borrowed and may be null,
        // in which case there is nothing to drop.
        Item* item = level.AddItem(std::move(pendingItem), dropPosition);
        pendingItemOwner = nullptr;
        if (item)
            item->Drop(level);
    }
    open = flag;
}

void QuestionPopup::Close(Level* level)
{
    if (level)
        SetOpen(*level, false);
    else
        SetOpen(false);
}

void QuestionPopup::Draw(GraphicsDevice* device, const WindowDrawing&)
{
    Render(device);
}

bool QuestionPopup::IsMouseOver()
{
    // The height of the cursor is not looked at: column 512 still belongs to the pop-up, 513 does
    // not.
    return open && ScaledCursor().x <= kLastClaimedX;
}

void QuestionPopup::Render(GraphicsDevice* device) const
{
    if (!open)
        return;
    // The widgets come first so that the icon lies on top of the pop-up's art.
    GameWindow::Render(device);
    RenderPendingItem(device);
}

void QuestionPopup::RenderPendingItem(GraphicsDevice* device) const
{
    // Without its art an icon would show whatever texture was bound last.
    if (!pendingItem || !pendingItem->icon || pendingItem->icon->material == nullptr)
        return;
    const UiImage& icon = *pendingItem->icon;
    // RenderAt is given the top-left corner, hence half the size is taken off. An icon of 48 by 96
    // goes to 256 - 24 = 232 and 414 - 48 = 366.
    icon.RenderAt(device, kCentreX - icon.GetWidth() / 2, kIconCentreY - icon.GetHeight() / 2,
                  kVirtualScreenWidth, kVirtualScreenHeight);
}
