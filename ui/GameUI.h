#pragma once

// The in-game interface's owner: one per running game, made by the application beside the client and handed
// to it as its interface (`GameUiServices`). It owns the eighteen windows in one roster (slots and walk
// orders in ui/WindowSlot.h), the pointer, the floating texts, the item held on the cursor, the twelve quick
// slots and the console; it routes the game's key and mouse messages to the windows, runs their updates and
// clicks every frame, turns their button ids into actions and draws everything in the overlay pass. It sees
// the running game only through `RunningGame`, the level and the characters directly.
//
// Ownership: the windows, the widgets, the floating texts and the item on the cursor are the owner's; the
// hero, the pet, the hovered character and items, the held usable item and spell are references. The item on
// the cursor belongs to no inventory while it is held; every road that ends the hold puts it back, drops it
// into the level or hands it on, and the destructor destroys one still held.
//
// Bodies, by concern: GameUI.cpp (construction, the roster, the game's queries and the dialogs, the quick
// slots), GameUIInput.cpp (messages, hot keys, window keys, the side panel toggles, closing everything),
// GameUIUpdate.cpp (the per-frame update and the button ids), GameUIRender.cpp (the drawing),
// GameUIHeld.cpp (the held item, slot codes and item use), GameUIWorld.cpp (floating texts and the map),
// Tooltip.cpp (the tooltip).
//
// Names where the two halves of the interface's description differ, the one used here first:
// IsModalOpen (IsAnyPanelOpen), CloseAllAndStop (CloseWindowsAndHalt), leftPanelsOpen / rightPanelsOpen
// (leftSideOccupied / rightSideOccupied), heldItem / heldOwner / heldSlot (draggedItem / draggedItemOwner /
// draggedItemSlot), heldUsable (heldUsableItem), cursorIsCross / cursorValid (crossCursorShown /
// systemCursorShown), CycleMap (CycleMapZoom), StartRevival (OpenRevivalDialog), HoveredSlotCode
// (UpdateHoveredSlot), PlaceHeldItem (UseItemOn).

#include "app/CacheList.h"
#include "app/KeyboardState.h"
#include "app/MouseState.h"
#include "app/PointerList.h"
#include "ui/WindowRoster.h"
#include "world/client/GameUiServices.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class AppStateQueue;
class Camera;
class GlowManager;
class ParticleManager;
class RefManager;
class Settings;
class SpellTemplate;
class TextLabel;
class UiButton;
class UiImage;
struct WorldText;

// The desktop's cursor while the game's own pointer is off.
enum class DesktopCursor
{
    Arrow,
    Cross,
    Hidden,
};
void SetDesktopCursor(DesktopCursor cursor);

// The characters that show a name plate instead of a life bar: the stashes.
bool ShowsNamePlate(const Character& character);

class GameUI final : public GameUiServices
{
  public:
    // The pointer picture's side.
    static constexpr float kPointerSize = 48.0f;
    // Effect icons: the hero's row, then the hovered creature's.
    static constexpr size_t kEffectIconRow = 10;
    static constexpr int32_t kMapZoomHeights[] = {200, 300, 400, 600};

    // The particle and glow managers are the game's, for the revival dialog.
    GameUI(GraphicsDevice* device, RefManager* resources, Settings* settings, ParticleManager* particles,
           GlowManager* glows, AppStateQueue* stateQueue);
    ~GameUI() override;
    GameUI(const GameUI&) = delete;
    GameUI& operator=(const GameUI&) = delete;

