#pragma once

#include "platform/core/Math.h"
#include "ui/GameWindow.h"

#include <memory>

class Character;
class Item;
class LevelServices;

// The tall two-button pop-up on the left half of the screen, beside the inventory, with a slot (id 999)
// for one item the player drops in. It holds that item until it closes, when the item goes back into the
// level at the drop position the Show named, so closing never loses it. While open it claims the whole
// left half of the screen, so clicks there never reach the world.
class QuestionPopup : public GameWindow
{
  public:
    static constexpr int kItemSlot = 999;

    QuestionPopup(GraphicsDevice* device, RefManager* resources, Settings* settings,
                  AppStateQueue* stateQueue);
    ~QuestionPopup();

    // Opens with the message and the two buttons and clears the pop-up's own input; the layout stays.
    void Show(GraphicsDevice* device, const Vec3& dropPosition, const std::string& text,
              const std::string& firstCaption, int firstId, const std::string& secondCaption, int secondId,
              float textScale);
    void SetText(GraphicsDevice* device, const std::string& text);
    // The second line, under the message: what the service costs, or what to do first. Empty until set.
    void SetCostText(GraphicsDevice* device, const std::string& text);
    // Closing puts a pending item into the level at the drop position, dropped the usual way. Opening here
    // leaves the input as it is.
    void SetOpen(LevelServices& level, bool flag);
    using GameWindow::SetOpen;
    // Closing with a level drops a pending item into it; without one the item waits in the closed pop-up.
    void Close(Level* level) override;
    bool IsMouseOver() override;
    void Render(GraphicsDevice* device) const;
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;
    // The pending item's own icon centred on the slot.
    void RenderPendingItem(GraphicsDevice* device) const;

    Vec3 dropPosition;
    ResourceId popupTexture = 0;
    ResourceId buttonsTexture = 0;
    TextLabel* messageLabel = nullptr;
    TextLabel* costLabel = nullptr;
    UiButton* firstButton = nullptr;
    UiButton* secondButton = nullptr;
    // Set by the interface owner together with its owner; deleted with the pop-up if it is still here.
    std::unique_ptr<Item> pendingItem;
    Character* pendingItemOwner = nullptr;

  private:
    void Build(GraphicsDevice* device);
};
