#pragma once

// The running game: the tables read from the game's files, the effect, light and sound services a level
// needs, the current level with the hero in it, the camera and what the front end handed over for a new
// game. The application makes one on its first frame, loads it once (Init) and drives it from then on;
// levels come and go inside it (EnterLevel), the client itself lives until the application shuts down.
//
// Ownership: the client owns the level, the hero through the level it stands in (and between two levels
// through EnterLevel alone), the tables, the effect managers, the lighting, the camera, the blur target,
// the master quest and the heirloom; the two shadow targets, the black and white textures and the six
// samples are cache references it gives back. The device, the cache, the settings, the state queue, the
// loading screen, the sound manager and the interface are the application's and outlive the client.
//
// Bodies: Client.cpp (construction, Init, teardown, descriptors, shadow targets), ClientEntry.cpp (entering
// and leaving a level), ClientSaving.cpp (saving and loading), ClientMusic.cpp (the level music),
// ClientRender.cpp (the frame's drawing), ClientUpdate.cpp (the frame's update and the fishing catch),
// ClientInput.cpp (keys, the mouse, hover and world clicks), ClientQuests.cpp (quest-giver conversations),
// ClientAnswers.cpp (the dialog answers and town services of the render step), ClientItemServices.cpp (the
// question popup's item services and retirement).

#include "app/CacheList.h"
#include "app/KeyboardState.h"
#include "app/MouseState.h"
#include "data/GameServices.h"
#include "engine/render/Camera.h"
#include "platform/core/Math.h"
#include "platform/core/Paths.h"
#include "world/client/NewGameChoices.h"
#include "world/client/RunningGame.h"
#include "world/client/SaveFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AppStateQueue;
class Character;
class GameUiServices;
class GlowManager;
class Item;
class ItemDatabase;
class Level;
class Material;
class MonsterTemplateSet;
class NameGenerator;
class ParticleManager;
class Player;
class ProgressScreen;
class QuestTextTable;
class RefManager;
class RenderTarget;
class SceneLighting;
class Settings;
class SoundEmitterList;
class SoundManager;
class SpellDatabase;
class TemplateManifest;
class TipDatabase;
class Window;
struct CharacterRecord;
struct ItemRecord;

// Seconds of calendar time; tests fix it to fix the seeds a game takes.
using CalendarClock = uint32_t (*)();
uint32_t SystemCalendarClock();

// The fame a descendant starts with, by min(generation + 1, 10).
inline constexpr std::array<int32_t, 11> kDescendantFame{0,     500,   1000,  2000,  4000,  8000,
                                                         12000, 20000, 36000, 68000, 100000};

// A saved game's file name: longer than four characters, its last three "DSG" in any letter case.
bool IsSavedGameName(const std::string& name);
// The files of the program folder's "SAVE\" that are saved games, in listing order; none when the folder is
// missing.
std::vector<DirectoryEntry> ListSavedGames();
// The save path of a saved game of that folder, as the game keeps it.
std::string SavedGamePath(const std::string& name);
// "<n>.DSG" for the smallest n from 0 that no saved game of the folder (its path ending in a separator) is
// numbered with; a name not beginning with digits counts as 0. A missing folder gives "0.DSG".
std::string FindFreeSaveFileName(const std::string& folder);
// The first free "SAVE\<n>.DSG" of the program folder (n from 0), the folder made when missing.
std::string FindFreeSavePath();
// Removes the saved game of exactly that listed name from the program folder's "SAVE\"; a file whose name is
// spelled otherwise is never taken for it. False when there is no such saved game.
bool DeleteSavedGame(const std::string& name);

enum class EnterResult
{
    Entered,
    // The save exists but could not be read (or is damaged): no level, no hero, the file untouched.
    SaveRefused,
    // The template manifest names no level style.
    NoStyles,
};

class Client final : public RunningGame
{
  public:
    static constexpr int32_t kBlurTargetSize = 256;
    static constexpr float kBlurFactor = 0.75f;
    static constexpr uint32_t kInitialSeed = 11050;
    static constexpr float kInitialZoom = 60.0f;
    static constexpr int32_t kFollowerPathLimit = 800;
    static constexpr int32_t kStartingGold = 250;
    static constexpr int32_t kStartingPotions = 3;
    // What the player is told when a save was not written (the last one is kept).
    static constexpr const char* kNotSavedText = "The game could not be saved!";

    Client(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue,
           ProgressScreen* loadingScreen, SoundManager* soundManager, GameUiServices& ui,
           CalendarClock clock = SystemCalendarClock);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Every table and service of the game, once.
    void Init(GraphicsDevice* device);
    void SetNewGameDescriptor(const Quest& quest);
    // A new game's master quest, at a level drawn from 40 to 50 for the chosen difficulty; null when the
    // monster tables hold nothing to hunt.
    std::unique_ptr<Quest> GenerateMasterQuest() const;
    void SetSavePath(const std::string& path);
    void ResizeShadowTargets(GraphicsDevice* device);

