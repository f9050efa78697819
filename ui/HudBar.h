#pragma once

#include "ui/GameWindow.h"
#include "world/client/GameUiServices.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Character;

// What the heads-up bar reads of the rest of the interface each frame it is drawn.
struct HudFacts
{
    // The run and reveal-all-items switches.
    bool alwaysRun = false;
    bool revealItems = false;
    // A side window covers that half of the screen (the revival dialog covers both).
    bool leftOccupied = false;
    bool rightOccupied = false;
    bool questionPopupOpen = false;
    bool revivalOpen = false;
    // The spell names of the quick slots F1-F12, "" where free; none when null.
    const std::array<std::string, kQuickSlotCount>* quickSlots = nullptr;
    // Set by the owner whenever a quick slot changes; the bar clears it once its spell list has followed.
    bool* quickSlotsChanged = nullptr;
};

// The heads-up bar along the bottom of the screen: the life, mana, stamina and experience bars, the gold, the
// eight menu buttons, the six belt slots, the run and reveal toggles, the active spell with its pop-up list
// of the hero's spells, the pet's panel (its life, the drink slot, its buttons, "Fleeing" and the countdown
// of its trip to town), the level-up and help buttons and the fishing prompt.
//
// It is always shown: the frame's open flag stays set. Commands are plain ids its owner acts on (the menu
// buttons, the pet's buttons, the toggles, the fishing buttons, the belt slots' slot codes); the bar acts
// itself only on the active-spell button and the list's entries. Render refreshes as it draws: bar sizes,
// tooltips, the gold, and the groups made and removed as the game runs. Every widget belongs to the bar:
// those in the frame's lists to the lists, the rest (the bar fills, the fishing prompt while not shown, the
// countdown and "Fleeing") to the bar's own holders. The hero and the pet are the owner's, never the bar's.
class HudBar : public GameWindow
{
  public:
    HudBar(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);
    ~HudBar() override;

    // The current value is cut to a whole number for the tooltip; the bar shows current / maximum held to
    // 0..1, empty when the maximum is 0.
    void SetLife(int32_t maximum, float current);
    void SetPetLife(int32_t maximum, float current);
    void SetStamina(int32_t maximum, float current);
    void SetMana(int32_t maximum, float current);
    // The bar shows how far the experience is from the level's threshold to the next one.
    void SetExperience(int32_t nextThreshold, int32_t currentThreshold, int32_t value);

    // The bar's shape, the pet's panel while built, or any of its buttons.
    bool IsMouseOver() override;
    // The heartbeat, the active-spell button and the list's entries; then the pressed flags are cleared. The
    // cursor is read from the window, or kept as the owner shared it when there is none.
    void Step(const WindowStep& step) override;
    // Render with the facts the owner wrote last.
    void Draw(GraphicsDevice* device, const WindowDrawing& drawing) override;
    // Nothing while the revival dialog is open.
    void Render(GraphicsDevice* device, const HudFacts& facts);

    void ShowPetPanel(GraphicsDevice* device, bool onRight);
    void HidePetPanel();
    void ShowLevelUpButton(GraphicsDevice* device);
    void HideLevelUpButton();
    void ShowHelpButton(GraphicsDevice* device);
    void HideHelpButton();
    void OpenSpellList(GraphicsDevice* device, const HudFacts& facts);
    void CloseSpellList();
    void UpdateActiveSpellButton(GraphicsDevice* device, const HudFacts& facts);
    void DrawBeltIcons(GraphicsDevice* device);
    // Takes the button out of the list without deleting it.
    void RemoveButton(UiButton* button);

    ResourceId uiButtonsTexture = 0;
    ResourceId buttonsTexture = 0;
    ResourceId barLeftTexture = 0;
    ResourceId barCenterTexture = 0;
    ResourceId barRightTexture = 0;
    ResourceId petPanelTexture = 0;
    ResourceId spellButtonTexture = 0;
    ResourceId goldBagTexture = 0;
    ResourceId levelUpSound = 0;
    ResourceId heartbeatSound = 0;
    ResourceId spellChoiceSound = 0;

    // What the owner tells the bar before it is drawn.
    HudFacts ownerFacts;

    struct BarValue
    {
        float fraction = 0.0f;
        int32_t current = 0;
        int32_t maximum = 0;
    };
    BarValue life;
    BarValue petLife;
    BarValue mana;
    BarValue stamina;
    // current is the experience, maximum the next level's threshold.
    BarValue experience;

