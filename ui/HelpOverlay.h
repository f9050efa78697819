#pragma once

#include "ui/GameWindow.h"

#include <memory>

class QuadVertexBuffer;

// The help screen over the running game: the whole back buffer darkened to half, a title, the control
// hints, labels with pointer lines naming the parts of the heads-up bar, and "Close Help" (31), which the
// owner acts on. Only its middle box counts as under the cursor.
class HelpOverlay : public GameWindow
{
  public:
    static constexpr int kCloseHelp = 31;

    HelpOverlay(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);
    ~HelpOverlay() override;

    // 256 <= x <= 768 and 256 <= y <= 512.
    bool IsMouseOver() override;
    // The darkening first, then the frame over it.
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;
    // The darkening covers the back buffer, whose size may have changed with the reset.
    void RestoreDeviceObjects(GraphicsDevice* device) override;

    ResourceId buttonsTexture = 0;
    std::unique_ptr<QuadVertexBuffer> fadeQuad;

  private:
    void Build(GraphicsDevice* device);
};

// The help's block of control hints, eleven lines, each key's name highlighted.
const std::string& HelpHints();
