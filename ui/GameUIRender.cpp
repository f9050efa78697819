// The owner's drawing in the overlay pass: the floating texts, the windows in their order, the tooltip and
// the pointer.
#include "ui/GameUI.h"

#include "app/Settings.h"
#include "app/widgets/UiImage.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "world/client/RunningGame.h"
#include "world/level/Level.h"

void GameUI::Render(GraphicsDevice* device, RunningGame& game, const Matrix& view, const Matrix& projection)
{
    if (Level* level = game.CurrentLevel())
        AddWorldLabels(device, *level, view, projection);
    RenderFloatingTexts(device, view, projection);
    const WindowDrawing drawing{hoveredItem,
                                heldItem && heldItem->type == static_cast<int32_t>(ItemType::Gem)};
    windows->Walk(WindowOrder::kDrawing,
                  [&](GameWindow& window)
                  {
                      if (window.open)
                          window.Draw(device, drawing);
                  });
    BuildTooltip(device, game);
    if (settings->GetInt(IntSetting::CustomCursor) != 0 && pointerTexture != 0)
        pointerImage->Render(device);
}
