/*
 * Draws a plain panel over a fixed area and tests the cursor against the same rectangle; an area
 * with right less than left turns both off, so no texture is loaded and no sprite is added.
 */
#include "ui/FrameWindow.h"

#include "app/Material.h"

FrameWindow::FrameWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                         AppStateQueue* stateQueue, const Area& area)
    : GameWindow(device, resources, settings, stateQueue), area(area)
{
    if (area.right < area.left)
        return;
    panelTexture = LoadColorKeyedTexture(device, "MENUS/popup3.png");
    sprites.AddToFront(new UiImage(device, FromId<Material>(panelTexture), area.left, area.top,
                                   area.right - area.left, area.bottom - area.top, 0.0f, 0.0f, 1.0f, 1.0f,
                                   kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight));
}

bool FrameWindow::IsMouseOver()
{
    if (area.right < area.left)
        return false;
    return CursorInside(area.left, area.top, area.right, area.bottom);
}
