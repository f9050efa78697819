#pragma once

#include "app/AppFramework.h"
#include "app/AppStateQueue.h"
#include "app/HardwareInfo.h"
#include "app/Settings.h"
#include "app/SoundManager.h"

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

    explicit GameApp(const std::string& commandLine);
    ~GameApp() override;

    intptr_t MsgProc(Window* window, unsigned message, WParam wParam, LParam lParam) override;

    // Deletes the cached compressed textures below a folder (environment maps
    // stay: they are not made from a source image).
    static void DeleteCachedTextures(const std::string& folder);
    // Every PNG and JPG image below a folder, in listing order.
    static void CollectImageFiles(const std::string& folder, std::vector<std::string>& list);
    // The next free numbered screenshot file in a folder ending in a separator.
    static std::string FindNextScreenshotNumber(const std::string& folder);

    std::string GetFpsText() const { return AppFramework::GetFpsText(); }
    AppStateQueue* GetStateQueue() const { return stateQueue.get(); }
    Settings* GetSettings() const { return settings.get(); }
    SoundManager* GetSoundManager() const { return soundManager.get(); }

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
    void TakeScreenshot();

    std::unique_ptr<AppStateQueue> stateQueue;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<HardwareInfo> hardware;
    std::unique_ptr<SoundManager> soundManager;
    // The text the FPS label shows.
    std::string fpsLabelText;

    bool quit = false;
    bool playObjectsCreated = false;
    bool initialLoadDone = false;
    float dataVersion = kDataVersion;
    bool firstFrameDrawn = false;
    bool gammaApplied = false;
    std::string programFolder;
};
