#pragma once

#include "ui/ItemWindow.h"

#include <array>
#include <memory>

// The items of a character on a grid of four rows of ten cells and on its equipment slots, with the marks of
// the item windows. One design serves three windows that differ only in their constants: the hero's on the
// right half of the screen, the pet's on the left half, and the pet's again on the right beside a
// merchant's goods while the pet trades. Every cell and slot is an invisible button whose id is the slot
// code of the place (1000 + slot for the hero, 2000 + slot for the pet); the grid cells count their edges as
// inside. Belt items are never shown here.
//
// The two off-hand slots, 2 and 4, share one place on the screen: slot 4's button is made after slot 2's and
// answers there, an item of either is drawn in the middle of it, and the shield outline shows only while
// both are empty.
class InventoryWindow : public ItemWindow
{
  public:
    struct SlotPlace
    {
        float x, y, width, height;
    };

    struct Layout
    {
        const char* top;
        const char* centre;
        const char* bottom;
        float frameLeft;
        bool rightHalf;
        int closeId;
        float closeX, closeY;
        int codeBase;
        float gridHitLeft;
        float gridDrawLeft;
        // Only the listed equipment slots have a place, and only the hero's window names them in tooltips.
        std::array<bool, 11> shown;
        std::array<SlotPlace, 11> places;
        bool slotTooltips;
        // The window shows the pet rather than the hero.
        bool showsPet;
    };

    static const Layout kHeroLayout;

    InventoryWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                    AppStateQueue* stateQueue);
    ~InventoryWindow() override;

    bool IsMouseOver() override;
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;
    void RenderItems(GraphicsDevice* device) const;
    // The sockets of the hovered item, or of every item while `showAll`.
    void RenderSockets(GraphicsDevice* device, const Item* hovered, bool showAll) const;

    // Whose inventory the window shows: the hero, or the pet for the pet windows; null before one is bound.
    Character* Shown() const;
    // Where an entry's icon goes (its top-left corner) and the rectangle its marks refer to; false for a belt
    // item and an equipment slot without a place here.
    struct Placement
    {
        float iconX, iconY;
        float left, top, right;
        bool equipment;
    };
    bool PlaceOf(const Item& item, int32_t slot, Placement& out) const;

    const Layout& layout;
    std::array<UiButton*, 11> slotButtons{};
    std::array<std::unique_ptr<UiImage>, 11> silhouettes;

  protected:
    InventoryWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                    AppStateQueue* stateQueue, const Layout& layout);

  private:
    void Build(GraphicsDevice* device);
};

// The pet's items on the left half of the screen.
class PetInventoryWindow : public InventoryWindow
{
  public:
    static const Layout kPetLayout;
    PetInventoryWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                       AppStateQueue* stateQueue);
};

// The pet's items on the right half, beside the goods of the merchant the pet trades with.
class PetTradeInventoryWindow : public InventoryWindow
{
  public:
    static const Layout kTradeLayout;
    PetTradeInventoryWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                            AppStateQueue* stateQueue);
};
