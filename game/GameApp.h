#pragma once

#include "app/AppFramework.h"
#include "app/AppStateQueue.h"
#include "app/BitmapFont.h"
#include "app/CacheList.h"
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/SoundManager.h"
#include "app/widgets/TextLabel.h"
#include "frontend/FrontEnd.h"
#include "frontend/LoadingScreen.h"
#include "world/client/Client.h"
#include "world/client/GameUiServices.h"

#include <memory>
#include <string>
#include <vector>

// The game's application object: it owns the services, drives the application
// states from the state queue, draws the scene and the overlay and routes input.
// It sits above every layer so it can drive the client, the front end and the
// in-game interface directly.
class GameApp : public AppFramework
{
  public:
    // The version of the cached data this program writes.
    static constexpr float kDataVersion = 1.21f;

    explicit GameApp(const std::string& commandLine, GraphicsSystemFactory graphicsFactory = nullptr);
    ~GameApp() override;

    intptr_t MsgProc(Window* window, unsigned message, WParam wParam, LParam lParam) override;

    // Deletes the cached compressed textures below a folder (environment maps
    // stay: they are not made from a source image).
    static void DeleteCachedTextures(const std::string& folder);
    // Every PNG and JPG image below a folder, in listing order.
    static void CollectImageFiles(const std::string& folder, std::vector<std::string>& list);
    // Loads every image below the folder once through a compressing texture, only to write its DDS cache,
    // drawing a progress frame after each.
    void CompressTextures(const std::string& folder);
    // The next free numbered screenshot file in a folder ending in a separator.
    static std::string FindNextScreenshotNumber(const std::string& folder);

    std::string GetFpsText() const { return AppFramework::GetFpsText(); }
    AppStateQueue* GetStateQueue() const { return stateQueue.get(); }
    Settings* GetSettings() const { return settings.get(); }
    SoundManager* GetSoundManager() const { return soundManager.get(); }
    RefManager* GetRefManager() const { return refManager.get(); }
    LoadingScreen* GetLoadingScreen() const { return loadingScreen.get(); }
    const TextLabel* GetFpsLabel() const { return fpsLabel.get(); }
    const BitmapFont* GetFont() const { return font.get(); }
    bool IsInitialLoadDone() const { return initialLoadDone; }
    Client* GetClient() const { return client.get(); }
    GameUiServices* GetGameUi() const { return gameUi.get(); }
    FrontEnd* GetFrontEnd() const { return frontEnd.get(); }

    // Told to the player when the saved game to continue exists but cannot be read.
    static std::string SaveRefusedText(const std::string& savePath);

  protected:
    HResult StartTimer() override;
    HResult InitDeviceObjects() override;
    HResult RestoreDeviceObjects() override;
    HResult FrameMove() override;
    HResult Render() override;
    HResult InvalidateDeviceObjects() override;
    HResult DeleteDeviceObjects() override;
    HResult FinalCleanup() override;
    bool IsDone() override { return quit; }
    HResult OnDeactivate() override;
    HResult OnActivate() override;

    void CreatePlayObjects();
    void InitialLoad();
    void SetGamma();
    void RenderOverlay();
    void DrawLoadingProgress(bool ownFrame);
    // Print Screen asks for a picture of the next frame: the device keeps a copy of it
    // at its Present, and the following frame saves it with TakeScreenshot.
    void RequestScreenshot();
    void TakeScreenshot();
    // Whether the adapter holds DXT1 textures in the current display format.
    bool AdapterTakesCompressedTextures();
    // The loading screen the application draws its progress frames with; tests put a recording one here.
    virtual std::unique_ptr<LoadingScreen> CreateLoadingScreen();
    // The in-game interface the running game is made with; tests put a recording one here.
    virtual std::unique_ptr<GameUiServices> CreateGameUi();
    bool InGame() const
    {
        return client && stateQueue && stateQueue->currentState == AppStateQueue::kStateGame;
    }
    bool InMenus() const
    {
        return frontEnd && stateQueue &&
               (stateQueue->currentState == AppStateQueue::kStateEnterMenus ||
                stateQueue->currentState == AppStateQueue::kStateMenus);
    }
    // State 7: the first level of the game. A save that cannot be read is left untouched: the player is
    // told and comes back to the main menu.
    void EnterGame();
    // State 9: the running game is left for the front-end screen its request named.
    void LeaveGame(int screen);

    // Declared in the order they are built; the teardown deletes them in its own fixed order.
    std::unique_ptr<AppStateQueue> stateQueue;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<HardwareInfo> hardware;
    std::unique_ptr<SoundManager> soundManager;
    std::unique_ptr<RefManager> refManager;
    std::unique_ptr<BitmapFont> font;
    // The frame-rate text at the top-left corner of the virtual screen.
    std::unique_ptr<TextLabel> fpsLabel;
    std::unique_ptr<LoadingScreen> loadingScreen;
    // The interface outlives the running game that calls it.
    std::unique_ptr<GameUiServices> gameUi;
    std::unique_ptr<Client> client;
    // Made with the running game's object and deleted before it.
    std::unique_ptr<FrontEnd> frontEnd;
    // The font picture, held from the cache.
    ResourceId fontTexture = 0;

    bool quit = false;
    bool playObjectsCreated = false;
    bool initialLoadDone = false;
    float dataVersion = kDataVersion;
    bool firstFrameDrawn = false;
    bool gammaApplied = false;
    bool screenshotWanted = false;
    bool screenshotInFrame = false;
    // The save of the game that was running when the device and the game's object went with a mode change
    // onto another adapter; the game made anew continues it.
    std::string interruptedSavePath;
    std::string programFolder;
};
