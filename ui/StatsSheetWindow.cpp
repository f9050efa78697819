/*
 * Builds and refreshes a character sheet that serves two characters, with the layout deciding
 * whose it is, how far it is shifted and whether the hero's extra rows exist. Build creates all
 * labels and hot areas once, and Draw then pulls title, values, bands and tooltips from the
 * character on each frame. Labels, hot areas and bands are separate arrays joined by the Value
 * number. Draw also adds or removes the point buttons, and Step maps a click on one to the
 * statistic it raises. Bands are painted during the refresh and texts after it, so the figures
 * stay readable.
 */
#include "ui/StatsSheetWindow.h"

#include "app/Material.h"
#include "app/RefManager.h"
#include "app/SoundEmitterList.h"
#include "app/StringUtils.h"
#include "characters/Character.h"
#include "characters/ProgressTables.h"
#include "data/EffectTables.h"
#include "platform/device/GraphicsDevice.h"
#include "world/client/GameUiServices.h"

#include <algorithm>

namespace
{
// Also the full size of the title: ShowTitle measures and shrinks from this scale.
constexpr float kCaptionScale = 0.8f;
constexpr float kHeadingScale = 0.7f;
constexpr float kValueScale = 0.9f;

// Positions here and in Box are those of the unshifted sheet; the layout's dx is added where they
// are used.
struct Place
{
    float x, y;
};
struct Box
{
    float x, y, width, height;
};

// Per value of StatsSheetWindow::Value: where its label stands, its hot area and the band behind it.
constexpr Place kValuePlaces[] = {{183, 257}, {183, 337}, {183, 417}, {183, 497}, {429, 257},
                                  {429, 337}, {429, 372}, {429, 417}, {429, 452}, {429, 497}};
// Indexed by Value: the first four entries are the base statistics in the left column, entry 4 is
// the damage and the rest follow the enum down the right column. A new value needs an entry at the
// same position in each of these tables.
constexpr Box kValueAreas[] = {{140, 254, 89, 32}, {140, 334, 89, 32}, {140, 415, 89, 32}, {140, 494, 89, 32},
                               {387, 254, 86, 32}, {387, 334, 86, 32}, {387, 370, 86, 32}, {387, 415, 86, 32},
                               {387, 452, 86, 32}, {387, 494, 86, 32}};
// Close to the hot areas but not equal to them: the bands are 33 high instead of 32, and those of
// dexterity, magic and mana start one unit higher.
constexpr Box kBandBoxes[] = {{140, 254, 88, 33}, {140, 333, 88, 33}, {140, 415, 88, 33}, {140, 493, 88, 33},
                              {387, 254, 86, 33}, {387, 334, 86, 33}, {387, 370, 86, 33}, {387, 415, 86, 33},
                              {387, 452, 86, 33}, {387, 493, 86, 33}};
// Damage, at index 4, is the one value shown as a range, so its placeholder is a range too.
constexpr const char* kInitialValues[] = {"0", "0", "0", "0", "0-0", "0", "0", "0", "0", "0"};

// A row's name area and its tooltip, which is set once and does not depend on the character.
struct Explanation
{
    Box area;
    const char* text;
};
// The rows' names, in the same order as the values.
constexpr Explanation kExplanations[] = {
    {{39, 255, 100, 31}, "\bStrength\b affects \bdamage dealt\b"},
    {{39, 334, 100, 31},
     "\bDexterity\b affects likelihood of \bstriking\b an opponent\nas well as likelihood of \bdodging\b an "
     "attack"},
    {{39, 415, 100, 31},
     "\bVitality\b determines the amount of \blife\b available\nas well as the amount of \bstamina\b"},
    {{39, 495, 100, 31},
     "\bMagic\b determines the amount of \bmana points\b available\nand increases \bdamage dealt\b by "
     "spells"},
    {{291, 255, 92, 31}, "range of damage dealt on a successful strike"},
    {{291, 334, 92, 31}, "rating of the likelihood that you will strike"},
    {{291, 370, 92, 31}, "rating of the likelihood that you will dodge"},
    {{291, 415, 92, 31}, "amount of stamina available"},
    {{291, 452, 92, 31}, "amount of life available"},
    {{291, 493, 92, 31}, "amount of mana available"},
};

// A button that is not in the list, null included, matches no node and changes nothing. It returns
// right after the removal, so the removed node is not read again.
void Unlink(PointerList<UiButton>& list, UiButton* button)
{
    for (auto* node = list.Head(); node; node = node->next)
        if (node->element == button)
        {
            list.Remove(node);
            return;
        }
}
} // namespace

