/*
 * Shows the carried quests as rows and the selected one in detail, rebuilding nothing but what
 * changed. The constructor makes the fixed parts and the row labels; the row buttons are made and
 * removed by the drawing, which compares them with the hero's quest list each time. `selected`
 * links the parts: a step sets it from the clicked button's id, the drawing picks the details by
 * it, and the confirmed cancel removes the quest at that index. A cancel click therefore takes
 * three calls: the step sets a flag, the drawing opens the dialog, and `OnButton` receives the
 * answer.
 */
#include "ui/QuestWindow.h"

#include "app/Material.h"
#include "characters/Character.h"
#include "characters/Quest.h"
#include "data/QuestTextTable.h"
#include "platform/device/GraphicsDevice.h"
#include "ui/GameUI.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr float kFrameLeft = 512.0f;
constexpr float kCloseX = 518.0f;
constexpr float kCloseY = 582.0f;
constexpr float kHeadingScale = 0.8f;
constexpr float kCaptionScale = 0.6f;
constexpr float kDescriptionX = 625.0f;
constexpr float kDescriptionY = 260.0f;
constexpr float kDescriptionScale = 0.65f;
constexpr float kDescriptionWrap = 320.0f;
constexpr float kCaptionX = 645.0f;
constexpr float kValueX = 905.0f;
constexpr float kGoldY = 451.0f;
constexpr float kExperienceY = 474.0f;
constexpr float kFameY = 497.0f;
constexpr float kItemY = 521.0f;
constexpr float kRowX = 635.0f;
constexpr float kRowLabelY = 168.0f;
constexpr float kRowButtonY = 165.0f;
constexpr float kRowStep = 25.0f;
constexpr float kRowWidth = 205.0f;
constexpr float kRowHeight = 24.0f;
constexpr float kRowScale = 0.6f;
// The cancel button is placed by its centre and the view button by its top-left corner: 176 with a
// height of 24 spans 164 to 188, beside the view button's 165 to 189.
constexpr float kCancelX = 885.0f;
constexpr float kCancelY = 176.0f;
constexpr float kCancelWidth = 74.0f;
constexpr float kCancelHeight = 24.0f;
constexpr float kCancelCaptionY = -9.0f;
constexpr size_t kRewardNameLength = 20;

float RowOffset(size_t row)
{
    return kRowStep * static_cast<float>(row);
}

// What is left to kill of a count; a save whose count ran past its target shows none left.
int64_t Remaining(uint32_t required, uint32_t done)
{
    // Both counts are widened to signed 64 bits before subtracting: 5 required and 7 done gives -2
    // and then 0, where unsigned arithmetic would wrap to 4294967294.
    return std::max<int64_t>(0, int64_t{required} - int64_t{done});
}

void SetText(GraphicsDevice* device, TextLabel& label, const std::string& text)
{
    if (label.GetText() != text)
        label.SetText(device, text);
}
} // namespace

std::string RewardItemText(const std::string& name)
{
    // A name of exactly 20 characters stays whole; one of 25 becomes its first 20 and the dots, 23
    // in all. Line breaks turn into spaces after the cut, so each counts as one of the 20.
    std::string text = name.size() > kRewardNameLength ? name.substr(0, kRewardNameLength) + "..." : name;
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

QuestWindow::QuestWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                         AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    Build(device);
}

QuestWindow::~QuestWindow()
{
    for (std::unique_ptr<TextLabel>& label : rowLabels)
        label.reset();
}

