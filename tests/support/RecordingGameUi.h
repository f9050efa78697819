#pragma once

// An in-game interface that notes every call the running game makes and answers from what the test set.
// The dialogs behave as the real ones do towards the game: showing one opens it with its answer at -1, and a
// test answers by writing the answer into `state` (or closes a dialog by clearing its open flag there).

#include "data/Item.h"
#include "world/client/GameUiServices.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One shown info popup, confirm dialog or question popup.
struct RecordedDialog
{
    std::string text;
    std::string acceptCaption;
    int32_t acceptId = -1;
    std::string declineCaption;
    int32_t declineId = -1;
    float scale = 1.0f;
    Vec3 position{};
};

// What the double answers the game with; the test writes it.
struct RecordedUiState
{
    // Something rides on the cursor.
    bool holdingItem = false;
    bool consoleOpen = false;
    bool leftPanelOpen = false;
    bool rightPanelOpen = false;
    bool confirmOpen = false;
    int32_t confirmAnswer = -1;
    bool questionPopupOpen = false;
    int32_t questionAnswer = -1;
    // The item placed in the question popup's slot and the character it was taken from.
    std::unique_ptr<Item> questionItem;
    Character* questionItemOwner = nullptr;
    bool revivalOpen = false;
    bool questWindowOpen = false;
    // What the game last reported under the cursor.
    Character* hoveredCharacter = nullptr;
    Item* hoveredItem = nullptr;
};

