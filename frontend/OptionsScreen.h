#pragma once

#include "frontend/MenuScreen.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>

class DropDownList;

// The options: eight choices in drop-down lists, three sliders and the tips box. Every change goes into the
// settings at the click or the drag, there is no cancel, and the settings file is written when the program
// ends. Most settings act where they are read; this screen itself sets the display's brightness and has the
// running game rebuild its shadow targets, both in the frame after the change (the rebuild flag).
//
// A setting an edited file put outside its list shows the list's first text, and a click can only choose
// what the list holds.
class OptionsScreen : public MenuScreen
{
  public:
    // The ids of the widgets; an item of a list answers its list's item base plus its place in the table.
    enum : int
    {
        kDone = 0,
        kResolution = 2,
        kShadows = 3,
        kShadowDetail = 4,
        kParticles = 5,
        kAntialiasing = 6,
        kBrightness = 7,
        kLightBlur = 8,
        kVsync = 9,
        kFog = 10,
        kMusicVolume = 11,
        kSfxVolume = 12,
        kShowTips = 13,
    };
    static constexpr int kOptionCount = 8;
    static constexpr int kSliderCount = 3;
    static constexpr int kSliderRange = 256;

    // One entry of a list: its text and the setting values it stands for (a screen mode has two).
    struct Choice
    {
        std::string_view text;
        int value;
        int secondValue = 0;
    };
    // A list's box, label and what it sets.
    struct Option
    {
        int id;
        std::string_view label;
        float x;
        float y;
        int itemBase;
        int setting;
        // A screen mode sets the height too.
        int secondSetting;
        std::span<const Choice> choices;
    };
    static std::span<const Option> Options();
    // The place in the option's table of the entry the settings hold now, -1 when none is.
    static int CurrentChoice(const Option& option, const Settings& settings);
    // What the option's box shows: the current entry's text, the first entry's when none is current.
    static std::string_view Caption(const Option& option, const Settings& settings);

    OptionsScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue, FrontEnd* frontEnd);
    ~OptionsScreen() override;

    void Create(GraphicsDevice* device) override;
    void OnEnter() override;
    void Update(Window* window, float seconds) override;
    void RenderScene(GraphicsDevice* device) override;
    void Render(GraphicsDevice* device) override;
    int HandleMouse(Window* window) override;

    // The box captions and the display's brightness from the settings.
    void RefreshValues(GraphicsDevice* device);
    // The tips box's look from SHOWTIPS.
    void RefreshTipsBox();

    // What the screen made, by option id (null for an id that names no list).
    DropDownList* ListOf(int id) const;
    UiButton* ValueBoxOf(int id) const;
    UiButton* TipsBox() const { return tipsBox; }
    // Sound effects, music, brightness.
    const UiImage& Knob(int slider) const { return *knobs[static_cast<size_t>(slider)]; }
    bool Dragging(int slider) const { return dragging[static_cast<size_t>(slider)]; }

  private:
    // A click on a list's item: the setting, and whether anything is to be rebuilt.
    void Choose(const Option& option, int index);
    // A held slider follows the cursor along its track.
    void Drag();
    // The pending refresh after a change: captions, brightness and the game's shadow targets.
    void ApplyChanges(GraphicsDevice* device);

    ResourceId dropDownTexture = 0;
    std::array<DropDownList*, kOptionCount> lists{};
    std::array<UiButton*, kOptionCount> valueBoxes{};
    UiButton* tipsBox = nullptr;
    std::array<UiButton*, kSliderCount> tracks{};
    std::array<std::unique_ptr<UiImage>, kSliderCount> knobs;
    std::array<bool, kSliderCount> dragging{};
};