    // The one road into a level (ClientEntry.cpp): a new game, a continued one, or a journey.
    EnterResult EnterLevel(GraphicsDevice* device, int32_t depth, bool descending, bool byPortal,
                           bool forced);
    void LeaveLevel();

    // The saved game (ClientSaving.cpp). Saving writes nothing for a dead or missing hero (NoHero), and
    // says on the error stream why a game was not written (Failed, Unreadable: the last save is kept).
    // Loading makes the hero and the followers with their records; anything but Loaded leaves them empty.
    SaveWriteResult SaveGame();
    SaveLoadResult LoadGame(const std::string& path, std::unique_ptr<Player>& loaded,
                            std::vector<std::unique_ptr<Character>>& followers,
                            std::vector<std::unique_ptr<CharacterRecord>>& followerRecords);

    // The music of the current level (ClientMusic.cpp): its tracks looked for afresh and one of them started.
    // The level entry calls it, and the frame update whenever nothing plays, so a track put in the folder
    // meanwhile is found.
    void StartMusic();

    // The frame's drawing (ClientRender.cpp): the blur amount during the update, the off-screen maps and
    // the blurred copy before the scene, the world inside it, the interface in the overlay pass.
    void UpdateMotionBlur();
    void RenderOffscreen(GraphicsDevice* device);
    void RenderShadowTargets(GraphicsDevice* device, const Matrix& lightView, bool inTown);
    void RenderBlurFrame(GraphicsDevice* device);
    void Render(GraphicsDevice* device);
    void RenderUI(GraphicsDevice* device);
    // After a device reset: the interface's result.
    int32_t RestoreDeviceObjects(GraphicsDevice* device);

    // The one place where game time advances (ClientUpdate.cpp); dt as the application measured it.
    void Update(GraphicsDevice* device, Window* window, float dt);
    // Drops hover targets that went stale; the hover is valid only between two calls.
    void ValidateTargets();
    void StopMusic() override;
    Level* CurrentLevel() override { return level.get(); }

    // Input (ClientInput.cpp): messages feed the interface first, then the client's own key and mouse state.
    void OnKeyMessage(unsigned message, WParam key);
    void OnMouseMessage(unsigned message, WParam wParam);
    void ApplyCursor();
    void ResetInput();
    void UpdateCameraZoom(Window* window);
    // The point on the plane y = 0 under the cursor; the hero's position over the covered half of a half
    // view.
    void CursorToGround(Vec3& out) override;
    void ApplyLighting(GraphicsDevice* device, const Matrix& world) override;
    void UpdateHover();
    void HandleWorldClick();
    void HandleHeldClick();
    void ClickToMove();
    void PickUpNearby();

    // The conversation with the quest giver the hero talks to (ClientQuests.cpp).
    void QuestGiverDialog(GraphicsDevice* device);
    // The answer to a work offer, while the hero waits in state 11.
    void AnswerQuestOffer();

    // The answers of the two-step dialogs, first in Render (ClientAnswers.cpp); false when a journey was
    // answered and the world is not drawn this frame.
    bool AnswerDialogs(GraphicsDevice* device);
    // The question popup's answer for the character waiting on it in state 21 (ClientItemServices.cpp).
    void AnswerQuestionPopup(GraphicsDevice* device, Character& actor);
    // The pause menu's "Save and Exit", after the interface's update recorded it: the dying finish, the game
    // is saved, the main menu asked for and every window closed with the hero and pet halted. A save that
    // failed asks for no menu: the game goes on with kNotSavedText posted.
    void SaveAndExit();

    // Services given at construction.
    AppStateQueue* stateQueue;
    Settings* settings;
    RefManager* resources;
    SoundManager* soundManager;
    KeyboardState keyboard;
    MouseState mouse;
    Frustum shadowFrustum;

