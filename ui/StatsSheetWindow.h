#pragma once

#include "ui/GameWindow.h"
#include "ui/ValueBands.h"

#include <array>
#include <memory>
#include <string>

// Where one statistics sheet lies and what it shows: the hero's on the left half, the pet's on the right.
struct StatsSheetLayout
{
    // How far right of the hero's sheet everything lies.
    float dx = 0.0f;
    bool leftHalf = true;
    // The hero's sheet adds the fame rows, the points row and the weapons' typed damage.
    bool heroSheet = true;
    const char* bottomImage = "MENUS/statsbottom.png";
    float bottomV0 = 0.015f;
    float bottomV1 = 1.0f;
    int closeId = 0;
    float closeX = 453.0f;
    // The title's scale until it is first fitted.
    float titleScale = 0.8f;
    const char* attackCaption = "Attack";
    float attackScale = 0.8f;
    float pointButtonX = 234.0f;
    std::array<float, 4> pointButtonY{244.0f, 324.0f, 404.0f, 485.0f};
};

// A statistics sheet: name and title, level and experience (and for the hero fame and points), the four
// base statistics with what follows from them, a band behind every value that bonuses move (band 2 raised,
// band 1 lowered) with a tooltip that breaks it down, and a "+" beside each base statistic while points are
// left. The hero's and the pet's windows are this sheet with their own layouts and their own character.
class StatsSheetWindow : public GameWindow
{
  public:
    // The value areas and their bands, in the order of their tooltips.
    enum Value
    {
        kStrength,
        kDexterity,
        kVitality,
        kMagic,
        kDamage,
        kAttack,
        kDefense,
        kStamina,
        kLife,
        kMana,
        kValueCount
    };
    static constexpr int kFirstPointButtonId = 43;
    static constexpr float kTitleWidth = 315.0f;

    StatsSheetWindow(GraphicsDevice* device, RefManager* resources, Settings* settings,
                     AppStateQueue* stateQueue, const StatsSheetLayout& layout);
    ~StatsSheetWindow() override;

    bool IsMouseOver() override;
    // Spends a point on the statistic of a "+" clicked, with the point sound.
    void Step(const WindowStep& step) override;
    // The frame, the bands, the texts; the values, the bands' places, the tooltips and the "+" buttons
    // follow the character every frame (a "+" made here shows from the next frame on).
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;

    void AddStatPointButtons(GraphicsDevice* device);
    void RemoveStatPointButtons();
    bool PointButtonsPresent() const { return pointButtons[0] != nullptr; }

    // What the sheet shows: the hero for his own, the pet for its.
    Character* Shown() const { return layout.heroSheet ? hero : pet; }

    const TextLabel& Title() const { return *title; }
    const TextLabel& LevelValue() const { return *levelValue; }
    const TextLabel& ExperienceValue() const { return *experienceValue; }
    const TextLabel& NextLevelValue() const { return *nextLevelValue; }
    // Null on the pet's sheet.
    const TextLabel* RenownValue() const { return renownValue; }
    const TextLabel* FameValue() const { return fameValue; }
    const TextLabel* NextFameValue() const { return nextFameValue; }
    const TextLabel* PointsValue() const { return pointsValue; }
    const TextLabel& ValueLabel(Value value) const { return *valueLabels[value]; }
    const UiButton& ValueArea(Value value) const { return *valueAreas[value]; }
    // The band drawn behind the value in the last frame: 1 lowered, 2 raised, -1 none.
    int BandShown(Value value) const { return bandShown[value]; }

  private:
    void Build(GraphicsDevice* device);
    TextLabel* AddText(GraphicsDevice* device, const std::string& text, float x, float y, float scale);
    void ShowTitle(GraphicsDevice* device, Character& shown);
    void ShowValues(GraphicsDevice* device, Character& shown);
    void ShowBands(GraphicsDevice* device, Character& shown);
    void DrawBand(GraphicsDevice* device, Value value, int band);

    StatsSheetLayout layout;
    ResourceId bandTexture = 0;
    ResourceId buttonArt = 0;
    ResourceId pointSample = 0;
    TextLabel* title = nullptr;
    TextLabel* levelValue = nullptr;
    TextLabel* experienceValue = nullptr;
    TextLabel* nextLevelValue = nullptr;
    TextLabel* renownValue = nullptr;
    TextLabel* fameValue = nullptr;
    TextLabel* nextFameValue = nullptr;
    TextLabel* pointsValue = nullptr;
    std::array<TextLabel*, kValueCount> valueLabels{};
    std::array<UiButton*, kValueCount> valueAreas{};
    std::array<UiButton*, 4> pointButtons{};
    std::unique_ptr<ValueBands> bands;
    std::array<int, kValueCount> bandShown{};
    std::string shownTitle;
};