// The layout is copied, but its image name and caption are plain pointers, so the strings they
// point to must remain valid while Build reads them.
StatsSheetWindow::StatsSheetWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                                   AppStateQueue* stateQueue, const StatsSheetLayout& layout)
    : GameWindow(device, resources, settings, stateQueue), layout(layout)
{
    // Loaded ahead of Build, which creates the bands from it.
    bandTexture = LoadTexture(device, "FONT/highlights.png", "FONT/highlightsa.png");
    Build(device);
}

StatsSheetWindow::~StatsSheetWindow()
{
    // Clears the buttons from the list before the sample added in Build is given back.
    RemoveStatPointButtons();
    resources->ReleaseSample(pointSample);
}

// Adds the layout's shift to x, so callers give the position on the unshifted sheet and must not
// add dx themselves.
TextLabel* StatsSheetWindow::AddText(GraphicsDevice* device, const std::string& text, float x, float y,
                                     float scale)
{
    return texts.AddToFront(new TextLabel(device, FontTexture(), Font(), text, x + layout.dx, y, scale, false,
                                          TextLabel::kAlignCentre, kVirtualScreenWidth,
                                          kVirtualScreenHeight));
}

void StatsSheetWindow::Build(GraphicsDevice* device)
{
    pointSample = resources->AddSample("SOUNDS/UI/givepoint.wav", false);
    LoadClickSample();
    buttonArt = LoadTexture(device, "MENUS/uibuttons.png", "MENUS/uibuttonsa.png");
    Material* art = FromId<Material>(buttonArt);
    const float dx = layout.dx;
    AddFrame(device, dx, "MENUS/statstop.png", "MENUS/statscenter.png", layout.bottomImage, layout.bottomV0,
             layout.bottomV1);
    // closeX goes in as it stands, without dx, so a shifted layout has to name the final position.
    AddCloseButton(device, art, layout.closeX, 582, layout.closeId);

    // Starts empty; ShowTitle fills it and fits its scale once there is a character.
    title = AddText(device, "", 255, 60, layout.titleScale);
    AddText(device, "Level", 97, 122, kHeadingScale);
    levelValue = AddText(device, "1", 97, 134, kValueScale);
    AddText(device, "Experience", 232, 122, kHeadingScale);
    experienceValue = AddText(device, "0", 232, 134, kValueScale);
    AddText(device, "Next Level", 389, 122, kHeadingScale);
    nextLevelValue = AddText(device, "0", 389, 134, kValueScale);
    // On the pet's sheet these labels are not made and their pointers stay null. ShowValues tests
    // the same flag before it writes to them.
    if (layout.heroSheet)
    {
        AddText(device, "Renown", 97, 188, kHeadingScale);
        renownValue = AddText(device, "1", 97, 200, kValueScale);
        AddText(device, "Fame", 232, 188, kHeadingScale);
        fameValue = AddText(device, "0", 232, 200, kValueScale);
        AddText(device, "Next Level", 389, 188, kHeadingScale);
        nextFameValue = AddText(device, "0", 389, 200, kValueScale);
    }
    // These captions are not kept, so their order is free. The one for attack comes from the
    // layout together with its scale, which lets a longer wording be set smaller.
    const struct
    {
        const char* text;
        float x, y, scale;
    } captions[] = {
        {"Strength", 82, 258, kCaptionScale},  {"Damage", 337, 258, kCaptionScale},
        {"Dexterity", 82, 338, kCaptionScale}, {layout.attackCaption, 337, 339, layout.attackScale},
        {"Defense", 337, 373, kCaptionScale},  {"Vitality", 82, 418, kCaptionScale},
        {"Stamina", 337, 418, kCaptionScale},  {"Life", 337, 453, kCaptionScale},
        {"Magic", 82, 498, kCaptionScale},     {"Mana", 337, 498, kCaptionScale}};
    for (const auto& caption : captions)
        AddText(device, caption.text, caption.x, caption.y, caption.scale);
    // Stored by Value, so each figure can be reached by its enum name later.
    for (int v = 0; v < kValueCount; ++v)
        valueLabels[v] =
            AddText(device, kInitialValues[v], kValuePlaces[v].x, kValuePlaces[v].y, kValueScale);
    if (layout.heroSheet)
    {
        AddText(device, "Points Remaining", 208, 555, 0.6f);
        pointsValue = AddText(device, "0", 310, 552, kValueScale);
    }

    const TextureRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    // Makes an area without a picture that only carries a tooltip; unlike AddText it is given a
    // whole box and shifts that itself.
    const auto hotArea = [&](const Box& box)
    {
        return buttons.AddToFront(new UiButton(device, nullptr, box.x + dx, box.y, box.width, box.height,
                                               whole, whole, kAnchorTopLeft, UiIds::kTooltipOnly,
                                               kVirtualScreenWidth, kVirtualScreenHeight));
    };
    for (const Explanation& row : kExplanations)
        hotArea(row.area)->SetTooltip(row.text);
    for (int v = 0; v < kValueCount; ++v)
    {
        valueAreas[v] = hotArea(kValueAreas[v]);
        // Stands only until the first frame with a character, when ShowBands writes the real
        // breakdown.
        valueAreas[v]->SetTooltip("0");
    }

    bands = std::make_unique<ValueBands>(device, FromId<Material>(bandTexture));
    // -1 is the state without a band, so nothing is reported as shown before the first refresh.
    bandShown.fill(-1);
}

