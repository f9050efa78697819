/*
 * Lays out a panel of skill rows once and then refreshes it from the hero on each drawn frame.
 * Build makes a name area, a value area and two labels per row and keeps pointers to those that
 * change, so the row number is the one key that joins the text table, the widgets and the hero's
 * skill numbers. Draw also decides whether the upgrade buttons exist, from the points the hero has
 * left. Step then only has to turn the id of a clicked upgrade button back into a row and spend
 * the point, which shows up in the labels at the next Draw.
 */
#include "ui/SkillsWindow.h"

#include "app/Material.h"
#include "app/RefManager.h"
#include "app/SoundEmitterList.h"
#include "app/StringUtils.h"
#include "characters/Character.h"
#include "characters/CharacterMath.h"
#include "platform/device/GraphicsDevice.h"
#include "world/client/GameUiServices.h"

#include <limits>

namespace
{
constexpr float kLeft = 512.0f;
// Rows start at y 80 and follow every 32 units, so row 3 stands at 176 and the last, row 14, at
// 528, above the points line at 572.
constexpr float kRowTop = 80.0f;
constexpr float kRowStep = 32.0f;
// Rows below this number share one weapon text. The four numbers after it must match both the
// order of kSkills and the hero's own skill numbers, since the same row is used for all of them.
constexpr int kWeaponRows = 8;
constexpr int kCriticalStrike = 8;
constexpr int kSpellCasting = 9;
constexpr int kDualWielding = 10;
constexpr int kShieldBattle = 11;

struct Skill
{
    const char* name;
    const char* description;
};
// The position in this table is the skill number handed to GetSkill, GetBaseSkill and
// SpendSkillPoint, so moving an entry would put its name beside another skill's level. An entry
// missing at the end would leave null pointers where Build makes strings.
constexpr Skill kSkills[SkillsWindow::kSkillRows] = {
    {"Sword Skill", "Increases Attack Rating and Damage Dealt with Swords"},
    {"Club & Mace Skill", "Increases Attack Rating and Damage Dealt with Clubs and Maces"},
    {"Hammer Skill", "Increases Attack Rating and Damage Dealt with Hammers"},
    {"Axe Skill", "Increases Attack Rating and Damage Dealt with Axes"},
    {"Spear Skill", "Increases Attack Rating and Damage Dealt with Spears"},
    {"Staff Skill", "Increases Attack Rating and Damage Dealt with Staves"},
    {"Polearm Skill", "Increases Attack Rating and Damage Dealt with Polearms"},
    {"Bow & Crossbow Skill", "Increases Attack Rating and Damage Dealt with Bows and Crossbows"},
    {"Critical Strike Skill", "Increases Chance of Dealing a Critical Strike"},
    {"Spell Casting Skill", "Decreases Time Required to Cast Spells"},
    {"Dual-Wielding Skill", "Increases Speed and Damage of Secondary Weapon Strikes"},
    {"Shield Battle Skill", "Increases Chance of Blocking When Shields are Used"},
    {"Attack Magic Skill", "Increases Potency of Attack Magic by 1 Level"},
    {"Defense Magic Skill", "Increases Potency of Defense Magic by 1 Level"},
    {"Charm Magic Skill", "Increases Potency of Charm Magic by 1 Level"},
};

float RowY(int row)
{
    return kRowTop + kRowStep * static_cast<float>(row);
}

// "from X% to Y%" with both figures highlighted, X at the level and Y at the next.
std::string FromTo(float now, float next)
{
    return "\b" + FloatToString(now) + "%\b to \b" + FloatToString(next) + "%\b";
}

// One curve serves three skills: critical strikes and blocks show its result as a percentage
// directly, spell casting scales it first.
float Chance(int level)
{
    return character_math::DiminishingChance(level, character_math::kSkillChanceRate);
}

// Turns the factor of one hand into a percentage: 0.5 becomes 50.
float HandPercent(int level, bool mainHand)
{
    return character_math::HandFactor(level, mainHand) * 100.0f;
}
} // namespace

SkillsWindow::SkillsWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                           AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    // Must come before Build, which hands this texture's material to the value bands.
    bandTexture = LoadTexture(device, "FONT/highlights.png", "FONT/highlightsa.png");
    Build(device);
}

