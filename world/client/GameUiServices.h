#pragma once

// What the running game asks of the in-game interface: the interface owns the windows, dialogs, cursor and
// quick slots and sits a floor above the game, so the game reaches it only through this face, which the
// interface implements. One method per call the running game makes, under the interface's own names; the
// interface in turn sees the level and the characters directly, and the running game through its own narrow
// face (`RunningGame`).
//
// Every fact has one holder. The interface keeps what its windows show (which dialog is open, the item in
// the question popup, the item on the cursor, the side panels, the switches); the game asks for them here
// and changes them only through the calls below. The ids both sides use stand here once.

#include "platform/core/Math.h"
#include "platform/core/WindowMessages.h"

#include <cstdint>
#include <memory>
#include <string>

class Character;
class GraphicsDevice;
class GlowManager;
class Item;
class Level;
class ParticleManager;
class RunningGame;
class Window;

inline constexpr int32_t kQuickSlotCount = 12;

// The ids of the interface's buttons. A window's click test answers one of these (or -1); the interface acts
// on them, and a dialog shown by the game answers the ids the game gave it.
namespace UiIds
{
inline constexpr int32_t kNone = -1;
inline constexpr int32_t kCharacterStats = 0;
inline constexpr int32_t kInventory = 1;
inline constexpr int32_t kMap = 2;
inline constexpr int32_t kJournal = 3;
inline constexpr int32_t kQuests = 4;
inline constexpr int32_t kMenu = 5;
inline constexpr int32_t kUnspentPoints = 6;
inline constexpr int32_t kSkills = 7;
inline constexpr int32_t kSpellBook = 8;
inline constexpr int32_t kSaveAndExit = 9;
inline constexpr int32_t kResume = 10;
// The "OK" of "You have perished!".
inline constexpr int32_t kDeathNotice = 12;
inline constexpr int32_t kResumeGame = 13;
inline constexpr int32_t kPetPortrait = 14;
inline constexpr int32_t kSendPetToTown = 15;
inline constexpr int32_t kPetInventory = 16;
inline constexpr int32_t kPetStats = 17;
inline constexpr int32_t kActiveSpell = 18;
inline constexpr int32_t kQuestOfferAccept = 22;
inline constexpr int32_t kQuestOfferDecline = 23;
inline constexpr int32_t kRun = 24;
inline constexpr int32_t kRevealItems = 25;
// "Yes" (also the single "OK" or "Done") and "No" of a dialog.
inline constexpr int32_t kYes = 26;
inline constexpr int32_t kNo = 27;
inline constexpr int32_t kCloseHelp = 31;
inline constexpr int32_t kHelp = 32;
inline constexpr int32_t kBreak = 35;
inline constexpr int32_t kExtract = 36;
inline constexpr int32_t kCancel = 37;
inline constexpr int32_t kEnchant = 38;
inline constexpr int32_t kRetire = 39;
inline constexpr int32_t kStopFishing = 41;
inline constexpr int32_t kSetHook = 42;
// The heads-up bar's spell slots: 200 + 6 x school + slot.
inline constexpr int32_t kHudSpellSlots = 200;
inline constexpr int32_t kHudSpellSlotsEnd = 218;
// The effect icons the interface draws itself.
inline constexpr int32_t kEffectIcon = -10;
// Areas that only show a tooltip: no art, no sound, and no command acts on them. The windows use -900, the
// heads-up bar -999; both mean the same.
inline constexpr int32_t kTooltipOnly = -900;
inline constexpr int32_t kHudTooltipOnly = -999;

// The running game's own dialogs answer these; the interface only passes them on.
inline constexpr int32_t kQuestAccept = 19;
inline constexpr int32_t kQuestDecline = 20;
inline constexpr int32_t kTravelYes = 21;
inline constexpr int32_t kObjectAccept = 33;
inline constexpr int32_t kObjectDecline = 34;

constexpr bool IsTooltipOnly(int32_t id)
{
    return id == kTooltipOnly || id == kHudTooltipOnly;
}
} // namespace UiIds

// Where an item or a spell lies, as the windows' slot buttons report it. Ranges are tested from the top.
namespace SlotCodes
{
inline constexpr int32_t kQuestionPopup = 999;
inline constexpr int32_t kHero = 1000;
inline constexpr int32_t kPet = 2000;
// The stock of the merchant the hero trades with, or the pet's while the pet trade inventory is open.
inline constexpr int32_t kMerchant = 5000;
// Spell slot i of school s is kSpells + 1000 s + i.
inline constexpr int32_t kSpells = 6000;
inline constexpr int32_t kActiveSpell = 9000;
// From here on the interface ignores a code.
inline constexpr int32_t kIgnored = 50000;

enum class Kind
{
    None,
    QuestionPopup,
    Hero,
    Pet,
    Merchant,
    Spell,
    ActiveSpell,
    Ignored,
};

constexpr Kind KindOf(int32_t code)
{
    if (code >= kIgnored)
        return Kind::Ignored;
    if (code >= kActiveSpell)
        return Kind::ActiveSpell;
    if (code >= kSpells)
        return Kind::Spell;
    if (code >= kMerchant)
        return Kind::Merchant;
    if (code >= kPet)
        return Kind::Pet;
    if (code >= kHero)
        return Kind::Hero;
    if (code == kQuestionPopup)
        return Kind::QuestionPopup;
    return Kind::None;
}

// The inventory slot of a hero, pet or merchant code; -1 for any other.
constexpr int32_t InventorySlotOf(int32_t code)
{
    switch (KindOf(code))
    {
    case Kind::Merchant:
        return code - kMerchant;
    case Kind::Pet:
        return code - kPet;
    case Kind::Hero:
        return code - kHero;
    default:
        return -1;
    }
}
} // namespace SlotCodes

