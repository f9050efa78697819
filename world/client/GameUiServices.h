#pragma once

// What the running game asks of the in-game interface: the interface owns the windows, dialogs, cursor and
// quick slots and sits a floor above the game, so the game reaches it only through this face, which the
// interface implements. One method per call the running game makes, under the interface's own names; the
// interface in turn sees the level and the characters directly.

#include "platform/core/Math.h"
#include "platform/core/WindowMessages.h"

#include <cstdint>
#include <string>

class Character;
class Client;
class GraphicsDevice;
class Item;
class Level;
class Window;

// The switches the interface keeps in a saved game.
struct UiSavedSwitches
{
    bool mapShown = false;
    int32_t mapZoom = 0;
    bool alwaysRun = false;
    bool showAllItems = false;
};

// What the running game reads and writes of the interface directly, between its calls. The interface keeps
// its windows in step with these flags; an answer is -1 while the dialog waits for one.
struct GameUiState
{
    // The item held on the cursor; null when none.
    Item* heldItem = nullptr;
    bool consoleOpen = false;
    bool runToggle = false;
    // Left: pet inventory, sell window, character statistics, spell book, revival dialog. Right: inventory,
    // pet trade inventory, pet statistics, quest window, journal, skills window, revival dialog.
    bool leftPanelOpen = false;
    bool rightPanelOpen = false;
    bool confirmOpen = false;
    int32_t confirmAnswer = -1;
    bool questionPopupOpen = false;
    int32_t questionAnswer = -1;
    // The item placed in the question popup's slot and the character it was taken from.
    Item* questionItem = nullptr;
    Character* questionItemOwner = nullptr;
    bool revivalOpen = false;
    bool questWindowOpen = false;
    // The interface's own copies of the client's hover targets, for the tooltip and the name labels.
    Character* hoveredCharacter = nullptr;
    Item* hoveredItem = nullptr;
};

class GameUiServices
{
  public:
    virtual ~GameUiServices() = default;

    // The interface's per-frame logic with the unclamped frame time; its windows consume their clicks here.
    virtual void Update(GraphicsDevice* device, Client& client, Level* level, Window* window,
                        int32_t viewMode, float dt) = 0;
    virtual void OnKeyMessage(unsigned message, WParam key) = 0;
    virtual void OnMouseMessage(unsigned message, WParam wParam) = 0;
    // The cursor shape of what the interface shows.
    virtual void ApplyCursor() = 0;
    // True while the pause menu, the confirm dialog, the info popup, the help overlay, the revival dialog or
    // the tip window is open.
    virtual bool IsModalOpen() const = 0;
    virtual bool IsMouseOverWindow() const = 0;
    // The windows forget their pressed and held buttons.
    virtual void ResetWindowInput() = 0;
    virtual void CloseAllWindows(Level* level) = 0;
    virtual void ToggleInventory(Level* level) = 0;
    // Opens the quest window unless it is open.
    virtual void OpenQuestWindow() = 0;
    // Closes the question popup and sets its answer back to -1.
    virtual void CloseQuestionPopup() = 0;
    // Each of the three resets its dialog's answer to -1 and opens it; id -1 gives the info popup's default.
    virtual void ShowInfo(GraphicsDevice* device, const std::string& text, const std::string& caption,
                          int32_t id = -1) = 0;
    virtual void ShowConfirmDialog(GraphicsDevice* device, const std::string& text,
                                   const std::string& acceptCaption, int32_t acceptId,
                                   const std::string& declineCaption, int32_t declineId, float scale) = 0;
    virtual void ShowQuestionPopup(GraphicsDevice* device, const Vec3& position, const std::string& text,
                                   const std::string& acceptCaption, int32_t acceptId,
                                   const std::string& declineCaption, int32_t declineId, float scale) = 0;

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

    GameUiState state;
};

// The interface of a game that has none open yet: nothing is shown, no slot holds a spell.
class NoGameUi final : public GameUiServices
{
  public:
    void Update(GraphicsDevice*, Client&, Level*, Window*, int32_t, float) override {}
    void OnKeyMessage(unsigned, WParam) override {}
    void OnMouseMessage(unsigned, WParam) override {}
    void ApplyCursor() override {}
    bool IsModalOpen() const override { return false; }
    bool IsMouseOverWindow() const override { return false; }
    void ResetWindowInput() override {}
    void CloseAllWindows(Level*) override {}
    void ToggleInventory(Level*) override {}
    void OpenQuestWindow() override {}
    void CloseQuestionPopup() override
    {
        state.questionPopupOpen = false;
        state.questionAnswer = -1;
    }
    void ShowInfo(GraphicsDevice*, const std::string&, const std::string&, int32_t) override {}
    void ShowConfirmDialog(GraphicsDevice*, const std::string&, const std::string&, int32_t,
                           const std::string&, int32_t, float) override
    {
    }
    void ShowQuestionPopup(GraphicsDevice*, const Vec3&, const std::string&, const std::string&, int32_t,
                           const std::string&, int32_t, float) override
    {
    }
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
