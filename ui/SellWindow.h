#pragma once

#include "ui/ItemWindow.h"

// The goods of the merchant the hero (or the pet) trades with, on the left half of the screen: eleven rows
// of ten cells, the whole of a merchant's backpack, each an invisible button whose id is 5000 + the stock
// slot it covers, edges counted inside. Besides the marks of every item window it marks what the hero cannot
// afford. A gambler's goods keep their secrets: an unidentified one shows no rarity, and no socket shows at a
// gambler's at all. At the stash everything costs nothing.
class SellWindow : public ItemWindow
{
  public:
    SellWindow(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);
    ~SellWindow() override;

    bool IsMouseOver() override;
    // Binds the trader's partner before the frame's clicks and drawing.
    void Step(const WindowStep& step) override;
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;
    void RenderItems(GraphicsDevice* device) const;
    void RenderSockets(GraphicsDevice* device, const Item* hovered, bool showAll) const;

    // Whose goods are shown: the partner of the hero, or of the pet while the pet trades.
    Character* merchant = nullptr;
    ResourceId unaffordableMark = 0;
};

// What a merchant asks for an item of his stock: nothing at the stash, the gamble price for what a gambler
// has not revealed, else the item's value. The buying and the unaffordable mark ask the same.
uint32_t AskingPrice(const Character& merchant, const Item& item);