SkillsWindow::~SkillsWindow()
{
    // Takes the buttons out of the inherited list and empties the vector that points to them, then
    // gives back the sample that Build added.
    RemoveUpgradeButtons();
    resources->ReleaseSample(pointSample);
}

std::string SkillsWindow::NameTooltip(int row, int level)
{
    // Keeps the table index in range; a row outside 0 to 14 gets an empty text.
    if (row < 0 || row >= kSkillRows)
        return {};
    std::string text = kSkills[row].description;
    // Rows 12 to 14 end here with their fixed description, so their level has no influence on the
    // text.
    if (row > kShieldBattle)
        return text;
    text += "\n\b";
    // A skill pushed to the top of the range by its items has no next level to tell of.
    const int next = level < std::numeric_limits<int>::max() ? level + 1 : level;
    // The gain per point is the same at every level, so the weapon rows use neither level nor
    // next.
    if (row < kWeaponRows)
        return text +
               "Adds \b1 point\b to Damage when wielding this weapon\n Adds \b1 point\b to Attack when "
               "wielding this weapon\b";
    // Only rows 8 to 11 get this far, which is why the default branch can speak for the shield
    // skill alone.
    switch (row)
    {
    case kCriticalStrike:
        return text + "Chance of Critical Strike increases from " + FromTo(Chance(level), Chance(next));
    case kSpellCasting:
        // The two factors multiply to 1.6, so a chance of 10 at the level is told as 16%.
        return text + "Spellcasting speed decrease changes from " +
               FromTo(Chance(level) * 0.02f * 80.0f, Chance(next) * 0.02f * 80.0f);
    case kDualWielding:
        // The right hand is the second weapon's.
        return text + "Right-Hand Damage increased from \b" + FloatToString(HandPercent(level, false)) +
               "%\b to \b" + FloatToString(HandPercent(next, false)) +
               "%\n\bLeft-Hand Damage increased from " +
               FromTo(HandPercent(level, true), HandPercent(next, true));
    default:
        return text + "Chance of Block with Shield increases from " + FromTo(Chance(level), Chance(next));
    }
}

void SkillsWindow::Build(GraphicsDevice* device)
{
    pointSample = resources->AddSample("SOUNDS/UI/givepoint.wav", false);
    LoadClickSample();
    buttonArt = LoadTexture(device, "MENUS/uibuttons.png", "MENUS/uibuttonsa.png");
    Material* art = FromId<Material>(buttonArt);
    AddFrame(device, kLeft, "MENUS/skilltop.png", "MENUS/skillcenter.png", "MENUS/skillbottom.png", 0.01f);
    AddCloseButton(device, art, 518, 582, UiIds::kSkills);
    const TextureRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    // Returns the new label so that the caller can keep it when its text will change; the row
    // names and the caption are set once and not kept.
    const auto text = [&](const std::string& words, float x, float y, float scale, int alignment)
    {
        return texts.AddToFront(new TextLabel(device, FontTexture(), Font(), words, x, y, scale, false,
                                              alignment, kVirtualScreenWidth, kVirtualScreenHeight));
    };
    for (int row = 0; row < kSkillRows; ++row)
    {
        const float y = RowY(row);
        // No material is passed: this area lies under the row's name to carry a tooltip and has no
        // picture of its own.
        nameAreas[row] =
            buttons.AddToFront(new UiButton(device, nullptr, 743, y, 200, 31, whole, whole, kAnchorTopLeft,
                                            UiIds::kTooltipOnly, kVirtualScreenWidth, kVirtualScreenHeight));
        // Rows 12 to 14 keep this tooltip for good; Draw replaces it for rows 0 to 11, whose text
        // depends on the level.
        nameAreas[row]->SetTooltip(kSkills[row].description);
        // Areas and labels are appended in row order, and Draw relies on that when it indexes both
        // by row.
        valueAreas.push_back(
            buttons.AddToFront(new UiButton(device, nullptr, 651, y, 89, 31, whole, whole, kAnchorTopLeft,
                                            UiIds::kTooltipOnly, kVirtualScreenWidth, kVirtualScreenHeight)));
        text(kSkills[row].name, 751, y + 3, 0.8f, TextLabel::kAlignLeft);
        valueLabels.push_back(text("0", 698, y + 4, 0.8f, TextLabel::kAlignCentre));
    }
    text("Points Remaining", 730, 575, 0.6f, TextLabel::kAlignCentre);
    pointsLabel = text("0", 832, 572, 0.9f, TextLabel::kAlignCentre);

    bands = std::make_unique<ValueBands>(device, FromId<Material>(bandTexture));
    // No band counts as shown until a frame has been drawn with a hero.
    bandShown.fill(-1);
}

