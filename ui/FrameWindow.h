#pragma once

#include "ui/GameWindow.h"

// The stand-in of a window whose own class is not built yet: it has the frame's whole behaviour and nothing
// of its own. It opens and closes as the owner says, answers -1 to every click and hover, lies over its area
// while open and draws a plain panel there. The heads-up bar's stand-in is always open, has no area and
// draws nothing, so it takes no click from the world.
class FrameWindow : public GameWindow
{
  public:
    struct Area
    {
        // Edges included; an empty area (right < left) is never under the cursor and draws nothing.
        float left, top, right, bottom;
    };

    FrameWindow(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                const Area& area);

    bool IsMouseOver() override;

    Area area;
    ResourceId panelTexture = 0;
};