bool StatsSheetWindow::IsMouseOver()
{
    return layout.leftHalf ? CursorInLeftHalf() : CursorInRightHalf();
}

void StatsSheetWindow::AddStatPointButtons(GraphicsDevice* device)
{
    // Looking at the first button is enough, because the four are always made together and cleared
    // together.
    if (PointButtonsPresent())
        return;
    Material* art = FromId<Material>(buttonArt);
    // Ids 43 to 46 follow the order strength, dexterity, vitality, magic, which the switch in Step
    // depends on. They end just below 47, where the skill window's upgrade ids begin. The x
    // position is the layout's own and gets no shift.
    for (int i = 0; i < 4; ++i)
        pointButtons[i] = buttons.AddToFront(
            new UiButton(device, art, layout.pointButtonX, layout.pointButtonY[i], 53, 51,
                         TexelRect(art, 52, 0, 104, 50), TexelRect(art, 52, 51, 104, 101), kAnchorTopLeft,
                         kFirstPointButtonId + i, kVirtualScreenWidth, kVirtualScreenHeight));
}

void StatsSheetWindow::RemoveStatPointButtons()
{
    // Taken by reference so that the array entry itself becomes null; PointButtonsPresent reads
    // it. Calling this with no buttons present is harmless, and Draw does so on every frame
    // without points.
    for (UiButton*& button : pointButtons)
    {
        Unlink(buttons, button);
        button = nullptr;
    }
}

void StatsSheetWindow::Step(const WindowStep& step)
{
    if (!open)
        return;
    const int id = StepClicked(step);
    // The range test comes first, so an id of another button cannot fall into the default branch
    // below and be spent on magic.
    if (Character* shown = Shown(); shown && id >= kFirstPointButtonId && id < kFirstPointButtonId + 4)
    {
        // Id 45 gives 2 and so raises vitality.
        switch (id - kFirstPointButtonId)
        {
        case 0:
            shown->SpendPointOnStrength();
            break;
        case 1:
            shown->SpendPointOnDexterity();
            break;
        case 2:
            shown->SpendPointOnVitality();
            break;
        // Only 3 is left here, the magic button.
        default:
            shown->SpendPointOnMagic();
            break;
        }
        PlayOnFreeChannel(pointSample);
    }
    // Done on each step of an open sheet, with or without a character.
    ClearPressed();
}

