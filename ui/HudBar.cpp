/*
 * Runs the heads-up bar: value bars, menu buttons, belt, gold, pet panel, active spell with its
 * list, and the level-up, help and fishing prompts. The Set methods store values, Step turns
 * clicks into spell changes or requests, and Render draws the bar and adds or removes the optional
 * widgets to suit the current facts. Step cannot create widgets because it has no device, so it
 * leaves a flag that the next Render answers. Some widgets are created and deleted on demand,
 * while others are held by the bar and only lent to the window's lists, so these must be unlinked
 * before they are destroyed.
 */
#include "ui/HudBar.h"

#include "app/Material.h"
#include "app/RefManager.h"
#include "app/SoundEmitterList.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/SpellTemplate.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The bars, their tooltip areas and their colours in the bar's centre art (texels).
constexpr float kLifeX = 223, kLifeY = 736, kLifeWidth = 128, kLifeHeight = 23;
constexpr float kManaX = 677, kManaY = 736, kManaWidth = 128, kManaHeight = 23;
constexpr float kStaminaX = 451, kStaminaY = 694, kStaminaWidth = 124, kStaminaHeight = 16;
constexpr float kExperienceX = 451, kExperienceY = 676, kExperienceWidth = 124, kExperienceHeight = 8;
// The experience bar's tooltip area sits two units above its fill.
constexpr float kExperienceTipY = 674;
// These tables hold left, top, right and bottom. The life patch is 12 by 23 texels and is
// stretched over the whole fill, so a bar changes colour by pointing at another patch.
constexpr float kLifeColour[] = {144, 102, 156, 125};
constexpr float kPoisonedColour[] = {220, 102, 232, 125};
constexpr float kManaColour[] = {164, 102, 176, 125};
constexpr float kStaminaColour[] = {184, 102, 196, 125};
constexpr float kExperienceColour[] = {204, 102, 210, 125};

// The three pieces of the frame.
constexpr float kFrameY = 641, kFrameHeight = 128;
constexpr float kLeftFrameX = 191, kLeftFrameWidth = 256;
// The texel width is turned into a share of the real texture width in Build: on a 256-texel
// picture the right edge would be 135.99 / 256, about 0.531.
constexpr float kCentreFrameX = 447, kCentreFrameWidth = 135, kCentreFrameTexels = 135.99f;
constexpr float kRightFrameX = 582, kRightFrameWidth = 256;

// The menu buttons: their icons are the bar's; the sheet's clear texel shows until they are hovered.
constexpr float kMenuY = 666, kMenuSize = 51;
constexpr float kClearTexel[] = {253, 250, 254, 251};
constexpr float kClearTexel2[] = {250, 250, 251, 251};
struct MenuButton
{
    float x;
    float hover[4];
    int id;
    const char* tooltip;
};
// The order matters: ShowPetPanel borrows the hover art of rows 0 and 1 for the pet's own two
// buttons. In the tooltips each \b switches the highlight, so "Spell\bb\book" is Spell, a
// highlighted b, then ook, and not a misspelling.
constexpr MenuButton kMenuButtons[] = {
    {234, {1, 103, 51, 153}, UiIds::kCharacterStats, "\bC\bharacter Stats \b(Press C)\b"},
    {286, {1, 154, 51, 204}, UiIds::kInventory, "\bI\bnventory \b(Press I)\b"},
    {338, {1, 205, 51, 255}, UiIds::kSpellBook, "Spell\bb\book \b(Press B)\b"},
    {390, {103, 154, 153, 203}, UiIds::kSkills, "S\bk\bills \b(Press K)\b"},
    {586, {52, 103, 102, 153}, UiIds::kJournal, "\bJ\bournal \b(Press J)\b"},
    {638, {103, 104, 153, 153}, UiIds::kQuests, "\bQ\buests \b(Press Q)\b"},
    {690, {52, 154, 102, 204}, UiIds::kMap, "\bM\bap \b(Press M)\b"},
    {742, {52, 205, 102, 255}, UiIds::kMenu, "Sa\bv\be \b(Press V)\b"},
};

constexpr float kBeltX = 371, kBeltY = 720, kBeltSize = 48;
constexpr int kBeltSlots = 6;
constexpr float kGoldBagX = 895, kGoldBagY = 660, kGoldBagSize = 64;
constexpr float kGoldX = 930, kGoldY = 725;
constexpr float kSmallText = 0.8f;

// The toggles: the normal texels change with the switch (off, on); the hover texels stay.
constexpr float kToggleY = 648, kToggleSize = 24;
constexpr float kRunX = 478, kRevealX = 523;
constexpr float kRunOff[] = {143, 0, 166, 23}, kRunHover[] = {143, 24, 166, 47},
                kRunOn[] = {143, 48, 166, 71};
constexpr float kRevealOff[] = {168, 0, 191, 23}, kRevealHover[] = {168, 24, 191, 47},
                kRevealOn[] = {168, 48, 191, 71};

// The pet's panel on the left; on the right everything moves by kPetPanelShift.
constexpr float kPetPanelShift = 512;
constexpr float kPetPanelX = 10, kPetPanelY = 42, kPetPanelSize = 128;
constexpr float kPetLifeTipX = 15, kPetLifeTipY = 150, kPetLifeFillY = 149;
constexpr float kPetLifeWidth = 118, kPetLifeHeight = 16;
constexpr float kPetDrinkX = 10, kPetDrinkY = 42, kPetDrinkWidth = 74, kPetDrinkHeight = 78;
constexpr float kPetDrinkHover[] = {106, 2, 180, 80};
constexpr float kPetStatsX = 85, kPetStatsY = 43, kPetInventoryY = 95, kPetButtonSize = 50;
constexpr float kSendPetX = 10, kSendPetY = 122, kSendPetWidth = 73, kSendPetHeight = 23;
constexpr float kSendPetNormal[] = {104, 231, 176, 254}, kSendPetHover[] = {104, 206, 176, 229};
constexpr float kCountdownX = 100, kCountdownY = 50;
constexpr float kFleeingX = 78, kFleeingY = 142;

// The level-up and help buttons share one place.
constexpr float kLevelUpX = 60, kLevelUpY = 660, kLevelUpWidth = 53, kLevelUpHeight = 51;
constexpr float kLevelUpNormal[] = {52, 0, 104, 50}, kLevelUpHover[] = {52, 51, 104, 101};
constexpr float kLevelUpLabelX = 86, kLevelUpLabelY = 725;

