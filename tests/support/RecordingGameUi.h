#pragma once

// An in-game interface that notes every call the running game makes and answers from what the test set.

#include "world/client/GameUiServices.h"

#include <array>
#include <string>
#include <vector>

class RecordingGameUi final : public GameUiServices
{
  public:
    void ClearHeldState(GraphicsDevice*) override { calls.push_back("ClearHeldState"); }
    void SetPlayer(Character* hero) override
    {
        calls.push_back("SetPlayer");
        player = hero;
    }
    void ClearHovered() override { calls.push_back("ClearHovered"); }
    void ShowTip(GraphicsDevice*, const std::string& text) override { tipsShown.push_back(text); }
    void SetHelpReminder(bool on) override { helpReminder = on; }
    std::string GetQuickSlotName(int32_t slot) const override
    {
        return slot >= 0 && slot < 12 ? quickSlots[static_cast<size_t>(slot)] : std::string();
    }
    void AssignQuickSlot(int32_t slot, const std::string& name) override
    {
        if (slot < 0 || slot >= 12)
            return;
        for (std::string& other : quickSlots)
            if (!name.empty() && other == name)
                other.clear();
        quickSlots[static_cast<size_t>(slot)] = name;
    }
    void NoteQuickSlotsLoaded() override { quickSlotsLoaded = true; }
    UiSavedSwitches GetSavedSwitches() const override { return switches; }
    void SetSavedSwitches(const UiSavedSwitches& value) override { switches = value; }
    void Render(GraphicsDevice*, Client&, const Matrix&, const Matrix&) override
    {
        calls.push_back("Render");
    }
    void RenderRevivalModel(GraphicsDevice*, Client&, const Matrix&, const Matrix&) override
    {
        calls.push_back("RenderRevivalModel");
    }
    int32_t RestoreDeviceObjects(GraphicsDevice*) override
    {
        calls.push_back("RestoreDeviceObjects");
        return restoreResult;
    }

    std::vector<std::string> calls;
    std::vector<std::string> tipsShown;
    Character* player = nullptr;
    bool helpReminder = false;
    bool quickSlotsLoaded = false;
    std::array<std::string, 12> quickSlots;
    UiSavedSwitches switches;
    int32_t restoreResult = 0;
};
