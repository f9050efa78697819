/*
 * Fills in the layout that makes the shared statistics sheet the pet's; everything the window does
 * comes from the base class.
 */
#include "ui/PetStatsWindow.h"

#include "world/client/GameUiServices.h"

namespace
{
StatsSheetLayout PetLayout()
{
    StatsSheetLayout layout;
    layout.dx = 512.0f;
    layout.leftHalf = false;
    layout.heroSheet = false;
    layout.bottomImage = "MENUS/petstatsbottom.png";
    layout.bottomV0 = 0.01f;
    layout.bottomV1 = 0.99f;
    layout.closeId = UiIds::kPetStats;
    layout.closeX = 518.0f;
    layout.titleScale = 1.0f;
    layout.attackCaption = "Attack Rating";
    layout.attackScale = 0.6f;
    layout.pointButtonX = 241.0f;
    layout.pointButtonY = {190.0f, 270.0f, 350.0f, 430.0f};
    return layout;
}
} // namespace

// `PetLayout` is a free function, so it can run while the base is being constructed, before this
// object has members to use.
PetStatsWindow::PetStatsWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                               AppStateQueue* stateQueue)
    : StatsSheetWindow(device, resources, settings, stateQueue, PetLayout())
{
}