void QuestWindow::Build(GraphicsDevice* device)
{
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/uibuttons.png", "MENUS/uibuttonsa.png");
    rowTexture = LoadTexture(device, "MENUS/buttons.png", "MENUS/buttonsa.png");
    AddFrame(device, kFrameLeft, "MENUS/questtop.png", "MENUS/questcenter.png", "MENUS/questbottom.png");
    AddCloseButton(device, FromId<Material>(buttonsTexture), kCloseX, kCloseY, kClose);

    const auto label = [&](const std::string& text, float x, float y, float scale, int alignment)
    {
        return texts.AddToFront(new TextLabel(device, FontTexture(), Font(), text, x, y, scale, false,
                                              alignment, kVirtualScreenWidth, kVirtualScreenHeight));
    };
    label("Active Quests", 770.0f, 100.0f, kHeadingScale, TextLabel::kAlignCentre);
    label("Reward", 772.0f, 419.0f, kHeadingScale, TextLabel::kAlignCentre);
    label("Gold", kCaptionX, kGoldY, kCaptionScale, TextLabel::kAlignLeft);
    label("Experience", kCaptionX, kExperienceY, kCaptionScale, TextLabel::kAlignLeft);
    label("Fame", kCaptionX, kFameY, kCaptionScale, TextLabel::kAlignLeft);
    label("Item", kCaptionX, kItemY, kCaptionScale, TextLabel::kAlignLeft);
    descriptionLabel = label("", kDescriptionX, kDescriptionY, kDescriptionScale, TextLabel::kAlignLeft);
    descriptionLabel->SetWrapWidth(device, kDescriptionWrap);
    goldLabel = label("0", kValueX, kGoldY, kCaptionScale, TextLabel::kAlignRight);
    experienceLabel = label("0", kValueX, kExperienceY, kCaptionScale, TextLabel::kAlignRight);
    fameLabel = label("0", kValueX, kFameY, kCaptionScale, TextLabel::kAlignRight);
    itemLabel = label("", kValueX, kItemY, kCaptionScale, TextLabel::kAlignRight);

    // These labels stay out of the `texts` list, so that a row without a quest can be left
    // undrawn. The placeholder name is replaced before a label is first rendered.
    for (size_t row = 0; row < kRows; ++row)
        rowLabels[row] = std::make_unique<TextLabel>(
            device, FontTexture(), Font(), "Quest Name", kRowX, kRowLabelY + RowOffset(row), kRowScale, false,
            TextLabel::kAlignLeft, kVirtualScreenWidth, kVirtualScreenHeight);
}

bool QuestWindow::IsMouseOver()
{
    return CursorInRightHalf();
}

