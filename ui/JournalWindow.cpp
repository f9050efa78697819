/*
 * Lays out the journal page once, in the constructor, and from then on only changes the text of
 * its value labels. Each value label goes into the inherited text list, and `valueLabels` keeps a
 * pointer to it so that its row can be rewritten later. A drawing first pulls the numbers from the
 * bound hero and then renders, so the page shows the state of that same frame. While the window is
 * closed, both the step and the drawing return at once.
 */
#include "ui/JournalWindow.h"

#include "app/Material.h"
#include "app/TimeText.h"
#include "characters/Character.h"
#include "platform/device/GraphicsDevice.h"

#include <string>

namespace
{
constexpr float kFrameLeft = 512.0f;
constexpr float kCloseX = 518.0f;
constexpr float kCloseY = 582.0f;
constexpr float kTitleX = 770.0f;
constexpr float kTitleY = 100.0f;
constexpr float kTitleScale = 0.8f;
constexpr float kNameX = 645.0f;
constexpr float kValueX = 905.0f;
constexpr float kFirstRowY = 175.0f;
constexpr float kRowStep = 23.0f;
constexpr float kNameScale = 0.6f;
constexpr float kValueScale = 0.7f;
} // namespace

JournalWindow::JournalWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                             AppStateQueue* stateQueue)
    : GameWindow(device, resources, settings, stateQueue)
{
    Build(device);
}

void JournalWindow::Build(GraphicsDevice* device)
{
    LoadClickSample();
    buttonsTexture = LoadTexture(device, "MENUS/uibuttons.png", "MENUS/uibuttonsa.png");
    AddCloseButton(device, FromId<Material>(buttonsTexture), kCloseX, kCloseY, kClose);
    AddFrame(device, kFrameLeft, "MENUS/journaltop.png", "MENUS/journalcenter.png",
             "MENUS/journalbottom.png");

    const auto label =
        [&](const std::string& text, float x, float y, float scale, bool highlighted, int alignment)
    {
        return texts.AddToFront(new TextLabel(device, FontTexture(), Font(), text, x, y, scale, highlighted,
                                              alignment, kVirtualScreenWidth, kVirtualScreenHeight));
    };
    label("Journal", kTitleX, kTitleY, kTitleScale, false, TextLabel::kAlignCentre);
    // The name and the value of a row share one height, 23 further down per row: row 0 sits at
    // 175, row 15 at 175 + 15 * 23 = 520.
    for (int32_t row = 0; row < kStatisticCount; ++row)
    {
        const float y = kFirstRowY + kRowStep * static_cast<float>(row);
        label(std::string(kStatisticNames[row]), kNameX, y, kNameScale, true, TextLabel::kAlignLeft);
        valueLabels[static_cast<size_t>(row)] =
            label("0", kValueX, y, kValueScale, false, TextLabel::kAlignRight);
    }
}

bool JournalWindow::IsMouseOver()
{
    return CursorInRightHalf();
}

void JournalWindow::Step(const WindowStep& step)
{
    if (!open)
        return;
    if (step.window)
        mouse.UpdateCursor(step.window);
    UpdateHover();
    // The id is dropped here. The pressed flags are read by this call, so they may be cleared only
    // after it.
    ClickedButton(mouse.WasPressed(0) || mouse.WasDoubleClicked(0));
    keyboard.ClearPressed();
    mouse.ClearPressed();
}

void JournalWindow::RefreshValues(GraphicsDevice* device)
{
    if (!hero)
        return;
    const auto show = [device](TextLabel& label, const std::string& text)
    {
        // An unchanged value costs one comparison per frame and no `SetText`.
        if (label.GetText() != text)
            label.SetText(device, text);
    };
    // Row 0 takes its text from the hero's age, so `statistics[0]` is not shown and the loop
    // starts at 1.
    show(*valueLabels[0], PlayTimeText(hero->age));
    for (size_t row = 1; row < valueLabels.size(); ++row)
        show(*valueLabels[row], std::to_string(hero->stats.statistics[row]));
}

void JournalWindow::Draw(GraphicsDevice* device, const WindowDrawing&)
{
    if (!open || device == nullptr)
        return;
    RefreshValues(device);
    // The first pass runs with blending off; the buttons and texts then follow with it on, which
    // is also the state left behind.
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    RenderWidgetList(*this, device);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
    for (auto* node = texts.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
}