    // The face the running game calls (GameUiServices).
    void Update(GraphicsDevice* device, RunningGame& game, Level* level, Window* window, int32_t viewMode,
                float dt) override;
    void OnKeyMessage(unsigned message, WParam key) override;
    void OnMouseMessage(unsigned message, WParam wParam) override;
    void ApplyCursor() override;
    bool IsModalOpen() const override;
    bool IsMouseOverWindow() const override;
    bool IsQuestionPopupOpen() const override;
    bool IsRevivalOpen() const override;
    bool IsConsoleOpen() const override { return consoleOpen; }
    bool IsHoldingItem() const override { return heldItem != nullptr; }
    PanelSides PanelsOpen() const override { return {leftPanelsOpen, rightPanelsOpen}; }
    void ResetWindowInput() override;
    void CloseAllWindows(Level* level) override;
    void CloseAllAndStop(Level* level) override;
    void OpenPauseMenu(Level* level) override;
    void ToggleInventory(Level* level) override;
    void OpenQuestWindow() override;
    void ShowInfo(GraphicsDevice* device, const std::string& text, const std::string& caption,
                  int32_t id) override;
    void ShowConfirmDialog(GraphicsDevice* device, const std::string& text, const std::string& acceptCaption,
                           int32_t acceptId, const std::string& declineCaption, int32_t declineId,
                           float scale) override;
    void ShowQuestionPopup(GraphicsDevice* device, const Vec3& position, const std::string& text,
                           const std::string& acceptCaption, int32_t acceptId,
                           const std::string& declineCaption, int32_t declineId, float scale) override;
    void ShowTip(GraphicsDevice* device, const std::string& text) override;
    int32_t ConfirmAnswer() const override { return confirmAnswer; }
    int32_t QuestionAnswer() const override { return questionAnswer; }
    void CloseConfirmDialog() override;
    void ClearQuestionAnswer() override { questionAnswer = UiIds::kNone; }
    void CloseQuestionPopup(Level* level) override;
    Item* QuestionItem() const override;
    Character* QuestionItemOwner() const override;
    std::unique_ptr<Item> TakeQuestionItem() override;
    bool TakeSaveAndExitRequest() override;
    void ClearHeldState(GraphicsDevice* device) override;
    void PutBackHeldItem(Level* level) override;
    void SetPlayer(Character* hero) override;
    void SetEffectManagers(ParticleManager* particleManager, GlowManager* glowManager) override;
    void SetHovered(Character* character, Item* item) override;
    void SetHelpReminder(bool on) override;
    std::string GetQuickSlotName(int32_t slot) const override;
    void AssignQuickSlot(int32_t slot, const std::string& name) override;
    UiSavedSwitches GetSavedSwitches() const override;
    void SetSavedSwitches(const UiSavedSwitches& value) override;
    void ToggleAlwaysRun() override { alwaysRun = !alwaysRun; }
    void Render(GraphicsDevice* device, RunningGame& game, const Matrix& view,
                const Matrix& projection) override;
    void RenderRevivalModel(GraphicsDevice* device, RunningGame& game, const Matrix& view,
                            const Matrix& projection) override;
    int32_t RestoreDeviceObjects(GraphicsDevice* device) override;

    // The windows (GameUI.cpp). A slot's class is the one ui/WindowRoster.h names for it.
    GameWindow& WindowAt(WindowSlot slot) const { return (*windows)[slot]; }
    template <WindowSlot S> typename SlotWindow<S>::Type& Get() const { return windows->Get<S>(); }
    bool IsOpen(WindowSlot slot) const { return (*windows)[slot].open; }
    // Any window but the heads-up bar, or the console.
    bool IsAnyWindowOpen() const;
    // The hero's first minion; null without a hero or a pet.
    Character* Pet() const;
    bool HeroAlive() const;

    // Keys (GameUIInput.cpp): the once-a-frame hot keys ("[" "]", the console key, F1-F12) and the window
    // keys of the update (I Q J V P C K B T Tab M, Alt).
    void HandleHotkeys(Window* window);
    void HandleWindowKeys(Level* level);
    // Shows the map, or raises its zoom; past the last zoom the map hides and starts again at 0.
    void CycleMap();
    // The side panel toggles: opening one closes the other open panels of its group. While the sell window
    // is open the ones other than the inventory and the pet inventory do nothing.
    void TogglePetInventory(Level* level);
    void ToggleCharacterStats(Level* level);
    void ToggleSpellBook();
    void TogglePetStats();
    void ToggleSkills();
    void ToggleQuests();
    void ToggleJournal();
    // CloseAllAndStop, then the revival dialog opens.
    void StartRevival(GraphicsDevice* device, Level* level);

    // Quick slots (GameUI.cpp).
    // Every quick slot holding `name` becomes free.
    void ClearQuickSlotsNamed(const std::string& name);
    // A slot whose spell the hero no longer knows becomes free.
    void ValidateQuickSlots();
    // The first slot holding exactly `name`, or -1.
    int32_t FindQuickSlot(const std::string& name) const;