// The switches the interface keeps in a saved game.
struct UiSavedSwitches
{
    bool mapShown = false;
    int32_t mapZoom = 0;
    bool alwaysRun = false;
    bool showAllItems = false;
};

// Which screen halves the side panels covered at the end of the last update; the game sets the camera's view
// mode from them. Left: pet inventory, sell window, character statistics, spell book, revival dialog. Right:
// inventory, pet trade inventory, pet statistics, quests, journal, skills, revival dialog.
struct PanelSides
{
    bool left = false;
    bool right = false;
};

class GameUiServices
{
  public:
    virtual ~GameUiServices() = default;

    // The interface's per-frame logic with the unclamped frame time; its windows consume their clicks here.
    virtual void Update(GraphicsDevice* device, RunningGame& game, Level* level, Window* window,
                        int32_t viewMode, float dt) = 0;
    virtual void OnKeyMessage(unsigned message, WParam key) = 0;
    virtual void OnMouseMessage(unsigned message, WParam wParam) = 0;
    // The cursor shape of what the interface shows.
    virtual void ApplyCursor() = 0;

    // True while the pause menu, the confirm dialog, the info popup, the help overlay, the revival dialog or
    // the tip window is open.
    virtual bool IsModalOpen() const = 0;
    virtual bool IsMouseOverWindow() const = 0;
    virtual bool IsQuestionPopupOpen() const = 0;
    virtual bool IsRevivalOpen() const = 0;
    virtual bool IsConsoleOpen() const = 0;
    virtual bool IsHoldingItem() const = 0;
    virtual PanelSides PanelsOpen() const = 0;

    // The windows forget their pressed and held buttons.
    virtual void ResetWindowInput() = 0;
    // Every window closes (an item held goes back where it came from, one in the question popup into the
    // level); with "AndStop" the hero (unless fishing) and a pet that can act stand idle as well.
    virtual void CloseAllWindows(Level* level) = 0;
    virtual void CloseAllAndStop(Level* level) = 0;
    // Nothing while a modal window is open or both halves are covered; else closes everything and stops,
    // opens the pause menu and returns an item held.
    virtual void OpenPauseMenu(Level* level) = 0;
    virtual void ToggleInventory(Level* level) = 0;
    // Opens the quest window unless it is open.
    virtual void OpenQuestWindow() = 0;

    // Each Show resets its dialog's answer to -1 and opens it; id -1 gives the info popup's default.
    virtual void ShowInfo(GraphicsDevice* device, const std::string& text, const std::string& caption,
                          int32_t id = -1) = 0;
    virtual void ShowConfirmDialog(GraphicsDevice* device, const std::string& text,
                                   const std::string& acceptCaption, int32_t acceptId,
                                   const std::string& declineCaption, int32_t declineId, float scale) = 0;
    virtual void ShowQuestionPopup(GraphicsDevice* device, const Vec3& position, const std::string& text,
                                   const std::string& acceptCaption, int32_t acceptId,
                                   const std::string& declineCaption, int32_t declineId, float scale) = 0;
    virtual void ShowTip(GraphicsDevice* device, const std::string& text) = 0;
    // The button the player chose, -1 while none; an answer stays until the game closes the dialog or clears
    // it.
    virtual int32_t ConfirmAnswer() const = 0;
    virtual int32_t QuestionAnswer() const = 0;
    // Closes the confirm dialog; its answer goes back to -1.
    virtual void CloseConfirmDialog() = 0;
    // The question popup stays open and waits for another answer.
    virtual void ClearQuestionAnswer() = 0;
    // Closes the question popup with its answer back to -1; an item still in it goes into the level (or,
    // without one, with the next update that has a level).
    virtual void CloseQuestionPopup(Level* level) = 0;
    // The item the player put into the question popup and whose pack it came from; null when it is empty.
    virtual Item* QuestionItem() const = 0;
    virtual Character* QuestionItemOwner() const = 0;
    // The popup's item becomes the game's; the popup is empty after.
    virtual std::unique_ptr<Item> TakeQuestionItem() = 0;

    // "Save and Exit" was chosen in this update: true once, then false. The game saves, leaves for the main
    // menu and closes the windows itself, after the interface's update.
    virtual bool TakeSaveAndExitRequest() = 0;