    std::unique_ptr<Level> level;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<RenderTarget> blurTarget;
    float blurClock = 0.0f;
    std::unique_ptr<SceneLighting> lighting;
    std::unique_ptr<ParticleManager> particles;
    std::unique_ptr<GlowManager> glows;
    std::unique_ptr<NameGenerator> names;
    Character* hoveredCharacter = nullptr;
    Item* hoveredItem = nullptr;
    std::unique_ptr<SoundEmitterList> soundEmitters;
    // In the level's character list; null between levels.
    Player* hero = nullptr;
    std::unique_ptr<TemplateManifest> manifest;
    std::unique_ptr<QuestTextTable> questTexts;
    std::unique_ptr<MonsterTemplateSet> monsterTemplates;
    std::unique_ptr<ItemDatabase> itemTemplates;
    std::unique_ptr<SpellDatabase> spellTemplates;
    GameUiServices& ui;
    Material* shadowTarget = nullptr;
    Material* shadowTargetHalf = nullptr;
    ResourceId blackTexture = 0;
    ResourceId whiteTexture = 0;
    // While the hero is in town after a dungeon: one reference on every material the dungeon held, so the
    // town's purge keeps its pictures and the next dungeon shares them instead of decoding them again.
    // Given back once that dungeon holds its own (before its entry's purge), or when the game is left.
    std::vector<ResourceId> heldDungeonArt;
    Matrix shadowView = MatrixIdentity();
    float zoom = kInitialZoom;
    float moveRepeatTimer = 0.0f;
    bool clickIsMove = false;
    uint32_t gameSeed = kInitialSeed;
    // The clock value the generator was reseeded with after the current level was generated.
    uint32_t clockSeed = kInitialSeed;
    bool heldClickRetarget = true;
    // The front end's hand-over for a new game.
    NewGameChoices choices;
    std::unique_ptr<TipDatabase> tips;
    ProgressScreen* loadingScreen;
    ResourceId goldSound = 0;
    ResourceId rewardSound = 0;
    ResourceId questSound = 0;
    ResourceId errorSound = 0;
    ResourceId anvilSound = 0;
    ResourceId anvilFailSound = 0;
    float updateTime = 0.0f;
    float renderTime = 0.0f;
    std::string statisticsText;
    // The game's difficulty 0 to 3: the new hero's choice, or the loaded hero's.
    int32_t difficulty = 1;
    std::unique_ptr<ItemRecord> heirloom;
    int32_t retiredGeneration = 0;
    std::string retirementSummary;
    // The services bundle the level, the characters and the items are made with.
    GameServices services;
    CalendarClock clock;

  private:
    // Orthographic over the town or on a card that cannot project, else a wide perspective.
    Matrix LightProjection(bool inTown) const;
    void BeginMapTarget(GraphicsDevice* device, Material* target, const Matrix& projection);
    // The decals multiplied and added into the map target begun last, then the states put back.
    void DrawMapLights(GraphicsDevice* device, const Matrix& lightView, const Matrix& projection,
                       bool inTown);
    // The whole screen, or the visible half of a half view.
    void SetWorldViewport(GraphicsDevice* device, bool half);
    void BuildStatisticsText();
    void ShowProgress(GraphicsDevice* device, float percent);
    Material* MakeShadowTarget(GraphicsDevice* device, uint32_t side);
    // What a new game needs that nobody chose: names, the master quest, the save path.
    void CompleteNewGameChoices();
    std::unique_ptr<Player> StartNewGame();
    void GiveStartingKit(Character& newHero);
    // The steps of EnterLevel (ClientEntry.cpp), in their order, over one entry's working set.
    struct LevelEntry;
    // The effects on the hero and its followers (no projectile) leave the old level with them.
    void CarryPartySpells(LevelEntry& entry);
    // The snapshot of the level left, and the hero and its followers out of it.
    void TakePartyOut(LevelEntry& entry);
    // No hero travels: the save is continued, or a new game starts where there is none; false for a save
    // that exists and cannot be read.
    bool LoadOrStartGame(LevelEntry& entry);
    // The depth's style and layout from the game seed, then the clock's reseed.
    void BuildLevel(LevelEntry& entry);
    // A continued game's hero stands inside the level built for it; false (the level gone, no hero) for a
    // save that places it elsewhere.
    bool SavedPlaceFits(const LevelEntry& entry);
    Vec3 ArrivalPoint(const LevelEntry& entry) const;
    void PlaceHero(LevelEntry& entry);
    // Spawn tables, the explored cells the hero kept of this depth, and the town portal.
    void PrepareArrival(LevelEntry& entry);
    // The depth's creatures and items, fresh or from the hero's snapshot, and the town folk.
    void FillLevel(const LevelEntry& entry);
    void HandLevelToInterface(GraphicsDevice* device);
    void BringPartySpellsIn(LevelEntry& entry);
    // The healing light of a forced journey, the tips and a new game's welcome.
    void GreetArrival(const LevelEntry& entry);
    void PlaceFollowers(GraphicsDevice* device, bool newGame,
                        std::vector<std::unique_ptr<Character>>& followers,
                        std::vector<std::unique_ptr<CharacterRecord>>& records);
    void ReplaySnapshot(const VisitedLevel& snapshot);
    void ShowEntryTips(GraphicsDevice* device, bool newGame);
    // Every positional looping sound, particle and glow ends.
    void EndLevelEffects();
    // Going from a dungeon level to the town: heldDungeonArt takes the dungeon's materials.
    void HoldDungeonArt(int32_t nextDepth);
    void ReleaseDungeonArt();
    std::string ResolvedSavePath() const;

    GraphicsDevice* device_;
};
