/*
 * Builds the option widgets from two constant tables and turns clicks and drags into settings.
 * HandleMouse sends a chosen item to Choose and a held slider to Drag, and both write straight
 * into the settings. Changes that need the graphics device raise the rebuild flag, which the next
 * RenderScene or Render acts on through ApplyChanges. The widget arrays run parallel to the
 * tables, so a table's row number is also the place of its widgets.
 */
#include "frontend/OptionsScreen.h"

#include "app/AppStateQueue.h"
#include "app/FrontEndScreens.h"
#include "app/GammaSetting.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "frontend/DropDownList.h"
#include "frontend/FrontEnd.h"
#include "world/client/Client.h"

#include <algorithm>

namespace
{
using Choice = OptionsScreen::Choice;
using Option = OptionsScreen::Option;

constexpr Choice kModes[] = {
    {"640x480", 640, 480},         {"800x600", 800, 600},           {"1024x768", 1024, 768},
    {"1152x864", 1152, 864},       {"1280x1024", 1280, 1024},       {"1600x1200", 1600, 1200},
    {"1280x768(wide)", 1280, 768}, {"1920x1200(wide)", 1920, 1200},
};
// Whether each mode may be offered, in the modes' order.
constexpr int kModeFlags[] = {
    IntSetting::Mode640x460,   IntSetting::Mode800x600,   IntSetting::Mode1024x768, IntSetting::Mode1152x864,
    IntSetting::Mode1280x1024, IntSetting::Mode1600x1200, IntSetting::Mode1280x768, IntSetting::Mode1920x1200,
};
// The flags are looked up by a mode's index, so a mode added to one table needs its flag at the
// same place in the other.
static_assert(std::size(kModes) == std::size(kModeFlags));
constexpr Choice kShadowKinds[] = {{"Off", 0}, {"Player Only", 1}, {"Characters Only", 2}, {"All", 3}};
constexpr Choice kShadowSizes[] = {{"Low", 128}, {"Medium", 256}, {"High", 512}, {"Ultra", 1024}};
constexpr Choice kDetail[] = {{"Low", 0}, {"Medium", 1}, {"High", 2}};
constexpr Choice kSwitch[] = {{"Off", 0}, {"On", 1}};
constexpr Choice kFogKinds[] = {{"Plain", 0}, {"Animated", 1}};

constexpr int kNone = -1;
// Ids and row numbers differ: kLightBlur is id 8 but row 1, so lookups by id go through IndexOf.
// The item bases lie 1000 apart and above every widget id, which keeps the ranges of item ids from
// overlapping. The third resolution, for example, answers 1002.
constexpr Option kOptions[OptionsScreen::kOptionCount] = {
    {OptionsScreen::kResolution, "Screen Resolution", 150, 320, 1000, IntSetting::ScreenWidth,
     IntSetting::ScreenHeight, kModes},
    {OptionsScreen::kLightBlur, "Light Blur", 450, 320, 6000, IntSetting::MotionBlur, kNone, kSwitch},
    {OptionsScreen::kShadows, "Shadows", 150, 400, 2000, IntSetting::ShadowDetail, kNone, kShadowKinds},
    {OptionsScreen::kShadowDetail, "Shadow Detail", 450, 400, 3000, IntSetting::ShadowResolution, kNone,
     kShadowSizes},
    {OptionsScreen::kParticles, "Particles", 150, 480, 4000, IntSetting::ParticleDetail, kNone, kDetail},
    {OptionsScreen::kVsync, "VSYNC", 450, 480, 7000, IntSetting::Vsync, kNone, kSwitch},
    {OptionsScreen::kAntialiasing, "Antialiasing", 150, 560, 5000, IntSetting::Fsaa, kNone, kSwitch},
    {OptionsScreen::kFog, "Fog", 450, 560, 8000, IntSetting::AnimatedFog, kNone, kFogKinds},
};

// A slider's setting is its knob's distance from the left end of the track, in virtual screen
// units.
struct Slider
{
    int id;
    std::string_view label;
    float x;
    float y;
    int setting;
    // The knob's centre row.
    float knobY;
};
// In the knobs' order: sound effects, music, brightness.
constexpr Slider kSliders[OptionsScreen::kSliderCount] = {
    {OptionsScreen::kSfxVolume, "Sound Effect Volume", 550, 120, IntSetting::SfxVolume, 166},
    {OptionsScreen::kMusicVolume, "Music Volume", 550, 200, IntSetting::MusicVolume, 246},
    {OptionsScreen::kBrightness, "Brightness", 150, 640, IntSetting::GammaRamp, 686},
};
// Must stay the row of brightness in the slider table, since Drag compares row numbers with it.
constexpr int kBrightnessSlider = 2;

// Labels sit 30 units above their box or slider.
constexpr float kLabelRise = 30.0f;
constexpr float kBoxWidth = 256.0f;
constexpr float kBoxHeight = 40.0f;
constexpr float kBoxCaptionX = 25.0f;
constexpr float kBoxCaptionY = 8.0f;
constexpr float kSmallText = 0.75f;
constexpr float kSliderHeight = 34.0f;
constexpr float kKnobWidth = 35.0f;
constexpr float kKnobHeight = 45.0f;
constexpr float kTitleX = 100.0f;
constexpr float kTitleY = 280.0f;
constexpr float kDoneX = 700.0f;
constexpr float kDoneY = 640.0f;
constexpr float kTipsLabelX = 550.0f;
constexpr float kTipsLabelY = 40.0f;
constexpr float kTipsBoxX = 760.0f;
constexpr float kTipsBoxY = 35.0f;
constexpr float kTipsBoxWidth = 70.0f;
constexpr float kTipsBoxHeight = 47.0f;

// Answers -1 for ids outside the option table, such as Done, the sliders and list items.
int IndexOf(int id)
{
    for (int i = 0; i < OptionsScreen::kOptionCount; ++i)
        if (kOptions[i].id == id)
            return i;
    return -1;
}

// Whether the machine and the settings allow the entry; the lists are made once, with the screen.
bool Offered(const Option& option, int index, const Settings& settings, const HardwareInfo* hardware)
{
    switch (option.id)
    {
    case OptionsScreen::kResolution:
        return settings.GetInt(kModeFlags[index]) != 0;
    case OptionsScreen::kShadows:
        // "Off" stays on offer whatever the settings say, so the list is not left empty.
        return index == 0 || settings.GetInt(IntSetting::ProjectedShadows) != 0;
    case OptionsScreen::kLightBlur:
        // Without hardware information the blur counts as unsupported and the list holds just
        // "Off".
        return index == 0 || (hardware && hardware->HasCap(Cap::RenderTargetTextures));
    default:
        return true;
    }
}
} // namespace

