#pragma once

#include "frontend/MenuScreen.h"
#include "frontend/NameEntry.h"

#include <memory>
#include <string>

class NameGenerator;

// What the hero and pet screens share: a name typed or drawn at random ("Random Name") under its title, a
// pair of icons to choose between above it (male or female, dog or cat), the chosen one lit, and Accept and
// Back in the corner. Accept, by its button or by Enter, does nothing until a name is typed.
class NamingScreen : public MenuScreen
{
  public:
    static constexpr int kBack = 0;
    static constexpr int kAccept = 1;
    static constexpr int kRandomName = 2;
    // The left and the right icon.
    static constexpr int kFirstChoice = 3;
    static constexpr int kSecondChoice = 4;

    ~NamingScreen() override;

    // The caret blinks, then the base's frame.
    void Update(Window* window, float seconds) override;
    // The name and its caret, then the widgets.
    void Render(GraphicsDevice* device) override;
    void OnKeyMessage(unsigned message, WParam key) override;
    // With a name: the screen's choices into the game and on to the next screen.
    virtual void Accept() = 0;

    const std::string& GetName() const { return name.Text(); }
    const TextLabel* GetEntryLine() const { return entryLine; }

  protected:
    NamingScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd,
                 int back);

    // The shared widgets: the logo, Accept, Back, the title, the two icons cut from the sheet, the name's
    // line and "Random Name".
    void CreateNaming(GraphicsDevice* device, const char* title, const std::string& sheet,
                      const std::string& sheetAlpha);
    // Back, Accept and "Random Name"; false for any other id.
    bool HandleNamingClick(int id);
    void LightChoice(bool firstChosen);

    NameEntry name;

  private:
    int back;
    std::unique_ptr<NameGenerator> names;
    TextLabel* entryLine = nullptr;
    UiButton* firstButton = nullptr;
    UiButton* secondButton = nullptr;
    ResourceId iconTexture = 0;
};
