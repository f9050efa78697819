#pragma once

#include "ui/GameWindow.h"
#include "ui/ValueBands.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The hero's fifteen skills on the right half: each row his level in it (with a band where items move it),
// a tooltip that tells what the skill does and, for the skills that follow a formula, what it gives now and
// at the next level, and while skill points are left an upgrade button that spends one.
class SkillsWindow : public GameWindow
{
  public:
    static constexpr int kSkillRows = 15;
    static constexpr int kFirstUpgradeId = 47;

    SkillsWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                 AppStateQueue* stateQueue);
    ~SkillsWindow() override;

    bool IsMouseOver() override;
    // Spends a point on the skill of an upgrade button clicked, with the give-point sound.
    void Step(const WindowStep& step) override;
    // The frame, then the rows as the hero stands now (the upgrade buttons follow his points and show from
    // the next frame on), then the texts.
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;

    void CreateUpgradeButtons(GraphicsDevice* device);
    void RemoveUpgradeButtons();
    bool UpgradeButtonsPresent() const { return !upgradeButtons.empty(); }

    // What a row's name tells at the skill's level: its description, and for rows 0 to 11 its effect.
    static std::string NameTooltip(int row, int level);

    const TextLabel& ValueLabel(int row) const { return *valueLabels[static_cast<size_t>(row)]; }
    const TextLabel& PointsLabel() const { return *pointsLabel; }
    // The band drawn behind the row's value in the last frame: 1 lowered, 2 raised, -1 none.
    int BandShown(int row) const { return bandShown[static_cast<size_t>(row)]; }

  private:
    void Build(GraphicsDevice* device);

    ResourceId buttonArt = 0;
    ResourceId bandTexture = 0;
    ResourceId pointSample = 0;
    std::vector<UiButton*> valueAreas;
    std::vector<TextLabel*> valueLabels;
    std::array<UiButton*, kSkillRows> nameAreas{};
    TextLabel* pointsLabel = nullptr;
    std::vector<UiButton*> upgradeButtons;
    std::unique_ptr<ValueBands> bands;
    std::array<int, kSkillRows> bandShown{};
};