std::span<const OptionsScreen::Option> OptionsScreen::Options()
{
    return kOptions;
}

int OptionsScreen::CurrentChoice(const Option& option, const Settings& settings)
{
    // A mode matches when both values do. With 1280 by 768 set, the 1280x1024 entry has the right
    // width but fails on the height, and the search goes on to index 6.
    const int value = settings.GetInt(option.setting);
    for (size_t i = 0; i < option.choices.size(); ++i)
    {
        const Choice& choice = option.choices[i];
        if (choice.value == value &&
            (option.secondSetting == kNone || choice.secondValue == settings.GetInt(option.secondSetting)))
            return static_cast<int>(i);
    }
    return -1;
}

std::string_view OptionsScreen::Caption(const Option& option, const Settings& settings)
{
    // An unknown value gives -1, which is raised to 0 and so shows the first text.
    return option.choices[static_cast<size_t>(std::max(CurrentChoice(option, settings), 0))].text;
}

OptionsScreen::OptionsScreen(RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
                             FrontEnd* frontEnd)
    : MenuScreen(resources, settings, stateQueue, frontEnd)
{
}

OptionsScreen::~OptionsScreen() = default;

// Textures are loaded before the widgets that use them. The label, box and list of an option share
// its x and are stacked: for y 320 the box starts at 350 and its list at 390.
void OptionsScreen::Create(GraphicsDevice* device)
{
    LoadMenuArt(device);
    dropDownTexture = LoadTexture(device, "MENUS/dropdown.png", "MENUS/dropdowna.png");
    Material* sheet = FromId<Material>(dropDownTexture);
    Material* buttonSheet = FromId<Material>(buttonTexture);
    const auto label = [&](std::string_view text, float x, float y, bool highlighted)
    {
        AddText(new TextLabel(device, FontTexture(), Font(), std::string(text), x, y, 1.0f, highlighted,
                              TextLabel::kAlignLeft, kVirtualScreenWidth, kVirtualScreenHeight));
    };

    AddLogo(device);
    label("Options", kTitleX, kTitleY, false);
    AddMenuButton(device, kDoneX, kDoneY, kDone, "Done");

    const HardwareInfo* hardware = resources->GetHardware();
    for (int i = 0; i < kOptionCount; ++i)
    {
        const Option& option = kOptions[i];
        const float boxY = option.y + kLabelRise;
        label(option.label, option.x, option.y, true);
        UiButton* box =
            AddButton(new UiButton(device, sheet, 0, clickSample, option.x, boxY, kBoxWidth, kBoxHeight,
                                   TexelRect(sheet, 0, 1, 256, 41), TexelRect(sheet, 0, 41, 256, 81),
                                   kAnchorTopLeft, option.id, kVirtualScreenWidth, kVirtualScreenHeight));
        // The value is written in at the first refresh.
        box->SetCaption(device, "", FontTexture(), Font(), kBoxCaptionX, kBoxCaptionY, kSmallText, false,
                        TextLabel::kAlignLeft, kVirtualScreenWidth, kVirtualScreenHeight);
        box->SetHoverCaption(device, "", FontTexture(), Font(), kBoxCaptionX, kBoxCaptionY, kSmallText, false,
                             TextLabel::kAlignLeft, kVirtualScreenWidth, kVirtualScreenHeight);
        valueBoxes[static_cast<size_t>(i)] = box;

        DropDownLayout layout;
        layout.x = option.x;
        layout.y = boxY + kBoxHeight;
        layout.width = kBoxWidth;
        layout.boxHeight = 17.0f;
        layout.bottomHeight = 17.0f;
        layout.itemHeight = 20.0f;
        layout.captionScale = kSmallText;
        layout.captionOffsetX = 25.0f;
        layout.captionOffsetY = 0.0f;
        layout.boxRect = TexelRect(sheet, 0, 84, 256, 100);
        layout.bodyRect = TexelRect(sheet, 0, 103, 256, 104);
        layout.bottomRect = TexelRect(sheet, 0, 110, 256, 127);
        DropDownList* list = AddDropDown(new DropDownList(device, sheet, FontTexture(), Font(), layout));
        // Items left out don't shift the others: the id comes from the place in the table, not in
        // the list. If 800x600 is missing, 1024x768 still answers 1002, and HandleMouse can turn
        // the id back into a table index.
        for (size_t c = 0; c < option.choices.size(); ++c)
            if (Offered(option, static_cast<int>(c), *settings, hardware))
                list->AddItem(std::string(option.choices[c].text), option.itemBase + static_cast<int>(c));
        lists[static_cast<size_t>(i)] = list;
    }

    for (int s = 0; s < kSliderCount; ++s)
    {
        const Slider& slider = kSliders[s];
        label(slider.label, slider.x, slider.y, true);
        const TextureRect track = TexelRect(sheet, 0, 128, 256, 162);
        // The track has the same look for both forms, so hovering doesn't change it. It is a
        // button so that a press on it answers the slider's id.
        tracks[static_cast<size_t>(s)] = AddButton(new UiButton(
            device, sheet, 0, clickSample, slider.x, slider.y + kLabelRise, kBoxWidth, kSliderHeight, track,
            track, kAnchorTopLeft, slider.id, kVirtualScreenWidth, kVirtualScreenHeight));
        const TextureRect knob = TexelRect(sheet, 0, 211, 35, 256);
        // The screen owns the knobs and draws them itself. They start at the left end, and Update
        // moves them to their settings.
        knobs[static_cast<size_t>(s)] = std::make_unique<UiImage>(
            device, sheet, slider.x, slider.knobY, kKnobWidth, kKnobHeight, knob.u0, knob.v0, knob.u1,
            knob.v1, kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight);
    }

    label("Display Tips", kTipsLabelX, kTipsLabelY, true);
    // The empty rectangles are filled by RefreshTipsBox below, which picks the look from the
    // setting.
    tipsBox = AddButton(new UiButton(device, buttonSheet, 0, clickSample, kTipsBoxX, kTipsBoxY, kTipsBoxWidth,
                                     kTipsBoxHeight, TextureRect{}, TextureRect{}, kAnchorTopLeft, kShowTips,
                                     kVirtualScreenWidth, kVirtualScreenHeight));
    RefreshTipsBox();
    // Makes the first draw write the captions, which are still empty, and set the brightness.
    rebuild = true;
}

