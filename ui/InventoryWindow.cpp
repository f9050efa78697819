/*
 * Lays out and draws one character's equipment and backpack, for the hero or the pet. A Layout
 * table supplies what differs between the windows: art, positions, button ids, the slots shown and
 * whose inventory is read. The constructor builds the buttons and empty-slot outlines once; each
 * Draw then walks the inventory's entries and asks PlaceOf where an item belongs. Items and
 * sockets are drawn in separate passes that share PlaceOf, so the sockets land on their icons.
 */
#include "ui/InventoryWindow.h"

#include "app/Material.h"
#include "characters/Character.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "platform/device/GraphicsDevice.h"

namespace
{
// The grid is 10 by 4 cells of 48, so it covers 480 by 192 units and runs from y 378 down to 570,
// just above the close button's y of 582.
constexpr float kCellSide = 48.0f;
constexpr float kGridTop = 378.0f;
constexpr int kGridColumns = 10;
constexpr int kGridRows = 4;

// What an empty equipment slot shows, by slot: its outline's art and size.
struct Silhouette
{
    const char* art;
    const char* alpha;
    float width, height;
};
// Indexed by slot number, so the order must match the tooltips, the shown flags and the places
// below. Entry 2 has no art because the hero layout gives slots 2 and 4 the same rectangle, and
// the outline of entry 4 serves for both.
constexpr std::array<Silhouette, Slots::kEquipmentCount> kSilhouettes{{
    {"MENUS/helmicon.png", "MENUS/helmicona.png", 96, 96},
    {"MENUS/armoricon.png", "MENUS/armoricona.png", 96, 96},
    {nullptr, nullptr, 0, 0},
    {"MENUS/swordicon.png", "MENUS/swordicona.png", 48, 144},
    {"MENUS/shieldicon.png", "MENUS/shieldicona.png", 96, 144},
    {"MENUS/glovesicon.png", "MENUS/glovesicona.png", 96, 96},
    {"MENUS/necklaceicon.png", "MENUS/necklaceicona.png", 48, 48},
    {"MENUS/bootsicon.png", "MENUS/bootsicona.png", 96, 96},
    {"MENUS/ringicon.png", "MENUS/ringicona.png", 48, 48},
    {"MENUS/ringicon.png", "MENUS/ringicona.png", 48, 48},
    {"MENUS/belticon.png", "MENUS/belticona.png", 96, 48},
}};

constexpr std::array<const char*, Slots::kEquipmentCount> kSlotTooltips{"Drag Helmet Here To Wear",
                                                                        "Drag Armor Here To Wear",
                                                                        "Drag Shield Or Weapon Here To Wear",
                                                                        "Drag Weapon Here To Wield",
                                                                        "Drag Shield Or Weapon Here To Wear",
                                                                        "Drag Gloves Here To Wear",
                                                                        "Drag Necklace Here To Wear",
                                                                        "Drag Boots Here To Wear",
                                                                        "Drag Ring Here To Wear",
                                                                        "Drag Ring Here To Wear",
                                                                        "Drag Belt Here To Wear"};

constexpr std::array<bool, Slots::kEquipmentCount> kEverySlot{true, true, true, true, true, true,
                                                              true, true, true, true, true};
// The pets wear only their necklace and two rings.
constexpr std::array<bool, Slots::kEquipmentCount> kPetSlots{false, false, false, false, false, false,
                                                             true,  false, true,  true,  false};

// Both ends of the range count. Items in these slots are left out of this window's drawing; the
// heads-up bar has its own DrawBeltIcons.
bool IsBelt(int32_t slot)
{
    return slot >= Slots::kFirstBelt && slot <= Slots::kLastBelt;
}
} // namespace