// The fishing prompt: centred on the half of the screen the world shows in.
constexpr float kFishingHintY = 200, kSetHookY = 540, kStopFishingY = 600, kFishingBuiltY = 344;
constexpr float kFishingButtonWidth = 256, kFishingButtonHeight = 48;
constexpr float kFishingCaptionX = 0, kFishingCaptionY = -15;
constexpr float kScreenMiddle = 512, kLeftHalfMiddle = 256, kRightHalfMiddle = 768;

// The active spell and its list: 64-unit buttons leftwards from x0, a row per school upwards of the bar.
constexpr float kSpellButtonSize = 64, kSpellIconInset = 8;
constexpr float kActiveSpellY = 565;
// Rows go down by 64 units per school: 373, 437, 501. A fourth would start at 565, which is the
// active spell button's own row.
constexpr float kSpellListTopY = 373, kSpellRowStep = 64, kSpellColumnStep = -64;
// The second position is 512 units further left, half the 1024-unit screen, which moves the
// buttons clear of a window on the right.
constexpr float kSpellX = 955, kSpellXRightOccupied = 443;
constexpr float kCaptionOffsetX = 7, kCaptionOffsetY = 1;
constexpr int kCaptionAlignment = TextLabel::kAlignLeft;
// Out of sight while the question pop-up or the revival dialog is up.
constexpr float kParkedX = -200, kParkedY = -200;
constexpr TextureRect kSpellButtonNormal{0.0f, 0.0f, 0.5f, 0.5f};
constexpr TextureRect kSpellButtonHover{0.0f, 0.5f, 0.5f, 1.0f};

// The heartbeat: between 0 and 30 % life, faster as life falls.
constexpr float kHeartbeatBelow = 0.3f, kHeartbeatFastest = 0.85f, kHeartbeatSlowing = 4.0f;
// At or below this share of life the heartbeat gets no faster.
constexpr float kHeartbeatFloor = 0.1f;

// The bar's shape for the cursor: the lower band, the upper band, and the pet's panel.
constexpr int kLowerLeft = 193, kLowerRight = 837, kLowerTop = 700;
// The two bands overlap and both run down to kShapeBottom, so together they form a wide base with
// a narrower upper part.
constexpr int kUpperLeft = 210, kUpperRight = 812, kUpperTop = 642;
constexpr int kShapeBottom = 769;
// Inside leaves out the right and bottom edges, so from 10 the test takes in 10 to 138.
constexpr int kPetPanelHitSize = 129;

// Types before kUndead can show a resistance line in LifeTooltip; kUndead itself is shown only as
// a weakness.
constexpr int kDamageTypesResisted = DamageTypes::kUndead;
// Kept as a double because a float cannot hold this number exactly and would round it up past the
// int range.
constexpr double kLongestCountdown = 2147483647.0;

// Taking a reference to an array of exactly four floats makes a table of another length fail to
// compile.
TextureRect Texels(const Material* art, const float (&rect)[4])
{
    return TexelRect(art, rect[0], rect[1], rect[2], rect[3]);
}

// A double click counts as a press too, so a quick second click is still answered when it is
// reported only as a double click.
bool Pressed(const MouseState& mouse, int button)
{
    return mouse.WasPressed(button) || mouse.WasDoubleClicked(button);
}

// Decides between the two displays of the pet: while this holds the panel is hidden and the
// countdown may be shown instead.
bool Away(const Character& pet)
{
    return pet.ai.aiState == AiStates::kLeavingForTown || pet.ai.aiState == AiStates::kInTown;
}

// Turns a raw value into what the bars need. A current of 50 out of 200 gives a fraction of 0.25;
// 250 out of 200 fills the bar to 1 while the text still shows 250. A maximum of zero gives an
// empty bar instead of a division by zero.
HudBar::BarValue Value(int32_t maximum, float current)
{
    HudBar::BarValue value;
    value.maximum = maximum;
    value.current = SaturatedInt(current);
    value.fraction = maximum == 0 ? 0.0f : std::clamp(current / static_cast<float>(maximum), 0.0f, 1.0f);
    return value;
}

// Pads for the clock text: 7 becomes "07" and 12 stays "12". The caller passes values from 0 to
// 59.
std::string TwoDigits(int32_t n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// The cursor inside [left, right) x [top, bottom).
bool Inside(MousePoint point, int left, int top, int right, int bottom)
{
    // Leaving out the right and bottom edges means two areas that touch never both claim the same
    // point.
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
}
} // namespace

// Builds the text of the life bar's tooltip: the life line, then a line for each damage type that
// has something to tell. Without a hero only the life line is returned. RefreshBars calls it on
// each drawing pass, so changed resistances show at once.
std::string LifeTooltip(const Character* hero, int32_t current, int32_t maximum)
{
    std::string text = "Life " + std::to_string(current) + "/" + std::to_string(maximum) + "\n";
    if (!hero)
        return text;
    for (int32_t type = 0; type < DamageTypes::kCount; ++type)
    {
        const int32_t r = hero->GetResistance(type);
        const std::string_view weakness = kDamageTypeTexts[type].weakness;
        // A resistance of 25 on a type before kUndead gives a highlighted "25%"; -25 gives "25%"
        // behind the doubled mark with the weakness text. Zero adds nothing, except for kUndead,
        // whose weakness is then named without a number. The value is widened before abs because
        // the lowest int32 has no positive counterpart in 32 bits.
        if (type < kDamageTypesResisted && r > 0)
            text += "\b" + std::to_string(r) + "%\b " + std::string(kDamageTypeTexts[type].resistance) + "\n";
        else if (r < 0)
            text += "\b\b" + std::to_string(std::abs(static_cast<int64_t>(r))) + "%\b " +
                    std::string(weakness) + "\b\n";
        else if (type == DamageTypes::kUndead && r == 0)
            text += "\b" + std::string(weakness) + "\b\n";
    }
    return text;
}

std::string PetCountdownText(float seconds)
{
    // A damaged save may hold any time at all: nothing below none, and no more than an int of seconds.
    const double t = seconds > 0.0f ? std::min(static_cast<double>(seconds), kLongestCountdown) : 0.0;
    const auto totalMinutes = static_cast<int64_t>(t / 60.0);
    // The seconds are what remains after the whole minutes, so the minute count must still be the
    // full one here, before the hours are split off.
    const double rest = t - static_cast<double>(totalMinutes) * 60.0;
    int64_t minutes = totalMinutes;
    int64_t hours = 0;
    if (minutes >= 60)
    {
        hours = minutes / 60;
        minutes %= 60;
    }
    // The clamp keeps the field at two digits should rounding in the subtraction land just outside
    // a minute.
    const int32_t wholeSeconds = std::clamp(static_cast<int32_t>(rest), 0, 59);
    return "\b" + std::to_string(hours) + ":" + TwoDigits(static_cast<int32_t>(minutes)) + ":" +
           TwoDigits(wholeSeconds) + "\b\nuntil pet returns...";
}