void OptionsScreen::OnEnter()
{
    MenuScreen::OnEnter();
    // Shows the setting as it is now, in case it changed while another screen was current.
    RefreshTipsBox();
}

// Takes the place of the base's step, so it has to do the mouse, the hover and the clearing
// itself. The knobs are placed after HandleMouse so that they follow a drag in the same frame: a
// music volume of 128 puts its knob at 550 + 128 = 678.
void OptionsScreen::Update(Window* window, float)
{
    HandleMouse(window);
    UpdateHover();
    for (int s = 0; s < kSliderCount; ++s)
        if (knobs[static_cast<size_t>(s)])
            knobs[static_cast<size_t>(s)]->SetPosition(
                kSliders[s].x + static_cast<float>(settings->GetInt(kSliders[s].setting)), kSliders[s].knobY);
    // Cleared last, after the click has been handled; a flag left set would count as a new press
    // in the next frame.
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

// Called from both drawing steps. Whichever comes first does the work and lowers the flag, so the
// second call in that frame returns at once.
void OptionsScreen::ApplyChanges(GraphicsDevice* device)
{
    if (!rebuild)
        return;
    RefreshValues(device);
    rebuild = false;
    // The client is null when there is no game to resize for.
    if (frontEnd && frontEnd->client && device)
        frontEnd->client->ResizeShadowTargets(device);
}

void OptionsScreen::RenderScene(GraphicsDevice* device)
{
    ApplyChanges(device);
}

void OptionsScreen::Render(GraphicsDevice* device)
{
    // The menus draw no scene before the backdrop is loaded; the boxes must show their values all the same.
    ApplyChanges(device);
    // The order decides what covers what: knobs go over their tracks, and the lists come last so
    // that an open one covers the widgets under it.
    RenderSprites(device);
    RenderButtons(device);
    RenderTexts(device);
    for (const auto& knob : knobs)
        if (knob)
            knob->Render(device);
    RenderDropDowns(device);
}

void OptionsScreen::RefreshValues(GraphicsDevice* device)
{
    for (int i = 0; i < kOptionCount; ++i)
        if (UiButton* box = valueBoxes[static_cast<size_t>(i)])
        {
            const std::string caption(Caption(kOptions[i], *settings));
            // Both forms get the text, or the box would show an old value while the cursor is over
            // it.
            box->SetCaptionText(device, caption);
            box->SetHoverCaptionText(device, caption);
        }
    // Applied at every refresh, not just after a brightness change, so the display always follows
    // the stored setting.
    if (device)
        ApplyGammaSetting(*device, settings->GetInt(IntSetting::GammaRamp));
}

void OptionsScreen::RefreshTipsBox()
{
    if (!tipsBox)
        return;
    const Material* sheet = FromId<Material>(buttonTexture);
    const TextureRect look = settings->GetInt(IntSetting::ShowTips) != 0
                                 ? TexelRect(sheet, 182, 196, 251, 242)
                                 : TexelRect(sheet, 111, 196, 180, 242);
    // One look for both forms: the box shows the setting and doesn't react to the cursor.
    tipsBox->SetNormalRect(look);
    tipsBox->SetHoverRect(look);
}

DropDownList* OptionsScreen::ListOf(int id) const
{
    const int i = IndexOf(id);
    return i < 0 ? nullptr : lists[static_cast<size_t>(i)];
}

UiButton* OptionsScreen::ValueBoxOf(int id) const
{
    const int i = IndexOf(id);
    return i < 0 ? nullptr : valueBoxes[static_cast<size_t>(i)];
}

int OptionsScreen::HandleMouse(Window* window)
{
    ReadCursor(window);
    // Letting the left button go ends a drag wherever the cursor is, and does so before a new
    // press is looked at.
    if (!mouse.IsHeld(0))
        dragging.fill(false);
    const int id = HandleClick(mouse.WasPressed(0), true);
    if (id == kDone)
        stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
    else if (DropDownList* list = ListOf(id))
        list->open = !list->open;
    else if (id == kShowTips)
    {
        settings->SetInt(IntSetting::ShowTips, settings->GetInt(IntSetting::ShowTips) == 0 ? 1 : 0);
        RefreshTipsBox();
    }
    for (int s = 0; s < kSliderCount; ++s)
        if (id == kSliders[s].id)
            dragging[static_cast<size_t>(s)] = true;
    // Finds the list by its range of item ids: 2003 lies in the shadows' range from 2000 and gives
    // index 3, "All". Widget ids are all below 1000 and match none.
    for (const Option& option : kOptions)
        if (id >= option.itemBase && id < option.itemBase + static_cast<int>(option.choices.size()))
        {
            Choose(option, id - option.itemBase);
            CloseDropDowns();
        }
    // Runs on every frame, not just on a press, so a held slider keeps moving. On the press itself
    // the knob jumps to the cursor.
    Drag();
    return id;
}

void OptionsScreen::Choose(const Option& option, int index)
{
    const Choice& choice = option.choices[static_cast<size_t>(index)];
    // Choosing the current entry again changes nothing and so costs no refresh. When the settings
    // match no entry the current index is -1, and any choice is written.
    if (CurrentChoice(option, *settings) == index)
        return;
    settings->SetInt(option.setting, choice.value);
    if (option.secondSetting != kNone)
        settings->SetInt(option.secondSetting, choice.secondValue);
    // The shadow kind depends on what the card and the other settings allow.
    if (option.id == kShadows)
        settings->ApplyCapabilityLimits();
    rebuild = true;
}

void OptionsScreen::Drag()
{
    const MousePoint cursor = ScaledCursor();
    for (int s = 0; s < kSliderCount; ++s)
    {
        const UiButton* track = tracks[static_cast<size_t>(s)];
        if (!dragging[static_cast<size_t>(s)] || !track)
            continue;
        // Beyond either end the knob stays at that end; only a cursor above or below the track lets go
        // of nothing and changes nothing.
        const int left = static_cast<int>(track->GetX());
        // The cursor's x is pulled just inside the track for the hit test, which leaves the height
        // to decide. On a track from 550 to 806 a cursor at x 900 is tested at 805.
        const int right = left + static_cast<int>(track->GetWidth());
        if (!track->HitTest({std::clamp(cursor.x, left + 1, right - 1), cursor.y}))
            continue;
        // The real cursor is used here, not the pulled-in one, so both ends can be reached: x 900
        // gives 350, cut to 256, and x 500 gives -50, raised to 0. The track is as wide as the
        // range, so one unit of movement is one step of the setting.
        settings->SetInt(kSliders[s].setting, std::clamp(cursor.x - left, 0, kSliderRange));
        // Brightness has to be sent to the display, which needs the device and so waits for the
        // next draw.
        if (s == kBrightnessSlider)
            rebuild = true;
    }
}