// A button's id is the base plus the slot number, so with the base of 1000 equipment slot 3
// answers 1003. The grid's hit area and its icons start one unit apart, at 527 and 528.
const InventoryWindow::Layout InventoryWindow::kHeroLayout{"MENUS/inventorytop.png",
                                                           "MENUS/inventorycenter.png",
                                                           "MENUS/inventorybottom.png",
                                                           512.0f,
                                                           true,
                                                           1,
                                                           518.0f,
                                                           582.0f,
                                                           1000,
                                                           527.0f,
                                                           528.0f,
                                                           kEverySlot,
                                                           {{{724, 53, 96, 96},
                                                             {724, 155, 96, 144},
                                                             {899, 53, 96, 192},
                                                             {550, 53, 96, 192},
                                                             {899, 53, 96, 192},
                                                             {550, 251, 96, 96},
                                                             {835, 53, 48, 48},
                                                             {899, 251, 96, 96},
                                                             {661, 299, 48, 48},
                                                             {835, 299, 48, 48},
                                                             {725, 299, 96, 48}}},
                                                           true,
                                                           false};

// The empty places belong to the slots that kPetSlots turns off; they are never read, because
// Build and PlaceOf test the flag first. Turning on another slot there needs a real rectangle both
// here and in kTradeLayout.
const InventoryWindow::Layout PetInventoryWindow::kPetLayout{
    "MENUS/petinventorytop.png",
    "MENUS/petinventorycenter.png",
    "MENUS/petinventorybottom.png",
    0.0f,
    false,
    16,
    453.0f,
    582.0f,
    2000,
    15.0f,
    16.0f,
    kPetSlots,
    {{{}, {}, {}, {}, {}, {}, {236, 128, 48, 48}, {}, {149, 128, 48, 48}, {323, 128, 48, 48}, {}}},
    false,
    true};

// The pet's panel moved to the right half: the grid and the three slots are those of kPetLayout
// plus 512, for example the necklace at 236 becomes 748. The close button does not follow that
// shift. Both layouts use the base 2000, so a slot id alone does not tell which of the two windows
// it came from.
const InventoryWindow::Layout PetTradeInventoryWindow::kTradeLayout{
    "MENUS/petinventorytop.png",
    "MENUS/petinventorycenter.png",
    "MENUS/petinventorybottom.png",
    512.0f,
    true,
    16,
    518.0f,
    582.0f,
    2000,
    527.0f,
    528.0f,
    kPetSlots,
    {{{}, {}, {}, {}, {}, {}, {748, 128, 48, 48}, {}, {661, 128, 48, 48}, {835, 128, 48, 48}, {}}},
    false,
    true};

InventoryWindow::InventoryWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                                 AppStateQueue* stateQueue)
    : InventoryWindow(device, resources, settings, stateQueue, kHeroLayout)
{
}

// Build runs while the base class is being constructed, when overrides in the pet windows are not
// yet in effect. Whatever differs between the windows at this stage has to come through the
// layout.
InventoryWindow::InventoryWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                                 AppStateQueue* stateQueue, const Layout& layout)
    : ItemWindow(device, resources, settings, stateQueue), layout(layout)
{
    Build(device);
}

InventoryWindow::~InventoryWindow() = default;

PetInventoryWindow::PetInventoryWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                                       AppStateQueue* stateQueue)
    : InventoryWindow(device, resources, settings, stateQueue, kPetLayout)
{
}

PetTradeInventoryWindow::PetTradeInventoryWindow(GraphicsDevice* device, RefManager* resources,
                                                 Settings* settings, AppStateQueue* stateQueue)
    : InventoryWindow(device, resources, settings, stateQueue, kTradeLayout)
{
}