bool SkillsWindow::IsMouseOver()
{
    return CursorInRightHalf();
}

void SkillsWindow::CreateUpgradeButtons(GraphicsDevice* device)
{
    // Draw calls this on every frame while points are left, so a second set must not be piled onto
    // the first.
    if (UpgradeButtonsPresent())
        return;
    Material* art = FromId<Material>(buttonArt);
    for (int row = 0; row < kSkillRows; ++row)
    {
        // The id carries the row: row 0 gets 47 and row 14 gets 61, the range that Step accepts.
        // The two texel rectangles are the button's two pictures, one below the other in the
        // shared art.
        auto* button = buttons.AddToFront(
            new UiButton(device, art, 620, RowY(row) + 4, 26, 25, TexelRect(art, 185, 2, 210, 26),
                         TexelRect(art, 185, 27, 210, 51), kAnchorTopLeft, kFirstUpgradeId + row,
                         kVirtualScreenWidth, kVirtualScreenHeight));
        button->SetTooltip(std::string("Upgrade ") + kSkills[row].name);
        upgradeButtons.push_back(button);
    }
}

void SkillsWindow::RemoveUpgradeButtons()
{
    // The list is searched for the node that holds each button, because removal works on nodes.
    // The search stops right after Remove, so a removed node is not read for its next pointer.
    for (UiButton* button : upgradeButtons)
        for (auto* node = buttons.Head(); node; node = node->next)
            if (node->element == button)
            {
                buttons.Remove(node);
                break;
            }
    // An empty vector is what UpgradeButtonsPresent reports on, so this lets the buttons be made
    // again once points return.
    upgradeButtons.clear();
}

void SkillsWindow::Step(const WindowStep& step)
{
    if (!open)
        return;
    const int id = StepClicked(step);
    // Subtracting the first id gives the skill: 50 means row 3, the axe skill. Without a hero the
    // click is still taken but spends nothing.
    if (hero && id >= kFirstUpgradeId && id < kFirstUpgradeId + kSkillRows)
    {
        hero->SpendSkillPoint(id - kFirstUpgradeId);
        PlayOnFreeChannel(pointSample);
    }
    // Runs on every step of an open window, whether or not an upgrade button was hit.
    ClearPressed();
}

void SkillsWindow::Draw(GraphicsDevice* device, const WindowDrawing&)
{
    if (!open || device == nullptr)
        return;
    RenderFrame(device);
    // With no hero the frame and texts are still drawn, and the labels keep what they last held.
    if (hero)
    {
        // Checked every frame, so the buttons go by themselves after the last point is spent and
        // come back when new ones are earned.
        if (hero->stats.skillPoints > 0)
            CreateUpgradeButtons(device);
        else
            RemoveUpgradeButtons();
        for (int row = 0; row < kSkillRows; ++row)
        {
            const int32_t level = hero->GetSkill(row);
            const int32_t trained = hero->GetBaseSkill(row);
            if (row <= kShieldBattle)
                nameAreas[row]->SetTooltip(NameTooltip(row, level));
            valueLabels[row]->SetText(device, std::to_string(level));
            // The trained level is the base and the effective level the result; the tooltip
            // accounts for the difference between them.
            valueAreas[row]->SetTooltip(ValueBands::Breakdown(std::to_string(trained), level, trained));
            // A skill trained to 5 that stands at 7 is raised and gets band 2; equal levels give
            // -1. The value is stored for BandShown.
            bandShown[row] = ValueBands::BandOf(level, trained);
            bands->Draw(device, bandShown[row], 652, RowY(row) + 2, 88, 27);
        }
        pointsLabel->SetText(device, std::to_string(hero->stats.skillPoints));
    }
    // Comes after the bands so that the figures lie on top of them.
    RenderTexts(device);
}