// Gives the seconds between two beats: 0.85 at a tenth of life or less, 0.85 + 4 * 0.1 = 1.25 at a
// fifth, and close to 1.65 just under the 30 % limit. The max stops the period from falling below
// 0.85.
float HeartbeatPeriod(float lifeFraction)
{
    return kHeartbeatFastest + kHeartbeatSlowing * std::max(lifeFraction - kHeartbeatFloor, 0.0f);
}

HudBar::HudBar(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    // The bar has no closed state: the frame's guards never stop it.
    open = true;
    // One 48-unit image without a material of its own serves the belt and spell icons; DrawIcon
    // binds a texture before each use.
    iconImage = std::make_unique<UiImage>(device, nullptr, 0.0f, 0.0f, 48.0f, 48.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                                          kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
    Build(device);
}

// The helpers run first because they unlink widgets from lists that belong to the base window. The
// fishing widgets above all must leave those lists here: the bar's own members are destroyed
// before the base, which would otherwise be left with pointers to dead objects.
HudBar::~HudBar()
{
    CloseSpellList();
    DeleteButton(activeSpellButton);
    HideFishingPrompt();
    HideLevelUpButton();
    HideHelpButton();
    HidePetPanel();
    // The spell choice and level-up sounds come from the same file through two AddSample calls, so
    // each has its own release.
    resources->ReleaseSample(spellChoiceSound);
    resources->ReleaseSample(levelUpSound);
    resources->ReleaseSample(heartbeatSound);
}

// Creates the widgets that last as long as the bar. The textures have to be loaded first, since
// texel rectangles are worked out from the materials. The level-up, help, pet and active spell
// widgets are not made here but during Render, when they are needed.
void HudBar::Build(GraphicsDevice* device)
{
    spellChoiceSound = resources->AddSample("SOUNDS/UI/levelup.wav", false);
    levelUpSound = resources->AddSample("SOUNDS/UI/levelup.wav", false);
    heartbeatSound = resources->AddSample("SOUNDS/UI/heartbeat.wav", false);
    LoadClickSample();
    spellButtonTexture = LoadTexture(device, "MENUS/spellbutton.png", "MENUS/spellbuttona.png");
    uiButtonsTexture = LoadTexture(device, "MENUS/uibuttons.png", "MENUS/uibuttonsa.png");
    buttonsTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    goldBagTexture = LoadTexture(device, "MENUS/goldbag.png", "MENUS/goldbaga.png");
    petPanelTexture = LoadColorKeyedTexture(device, "MENUS/petpanel.png");
    barLeftTexture = LoadTexture(device, "MENUS/bottombarleft.png", "MENUS/bottombarlefta.png");
    barRightTexture = LoadTexture(device, "MENUS/bottombarright.png", "MENUS/bottombarrighta.png");
    barCenterTexture = LoadTexture(device, "MENUS/bottombarcenter.png", "MENUS/bottombarcentera.png");
    const Material* centre = FromId<Material>(barCenterTexture);
    const Material* sheet = FromId<Material>(uiButtonsTexture);

    // The fills are held outside the sprite list, so RefreshBars decides when and how wide they
    // are drawn. The "0/0" tooltips are placeholders that it replaces.
    lifeFill = MakeFill(device, kLifeX, kLifeY, kLifeWidth, kLifeHeight, Texels(centre, kLifeColour));
    lifeTip = AddTooltipArea(kLifeX, kLifeY, kLifeWidth, kLifeHeight, "0/0");
    manaFill = MakeFill(device, kManaX, kManaY, kManaWidth, kManaHeight, Texels(centre, kManaColour));
    manaTip = AddTooltipArea(kManaX, kManaY, kManaWidth, kManaHeight, "0/0");
    staminaFill =
        MakeFill(device, kStaminaX, kStaminaY, kStaminaWidth, kStaminaHeight, Texels(centre, kStaminaColour));
    staminaTip = AddTooltipArea(kStaminaX, kStaminaY, kStaminaWidth, kStaminaHeight, "0/0");
    experienceFill = MakeFill(device, kExperienceX, kExperienceY, kExperienceWidth, kExperienceHeight,
                              Texels(centre, kExperienceColour));
    experienceTip = AddTooltipArea(kExperienceX, kExperienceTipY, kExperienceWidth, kExperienceHeight, "0/0");

    const auto frame = [&](ResourceId texture, float x, float width, const TextureRect& rect)
    {
        sprites.AddToFront(new UiImage(device, FromId<Material>(texture), x, kFrameY, width, kFrameHeight,
                                       rect.u0, rect.v0, rect.u1, rect.v1, kAnchorTopLeft,
                                       kVirtualScreenWidth, kVirtualScreenHeight));
    };
    frame(barLeftTexture, kLeftFrameX, kLeftFrameWidth, {0.01f, 0.01f, 0.99f, 1.0f});
    // Falls back to zero when the material is missing or reports no width, which avoids using a
    // null pointer or dividing by zero.
    const float centreTexels = centre && centre->GetTextureWidth() > 0
                                   ? kCentreFrameTexels / static_cast<float>(centre->GetTextureWidth())
                                   : 0.0f;
    frame(barCenterTexture, kCentreFrameX, kCentreFrameWidth, {0.0f, 0.01f, centreTexels, 1.0f});
    frame(barRightTexture, kRightFrameX, kRightFrameWidth, {0.0015f, 0.01f, 0.99f, 1.0f});

    for (const MenuButton& b : kMenuButtons)
        AddMenuButton(device, uiButtonsTexture, b.x, kMenuY, kMenuSize, kMenuSize, Texels(sheet, kClearTexel),
                      Texels(sheet, b.hover), b.id, b.tooltip);
    // Each belt slot gets an invisible area whose general tooltip id is replaced by the code of
    // the hero's slot, so slots can be told apart by id. Slot 0 starts at x 371 and slot 5 at 371
    // + 5 * 48 = 611.
    for (int k = 0; k < kBeltSlots; ++k)
        AddTooltipArea(kBeltX + kBeltSize * static_cast<float>(k), kBeltY, kBeltSize, kBeltSize,
                       "Place Potions Here For Quick Access")
            ->id = SlotCodes::kHero + Slots::kFirstBelt + k;
    sprites.AddToFront(new UiImage(device, FromId<Material>(goldBagTexture), kGoldBagX, kGoldBagY,
                                   kGoldBagSize, kGoldBagSize, 0.0f, 0.0f, 1.0f, 1.0f, kAnchorTopLeft,
                                   kVirtualScreenWidth, kVirtualScreenHeight));
    goldLabel = AddLabel(device, "0 GP", kGoldX, kGoldY);
    // These labels are kept out of the text list because they depend on the game's state: the
    // countdown and "Fleeing" are drawn by hand, and the fishing hint joins the list only during
    // fishing.
    petCountdownLabel = MakeLabel(device, "", kCountdownX, kCountdownY, kSmallText);
    fleeingLabel = MakeLabel(device, "Fleeing", kFleeingX, kFleeingY, kSmallText);
    fishingHint =
        MakeLabel(device, "Wait for a \bbite\b\nand \bset the hook\b", kScreenMiddle, kFishingHintY, 1.0f);
    setHookButton = MakeFishingButton(device, UiIds::kSetHook, "Set Hook!");
    stopFishingButton = MakeFishingButton(device, UiIds::kStopFishing, "Stop Fishing");
    // The pointers to both toggles are kept so that Render can swap their normal picture when the
    // setting changes.
    runToggle = AddMenuButton(device, barCenterTexture, kRunX, kToggleY, kToggleSize, kToggleSize,
                              Texels(centre, kRunOff), Texels(centre, kRunHover), UiIds::kRun,
                              "Toggle \bR\bun\n( or hold \b<CTRL>\b )");
    revealToggle = AddMenuButton(device, barCenterTexture, kRevealX, kToggleY, kToggleSize, kToggleSize,
                                 Texels(centre, kRevealOff), Texels(centre, kRevealHover),
                                 UiIds::kRevealItems, "Toggle Reveal All Items\n( or hold \b<ALT>\b )");
}

// Makes a button with no device, art or sound, which leaves just an area that can be hovered. The
// button goes into the window's list; the returned pointer lets the caller change its tooltip, id
// or position later.
UiButton* HudBar::AddTooltipArea(float x, float y, float width, float height, const std::string& tooltip)
{
    auto* button =
        buttons.AddToFront(new UiButton(nullptr, nullptr, x, y, width, height, {}, {}, kAnchorTopLeft,
                                        UiIds::kHudTooltipOnly, kVirtualScreenWidth, kVirtualScreenHeight));
    button->SetTooltip(tooltip);
    return button;
}

UiButton* HudBar::AddMenuButton(GraphicsDevice* device, ResourceId art, float x, float y, float width,
                                float height, const TextureRect& normal, const TextureRect& hover, int id,
                                const std::string& tooltip)
{
    auto* button = buttons.AddToFront(new UiButton(device, FromId<Material>(art), 0, clickSample, x, y, width,
                                                   height, normal, hover, kAnchorTopLeft, id,
                                                   kVirtualScreenWidth, kVirtualScreenHeight));
    button->SetTooltip(tooltip);
    return button;
}

// Builds a button held by the bar and not yet in a list. The caption is highlighted at rest and
// plain under the cursor. The position given here is temporary: ShowFishingPrompt sets the real
// one before the button can be drawn.
std::unique_ptr<UiButton> HudBar::MakeFishingButton(GraphicsDevice* device, int id,
                                                    const std::string& caption)
{
    Material* art = FromId<Material>(buttonsTexture);
    auto button = std::make_unique<UiButton>(device, art, 0, clickSample, kScreenMiddle, kFishingBuiltY,
                                             kFishingButtonWidth, kFishingButtonHeight,
                                             TexelRect(art, 0, 49, 256, 97), TexelRect(art, 0, 0, 256, 48),
                                             kAnchorCentre, id, kVirtualScreenWidth, kVirtualScreenHeight);
    button->SetCaption(device, caption, FontTexture(), Font(), kFishingCaptionX, kFishingCaptionY, 1.0f, true,
                       TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
    button->SetHoverCaption(device, caption, FontTexture(), Font(), kFishingCaptionX, kFishingCaptionY, 1.0f,
                            false, TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
    return button;
}

// Creates the fill at full size; DrawFill narrows it to the current fraction before each drawing.
std::unique_ptr<UiImage> HudBar::MakeFill(GraphicsDevice* device, float x, float y, float width, float height,
                                          const TextureRect& rect)
{
    return std::make_unique<UiImage>(device, FromId<Material>(barCenterTexture), x, y, width, height, rect.u0,
                                     rect.v0, rect.u1, rect.v1, kAnchorTopLeft, kVirtualScreenWidth,
                                     kVirtualScreenHeight);
}

// The release hands the label from the unique_ptr to the text list, so the returned pointer must
// not be wrapped in another owner.
TextLabel* HudBar::AddLabel(GraphicsDevice* device, const std::string& text, float x, float y)
{
    return texts.AddToFront(MakeLabel(device, text, x, y, kSmallText).release());
}

std::unique_ptr<TextLabel> HudBar::MakeLabel(GraphicsDevice* device, const std::string& text, float x,
                                             float y, float scale)
{
    return std::make_unique<TextLabel>(device, FontTexture(), Font(), text, x, y, scale, false,
                                       TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
}

// The stored fraction drives both the width of the bar and the heartbeat in Step.
void HudBar::SetLife(int32_t maximum, float current)
{
    life = Value(maximum, current);
}

void HudBar::SetPetLife(int32_t maximum, float current)
{
    petLife = Value(maximum, current);
}

void HudBar::SetStamina(int32_t maximum, float current)
{
    stamina = Value(maximum, current);
}

void HudBar::SetMana(int32_t maximum, float current)
{
    mana = Value(maximum, current);
}

// The bar shows progress within the current level, while the tooltip shows the total. With
// thresholds 100 and 300 and a value of 150 the fraction is 50 / 200 = 0.25 and the text reads
// 150/300. Equal thresholds leave the bar empty. The differences are taken in 64 bits so that they
// cannot overflow.
void HudBar::SetExperience(int32_t nextThreshold, int32_t currentThreshold, int32_t value)
{
    experience.current = value;
    experience.maximum = nextThreshold;
    const int64_t span = static_cast<int64_t>(nextThreshold) - currentThreshold;
    experience.fraction =
        span == 0 ? 0.0f
                  : std::clamp(static_cast<float>(static_cast<int64_t>(value) - currentThreshold) /
                                   static_cast<float>(span),
                               0.0f, 1.0f);
}

// Tells whether the cursor is on the bar's two bands, on the pet panel while it exists, or on a
// button outside those shapes, such as the spell list or the level-up button.
bool HudBar::IsMouseOver()
{
    const MousePoint point = ScaledCursor();
    if (Inside(point, kLowerLeft, kLowerTop, kLowerRight, kShapeBottom) ||
        Inside(point, kUpperLeft, kUpperTop, kUpperRight, kShapeBottom))
        return true;
    if (petPanelBuilt)
    {
        // Follows the side that PlacePetPanel recorded: the left edge is 10, or 522 when the panel
        // stands on the right.
        const int left = static_cast<int>(kPetPanelX + (petPanelOnRight ? kPetPanelShift : 0.0f));
        const int top = static_cast<int>(kPetPanelY);
        if (Inside(point, left, top, left + kPetPanelHitSize, top + kPetPanelHitSize))
            return true;
    }
    return HoveredButton() != -1;
}

// Handles one step of time and input. The heartbeat comes first, then the cursor and hover state,
// then at most one click action. Each way out clears the pressed keys and buttons, so one press is
// not answered again in the next step.
void HudBar::Step(const WindowStep& step)
{
    const float seconds = step.elapsed;
    // A fraction of exactly zero is left out, so the heartbeat stops when no life remains.
    if (life.fraction > 0.0f && life.fraction < kHeartbeatBelow)
    {
        heartbeatTimer += seconds;
        if (heartbeatTimer >= HeartbeatPeriod(life.fraction))
        {
            heartbeatTimer = 0.0f;
            PlayOnFreeChannel(heartbeatSound);
        }
    }
    // Without a window the owner has shared its cursor already.
    if (step.window)
        mouse.UpdateCursor(step.window);
    // The hover state has to match the new cursor position before ClickedButton looks for the
    // button under it.
    UpdateHover();
    const int id = ClickedButton(Pressed(mouse, 0));
    const auto clearPressed = [this]
    {
        keyboard.ClearPressed();
        mouse.ClearPressed();
    };
    if (id == UiIds::kActiveSpell)
    {
        // With the list closed this only leaves a request, because the list's buttons need a
        // device to be built; Render opens it. With the list open the same click closes it.
        if (!spellListOpen)
        {
            spellListRequested = true;
            clearPressed();
            return;
        }
        CloseSpellList();
    }
    else if (id >= UiIds::kHudSpellSlots && id < UiIds::kHudSpellSlotsEnd)
    {
        // Undoes the numbering from OpenSpellList, where the id is the base plus school *
        // kSpellRowLength + slot. Division gives the school and the remainder gives the slot.
        const int entry = id - UiIds::kHudSpellSlots;
        const SpellTemplate* spell =
            hero ? hero->spells.spellSlots[entry / kSpellRowLength][entry % kSpellRowLength] : nullptr;
        // Without a hero or a spell in that slot the click is swallowed: there is no sound and the
        // list stays open.
        if (!spell)
        {
            clearPressed();
            return;
        }
        PlayOnFreeChannel(spellChoiceSound);
        hero->SetActiveSpell(spell);
        CloseSpellList();
    }
    else if (Pressed(mouse, 0) || Pressed(mouse, 1))
    {
        // A left or right press that hit neither the active spell button nor a list entry puts the
        // list away.
        CloseSpellList();
    }
    clearPressed();
}

void HudBar::Draw(GraphicsDevice* device, const WindowDrawing&)
{
    // Uses the facts stored by the owner, so they must be up to date before the window is drawn.
    Render(device, ownerFacts);
}

// Draws the bar and brings its widgets in line with the facts. The order is the layering: the
// frame and other listed widgets, the spell icons, the buttons, the belt icons, the texts, and
// then the fills. Widgets added late in this method, such as the prompts or a newly opened list,
// are drawn from the next pass on.
void HudBar::Render(GraphicsDevice* device, const HudFacts& facts)
{
    // While the revival dialog is open nothing is refreshed either, so widgets keep the state of
    // the last full pass.
    if (facts.revivalOpen || device == nullptr)
        return;
    const Material* sheet = FromId<Material>(barCenterTexture);
    runToggle->SetNormalRect(Texels(sheet, facts.alwaysRun ? kRunOn : kRunOff));
    revealToggle->SetNormalRect(Texels(sheet, facts.revealItems ? kRevealOn : kRevealOff));
    // The art pairs each colour picture with an alpha picture, so the bar is drawn blended.
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    RenderWidgetList(*this, device);
    UpdateActiveSpellButton(device, facts);
    // The buttons are drawn after UpdateActiveSpellButton has put the spell icons down, so the
    // button art lies over the icons.
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
    DrawBeltIcons(device);
    bool* rebuild = facts.quickSlotsChanged;
    // The owner's flag is optional and says that hotkeys were reassigned. An open list is rebuilt
    // because its captions are set only when its buttons are made. With the list closed and none
    // requested the flag stays set until the list is next opened.
    const bool rebuilding = rebuild && *rebuild && spellListOpen;
    if (spellListRequested || rebuilding)
    {
        // The old list has to be closed first, since OpenSpellList does nothing while one is open.
        // The active spell button is deleted too and comes back in the next pass through
        // UpdateActiveSpellButton.
        if (rebuild && *rebuild)
        {
            CloseSpellList();
            DeleteButton(activeSpellButton);
        }
        OpenSpellList(device, facts);
        spellListRequested = false;
        if (rebuild)
            *rebuild = false;
    }
    if (hero && hero->inventory)
        goldLabel->SetText(device, std::to_string(hero->inventory->GetGold()) + " GP");
    RenderTexts(device);
    // RefreshPet writes this text further down in the same method, so the label shows the time
    // from the pass before. It makes way for the character stats and sell windows.
    if (hero && pet && !characterStatsOpen && !sellOpen && Away(*pet))
    {
        petCountdownLabel->SetText(device, petCountdownText);
        petCountdownLabel->Render(device);
    }
    RefreshBars(device);
    RefreshPet(device, facts);

    // Points count only while the window for spending them is closed. Five stat points with the
    // stats window open and no skill points show no button.
    const bool pointsToSpend = hero && ((!characterStatsOpen && hero->stats.statPoints > 0) ||
                                        (!skillsOpen && hero->stats.skillPoints > 0));
    if (pointsToSpend)
    {
        ShowLevelUpButton(device);
        // The level-up button takes the place it shares with the help button, so the offer of help
        // is dropped for good here and does not return once the points are spent.
        helpPending = false;
    }
    else
    {
        HideLevelUpButton();
    }
    if (helpPending)
        ShowHelpButton(device);
    else
        HideHelpButton();

    if (hero && hero->IsFishing())
        ShowFishingPrompt(facts);
    else
        HideFishingPrompt();
}

// Sizes and draws the four fills and rewrites their tooltips from the values last stored by the
// Set methods.
void HudBar::RefreshBars(GraphicsDevice* device)
{
    const Material* centre = FromId<Material>(barCenterTexture);
    // The patch is chosen anew each time, so the bar returns to its normal colour as soon as the
    // poison ends.
    const TextureRect lifeColour =
        Texels(centre, hero && hero->effectState.isPoisoned ? kPoisonedColour : kLifeColour);
    lifeFill->SetTextureRect(lifeColour.u0, lifeColour.v0, lifeColour.u1, lifeColour.v1);
    DrawFill(device, *lifeFill, kLifeWidth * life.fraction, kLifeHeight);
    lifeTip->SetTooltip(LifeTooltip(hero, life.current, life.maximum));
    DrawFill(device, *manaFill, kManaWidth * mana.fraction, kManaHeight);
    manaTip->SetTooltip("Mana " + std::to_string(mana.current) + "/" + std::to_string(mana.maximum));
    DrawFill(device, *staminaFill, kStaminaWidth * stamina.fraction, kStaminaHeight);
    staminaTip->SetTooltip("Stamina " + std::to_string(stamina.current) + "/" +
                           std::to_string(stamina.maximum));
    DrawFill(device, *experienceFill, kExperienceWidth * experience.fraction, kExperienceHeight);
    // Shows the total against the next threshold, not the part within the level that sets the
    // width of the fill.
    experienceTip->SetTooltip("Experience " + std::to_string(experience.current) + "/" +
                              std::to_string(experience.maximum));
}

// The fill is anchored at its top-left corner, so it shrinks towards the left. A quarter of life
// gives 128 * 0.25 = 32 units.
void HudBar::DrawFill(GraphicsDevice* device, UiImage& fill, float width, float height) const
{
    fill.SetSize(width, height);
    fill.Render(device);
}

// Chooses between the panel for a pet that is present and the countdown for one that is away, then
// draws what the panel does not draw through the lists.
void HudBar::RefreshPet(GraphicsDevice* device, const HudFacts& facts)
{
    // With windows on both halves of the screen there is no free side left for the panel.
    const bool bothSides = facts.leftOccupied && facts.rightOccupied;
    if (hero && pet && !bothSides && !facts.questionPopupOpen && !facts.revivalOpen && !Away(*pet))
    {
        // The panel stands on the left by default and moves right when the left half is occupied.
        ShowPetPanel(device, facts.leftOccupied);
    }
    else
    {
        HidePetPanel();
        if (hero && pet && Away(*pet) && !characterStatsOpen && !sellOpen)
            petCountdownText = PetCountdownText(pet->journey.townTripTimer);
    }
    // HidePetPanel has released the fill and cleared the tooltip pointer, so the lines below may
    // run only while the panel exists.
    if (!petPanelBuilt)
        return;
    const Material* centre = FromId<Material>(barCenterTexture);
    const TextureRect colour =
        Texels(centre, pet && pet->effectState.isPoisoned ? kPoisonedColour : kLifeColour);
    petLifeFill->SetTextureRect(colour.u0, colour.v0, colour.u1, colour.v1);
    DrawFill(device, *petLifeFill, kPetLifeWidth * petLife.fraction, kPetLifeHeight);
    petLifeTip->SetTooltip("Life " + std::to_string(petLife.current) + "/" + std::to_string(petLife.maximum));
    if (pet && pet->IsFleeingPet())
        fleeingLabel->Render(device);
}

// Creates the panel's widgets on the first call and only moves them on later ones, so it can be
// called on each pass. The positions used at creation are those of the left side.
void HudBar::ShowPetPanel(GraphicsDevice* device, bool onRight)
{
    if (!petPanelBuilt)
    {
        const Material* sheet = FromId<Material>(uiButtonsTexture);
        petPanelImage = sprites.AddToFront(new UiImage(
            device, FromId<Material>(petPanelTexture), kPetPanelX, kPetPanelY, kPetPanelSize, kPetPanelSize,
            0.0f, 0.0f, 1.0f, 1.0f, kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight));
        petLifeTip = AddTooltipArea(kPetLifeTipX, kPetLifeTipY, kPetLifeWidth, kPetLifeHeight, "0/0");
        petLifeFill = MakeFill(device, kPetLifeTipX, kPetLifeFillY, kPetLifeWidth, kPetLifeHeight,
                               Texels(FromId<Material>(barCenterTexture), kLifeColour));
        const auto petButton = [&](float x, float y, float width, float height, const float(&normal)[4],
                                   const float(&hover)[4], int id, const char* tooltip)
        {
            auto* button = buttons.AddToFront(new UiButton(
                device, FromId<Material>(uiButtonsTexture), x, y, width, height, Texels(sheet, normal),
                Texels(sheet, hover), kAnchorTopLeft, id, kVirtualScreenWidth, kVirtualScreenHeight));
            button->SetTooltip(tooltip);
            return button;
        };
        // The potion area shows a clear texel until it is hovered, so the portrait in the panel
        // picture remains visible.
        petDrinkButton = petButton(kPetDrinkX, kPetDrinkY, kPetDrinkWidth, kPetDrinkHeight, kClearTexel2,
                                   kPetDrinkHover, UiIds::kPetPortrait, "Drop Potions Here To Use");
        petStatsButton = petButton(kPetStatsX, kPetStatsY, kPetButtonSize, kPetButtonSize, kClearTexel,
                                   kMenuButtons[0].hover, UiIds::kPetStats, "Pe\bt\b Stats \b(Press T)\b");
        petInventoryButton =
            petButton(kPetStatsX, kPetInventoryY, kPetButtonSize, kPetButtonSize, kClearTexel,
                      kMenuButtons[1].hover, UiIds::kPetInventory, "\bP\bet Inventory \b(Press P)\b");
        sendPetButton = petButton(kSendPetX, kSendPetY, kSendPetWidth, kSendPetHeight, kSendPetNormal,
                                  kSendPetHover, UiIds::kSendPetToTown, "Send Pet To Town");
        petPanelBuilt = true;
    }
    // Runs on later calls as well, because a window opened or closed on the left changes the side.
    PlacePetPanel(onRight);
}

// Moves the parts together by 0 or 512 units: the stats button goes from x 85 to 597. A new part
// of the panel has to be added here too, or it would stay on the left. The side is recorded for
// IsMouseOver.
void HudBar::PlacePetPanel(bool onRight)
{
    const float shift = onRight ? kPetPanelShift : 0.0f;
    petPanelImage->SetPosition(kPetPanelX + shift, kPetPanelY);
    petLifeTip->SetPosition(kPetLifeTipX + shift, kPetLifeTipY);
    petLifeFill->SetPosition(kPetLifeTipX + shift, kPetLifeFillY);
    petDrinkButton->SetPosition(kPetDrinkX + shift, kPetDrinkY);
    sendPetButton->SetPosition(kSendPetX + shift, kSendPetY);
    petStatsButton->SetPosition(kPetStatsX + shift, kPetStatsY);
    petInventoryButton->SetPosition(kPetStatsX + shift, kPetInventoryY);
    fleeingLabel->SetPosition(kFleeingX + shift, kFleeingY, kVirtualScreenWidth, kVirtualScreenHeight);
    petPanelOnRight = onRight;
}

// Takes the panel apart again. The "Fleeing" label is left alone because it is made once in Build
// and is not part of a list. Clearing petPanelBuilt lets ShowPetPanel build everything anew.
void HudBar::HidePetPanel()
{
    if (!petPanelBuilt)
        return;
    RemoveSprite(petPanelImage);
    petPanelImage = nullptr;
    petLifeFill.reset();
    DeleteButton(petLifeTip);
    DeleteButton(petDrinkButton);
    DeleteButton(petStatsButton);
    DeleteButton(petInventoryButton);
    DeleteButton(sendPetButton);
    petPanelBuilt = false;
}

// Shared by the level-up and help prompts, which have the same place, art and sound. The pointers
// and the flag are passed by reference, so each prompt keeps its own set.
void HudBar::ShowGroup(GraphicsDevice* device, UiButton*& button, TextLabel*& label, bool& shown, int id,
                       const std::string& tooltip, const std::string& caption)
{
    // Render calls this on each pass while the prompt is wanted; the early return keeps the sound
    // to the moment it appears and prevents a second button.
    if (shown)
        return;
    PlayOnFreeChannel(levelUpSound);
    const Material* sheet = FromId<Material>(uiButtonsTexture);
    button = buttons.AddToFront(new UiButton(device, FromId<Material>(uiButtonsTexture), 0, clickSample,
                                             kLevelUpX, kLevelUpY, kLevelUpWidth, kLevelUpHeight,
                                             Texels(sheet, kLevelUpNormal), Texels(sheet, kLevelUpHover),
                                             kAnchorTopLeft, id, kVirtualScreenWidth, kVirtualScreenHeight));
    button->SetTooltip(tooltip);
    label = AddLabel(device, caption, kLevelUpLabelX, kLevelUpLabelY);
    shown = true;
}

// The label must leave the text list before it is deleted, or the list would go on to draw a dead
// object. Calling this on a hidden prompt does nothing.
void HudBar::HideGroup(UiButton*& button, TextLabel*& label, bool& shown)
{
    if (!shown)
        return;
    DeleteButton(button);
    RemoveText(label);
    delete label;
    label = nullptr;
    shown = false;
}

void HudBar::ShowLevelUpButton(GraphicsDevice* device)
{
    ShowGroup(device, levelUpButton, levelUpLabel, levelUpShown, UiIds::kUnspentPoints,
              "Click To Distribute Points", "Level Up!");
}

void HudBar::HideLevelUpButton()
{
    HideGroup(levelUpButton, levelUpLabel, levelUpShown);
}

void HudBar::ShowHelpButton(GraphicsDevice* device)
{
    ShowGroup(device, helpButton, helpLabel, helpShown, UiIds::kHelp, "Click To View Help", "View Help");
}

void HudBar::HideHelpButton()
{
    HideGroup(helpButton, helpLabel, helpShown);
}

void HudBar::ShowFishingPrompt(const HudFacts& facts)
{
    if (!fishingShown)
    {
        // The lists only borrow these three widgets, which the bar keeps in unique_ptrs. The flag
        // ensures that each is linked once.
        texts.AddToFront(fishingHint.get());
        buttons.AddToFront(setHookButton.get());
        buttons.AddToFront(stopFishingButton.get());
        fishingShown = true;
    }
    // Centres the prompt on the free half: 256 with a window on the right, 768 with one on the
    // left, 512 with neither. The right side is tested first, so 256 is also used when both are
    // occupied.
    const float x = facts.rightOccupied  ? kLeftHalfMiddle
                    : facts.leftOccupied ? kRightHalfMiddle
                                         : kScreenMiddle;
    fishingHint->SetPosition(x, kFishingHintY, kVirtualScreenWidth, kVirtualScreenHeight);
    setHookButton->SetPosition(x, kSetHookY);
    stopFishingButton->SetPosition(x, kStopFishingY);
}

// Unlinks the widgets without deleting them, so the same ones can be shown for the next catch.
void HudBar::HideFishingPrompt()
{
    if (!fishingShown)
        return;
    RemoveText(fishingHint.get());
    RemoveButton(setHookButton.get());
    RemoveButton(stopFishingButton.get());
    fishingShown = false;
}

// Finds the function key assigned to a spell: a match at index 0 gives "F1", and the first match
// wins. An empty name is turned away before the search, as it would otherwise match an unassigned
// slot that holds an empty name.
std::string HudBar::QuickSlotCaption(const std::string& spellName, const HudFacts& facts) const
{
    if (!facts.quickSlots || spellName.empty())
        return {};
    const auto& slots = *facts.quickSlots;
    for (std::size_t n = 0; n < slots.size(); ++n)
        if (slots[n] == spellName)
            return "F" + std::to_string(n + 1);
    return {};
}

// The shared image has no material, so the texture must be bound right before it is rendered;
// otherwise it would show whatever was bound last.
void HudBar::DrawIcon(GraphicsDevice* device, ResourceId material, float x, float y) const
{
    BindWidgetTexture(device, FromId<Material>(material));
    iconImage->RenderAt(device, x, y, kVirtualScreenWidth, kVirtualScreenHeight);
}

// Keeps the active spell button in step with the hero's choice, the free side of the screen and
// the hotkeys, and draws its icon and those of the open list.
void HudBar::UpdateActiveSpellButton(GraphicsDevice* device, const HudFacts& facts)
{
    const SpellTemplate* active = hero ? hero->spells.activeSpell : nullptr;
    if ((facts.leftOccupied && facts.rightOccupied) || !active)
    {
        DeleteButton(activeSpellButton);
        return;
    }
    const float x0 = facts.rightOccupied ? kSpellXRightOccupied : kSpellX;
    const std::string caption = QuickSlotCaption(active->name, facts);
    // A new button gets its caption at creation. The method then returns, so the icon and any open
    // list are drawn from the next pass on.
    if (!activeSpellButton)
    {
        activeSpellButton = buttons.AddToFront(
            new UiButton(device, FromId<Material>(spellButtonTexture), 0, clickSample, x0, kActiveSpellY,
                         kSpellButtonSize, kSpellButtonSize, kSpellButtonNormal, kSpellButtonHover,
                         kAnchorTopLeft, UiIds::kActiveSpell, kVirtualScreenWidth, kVirtualScreenHeight));
        activeSpellButton->SetTooltip("\bLeft-Click\b to select spell\n\bRight-Click\b casts active spell");
        activeSpellButton->SetCaption(device, caption, FontTexture(), Font(), kCaptionOffsetX,
                                      kCaptionOffsetY, kSmallText, false, kCaptionAlignment,
                                      kVirtualScreenWidth, kVirtualScreenHeight);
        return;
    }
    activeSpellButton->SetCaptionText(device, caption);
    // The button is moved off the screen instead of being deleted, so it need not be rebuilt when
    // the pop-up closes; the SetPosition below brings it back.
    if (facts.questionPopupOpen || facts.revivalOpen)
    {
        CloseSpellList();
        activeSpellButton->SetPosition(kParkedX, kParkedY);
        return;
    }
    activeSpellButton->SetPosition(x0, kActiveSpellY);
    // The inset of 8 centres a 48-unit icon on a 64-unit button: at x 955 the icon spans 963 to
    // 1011.
    DrawIcon(device, active->icon, x0 + kSpellIconInset, kActiveSpellY + kSpellIconInset);
    if (!spellListOpen)
        return;
    // Counts the displayed spells so that the k-th one meets the k-th button from OpenSpellList.
    // Both loops must therefore walk the slots in the same order and skip the same spells.
    std::size_t k = 0;
    for (int school = 0; school < kSpellSphereCount; ++school)
    {
        const float y = kSpellListTopY + kSpellRowStep * static_cast<float>(school);
        float x = x0;
        for (const SpellTemplate* spell : hero->spells.spellSlots[school])
        {
            if (!spell || !spell->MeetsRequirements(*hero))
                continue;
            // The set of usable spells can grow while the list is open, so the index is checked
            // before a button is moved.
            if (k < spellListButtons.size())
                spellListButtons[k]->SetPosition(x, y);
            ++k;
            DrawIcon(device, spell->icon, x + kSpellIconInset, y + kSpellIconInset);
            x += kSpellColumnStep;
        }
    }
}

// Builds a button for each spell whose requirements the hero meets. Without a hero the list still
// counts as open, but it is empty. The buttons join the window's list and are also remembered in
// spellListButtons, so that they can be moved and deleted.
void HudBar::OpenSpellList(GraphicsDevice* device, const HudFacts& facts)
{
    if (spellListOpen)
        return;
    const float x0 = facts.rightOccupied ? kSpellXRightOccupied : kSpellX;
    if (hero)
        for (int school = 0; school < kSpellSphereCount; ++school)
        {
            const float y = kSpellListTopY + kSpellRowStep * static_cast<float>(school);
            float x = x0;
            for (int slot = 0; slot < kSpellRowLength; ++slot)
            {
                const SpellTemplate* spell = hero->spells.spellSlots[school][slot];
                if (!spell || !spell->MeetsRequirements(*hero))
                    continue;
                // The id comes from the school and slot and not from the place on the screen.
                // Skipped spells leave no gap in the row, yet Step still finds the right one.
                auto* button = buttons.AddToFront(
                    new UiButton(device, FromId<Material>(spellButtonTexture), 0, clickSample, x, y,
                                 kSpellButtonSize, kSpellButtonSize, kSpellButtonNormal, kSpellButtonHover,
                                 kAnchorTopLeft, UiIds::kHudSpellSlots + school * kSpellRowLength + slot,
                                 kVirtualScreenWidth, kVirtualScreenHeight));
                button->SetTooltip("\bLeft-Click\b to set \b" + spell->name +
                                   "\b As Active Spell\n\bF1-F12\b assigns to hotkey");
                button->SetCaption(device, QuickSlotCaption(spell->name, facts), FontTexture(), Font(),
                                   kCaptionOffsetX, kCaptionOffsetY, kSmallText, false, kCaptionAlignment,
                                   kVirtualScreenWidth, kVirtualScreenHeight);
                spellListButtons.push_back(button);
                // Moves on only after a button was made, so a row starting at 955 continues at 891
                // and then 827.
                x += kSpellColumnStep;
            }
        }
    spellListOpen = true;
}

// Deletes the buttons and then clears the vector, which by then holds only null pointers. It does
// nothing when the list is closed, so callers need not check.
void HudBar::CloseSpellList()
{
    if (!spellListOpen)
        return;
    for (UiButton*& button : spellListButtons)
        DeleteButton(button);
    spellListButtons.clear();
    spellListOpen = false;
}

void HudBar::DrawBeltIcons(GraphicsDevice* device)
{
    if (!hero || !hero->inventory)
        return;
    // The icon's place comes from the slot number: an item in the third belt slot is drawn at 371
    // + 2 * 48 = 467. Items in slots outside the belt are skipped.
    for (const auto& entry : hero->inventory->Entries())
        if (entry->item && entry->slot >= Slots::kFirstBelt && entry->slot <= Slots::kLastBelt)
            DrawIcon(device, entry->item->iconMaterial,
                     kBeltX + kBeltSize * static_cast<float>(entry->slot - Slots::kFirstBelt), kBeltY);
}

// Takes a button out of the list without deleting it, which the borrowed fishing buttons rely on.
// It leaves the loop right after Unlink, since the node must not be used to go on. A button that
// is not in the list changes nothing.
void HudBar::RemoveButton(UiButton* button)
{
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element == button)
        {
            buttons.Unlink(node);
            return;
        }
}

// Unlinks, deletes and clears the caller's pointer, so a second call does nothing. It is meant for
// buttons made with new; the fishing buttons belong to unique_ptrs and must go through
// RemoveButton.
void HudBar::DeleteButton(UiButton*& button)
{
    if (!button)
        return;
    RemoveButton(button);
    delete button;
    button = nullptr;
}

// Uses the list's Remove where the button and text helpers use Unlink, and no delete follows it.
// The caller should drop its pointer afterwards, as HidePetPanel does.
void HudBar::RemoveSprite(UiImage* image)
{
    for (auto* node = sprites.Head(); node; node = node->next)
        if (node->element == image)
        {
            sprites.Remove(node);
            return;
        }
}

// Takes the label out of the list without deleting it.
void HudBar::RemoveText(TextLabel* label)
{
    // HideGroup deletes the label after this call, while HideFishingPrompt keeps it for later, so
    // the choice is left to the caller.
    for (auto* node = texts.Head(); node; node = node->next)
        if (node->element == label)
        {
            texts.Unlink(node);
            return;
        }
}