    // The held item (GameUIHeld.cpp). Back to its slot in its owner's pack (moved to `character` first when
    // one is given); where it no longer fits it falls at the character's feet, or vanishes when it was a
    // merchant's stock that is not a stash.
    void ReturnHeldItem(Level* level, Character* character);
    // Into the level at the character's feet; merchant stock goes back instead.
    void DropHeldItem(Level* level, Character* character);
    // A usable item or a spell waits to be applied to an item.
    bool IsHoldingForUse() const { return heldUsable != nullptr || heldSpell != nullptr; }
    // Using an item on a character (potions, pet food, spell items that teach their spell); an item that
    // applies to another item becomes the held usable one instead. Refused with the hero's voice and the
    // error sound: requirements not met, a pet away or dead for pet food, a portal in the town, no spell slot
    // free. An item used up leaves its holder's pack, or the cursor, and is gone.
    void PlaceHeldItem(Level* level, Item* item, Character* holder, Character* user, Character* target);
    // The held usable item or spell applied to the item at a slot of the hero, the pet or a stash.
    void ApplyHeldToSlot(Level* level, Character* owner, int32_t code);
    // A right click on a hero or pet slot: a usable item is used (on the pet with Shift, for a potion or pet
    // food, while the pet is at hand), any other item equipped.
    void UseItemInSlot(Level* level, int32_t code);
    // The item on the cursor used on the pet, when it is used on a character.
    void UseHeldItemOnPet(Level* level);
    // A spell of the hero cast from the interface: refused while fishing, without the mana or while casting;
    // a creature spell needs the hovered creature of its side, an item spell becomes the held spell, any
    // other lands on the ground under the cursor.
    void CastSpellAt(Level* level, const SpellTemplate* spell, RunningGame& game);
    void CastActiveSpell(Level* level, RunningGame& game);
    // The belt keys 1-6: the usable item of the belt slot, on the pet with Shift while it is at hand.
    void HandleBeltKeys(Level* level);
    // The hero's narrator line of a refusal with the error sound.
    void Refuse(int32_t narratorEvent) const;

    // The drag and drop of items (ItemDragDrop.cpp): what a left click on a slot code does with the item
    // held or lying there (step 18 of the update), and what a right click does (step 19).
    void HandleSlotClick(RunningGame& game, Level* level, int32_t code);
    void HandleRightClick(RunningGame& game, Level* level);
    // Takes the item at a hero, pet or merchant code onto the cursor; with Shift it goes at once to the
    // other side of a trade, between the hero's and the pet's packs, or into the question popup.
    void PickUpItem(Level* level, Character* owner, int32_t code);
    // Puts the held item down at a code of the owner's pack (-1: the slot under the cursor, with its
    // owner): placed, swapped with what lay there, bought, sold, stacked into a book or set into a socket.
    // A refused move leaves the item on the cursor or sends it back where it came from.
    void UseItem(Level* level, Character* owner, int32_t code);

    // The character whose pack a hero (1000s), pet (2000s) or merchant (5000s) code points into, or null.
    Character* SlotOwner(int32_t code) const;
    // The item at a hero or pet code; null for any other code and while the hero is dead.
    Item* ItemAtSlotCode(int32_t code) const;
    // Asks the open windows in turn for the slot under the cursor and notes the item or spell there (and the
    // pack it lies in) as what the cursor rests on.
    void HoveredSlotCode();

    // The world (GameUIWorld.cpp).
    // The floating texts fade by 300 x their rate a second and rise 2 units a second; a faded one goes.
    void UpdateFloatingTexts(float elapsed);
    void RemoveFloatingText(PointerList<WorldText>::Node* node);
    // Moves the level's queued texts whose point is in view (a sphere of radius 1) into the floating texts,
    // each with its label.
    void AddWorldLabels(GraphicsDevice* device, Level& level, const Matrix& view, const Matrix& projection);
    // Where a world point lands on the virtual screen, in the half that shows the world when a side panel
    // covers the other; false for a point on or behind the eye's plane.
    bool ProjectToScreen(const Vec3& point, const Matrix& view, const Matrix& projection, Vec2& out) const;

    // The offers of merchants and town folk to the hero or the pet waiting at them, every frame
    // (GameUIServiceDialogs.cpp): the greeting (the minstrel's renown at its price), the trade windows, the
    // anvil services in the question popup and the retirement. The enchanter's price line follows the item
    // in the popup.
    void OfferServices(GraphicsDevice* device, Level* level);
    void UpdateEnchantCost(GraphicsDevice* device);