class RecordingGameUi final : public GameUiServices
{
  public:
    void Update(GraphicsDevice*, RunningGame&, Level*, Window*, int32_t viewMode, float dt) override
    {
        calls.push_back("Update");
        lastViewMode = viewMode;
        lastUpdateDt = dt;
        if (onUpdate)
            onUpdate(*this);
    }
    void OnKeyMessage(unsigned message, WParam key) override
    {
        calls.push_back("OnKeyMessage");
        keyMessages.push_back({message, key});
    }
    void OnMouseMessage(unsigned message, WParam wParam) override
    {
        calls.push_back("OnMouseMessage");
        mouseMessages.push_back({message, wParam});
    }
    void ApplyCursor() override { calls.push_back("ApplyCursor"); }
    bool IsModalOpen() const override
    {
        return modalOpen || infoOpen || state.confirmOpen || state.revivalOpen;
    }
    bool IsMouseOverWindow() const override { return mouseOverWindow; }
    bool IsQuestionPopupOpen() const override { return state.questionPopupOpen; }
    bool IsRevivalOpen() const override { return state.revivalOpen; }
    bool IsConsoleOpen() const override { return state.consoleOpen; }
    bool IsHoldingItem() const override { return state.holdingItem; }
    PanelSides PanelsOpen() const override { return {state.leftPanelOpen, state.rightPanelOpen}; }
    void ResetWindowInput() override { calls.push_back("ResetWindowInput"); }
    void CloseAllWindows(Level*) override
    {
        calls.push_back("CloseAllWindows");
        state.leftPanelOpen = false;
        state.rightPanelOpen = false;
        state.questWindowOpen = false;
    }
    void CloseAllAndStop(Level* level) override
    {
        calls.push_back("CloseAllAndStop");
        CloseAllWindows(level);
    }
    void OpenPauseMenu(Level*) override { calls.push_back("OpenPauseMenu"); }
    void ToggleInventory(Level*) override
    {
        calls.push_back("ToggleInventory");
        state.rightPanelOpen = !state.rightPanelOpen;
    }
    void OpenQuestWindow() override
    {
        calls.push_back("OpenQuestWindow");
        state.questWindowOpen = true;
    }
    void ShowInfo(GraphicsDevice*, const std::string& text, const std::string& caption, int32_t id) override
    {
        calls.push_back("ShowInfo");
        RecordedDialog shown;
        shown.text = text;
        shown.acceptCaption = caption;
        shown.acceptId = id;
        infos.push_back(shown);
        infoOpen = true;
    }
    void ShowConfirmDialog(GraphicsDevice*, const std::string& text, const std::string& acceptCaption,
                           int32_t acceptId, const std::string& declineCaption, int32_t declineId,
                           float scale) override
    {
        calls.push_back("ShowConfirmDialog");
        confirms.push_back({text, acceptCaption, acceptId, declineCaption, declineId, scale, Vec3{}});
        state.confirmOpen = true;
        state.confirmAnswer = -1;
    }
    void ShowQuestionPopup(GraphicsDevice*, const Vec3& position, const std::string& text,
                           const std::string& acceptCaption, int32_t acceptId,
                           const std::string& declineCaption, int32_t declineId, float scale) override
    {
        calls.push_back("ShowQuestionPopup");
        questions.push_back({text, acceptCaption, acceptId, declineCaption, declineId, scale, position});
        state.questionPopupOpen = true;
        state.questionAnswer = -1;
    }
    void ShowTip(GraphicsDevice*, const std::string& text) override { tipsShown.push_back(text); }
    int32_t ConfirmAnswer() const override { return state.confirmAnswer; }
    int32_t QuestionAnswer() const override { return state.questionAnswer; }
    void CloseConfirmDialog() override
    {
        calls.push_back("CloseConfirmDialog");
        state.confirmOpen = false;
        state.confirmAnswer = -1;
    }
    void ClearQuestionAnswer() override { state.questionAnswer = -1; }
    void CloseQuestionPopup(Level*) override
    {
        calls.push_back("CloseQuestionPopup");
        state.questionPopupOpen = false;
        state.questionAnswer = -1;
    }
    Item* QuestionItem() const override { return state.questionItem.get(); }
    Character* QuestionItemOwner() const override { return state.questionItemOwner; }
    std::unique_ptr<Item> TakeQuestionItem() override
    {
        state.questionItemOwner = nullptr;
        return std::move(state.questionItem);
    }
    bool TakeSaveAndExitRequest() override
    {
        const bool requested = saveAndExitRequested;
        saveAndExitRequested = false;
        return requested;
    }
    void ClearHeldState(GraphicsDevice*) override { calls.push_back("ClearHeldState"); }
    void PutBackHeldItem(Level*) override
    {
        calls.push_back("PutBackHeldItem");
        state.holdingItem = false;
    }
    void SetPlayer(Character* hero) override
    {
        calls.push_back("SetPlayer");
        player = hero;
    }
    void SetEffectManagers(ParticleManager* particleManager, GlowManager* glowManager) override
    {
        particles = particleManager;
        glows = glowManager;
    }
    void SetHovered(Character* character, Item* item) override
    {
        state.hoveredCharacter = character;
        state.hoveredItem = item;
    }
    void SetHelpReminder(bool on) override { helpReminder = on; }
    std::string GetQuickSlotName(int32_t slot) const override
    {
        return slot >= 0 && slot < kQuickSlotCount ? quickSlots[static_cast<size_t>(slot)] : std::string();
    }
    void AssignQuickSlot(int32_t slot, const std::string& name) override
    {
        if (slot < 0 || slot >= kQuickSlotCount)
            return;
        for (std::string& other : quickSlots)
            if (!name.empty() && other == name)
                other.clear();
        quickSlots[static_cast<size_t>(slot)] = name;
    }
    UiSavedSwitches GetSavedSwitches() const override { return switches; }
    void SetSavedSwitches(const UiSavedSwitches& value) override { switches = value; }
    void ToggleAlwaysRun() override { switches.alwaysRun = !switches.alwaysRun; }
    void Render(GraphicsDevice* device, RunningGame&, const Matrix&, const Matrix&) override
    {
        calls.push_back("Render");
        if (onRender)
            onRender(device);
    }
    void RenderRevivalModel(GraphicsDevice*, RunningGame&, const Matrix&, const Matrix&) override
    {
        calls.push_back("RenderRevivalModel");
    }
    int32_t RestoreDeviceObjects(GraphicsDevice*) override
    {
        calls.push_back("RestoreDeviceObjects");
        return restoreResult;
    }

    struct Message
    {
        unsigned message;
        WParam value;
    };

    RecordedUiState state;
    std::vector<std::string> calls;
    std::vector<RecordedDialog> infos;
    std::vector<RecordedDialog> confirms;
    std::vector<RecordedDialog> questions;
    std::vector<Message> keyMessages;
    std::vector<Message> mouseMessages;
    // Modal windows other than the dialogs above (pause menu, help overlay, tip window).
    bool modalOpen = false;
    // The info popup opened by ShowInfo; a test closes it to let the next post through.
    bool infoOpen = false;
    bool mouseOverWindow = false;
    // "Save and Exit" as the pause menu would record it.
    bool saveAndExitRequested = false;
    int32_t lastViewMode = -1;
    float lastUpdateDt = -1.0f;
    std::vector<std::string> tipsShown;
    Character* player = nullptr;
    // The managers the game bound for the revival dialog.
    ParticleManager* particles = nullptr;
    GlowManager* glows = nullptr;
    bool helpReminder = false;
    std::array<std::string, kQuickSlotCount> quickSlots;
    UiSavedSwitches switches;
    int32_t restoreResult = 0;
    // Runs inside Update as the windows' own logic would, e.g. to take an item onto the cursor.
    std::function<void(RecordingGameUi&)> onUpdate;
    // Run when the interface draws, with the device as the frame left it.
    std::function<void(GraphicsDevice*)> onRender;
};
