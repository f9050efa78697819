#pragma once

// The in-game interface's owner: one per running game, made by the application beside the client and
// handed to it as its interface. It holds the dialogs the running game asks for (the pause menu, the confirm
// dialog, the question popup, the info popup, the tip window), routes the game's key and mouse messages to
// them, turns their clicks into the answers the game reads in `state`, and draws them with the pointer in the
// overlay pass.
//
// `state` and the dialogs agree at every call: the game closes the confirm dialog or the question popup by
// clearing its open flag, and takes the popup's placed item by clearing `state.questionItem` (the item is
// then the game's); every call that opens or closes a dialog writes the flags back.
//
// It also takes over the level's world texts that are in view each frame and shows them rising and fading.
//
// The side windows, the heads-up bar, the help overlay, the revival dialog, tooltips and the console are not
// here yet: their calls do nothing, the side flags stay down.

#include "app/CacheList.h"
#include "app/KeyboardState.h"
#include "app/MouseState.h"
#include "app/PointerList.h"
#include "world/client/GameUiServices.h"

#include <array>
#include <memory>
#include <string>

class AppStateQueue;
class ConfirmDialog;
class GameWindow;
class GlowManager;
class InfoPopup;
class ParticleManager;
class PauseMenu;
class QuestionPopup;
class RefManager;
class Settings;
class TipWindow;
class UiImage;
struct WorldText;

class GameUI final : public GameUiServices
{
  public:
    static constexpr int kQuickSlotCount = 12;
    // The death notice's button.
    static constexpr int kDeathNoticeId = 12;
    // The pointer picture's side.
    static constexpr float kPointerSize = 48.0f;

    // The particle and glow managers are the game's, for the revival dialog.
    GameUI(GraphicsDevice* device, RefManager* resources, Settings* settings, ParticleManager* particles,
           GlowManager* glows, AppStateQueue* stateQueue);
    ~GameUI() override;
    GameUI(const GameUI&) = delete;
    GameUI& operator=(const GameUI&) = delete;

    void Update(GraphicsDevice* device, Client& client, Level* level, Window* window, int32_t viewMode,
                float dt) override;
    void OnKeyMessage(unsigned message, WParam key) override;
    void OnMouseMessage(unsigned message, WParam wParam) override;
    void ApplyCursor() override;
    bool IsModalOpen() const override;
    bool IsMouseOverWindow() const override;
    void ResetWindowInput() override;
    void CloseAllWindows(Level* level) override;
    void ToggleInventory(Level*) override {}
    void OpenQuestWindow() override {}
    void CloseQuestionPopup() override;
    void ShowInfo(GraphicsDevice* device, const std::string& text, const std::string& caption,
                  int32_t id) override;
    void ShowConfirmDialog(GraphicsDevice* device, const std::string& text, const std::string& acceptCaption,
                           int32_t acceptId, const std::string& declineCaption, int32_t declineId,
                           float scale) override;
    void ShowQuestionPopup(GraphicsDevice* device, const Vec3& position, const std::string& text,
                           const std::string& acceptCaption, int32_t acceptId,
                           const std::string& declineCaption, int32_t declineId, float scale) override;
    void ClearHeldState(GraphicsDevice*) override {}
    void SetPlayer(Character* hero) override { player = hero; }
    void ClearHovered() override;
    void ShowTip(GraphicsDevice* device, const std::string& text) override;
    void SetHelpReminder(bool) override {}
    std::string GetQuickSlotName(int32_t slot) const override;
    void AssignQuickSlot(int32_t slot, const std::string& name) override;
    void NoteQuickSlotsLoaded() override {}
    UiSavedSwitches GetSavedSwitches() const override { return switches; }
    void SetSavedSwitches(const UiSavedSwitches& value) override { switches = value; }
    void Render(GraphicsDevice* device, Client& client, const Matrix& view,
                const Matrix& projection) override;
    void RenderRevivalModel(GraphicsDevice*, Client&, const Matrix&, const Matrix&) override {}
    int32_t RestoreDeviceObjects(GraphicsDevice* device) override;

    // Every window closes and the hero (unless fishing) and a pet that can act stand idle.
    void CloseAllAndStop(Level* level);
    // After the death notice; the revival dialog itself is not built yet, so this only closes and stops.
    void StartRevival(Level* level);
    bool IsAnyWindowOpen() const;
    // Every quick slot holding `name` becomes free.
    void ClearQuickSlotsNamed(const std::string& name);
    // The floating texts fade by 300 x their rate a second and rise 2 units a second; a faded one goes.
    void UpdateFloatingTexts(float elapsed);
    void RemoveFloatingText(PointerList<WorldText>::Node* node);
    // Moves the level's queued texts whose point is in view (a sphere of radius 1) into the floating texts,
    // each with its label.
    void AddWorldLabels(GraphicsDevice* device, Level& level, const Matrix& view, const Matrix& projection);
    // Where a world point lands on the virtual screen, in the half that shows the world when a side panel
    // covers the other; false for a point on or behind the eye's plane.
    bool ProjectToScreen(const Vec3& point, const Matrix& view, const Matrix& projection, Vec2& out) const;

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
    std::unique_ptr<PauseMenu> pauseMenu;
    std::unique_ptr<ConfirmDialog> confirmDialog;
    std::unique_ptr<QuestionPopup> questionPopup;
    std::unique_ptr<TipWindow> tipWindow;
    std::unique_ptr<InfoPopup> infoPopup;
    // The camera's view mode as the last update had it.
    int32_t viewportMode = 3;
    UiSavedSwitches switches;
    std::array<std::string, kQuickSlotCount> quickSlots;
    // Owned, with their labels.
    PointerList<WorldText> floatingTexts;
    bool quickSlotsChanged = false;
    // The desktop's cursor (with the custom pointer off): the cross is up, and what is up is known.
    bool cursorIsCross = false;
    bool cursorValid = true;
    // The placed item `state` last named, to tell the game taking it from a new one being placed.
    Item* shownQuestionItem = nullptr;

  private:
    // Takes in what the game changed in `state` since the last call.
    void PullState(Level* level);
    // Writes the dialogs' flags and the placed item back into `state`.
    void PushState();
    std::array<GameWindow*, 5> Windows() const;
    bool ConfirmOpen() const;
    bool QuestionPopupOpen() const;
    void CloseQuestionPopupInto(Level* level);
    // Every window takes the owner's cursor: the interface reads it once a frame.
    void ShareCursor() const;
    // The window's buttons follow the cursor, then it forgets what was pressed.
    void StepWindow(GameWindow& window) const;
    void HandleEscape(Level* level);
    void RenderFloatingTexts(GraphicsDevice* device, const Matrix& view, const Matrix& projection);
    void HandleClick(Client& client, Level* level);
    void SaveAndExit(Client& client, Level* level);
    bool HeroAlive() const;
};
