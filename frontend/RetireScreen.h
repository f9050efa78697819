#pragma once

#include "frontend/MenuScreen.h"
#include "frontend/ScreenFade.h"

#include <memory>

// The farewell to a hero who retired in town: it fades in over a picture with a fixed farewell and the
// game's summary of the hero's life, then offers "Create Descendent" (the descendant's road, from its
// difficulty) and "Retire Forever" (the main menu), and fades out to what was chosen. The buttons are there
// only while the screen waits, so nothing can be chosen twice. It writes nothing: the retired hero's save is
// already written.
class RetireScreen : public MenuScreen
{
  public:
    static constexpr int kRetireForever = 0;
    static constexpr int kCreateDescendant = 1;

    RetireScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd);
    ~RetireScreen() override;

    void Create(GraphicsDevice* device) override;
    // From black again, with the summary of the latest retirement.
    void OnEnter() override;
    void Update(Window* window, float seconds) override;
    void Render(GraphicsDevice* device) override;
    void RestoreDevice(GraphicsDevice* device) override;
    bool ShowsBackdrop() const override { return false; }
    int HandleMouse(Window* window) override;

    // The farewell every summary follows.
    static const char* FarewellText();
    bool ChoicesShown() const;
    const TextLabel* GetText() const { return text; }

    ScreenFade fade;
    int choice = kRetireForever;

  private:
    void ShowChoices(bool shown);

    std::unique_ptr<UiButton> descendantButton;
    std::unique_ptr<UiButton> retireButton;
    TextLabel* text = nullptr;
    bool textDue = true;
};