    // Drops a held usable item or spell and puts the cursor back.
    virtual void ClearHeldState(GraphicsDevice* device) = 0;
    // The item on the cursor goes back into the pack it came from (at its owner's feet when it no longer
    // fits), so a save or a level change never loses it.
    virtual void PutBackHeldItem(Level* level) = 0;
    // Binds the hero and its pet (the first minion) to the windows; called every frame.
    virtual void SetPlayer(Character* hero) = 0;
    // The game's particle and glow managers, made after the interface; the revival dialog shows Dorn's
    // effects through them. Null unbinds them.
    virtual void SetEffectManagers(ParticleManager* particles, GlowManager* glows) = 0;
    // The character and the world item under the cursor, as the game found them this frame.
    virtual void SetHovered(Character* character, Item* item) = 0;
    // The heads-up bar's "View Help" reminder.
    virtual void SetHelpReminder(bool on) = 0;
    // Slot 0 to 11; empty when the slot holds no spell.
    virtual std::string GetQuickSlotName(int32_t slot) const = 0;
    // Takes the name out of every other slot first; an empty name clears the slot.
    virtual void AssignQuickSlot(int32_t slot, const std::string& name) = 0;
    virtual UiSavedSwitches GetSavedSwitches() const = 0;
    virtual void SetSavedSwitches(const UiSavedSwitches& switches) = 0;
    // The hero's run key flips the same switch the run button does.
    virtual void ToggleAlwaysRun() = 0;
    // The windows and the world texts, in the overlay pass.
    virtual void Render(GraphicsDevice* device, RunningGame& game, const Matrix& view,
                        const Matrix& projection) = 0;
    // The revival dialog's model, the one thing drawn while the world is hidden.
    virtual void RenderRevivalModel(GraphicsDevice* device, RunningGame& game, const Matrix& view,
                                    const Matrix& projection) = 0;
    // After a device reset; the interface's own result.
    virtual int32_t RestoreDeviceObjects(GraphicsDevice* device) = 0;
};

// The interface of a game that has none open yet: nothing is shown, no slot holds a spell.
class NoGameUi final : public GameUiServices
{
  public:
    void Update(GraphicsDevice*, RunningGame&, Level*, Window*, int32_t, float) override {}
    void OnKeyMessage(unsigned, WParam) override {}
    void OnMouseMessage(unsigned, WParam) override {}
    void ApplyCursor() override {}
    bool IsModalOpen() const override { return false; }
    bool IsMouseOverWindow() const override { return false; }
    bool IsQuestionPopupOpen() const override { return false; }
    bool IsRevivalOpen() const override { return false; }
    bool IsConsoleOpen() const override { return false; }
    bool IsHoldingItem() const override { return false; }
    PanelSides PanelsOpen() const override { return {}; }
    void ResetWindowInput() override {}
    void CloseAllWindows(Level*) override {}
    void CloseAllAndStop(Level*) override {}
    void OpenPauseMenu(Level*) override {}
    void ToggleInventory(Level*) override {}
    void OpenQuestWindow() override {}
    void ShowInfo(GraphicsDevice*, const std::string&, const std::string&, int32_t) override {}
    void ShowConfirmDialog(GraphicsDevice*, const std::string&, const std::string&, int32_t,
                           const std::string&, int32_t, float) override
    {
    }
    void ShowQuestionPopup(GraphicsDevice*, const Vec3&, const std::string&, const std::string&, int32_t,
                           const std::string&, int32_t, float) override
    {
    }
    void ShowTip(GraphicsDevice*, const std::string&) override {}
    int32_t ConfirmAnswer() const override { return UiIds::kNone; }
    int32_t QuestionAnswer() const override { return UiIds::kNone; }
    void CloseConfirmDialog() override {}
    void ClearQuestionAnswer() override {}
    void CloseQuestionPopup(Level*) override {}
    Item* QuestionItem() const override { return nullptr; }
    Character* QuestionItemOwner() const override { return nullptr; }
    std::unique_ptr<Item> TakeQuestionItem() override;
    bool TakeSaveAndExitRequest() override { return false; }
    void ClearHeldState(GraphicsDevice*) override {}
    void PutBackHeldItem(Level*) override {}
    void SetPlayer(Character*) override {}
    void SetEffectManagers(ParticleManager*, GlowManager*) override {}
    void SetHovered(Character*, Item*) override {}
    void SetHelpReminder(bool) override {}
    std::string GetQuickSlotName(int32_t) const override { return {}; }
    void AssignQuickSlot(int32_t, const std::string&) override {}
    UiSavedSwitches GetSavedSwitches() const override { return {}; }
    void SetSavedSwitches(const UiSavedSwitches&) override {}
    void ToggleAlwaysRun() override {}
    void Render(GraphicsDevice*, RunningGame&, const Matrix&, const Matrix&) override {}
    void RenderRevivalModel(GraphicsDevice*, RunningGame&, const Matrix&, const Matrix&) override {}
    int32_t RestoreDeviceObjects(GraphicsDevice*) override { return 0; }
};