    // The console's line run on Enter (GameUIConsole.cpp); the journeys saturate their number and end at the
    // deepest depth or the town.
    void RunConsoleCommand(RunningGame& game, Level* level);
    // A monster (scaled to the level, with its minions) or an item of the template named (any case), made
    // at a free place within 12 units of the hero; nothing for any other name.
    void SpawnNamed(Level& level, const std::string& name);

    // The owner's own button (an effect icon) under the cursor with its tooltip; -1 and the text untouched
    // when there is none, and always while both halves of the screen are covered.
    int32_t HoveredTooltip(std::string& text);

    // Drawing (GameUIRender.cpp, the map in GameUIWorld.cpp).
    // A plate kept on the screen: pushed in from the left and right edges and from the top and bottom, its
    // backdrop drawn with the texture given, centred half the text's height below the label's top.
    void PlacePlate(GraphicsDevice* device, TextLabel& label, UiImage* backdrop, Vec2 at,
                    ResourceId backdropTexture) const;
    // The same place, without drawing.
    void PositionPlate(TextLabel& label, UiImage* backdrop, Vec2 at, ResourceId backdropTexture) const;
    // The level seen from above in the square of the lower left (or past the left half's panels), at the
    // zoom's height over the hero.
    void RenderMap(GraphicsDevice* device, Level* level);

    // The tooltip of what the pointer rests on, drawn in the overlay pass (Tooltip.cpp).
    void BuildTooltip(GraphicsDevice* device, RunningGame& game);

    KeyboardState keyboard;
    MouseState mouse;
    Settings* settings;
    RefManager* resources;
    AppStateQueue* stateQueue;
    ParticleManager* particles;
    GlowManager* glows;
    // The hero; null until a game runs.
    Character* player = nullptr;
    ResourceId pointerTexture = 0;
    ResourceId pointerSelectTexture = 0;
    std::unique_ptr<UiImage> pointerImage;
    ResourceId fontTexture = 0;
    // The second glyph set, for the large world texts.
    ResourceId font2Texture = 0;
    ResourceId font = 0;
    ResourceId highlightsTexture = 0;
    // The overlays' art (the window set's first part).
    ResourceId exclamationTexture = 0;
    ResourceId exclamation2Texture = 0;
    ResourceId healthBarTexture = 0;
    ResourceId eliteTexture = 0;
    ResourceId mapBackgroundTexture = 0;
    ResourceId shadowTexture = 0;
    ResourceId highlightTexture = 0;
    std::unique_ptr<UiImage> mapBackgroundImage;
    std::unique_ptr<UiImage> exclamationImage;
    std::unique_ptr<UiImage> exclamation2Image;
    // The tooltip's box, resized to its text by the tooltip.
    std::unique_ptr<UiImage> shadowImage;
    std::unique_ptr<TextLabel> tooltipLabel;
    std::unique_ptr<TextLabel> consoleLabel;
    std::unique_ptr<TextLabel> targetNameLabel;
    std::unique_ptr<TextLabel> targetLevelLabel;
    std::unique_ptr<TextLabel> targetInfoLabel;
    std::unique_ptr<TextLabel> buttonTooltipLabel;
    std::unique_ptr<UiImage> targetBarFrame;
    std::unique_ptr<UiImage> targetBarFill;
    std::unique_ptr<UiImage> eliteImage;
    // The owner's own widgets: the effect icons shown this frame (borrowed from effectIcons), its images
    // (none so far) and its labels (owned: the location and summon labels).
    PointerList<UiButton> buttons;
    PointerList<UiImage> images;
    PointerList<TextLabel> texts;
    TextLabel* locationLabel = nullptr;
    TextLabel* summonLabel = nullptr;
    // The ten colour bands behind tooltip lines.
    std::array<std::unique_ptr<UiImage>, 10> highlightCells;
    std::array<std::unique_ptr<UiButton>, 2 * kEffectIconRow> effectIcons;
    // The map's own view of the level.
    std::unique_ptr<Camera> mapCamera;
    // Made once the font's metrics are set, so every window lays out with them.
    std::unique_ptr<WindowRoster> windows;