void InventoryWindow::Build(GraphicsDevice* device)
{
    LoadClickSample();
    LoadButtonAndSocketArt(device);
    AddFrame(device, layout.frameLeft, layout.top, layout.centre, layout.bottom);
    LoadMarkArt(device);
    AddCloseButton(device, layout.closeX, layout.closeY, layout.closeId);

    for (int c = 0; c < kGridColumns; ++c)
        for (int r = 0; r < kGridRows; ++r)
        {
            // The cells have no picture and serve only as hit areas. Ids run along the rows
            // although the loop goes down the columns: column 3, row 2 is backpack cell 3 + 10 * 2
            // = 23. PlaceOf splits that number back with % and /, so both must use the same
            // formula.
            UiButton* cell = buttons.AddToFront(
                new UiButton(device, nullptr, layout.gridHitLeft + kCellSide * static_cast<float>(c),
                             kGridTop + kCellSide * static_cast<float>(r), kCellSide, kCellSide, {}, {},
                             kAnchorTopLeft, layout.codeBase + Slots::kFirstBackpack + c + kGridColumns * r,
                             kVirtualScreenWidth, kVirtualScreenHeight));
            cell->inclusiveEdges = true;
        }

    for (int32_t i = 0; i < Slots::kEquipmentCount; ++i)
    {
        // A slot that is not shown gets neither button nor outline, so its silhouette stays null
        // and RenderItems has to test for that.
        if (!layout.shown[i])
            continue;
        const SlotPlace& place = layout.places[i];
        UiButton* slot = buttons.AddToFront(
            new UiButton(device, nullptr, place.x, place.y, place.width, place.height, {}, {}, kAnchorTopLeft,
                         layout.codeBase + i, kVirtualScreenWidth, kVirtualScreenHeight));
        if (layout.slotTooltips)
            slot->SetTooltip(kSlotTooltips[i]);
        slotButtons[i] = slot;
        const Silhouette& outline = kSilhouettes[i];
        if (outline.art == nullptr)
            continue;
        auto* art = FromId<Material>(LoadTexture(device, outline.art, outline.alpha));
        // Centres the outline in its slot. The hero's slot 3 is 96 by 192 at 550, 53 and its
        // outline 48 by 144, which puts the outline at 574, 77.
        silhouettes[i] = std::make_unique<UiImage>(device, art, place.x + place.width / 2 - outline.width / 2,
                                                   place.y + place.height / 2 - outline.height / 2,
                                                   outline.width, outline.height, 0.0f, 0.0f, 1.0f, 1.0f,
                                                   kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
    }
    MakeMarkImages(device);
}

// Can be null; both drawing passes then draw nothing.
Character* InventoryWindow::Shown() const
{
    return layout.showsPet ? pet : hero;
}

// The whole half of the screen counts, including the gaps between slots and cells.
bool InventoryWindow::IsMouseOver()
{
    return layout.rightHalf ? CursorInRightHalf() : CursorInLeftHalf();
}

// Returns false, leaving out untouched, for a slot this window does not display. The icon's
// position and the box for the marks are given separately because an icon can be smaller than its
// equipment slot.
bool InventoryWindow::PlaceOf(const Item& item, int32_t slot, Placement& out) const
{
    const UiImage* icon = item.icon.get();
    const float width = icon ? icon->GetWidth() : 0.0f;
    const float height = icon ? icon->GetHeight() : 0.0f;
    if (slot >= 0 && slot < Slots::kEquipmentCount)
    {
        if (!layout.shown[slot])
            return false;
        const SlotPlace& place = layout.places[slot];
        // A 96 by 96 icon in the hero's slot 1, which is 96 by 144 at 724, 155, is drawn at 724,
        // 179, while its marks keep to the slot's own top at 155.
        out = {place.x + place.width / 2 - width / 2,
               place.y + place.height / 2 - height / 2,
               place.x,
               place.y,
               place.x + place.width,
               true};
        return true;
    }
    if (slot < Slots::kFirstBackpack)
        return false;
    const int32_t cell = slot - Slots::kFirstBackpack;
    // Cell 23 is column 3, row 2, so in the hero's window its icon starts at 672, 474. The slot
    // names the item's top left cell: a larger icon extends right and down from there, and the
    // marks' right edge follows its width.
    const float x = layout.gridDrawLeft + kCellSide * static_cast<float>(cell % kGridColumns);
    const float y = kGridTop + kCellSide * static_cast<float>(cell / kGridColumns);
    out = {x, y, x, y, x + width, false};
    return true;
}

void InventoryWindow::RenderItems(GraphicsDevice* device) const
{
    const Character* owner = Shown();
    if (!owner || !owner->inventory)
        return;
    // For a character with a master, DrawMarks is given the master instead, so a pet's items are
    // marked on the master's behalf.
    const Character* questOwner = owner->party.master ? owner->party.master : owner;
    const Inventory& inventory = *owner->inventory;
    for (const auto& entry : inventory.Entries())
    {
        const Item& item = *entry->item;
        const UiImage* icon = IconOf(item);
        Placement at{};
        // PlaceOf comes last because it also fills in at, which is used only once every test has
        // passed.
        if (!icon || IsBelt(entry->slot) || !PlaceOf(item, entry->slot, at))
            continue;
        if (const Material* backdrop = BackdropOf(item))
        {
            // The backdrop has the slot's shape on the equipment, the icon's on the grid.
            if (at.equipment && slotButtons[entry->slot] && backdrop->hasTexture)
            {
                // The slot button has no texture of its own: the backdrop is bound first and the
                // button supplies only the shape.
                BindWidgetTexture(device, backdrop);
                slotButtons[entry->slot]->RenderUntextured(device);
            }
            else if (!at.equipment)
                DrawWith(device, backdrop, *icon, at.iconX, at.iconY);
        }
        // The order is the layering: backdrop, then icon, then marks on top.
        icon->RenderAt(device, at.iconX, at.iconY, kVirtualScreenWidth, kVirtualScreenHeight);
        DrawMarks(device, item, questOwner, at.left, at.top, at.right);
    }
    for (int32_t i = 0; i < Slots::kEquipmentCount; ++i)
    {
        // An outline whose art is missing would show the last picture bound in its place.
        const UiImage* outline = silhouettes[i].get();
        if (!outline || !outline->material || !outline->material->hasTexture || inventory.ItemAt(i))
            continue;
        // A left-hand item occupies the same place on screen as the shield, so the shield's
        // outline must stay hidden even though its own slot is empty.
        if (i == Slots::kShield && inventory.ItemAt(Slots::kLeftHand))
            continue;
        outline->Render(device);
    }
}

// Draws the sockets of every displayed item when showAll is set, otherwise only those of the
// hovered one. That item is matched by address, so hovered must point at the inventory's own item
// and not at a copy; null matches nothing.
void InventoryWindow::RenderSockets(GraphicsDevice* device, const Item* hovered, bool showAll) const
{
    const Character* owner = Shown();
    if (!owner || !owner->inventory)
        return;
    for (const auto& entry : owner->inventory->Entries())
    {
        const Item& item = *entry->item;
        const UiImage* icon = IconOf(item);
        Placement at{};
        if (!icon || item.sockets <= 0 || (!showAll && &item != hovered) || IsBelt(entry->slot) ||
            !PlaceOf(item, entry->slot, at))
            continue;
        // Sockets are centred on the icon, not on the slot's box, so they follow icons that span
        // several cells.
        DrawSockets(device, item, at.iconX + icon->GetWidth() / 2, at.iconY + icon->GetHeight() / 2);
    }
}

void InventoryWindow::Draw(GraphicsDevice* device, const WindowDrawing& drawing)
{
    if (!open || device == nullptr)
        return;
    Render(device);
    RenderItems(device);
    // A separate pass after all the items, so no icon drawn later can cover a socket. While a gem
    // is held, every socketed item shows its sockets, not just the one under the cursor.
    RenderSockets(device, drawing.hoveredItem, drawing.holdingGem);
    RestoreFiltering(device);
}