void StatsSheetWindow::Draw(GraphicsDevice* device, const WindowDrawing&)
{
    if (!open || device == nullptr)
        return;
    RenderFrame(device);
    // Without a character the frame and the texts still appear, with the last values or the
    // placeholders from Build.
    if (Character* shown = Shown())
    {
        // The points are read afresh each frame, so spending the last one in Step takes the
        // buttons away at the next Draw.
        if (shown->stats.statPoints > 0)
            AddStatPointButtons(device);
        else
            RemoveStatPointButtons();
        ShowTitle(device, *shown);
        ShowValues(device, *shown);
        ShowBands(device, *shown);
    }
    // Last, because the bands drawn by ShowBands would otherwise cover the figures.
    RenderTexts(device);
}

void StatsSheetWindow::ShowTitle(GraphicsDevice* device, Character& shown)
{
    std::string text = shown.identity.name;
    if (layout.heroSheet)
    {
        // A rank below 0 or above the highest takes the nearest end of the table, so the index
        // cannot leave it.
        const int32_t rank = std::clamp(shown.stats.fameRank, 0, kMaxFameRank);
        text += " the " + std::string(kFameRanks[static_cast<size_t>(rank)].name);
        // A generation of 0 adds nothing; 3 adds a highlighted (III) after the rank name.
        if (shown.identity.generation > 0)
            text += " \b(" + ToRomanNumeral(shown.identity.generation) + ")\b";
    }
    title->SetText(device, text);
    // Fitting needs a new measurement, so it is done only when the wording changes. The stored
    // title starts empty, so a character with an empty name on the pet's sheet keeps the layout's
    // scale.
    if (text == shownTitle)
        return;
    shownTitle = text;
    // A title shrunk to fit is measured again at the full size, so a shorter one grows back and a longer
    // one is fitted from where it would stand, never left wider than its room.
    if (title->GetScale() < kCaptionScale)
        title->SetScale(device, kCaptionScale);
    const float width = title->GetTextWidth();
    // A title 420 wide at scale 0.8 is set to 0.8 * 315 / 420 = 0.6 and then just fills the room.
    // One of exactly 315 keeps the full size.
    title->SetScale(device, width > kTitleWidth ? kCaptionScale * kTitleWidth / width : kCaptionScale);
}

void StatsSheetWindow::ShowValues(GraphicsDevice* device, Character& shown)
{
    // Takes 64 bits so that small and large figures can go through the same helper without being
    // cut.
    const auto set = [device](TextLabel* label, int64_t value)
    { label->SetText(device, std::to_string(value)); };
    set(valueLabels[kStrength], shown.GetStrength());
    set(valueLabels[kDexterity], shown.GetDexterity());
    set(valueLabels[kVitality], shown.GetVitality());
    set(valueLabels[kMagic], shown.GetMagic());
    set(experienceValue, shown.stats.experience);
    set(nextLevelValue, shown.stats.level == 0 ? 0 : ExperienceToAdvance(shown.stats.level));
    set(levelValue, shown.stats.level);
    // The same flag under which Build made these labels; without the test null pointers would be
    // used.
    if (layout.heroSheet)
    {
        set(renownValue, shown.stats.fameRank);
        set(fameValue, shown.stats.fame);
        // Only the lookup of the threshold is clamped; the renown label above shows the rank as it
        // is stored.
        const int32_t rank = std::clamp(shown.stats.fameRank, 0, kMaxFameRank);
        set(nextFameValue, kFameRanks[static_cast<size_t>(rank)].threshold);
        set(pointsValue, shown.stats.statPoints);
    }
    // The pet's sheet leaves out what its weapons add; it carries none of its own.
    const int64_t added = layout.heroSheet ? shown.GetWeaponAddedDamage() : 0;
    // Held in 64 bits, as is the weapon part, so the sums below are formed in 64 bits and cannot
    // overflow a 32-bit range.
    const int64_t bonus = shown.GetPetDamageBonus();
    // Both ends get the same additions: a bonus of 1, 3 added by weapons and a range of 2 to 6
    // read as 6-10.
    valueLabels[kDamage]->SetText(device, std::to_string(bonus + added + shown.GetMinDamage()) + "-" +
                                              std::to_string(bonus + added + shown.GetMaxDamage()));
    set(valueLabels[kAttack], shown.AttackRating());
    set(valueLabels[kDefense], shown.DefenseRating());
    set(valueLabels[kLife], shown.GetMaxLife());
    set(valueLabels[kStamina], shown.GetMaxStamina());
    set(valueLabels[kMana], shown.GetMaxMana());
}

