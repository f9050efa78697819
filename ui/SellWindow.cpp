/*
 * Shows a merchant's stock as a grid and marks what the hero cannot pay for. The constructor lays
 * an invisible button over each cell, and CellOf turns a slot back into the same cell's corner for
 * drawing, so both must number the cells alike. Step looks up the merchant each frame; Draw then
 * lays down the frame, the goods and last the sockets. AskingPrice sets the price by the kind of
 * merchant.
 */
#include "ui/SellWindow.h"

#include "app/Material.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "ui/GameUI.h"

namespace
{
constexpr float kCloseX = 453.0f;
constexpr float kCloseY = 582.0f;
constexpr int kCloseId = 1;
constexpr float kCellSide = 48.0f;
constexpr float kGridLeft = 13.0f;
constexpr float kGridTop = 41.0f;
constexpr int kColumns = 10;
constexpr int kRows = 11;
constexpr int kCodeBase = 5000;

bool IsGambler(const Character* merchant)
{
    // No merchant counts as no gambler, so callers need not test for null first.
    return merchant && merchant->party.merchantKind == MerchantKinds::kGambler;
}

// The top-left corner of a stock slot's cell.
void CellOf(int32_t slot, float& x, float& y)
{
    // Cells are counted along the rows. The slot 23 past the first has column 3 and row 2, so its
    // corner is 13 + 144 = 157 and 41 + 96 = 137. Slots before kFirstBackpack have no cell and
    // must be left out by the caller.
    const int32_t cell = slot - Slots::kFirstBackpack;
    x = kGridLeft + kCellSide * static_cast<float>(cell % kColumns);
    y = kGridTop + kCellSide * static_cast<float>(cell / kColumns);
}
} // namespace

uint32_t AskingPrice(const Character& merchant, const Item& item)
{
    switch (merchant.party.merchantKind)
    {
    case MerchantKinds::kStash:
        return 0;
    case MerchantKinds::kGambler:
        // A gambler's item that is already identified leaves the switch and costs its plain value.
        if (!item.identified)
            return item.GetGamblePrice();
        break;
    default:
        break;
    }
    return item.GetValue();
}

SellWindow::SellWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                       AppStateQueue* stateQueue)
    : ItemWindow(device, resources, settings, stateQueue)
{
    LoadClickSample();
    LoadButtonAndSocketArt(device);
    AddFrame(device, 0.0f, "MENUS/selltop.png", "MENUS/sellcenter.png", "MENUS/sellbottom.png");
    unaffordableMark = LoadTexture(device, "MENUS/erroricon.png", "MENUS/erroricona.png");
    LoadMarkArt(device);
    AddCloseButton(device, kCloseX, kCloseY, kCloseId);
    // The id grows by 1 along a row and by 10 down a column, the reverse of CellOf: column 3, row
    // 2 is the slot 23 past the first.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
        {
            UiButton* cell = buttons.AddToFront(
                new UiButton(device, nullptr, kGridLeft + kCellSide * static_cast<float>(c),
                             kGridTop + kCellSide * static_cast<float>(r), kCellSide, kCellSide, {}, {},
                             kAnchorTopLeft, kCodeBase + Slots::kFirstBackpack + c + kColumns * r,
                             kVirtualScreenWidth, kVirtualScreenHeight));
            cell->inclusiveEdges = true;
        }
    MakeMarkImages(device);
}

SellWindow::~SellWindow() = default;

void SellWindow::Step(const WindowStep& step)
{
    // Asked again every frame because the partner can change; without an owner the last one stays.
    // It comes before the base Step so that clicks meet the present merchant.
    if (step.owner)
        merchant = step.owner->SlotOwner(SlotCodes::kMerchant);
    GameWindow::Step(step);
}

bool SellWindow::IsMouseOver()
{
    return CursorInLeftHalf();
}

void SellWindow::RenderItems(GraphicsDevice* device) const
{
    if (!merchant || !merchant->inventory)
        return;
    const bool gambler = IsGambler(merchant);
    // The hero's purse decides even while the pet trades. Without a hero it counts as empty, and
    // whatever has a price is marked.
    const uint32_t gold = hero && hero->inventory ? hero->inventory->GetGold() : 0;
    for (const auto& entry : merchant->inventory->Entries())
    {
        const Item& item = *entry->item;
        const UiImage* icon = IconOf(item);
        if (entry->slot < Slots::kFirstBackpack || !icon)
            continue;
        float x = 0.0f, y = 0.0f;
        CellOf(entry->slot, x, y);
        // A backdrop would give away the rarity of a gambler's unidentified item.
        if (!gambler || item.identified)
            DrawWith(device, BackdropOf(item), *icon, x, y);
        // An item costing exactly what the hero has is not marked, and at the stash a price of 0
        // cannot exceed the purse. The mark goes down before the icon, so it lies behind it.
        if (AskingPrice(*merchant, item) > gold)
            DrawWith(device, FromId<Material>(unaffordableMark), *icon, x, y);
        icon->RenderAt(device, x, y, kVirtualScreenWidth, kVirtualScreenHeight);
        DrawMarks(device, item, hero, x, y, x + icon->GetWidth());
    }
}

void SellWindow::RenderSockets(GraphicsDevice* device, const Item* hovered, bool showAll) const
{
    if (!merchant || !merchant->inventory || IsGambler(merchant))
        return;
    for (const auto& entry : merchant->inventory->Entries())
    {
        const Item& item = *entry->item;
        const UiImage* icon = IconOf(item);
        // With showAll off, just the hovered item passes; a null hovered matches none.
        if (entry->slot < Slots::kFirstBackpack || !icon || item.sockets <= 0 ||
            (!showAll && &item != hovered))
            continue;
        float x = 0.0f, y = 0.0f;
        CellOf(entry->slot, x, y);
        DrawSockets(device, item, x + icon->GetWidth() / 2, y + icon->GetHeight() / 2);
    }
}

void SellWindow::Draw(GraphicsDevice* device, const WindowDrawing& drawing)
{
    if (!open || device == nullptr)
        return;
    Render(device);
    RenderItems(device);
    // Sockets come after all the icons, so no neighbour's icon covers them. A gem in hand shows
    // them on every socketed item.
    RenderSockets(device, drawing.hoveredItem, drawing.holdingGem && !IsGambler(merchant));
}
