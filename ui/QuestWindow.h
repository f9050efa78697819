#pragma once

#include "ui/GameWindow.h"

#include <array>
#include <memory>
#include <string>

struct Quest;

// The quests the hero carries (at most three) on the right half of the screen: one row per quest with a
// view and a cancel button, made while drawing as quests come and go, and the selected quest's text,
// progress and reward. Cancelling asks first: the cancel click marks the row, the next drawing opens the
// owner's confirm dialog, and its answer comes back through OnButton.
class QuestWindow : public GameWindow
{
  public:
    static constexpr int kClose = 4;
    static constexpr int kFirstRow = 50000;
    static constexpr int kFirstCancel = 60000;
    static constexpr size_t kRows = 3;

    QuestWindow(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);
    ~QuestWindow() override;

    // The right half at any height, x 512 included.
    bool IsMouseOver() override;
    // The hover, then a row's view button selects it and its cancel button selects it and asks for the
    // confirmation; then the pressed flags go.
    void Step(const WindowStep& step) override;
    // The confirm dialog's answer: "Yes" (22) cancels the selected quest, where there is one; any answer
    // makes the window forget its input.
    void OnButton(int32_t id);
    // The confirmation asked for, the frame, the rows of the quests carried now and the selected one's
    // details.
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;

    ResourceId buttonsTexture = 0;
    ResourceId rowTexture = 0;
    TextLabel* descriptionLabel = nullptr;
    TextLabel* goldLabel = nullptr;
    TextLabel* experienceLabel = nullptr;
    TextLabel* fameLabel = nullptr;
    TextLabel* itemLabel = nullptr;
    // Drawn by the window itself, over the view buttons.
    std::array<std::unique_ptr<TextLabel>, kRows> rowLabels;
    // In the button list while their row holds a quest, null otherwise.
    std::array<UiButton*, kRows> rowButtons{};
    std::array<UiButton*, kRows> cancelButtons{};
    int32_t selected = 0;
    bool cancelRequested = false;

  private:
    void Build(GraphicsDevice* device);
    // The rows past the quests carried lose their buttons.
    void RemoveRowButtons(size_t from);
    void ShowDetails(GraphicsDevice* device, const Quest& quest);
};

// The reward line's item: its name, cut to 20 characters and "..." past that, on one line.
std::string RewardItemText(const std::string& name);