// Remembers the band before drawing it, and a band of -1 is recorded and passed on too, so
// BandShown always tells of the latest refresh.
void StatsSheetWindow::DrawBand(GraphicsDevice* device, Value value, int band)
{
    bandShown[value] = band;
    const Box& box = kBandBoxes[value];
    bands->Draw(device, band, box.x + layout.dx, box.y, box.width, box.height);
}

void StatsSheetWindow::ShowBands(GraphicsDevice* device, Character& shown)
{
    // Pairs what the character has now with what it would have without bonuses. Damage is left
    // out, since it is a range with typed additions and is worked out separately below.
    const struct
    {
        Value value;
        int32_t effective, base;
    } singles[] = {{kStrength, shown.GetStrength(), shown.GetBaseStrength()},
                   {kDexterity, shown.GetDexterity(), shown.GetBaseDexterity()},
                   {kVitality, shown.GetVitality(), shown.GetBaseVitality()},
                   {kMagic, shown.GetMagic(), shown.GetBaseMagic()},
                   {kAttack, shown.AttackRating(), shown.BaseAttackRating()},
                   {kDefense, shown.DefenseRating(), shown.BaseDefenseRating()},
                   {kStamina, shown.GetMaxStamina(), shown.GetBaseMaxStamina()},
                   {kLife, shown.GetMaxLife(), shown.BaseMaxLife()},
                   {kMana, shown.GetMaxMana(), shown.GetBaseMaxMana()}};
    for (const auto& single : singles)
    {
        DrawBand(device, single.value, ValueBands::BandOf(single.effective, single.base));
        // The base is passed once as text and once as a number because the two can differ in form:
        // for damage the text is a whole range.
        valueAreas[single.value]->SetTooltip(
            ValueBands::Breakdown(std::to_string(single.base), single.effective, single.base));
    }

    // Added to the base range as well as to the reach, so this bonus alone never raises or lowers
    // the band.
    const int64_t bonus = shown.GetPetDamageBonus();
    const int64_t low = bonus + shown.GetBaseMinDamage();
    const int64_t high = bonus + shown.GetBaseMaxDamage();
    const int64_t reach = bonus + shown.GetMaxDamage();
    std::string lines;
    // One line for each damage type that the weapons add to, with zero amounts skipped. On the
    // pet's sheet the text stays empty.
    if (layout.heroSheet)
        for (int32_t type = 0; type < DamageTypes::kCount; ++type)
            if (const int32_t amount = shown.GetWeaponAddedDamageOfType(type); amount != 0)
                lines += "\n" + std::to_string(amount) + " \b" +
                         std::string(kDamageTypeTexts[static_cast<size_t>(type)].damage) + "\b";
    // Only the upper ends are compared. With a bonus of 2 and a maximum of 8 both with and without
    // items, it is 10 against 10 and there is no band yet.
    int band = ValueBands::BandOf(reach, high);
    // Typed damage is not part of the reach, so it raises the band here when the comparison found
    // no difference. A band that is already lowered stays lowered.
    if (band < 0 && !lines.empty())
        band = ValueBands::kRaised;
    DrawBand(device, kDamage, band);
    // Tells the range without item bonuses first; each typed line begins with its own line break,
    // so it can simply be appended.
    valueAreas[kDamage]->SetTooltip(
        ValueBands::Breakdown(std::to_string(low) + "-" + std::to_string(high), reach, high) + lines);
}