    // What the game reported under the cursor this frame.
    Character* hoveredCharacter = nullptr;
    Item* hoveredWorldItem = nullptr;
    // The item on the cursor (owned), the pack it came from and its slot there.
    std::unique_ptr<Item> heldItem;
    Character* heldOwner = nullptr;
    int32_t heldSlot = 0;
    // An item or a spell waiting to be applied to an item, with who carries and who uses it.
    Item* heldUsable = nullptr;
    Character* heldUsableHolder = nullptr;
    Character* heldUsableUser = nullptr;
    const SpellTemplate* heldSpell = nullptr;
    Character* heldSpellCaster = nullptr;
    // What the cursor rests on in the windows this frame.
    Item* hoveredItem = nullptr;
    const SpellTemplate* hoveredSpell = nullptr;

    // The camera's view mode as the last update had it.
    int32_t viewportMode = 3;
    // Kept in the saved game.
    bool mapShown = false;
    int32_t mapZoom = 0;
    bool alwaysRun = false;
    bool revealItems = false;
    // The item labels are shown this frame.
    bool labelsShown = false;
    std::array<std::string, kQuickSlotCount> quickSlots;
    // Raised by every change of a quick slot, for the heads-up bar's captions.
    bool quickSlotsChanged = false;
    bool consoleOpen = false;
    std::string consoleText;
    // At the end of the last update: a panel of the left or the right half was open.
    bool leftPanelsOpen = false;
    bool rightPanelsOpen = false;
    int32_t confirmAnswer = UiIds::kNone;
    int32_t questionAnswer = UiIds::kNone;
    // "Save and Exit" was clicked; the game acts on it after the update.
    bool saveAndExitRequested = false;
    // Owned, with their labels.
    PointerList<WorldText> floatingTexts;
    ResourceId errorSound = 0;
    ResourceId lowManaSound = 0;
    ResourceId goldSound = 0;
    ResourceId selectSound = 0;
    // The desktop's cursor (with the custom pointer off): the cross is up, and what is up is known.
    bool cursorIsCross = false;
    bool cursorValid = true;

  private:
    // What the slot search answers when the item must go back (the pet it was meant for is away).
    static constexpr int32_t kReturnHeldItem = -2;
    void ChooseSpellSlot(int32_t code);
    void ClickQuestionSlot(Level* level);
    void ShiftAcrossTrade(Level* level);
    void ShiftBetweenHeroAndPet(Level* level);
    int32_t DropSlotUnderCursor(Character*& owner);
    void PutDown(Level& level, Character& owner, int32_t code);
    // The art, labels, windows, icons of the interface, once, in the constructor.
    void CreateWindows(GraphicsDevice* device);
    void PlaceEffectIcons();
    void UpdateOwnLabels(GraphicsDevice* device, const Level* level);
    void RenderWidgetLists(GraphicsDevice* device) const;
    // The owner's own buttons (the effect icons): the one under the cursor, its hover state.
    UiButton* OwnButtonUnderCursor();
    void UpdateOwnButtonHover();
    void RenderItemPlates(GraphicsDevice* device, Level& level, const Matrix& view, const Matrix& projection);
    // The plates placed this frame, with their backdrops on the shadow, in the picture their order gives.
    void DrawPlates(GraphicsDevice* device, const std::vector<Item*>& plated) const;
    void RenderMarkers(GraphicsDevice* device, Level& level, const Matrix& view, const Matrix& projection);
    void RenderTargetPanel(GraphicsDevice* device);
    void RenderCursor(GraphicsDevice* device);
    // Which place the target panel last took: 1 the world on the left, 2 on the right, 3 full screen.
    int32_t panelPlace = 3;
    // Every window takes the owner's cursor: the interface reads it once a frame.
    void ShareCursor() const;
    // Opens the slot's window and closes the other open windows of its side group.
    void OpenInGroup(WindowSlot slot);
    // Flips a side panel through the group rule; nothing while the sell window is open.
    void ToggleSidePanel(WindowSlot slot);
    void HandleEscape(Level* level);
    void OfferGreeting(GraphicsDevice* device, Level* level, Character& walker);
    void OfferTrade(GraphicsDevice* device, Level* level, Character& trader, bool petTrades);
    void OfferRetirement(GraphicsDevice* device);
    std::string EnchantCostText() const;
    void HandleClicks(GraphicsDevice* device, RunningGame& game, Level* level);
    // What a button id of the owner's table does.
    void ActOnButton(GraphicsDevice* device, RunningGame& game, Level* level, int32_t id);
    void RenderFloatingTexts(GraphicsDevice* device, const Matrix& view, const Matrix& projection);
};
