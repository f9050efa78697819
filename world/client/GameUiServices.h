#pragma once

// What the running game asks of the in-game interface: the interface owns the windows, dialogs, cursor and
// quick slots and sits a floor above the game, so the game reaches it only through this face, which the
// interface implements. One method per call the running game makes, under the interface's own names; the
// interface in turn sees the level and the characters directly.

#include "platform/core/Math.h"

#include <cstdint>
#include <string>

class Character;
class Client;
class GraphicsDevice;

// The switches the interface keeps in a saved game.
struct UiSavedSwitches
{
    bool mapShown = false;
    int32_t mapZoom = 0;
    bool alwaysRun = false;
    bool showAllItems = false;
};

class GameUiServices
{
  public:
    virtual ~GameUiServices() = default;

    // Drops a held usable item or spell and puts the cursor back.
    virtual void ClearHeldState(GraphicsDevice* device) = 0;
    // Binds the hero and its pet (the first minion) to the windows.
    virtual void SetPlayer(Character* hero) = 0;
    // Forgets the interface's own copies of the hovered character and item.
    virtual void ClearHovered() = 0;
    virtual void ShowTip(GraphicsDevice* device, const std::string& text) = 0;
    // The HUD bar's "View Help" reminder.
    virtual void SetHelpReminder(bool on) = 0;
    // Slot 0 to 11; empty when the slot holds no spell.
    virtual std::string GetQuickSlotName(int32_t slot) const = 0;
    // Takes the name out of every other slot first; an empty name clears the slot.
    virtual void AssignQuickSlot(int32_t slot, const std::string& name) = 0;
    virtual void NoteQuickSlotsLoaded() = 0;
    virtual UiSavedSwitches GetSavedSwitches() const = 0;
    virtual void SetSavedSwitches(const UiSavedSwitches& switches) = 0;
    // The windows and the world texts, in the overlay pass.
    virtual void Render(GraphicsDevice* device, Client& client, const Matrix& view,
                        const Matrix& projection) = 0;
    // The revival dialog's model, the one thing drawn while the world is hidden.
    virtual void RenderRevivalModel(GraphicsDevice* device, Client& client, const Matrix& view,
                                    const Matrix& projection) = 0;
    // After a device reset; the interface's own result.
    virtual int32_t RestoreDeviceObjects(GraphicsDevice* device) = 0;
};

// The interface of a game that has none open yet: nothing is shown, no slot holds a spell.
class NoGameUi final : public GameUiServices
{
  public:
    void ClearHeldState(GraphicsDevice*) override {}
    void SetPlayer(Character*) override {}
    void ClearHovered() override {}
    void ShowTip(GraphicsDevice*, const std::string&) override {}
    void SetHelpReminder(bool) override {}
    std::string GetQuickSlotName(int32_t) const override { return {}; }
    void AssignQuickSlot(int32_t, const std::string&) override {}
    void NoteQuickSlotsLoaded() override {}
    UiSavedSwitches GetSavedSwitches() const override { return {}; }
    void SetSavedSwitches(const UiSavedSwitches&) override {}
    void Render(GraphicsDevice*, Client&, const Matrix&, const Matrix&) override {}
    void RenderRevivalModel(GraphicsDevice*, Client&, const Matrix&, const Matrix&) override {}
    int32_t RestoreDeviceObjects(GraphicsDevice*) override { return 0; }
};