void QuestWindow::Step(const WindowStep& step)
{
    if (!open)
        return;
    if (step.window)
        mouse.UpdateCursor(step.window);
    UpdateHover();
    const int id = ClickedButton(mouse.WasPressed(0) || mouse.WasDoubleClicked(0));
    // The cancel ids are tested first because they also lie above `kFirstRow`. Id 60002 selects
    // row 2 and asks to cancel it, 50001 only selects row 1, and the Close button's 4 matches
    // neither.
    if (id >= kFirstCancel)
    {
        cancelRequested = true;
        selected = id - kFirstCancel;
    }
    else if (id >= kFirstRow)
        selected = id - kFirstRow;
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

void QuestWindow::OnButton(int32_t id)
{
    if (id == UiIds::kNone)
        return;
    // The index is checked again here because the quest list can have changed since the dialog was
    // opened. `selected` keeps its value after the removal; the drawing treats an index past the
    // carried quests as no selection.
    if (id == UiIds::kQuestOfferAccept && hero && selected >= 0 &&
        static_cast<size_t>(selected) < hero->journey.quests.size())
        hero->RemoveQuest(selected);
    ResetInput();
}

void QuestWindow::RemoveRowButtons(size_t from)
{
    for (size_t row = from; row < kRows; ++row)
        for (UiButton** button : {&rowButtons[row], &cancelButtons[row]})
        {
            if (!*button)
                continue;
            // The list is searched for the node holding this very button. The loop must stop after
            // the removal, since `node` may no longer be followed.
            for (auto* node = buttons.Head(); node; node = node->next)
                if (node->element == *button)
                {
                    buttons.Remove(node);
                    break;
                }
            *button = nullptr;
        }
}

void QuestWindow::ShowDetails(GraphicsDevice* device, const Quest& quest)
{
    std::string description;
    // A met objective replaces the whole text and shows no count, whatever the progress says.
    if (quest.objectiveMet)
        description = "\b" + quest.objectiveText + "\n\nQuest completed! Return to \b" + quest.giverName +
                      "\b to receive your reward!\b";
    else
    {
        description = quest.objectiveText;
        const auto remaining = [&](int64_t count, const std::string& name)
        { description += "\n(\b" + std::to_string(count) + "\b)\b " + name + "s\b Remaining."; };
        // Single-target kills count in slot 0, the two army kinds in slot 1 with the second
        // target's name; other kinds show the objective text alone. With 10 required, 4 done and
        // the name "Rat", the added line reads "(6) Rats Remaining.", apart from its `\b` marks.
        if (quest.kind == static_cast<uint32_t>(QuestKind::KillMonsters))
            remaining(Remaining(quest.required[0], quest.progress[0]), quest.targetName);
        else if (quest.kind == static_cast<uint32_t>(QuestKind::KillArmy) ||
                 quest.kind == static_cast<uint32_t>(QuestKind::ArmyItem))
            remaining(Remaining(quest.required[1], quest.progress[1]), quest.secondTargetName);
    }
    SetText(device, *descriptionLabel, description);
    SetText(device, *goldLabel, std::to_string(quest.rewardGold));
    SetText(device, *experienceLabel, std::to_string(quest.rewardExperience));
    SetText(device, *fameLabel, std::to_string(quest.rewardFame));
    SetText(device, *itemLabel, RewardItemText(quest.RewardItemName()));
}

void QuestWindow::Draw(GraphicsDevice* device, const WindowDrawing& drawing)
{
    if (!open || device == nullptr)
        return;
    // Without a hero the reference needs an empty list that outlives the expression, and a vector
    // of `unique_ptr` cannot be copied, so both branches must be lasting objects.
    static const std::vector<std::unique_ptr<Quest>> kNoQuests;
    const std::vector<std::unique_ptr<Quest>>& quests = hero ? hero->journey.quests : kNoQuests;
    // The row arrays hold `kRows` entries, so a longer quest list is cut here and every row index
    // below stays in range.
    const size_t carried = std::min(quests.size(), kRows);
    const bool selectionShown = selected >= 0 && static_cast<size_t>(selected) < carried;

    if (cancelRequested)
    {
        // The flag is cleared before the checks, so a request with no owner or no shown quest is
        // dropped and cannot open a dialog in a later frame.
        cancelRequested = false;
        if (drawing.owner && selectionShown)
            drawing.owner->ShowConfirmDialog(
                device, "Cancel " + quests[static_cast<size_t>(selected)]->title + "?", "Yes",
                UiIds::kQuestOfferAccept, "No", UiIds::kQuestOfferDecline, 1.0f);
    }

    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    RenderWidgetList(*this, device);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);

    // Without a selection `ShowDetails` is not called below, so the previous quest's details have
    // to be blanked here.
    if (!selectionShown)
        for (TextLabel* label : {descriptionLabel, goldLabel, experienceLabel, fameLabel, itemLabel})
            SetText(device, *label, "");

    Material* art = FromId<Material>(rowTexture);
    const TextureRect plain = TexelRect(art, 7, 102, 19, 119);
    const TextureRect lit = TexelRect(art, 33, 102, 46, 119);
    for (size_t row = 0; row < carried; ++row)
    {
        const Quest& quest = *quests[row];
        const bool isSelected = static_cast<int32_t>(row) == selected;
        // Buttons are made once per row and kept. Their ids depend on the row and not on the
        // quest, so they still fit when another quest moves into it. The button list has already
        // been rendered above, so a new button first appears in the next drawing.
        if (!cancelButtons[row])
        {
            UiButton* cancel = buttons.AddToFront(new UiButton(
                device, art, 0, clickSample, kCancelX, kCancelY + RowOffset(row), kCancelWidth, kCancelHeight,
                TexelRect(art, 108, 145, 256, 193), TexelRect(art, 108, 97, 256, 145), kAnchorCentre,
                kFirstCancel + static_cast<int>(row), kVirtualScreenWidth, kVirtualScreenHeight));
            cancel->SetTooltip("Cancel this Quest");
            cancel->SetCaption(device, "CANCEL", FontTexture(), Font(), 0.0f, kCancelCaptionY, kRowScale,
                               true, TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
            cancel->SetHoverCaption(device, "CANCEL", FontTexture(), Font(), 0.0f, kCancelCaptionY, kRowScale,
                                    false, TextLabel::kAlignCentre, kVirtualScreenWidth,
                                    kVirtualScreenHeight);
            cancelButtons[row] = cancel;
        }
        if (!rowButtons[row])
        {
            rowButtons[row] = buttons.AddToFront(
                new UiButton(device, art, 0, clickSample, kRowX, kRowButtonY + RowOffset(row), kRowWidth,
                             kRowHeight, isSelected ? lit : plain, lit, kAnchorTopLeft,
                             kFirstRow + static_cast<int>(row), kVirtualScreenWidth, kVirtualScreenHeight));
            rowButtons[row]->SetTooltip("View this Quest");
        }
        else
        {
            // The selection can move between drawings, so a kept button gets its picture again
            // each time: lit for the selected row even without the cursor on it.
            rowButtons[row]->SetNormalRect(isSelected ? lit : plain);
            rowButtons[row]->SetHoverRect(lit);
        }

        TextLabel& label = *rowLabels[row];
        SetText(device, label, quest.objectiveMet ? quest.title + " - Complete!" : quest.title);
        // The title's suffix and its highlight both follow `objectiveMet`, and each is applied
        // only on a change.
        if (label.IsHighlighted() != quest.objectiveMet)
            label.SetHighlighted(device, quest.objectiveMet);
        label.Render(device);

        if (isSelected)
            ShowDetails(device, quest);
    }
    // With one quest carried, rows 1 and 2 lose their buttons; with three, nothing happens.
    RemoveRowButtons(carried);
    // The texts come last because `ShowDetails` or the blanking above has just set them, so the
    // details match this frame's selection.
    RenderTexts(device);
}