    // Copies of the owner's windows' open flags, written every frame.
    bool characterStatsOpen = false;
    bool skillsOpen = false;
    bool sellOpen = false;
    // The game wants the help button offered; showing the level-up button or using the help clears it.
    bool helpPending = false;

    std::unique_ptr<UiImage> iconImage;
    std::unique_ptr<UiImage> lifeFill;
    std::unique_ptr<UiImage> manaFill;
    std::unique_ptr<UiImage> staminaFill;
    std::unique_ptr<UiImage> experienceFill;
    std::unique_ptr<UiImage> petLifeFill;
    UiButton* lifeTip = nullptr;
    UiButton* manaTip = nullptr;
    UiButton* staminaTip = nullptr;
    UiButton* experienceTip = nullptr;
    UiButton* runToggle = nullptr;
    UiButton* revealToggle = nullptr;
    TextLabel* goldLabel = nullptr;

    // The pet's panel; null while not built.
    UiImage* petPanelImage = nullptr;
    UiButton* petLifeTip = nullptr;
    UiButton* petDrinkButton = nullptr;
    UiButton* petStatsButton = nullptr;
    UiButton* petInventoryButton = nullptr;
    UiButton* sendPetButton = nullptr;
    bool petPanelBuilt = false;
    bool petPanelOnRight = false;
    std::unique_ptr<TextLabel> petCountdownLabel;
    std::string petCountdownText;
    std::unique_ptr<TextLabel> fleeingLabel;

    UiButton* levelUpButton = nullptr;
    TextLabel* levelUpLabel = nullptr;
    bool levelUpShown = false;
    UiButton* helpButton = nullptr;
    TextLabel* helpLabel = nullptr;
    bool helpShown = false;

    UiButton* activeSpellButton = nullptr;
    std::vector<UiButton*> spellListButtons;
    bool spellListOpen = false;
    bool spellListRequested = false;

    // In the lists only while fishingShown.
    std::unique_ptr<UiButton> setHookButton;
    std::unique_ptr<UiButton> stopFishingButton;
    std::unique_ptr<TextLabel> fishingHint;
    bool fishingShown = false;

    float heartbeatTimer = 0.0f;

  private:
    void Build(GraphicsDevice* device);
    UiButton* AddTooltipArea(float x, float y, float width, float height, const std::string& tooltip);
    UiButton* AddMenuButton(GraphicsDevice* device, ResourceId art, float x, float y, float width,
                            float height, const TextureRect& normal, const TextureRect& hover, int id,
                            const std::string& tooltip);
    std::unique_ptr<UiButton> MakeFishingButton(GraphicsDevice* device, int id, const std::string& caption);
    std::unique_ptr<UiImage> MakeFill(GraphicsDevice* device, float x, float y, float width, float height,
                                      const TextureRect& rect);
    TextLabel* AddLabel(GraphicsDevice* device, const std::string& text, float x, float y);
    std::unique_ptr<TextLabel> MakeLabel(GraphicsDevice* device, const std::string& text, float x, float y,
                                         float scale);
    // Makes the level-up or help pair; the help pair differs only in its id and words.
    void ShowGroup(GraphicsDevice* device, UiButton*& button, TextLabel*& label, bool& shown, int id,
                   const std::string& tooltip, const std::string& caption);
    void HideGroup(UiButton*& button, TextLabel*& label, bool& shown);
    void RemoveSprite(UiImage* image);
    void RemoveText(TextLabel* label);
    void DeleteButton(UiButton*& button);
    void PlacePetPanel(bool onRight);
    void ShowFishingPrompt(const HudFacts& facts);
    void HideFishingPrompt();
    void RefreshBars(GraphicsDevice* device);
    void RefreshPet(GraphicsDevice* device, const HudFacts& facts);
    // The spell's quick-slot caption: "F1" to "F12", "" when in none.
    std::string QuickSlotCaption(const std::string& spellName, const HudFacts& facts) const;
    void DrawIcon(GraphicsDevice* device, ResourceId material, float x, float y) const;
    void DrawFill(GraphicsDevice* device, UiImage& fill, float width, float height) const;
};

// The life bar's tooltip: the life, then a line for each resistance above 0 of the first seven damage types,
// each weakness below 0, and the undead's bane at 0 (a creature of the undead itself).
std::string LifeTooltip(const Character* hero, int32_t current, int32_t maximum);
// "\bH:MM:SS\b\nuntil pet returns..." for the trip's seconds left, cut to whole seconds.
std::string PetCountdownText(float seconds);
// The seconds between two heartbeats at a life fraction: 0.85 at 10 % and below, longer as life rises.
float HeartbeatPeriod(float lifeFraction);
