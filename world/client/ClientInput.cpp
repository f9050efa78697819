// Keys, the mouse, hover and world clicks.
#include "world/client/Client.h"

#include "world/client/GameUiServices.h"

void Client::OnKeyMessage(unsigned message, WParam key)
{
    ui.OnKeyMessage(message, key);
    keyboard.OnKeyMessage(message, key);
}

void Client::OnMouseMessage(unsigned message, WParam wParam)
{
    ui.OnMouseMessage(message, wParam);
    mouse.OnMouseMessage(message, wParam);
}

void Client::ApplyCursor()
{
    ui.ApplyCursor();
}

void Client::ResetInput()
{
    ui.ResetWindowInput();
    mouse.Reset();
    keyboard.Clear();
}

void Client::UpdateCameraZoom(Window*) {}

void Client::CursorToGround(Vec3& out)
{
    out = Vec3{};
}

void Client::UpdateHover() {}

void Client::HandleWorldClick() {}

void Client::HandleHeldClick() {}

void Client::ClickToMove() {}

void Client::PickUpNearby() {}
