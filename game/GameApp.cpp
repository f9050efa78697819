#include "game/GameApp.h"

#include "app/FileUtils.h"
#include "app/FrameTimer.h"
#include "app/GammaSetting.h"
#include "app/Geometry.h"
#include "app/Material.h"
#include "app/StringUtils.h"
#include "app/Texture.h"
#include "app/widgets/OverlayPass.h"
#include "engine/EngineLoaders.h"
#include "frontend/FrontEndBackdrop.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/VirtualKeys.h"
#include "platform/core/VirtualScreen.h"
#include "ui/GameUI.h"
#include "world/client/GameFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;
constexpr Color kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kClearTargetAndDepth = ClearFlag::kTarget | ClearFlag::kZBuffer;
// Set in a key message's parameter when the key was already down (a repeat).
constexpr LParam kKeyWasDownBit = LParam(1) << 30;

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A linked folder may lead anywhere on the disk; cache clean-up and image scans
// stay inside the program's own tree.
bool IsLink(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(path, error);
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 24-bit uncompressed bitmap, rows bottom-up and padded to four bytes.
std::vector<uint8_t> EncodeScreenshot(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height)
{
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * height;
    constexpr uint32_t kHeaderBytes = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutLittleEndian(out, kHeaderBytes + imageBytes, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, kHeaderBytes, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, width, 4);
    PutLittleEndian(out, height, 4);
    PutLittleEndian(out, 1, 2);  // planes
    PutLittleEndian(out, 24, 2); // bits per pixel
    PutLittleEndian(out, 0, 4);  // uncompressed
    PutLittleEndian(out, imageBytes, 4);
    PutLittleEndian(out, 2835, 4); // 72 dots per inch
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 0, 4);
    for (uint32_t row = height; row-- > 0;)
    {
        const uint32_t* source = pixels.data() + static_cast<size_t>(row) * width;
        for (uint32_t x = 0; x < width; ++x)
        {
            out.push_back(static_cast<uint8_t>(source[x]));       // blue
            out.push_back(static_cast<uint8_t>(source[x] >> 8));  // green
            out.push_back(static_cast<uint8_t>(source[x] >> 16)); // red
        }
        for (uint32_t pad = width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

// Written beside the target and renamed over it, so a full disk never leaves
// half a picture under the final name.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = path + ".tmp";
    std::FILE* file = OpenGameFile(temporary, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !RenameGameFile(temporary, path))
    {
        RemoveGameFile(temporary);
        return false;
    }
    return true;
}

struct DisplaySizeFlag
{
    int width;
    int height;
    int setting;
};

constexpr DisplaySizeFlag kDisplaySizeFlags[] = {
    {800, 600, IntSetting::Mode800x600},     {1024, 768, IntSetting::Mode1024x768},
    {1152, 864, IntSetting::Mode1152x864},   {1280, 1024, IntSetting::Mode1280x1024},
    {1600, 1200, IntSetting::Mode1600x1200}, {1280, 768, IntSetting::Mode1280x768},
    {1920, 1200, IntSetting::Mode1920x1200},
};

} // namespace

GameApp::GameApp(const std::string& /*commandLine*/, GraphicsSystemFactory graphicsFactory)
    : AppFramework(graphicsFactory)
{
    SetWindowTitle("DORN");

    programFolder = GetExeDirectory();
    SetWorkingDirectory(programFolder);

    hardware = std::make_unique<HardwareInfo>();
    settings = std::make_unique<Settings>(*hardware, programFolder, programFolder);
    settings->Load("config.dat");

    showCursor = settings->GetInt(IntSetting::CustomCursor) == 0;
    if (settings->GetFloat(FloatSetting::Version) != dataVersion)
        DeleteCachedTextures(programFolder);
    SetScreenSize(settings->GetInt(IntSetting::ScreenWidth), settings->GetInt(IntSetting::ScreenHeight));
    startFullscreen = settings->GetInt(IntSetting::Fullscreen) == 1;
    vsyncWanted = settings->GetInt(IntSetting::Vsync) == 1;
    // Without antialiasing a device that cannot switch it per frame starts without it, rather
    // than being made twice (the second time at the first frame).
    fixedDeviceStartsMultiSampled = settings->GetInt(IntSetting::Fsaa) != 0;

    soundManager = std::make_unique<SoundManager>(*settings, programFolder);
    refManager =
        std::make_unique<RefManager>(settings.get(), hardware.get(), programFolder, &GetEngineLoaders());
    stateQueue = std::make_unique<AppStateQueue>();
}

GameApp::~GameApp() = default;

void GameApp::DeleteCachedTextures(const std::string& folder)
{
    for (const DirectoryEntry& entry : ListDirectory(folder))
    {
        const std::string path = folder + "/" + entry.name;
        if (entry.isDirectory)
        {
            if (!IsLink(path))
                DeleteCachedTextures(path);
            continue;
        }
        if (!IsLink(path) && IsTextureCacheFile(folder, entry.name))
            RemoveGameFile(path);
    }
}

void GameApp::CollectImageFiles(const std::string& folder, std::vector<std::string>& list)
{
    for (const DirectoryEntry& entry : ListDirectory(folder))
    {
        const std::string path = folder + "/" + entry.name;
        if (entry.isDirectory)
        {
            if (!IsLink(path))
                CollectImageFiles(path, list);
            continue;
        }
        const std::string upper = StringToUpper(entry.name);
        if (upper.size() > 4 && (EndsWith(upper, "PNG") || EndsWith(upper, "JPG")))
            list.push_back(path);
    }
}

std::string GameApp::FindNextScreenshotNumber(const std::string& folder)
{
    std::vector<int> taken;
    for (const DirectoryEntry& entry : ListDirectory(folder))
    {
        if (entry.isDirectory)
            continue;
        const std::string upper = StringToUpper(entry.name);
        if (upper.size() > 4 && EndsWith(upper, "BMP"))
            taken.push_back(std::atoi(entry.name.substr(0, entry.name.size() - 4).c_str()));
    }
    int next = 0;
    while (std::find(taken.begin(), taken.end(), next) != taken.end())
        ++next;
    return folder + "\\" + IntToString(next) + ".bmp";
}

HResult GameApp::StartTimer()
{
    FrameTimer(kTimerStart);
    return kResultOk;
}

HResult GameApp::InitDeviceObjects()
{
    hardware->Detect(*device, *graphics, presentParams);
    settings->ApplyCapabilityLimits();

    // The cache goes with the device objects, so a device made again from scratch (a mode change that
    // lands on another adapter) builds a new one here instead of leaving the game without it.
    if (!refManager)
        refManager =
            std::make_unique<RefManager>(settings.get(), hardware.get(), programFolder, &GetEngineLoaders());
    fontTexture = refManager->AddTexture(device, "FONT/font.png", "FONT/fonta.png", false, true);
    font = std::make_unique<BitmapFont>();
    font->LoadMetrics(programFolder + "FONT/font.ini");
    fpsLabel = std::make_unique<TextLabel>(device, FromId<Material>(fontTexture), font.get(), "FPS : 0", 0.0f,
                                           0.0f, 1.0f, false, TextLabel::kAlignLeft, kVirtualScreenWidth,
                                           kVirtualScreenHeight);

    stateQueue->Push(AppStateQueue::kStateMenus, 0.0f);

    loadingScreen = CreateLoadingScreen();
    loadingScreen->Create(device);

    if (settings->GetInt(IntSetting::Vsync) != 0)
        vsyncWanted = settings->GetInt(IntSetting::Vsync) == 1;
    // Without antialiasing a device that cannot switch it per frame starts without it, rather
    // than being made twice (the second time at the first frame).
    fixedDeviceStartsMultiSampled = settings->GetInt(IntSetting::Fsaa) != 0;

    for (const DisplaySizeFlag& size : kDisplaySizeFlags)
        if (!HasDisplayMode(size.width, size.height))
            settings->SetInt(size.setting, 0);
    return kResultOk;
}

HResult GameApp::RestoreDeviceObjects()
{
    settings->ApplyCapabilityLimits();
    device->SetTransform(TransformType::World, MatrixIdentity());

    const auto linear = static_cast<uint32_t>(TextureFilter::Linear);
    const auto mipFilter = static_cast<uint32_t>(settings->GetInt(IntSetting::MipFilter));
    for (uint32_t stage = 0; stage < 3; ++stage)
    {
        device->SetTextureStageState(stage, TextureStageState::MinFilter, linear);
        device->SetTextureStageState(stage, TextureStageState::MagFilter, linear);
        device->SetTextureStageState(stage, TextureStageState::MipFilter, mipFilter);
    }

    device->SetTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::kCurrent);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::kCurrent);
    for (uint32_t stage = 1; stage < 3; ++stage)
    {
        device->SetTextureStageState(stage, TextureStageState::ColorOp,
                                     static_cast<uint32_t>(TextureOp::Disable));
        device->SetTextureStageState(stage, TextureStageState::AlphaOp,
                                     static_cast<uint32_t>(TextureOp::Modulate));
        device->SetTextureStageState(stage, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
        device->SetTextureStageState(stage, TextureStageState::AlphaArg2, TextureArg::kCurrent);
        device->SetTextureStageState(stage, TextureStageState::TexCoordIndex, 0);
        device->SetTextureStageState(stage, TextureStageState::ColorArg1, TextureArg::kTexture);
        device->SetTextureStageState(stage, TextureStageState::ColorArg2, TextureArg::kCurrent);
    }

    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
    device->SetRenderState(RenderState::Lighting, kTrue);
    device->SetRenderState(RenderState::AlphaTestEnable, kFalse);
    if (settings->GetInt(IntSetting::Specular) != 0)
    {
        device->SetRenderState(RenderState::SpecularEnable, kTrue);
        device->SetRenderState(RenderState::LocalViewer, kFalse);
    }
    device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::CounterClockwise));

    if (refManager)
        refManager->RestoreAll(device);
    if (client)
        client->RestoreDeviceObjects(device);
    if (frontEnd)
        frontEnd->RestoreDevice(device);
    return kResultOk;
}

std::unique_ptr<LoadingScreen> GameApp::CreateLoadingScreen()
{
    return std::make_unique<LoadingScreen>(refManager.get(), settings.get());
}

std::unique_ptr<GameUiServices> GameApp::CreateGameUi()
{
    // The particle and glow managers the revival dialog shows Dorn's effects through are made by the
    // client's Init, after the interface it is made with; the client hands them over then.
    return std::make_unique<GameUI>(device, refManager.get(), settings.get(), nullptr, nullptr,
                                    stateQueue.get());
}

void GameApp::CreatePlayObjects()
{
    // The window shows opaque black at once instead of whatever was under it.
    if (Succeeded(device->BeginScene()))
    {
        device->Clear(0, nullptr, kClearTargetAndDepth, kOpaqueBlack, 1.0f, 0);
        device->EndScene();
    }
    device->Present();

    gameUi = CreateGameUi();
    client = std::make_unique<Client>(device, refManager.get(), settings.get(), stateQueue.get(),
                                      loadingScreen.get(), soundManager.get(), *gameUi);
    frontEnd = std::make_unique<FrontEnd>(device, refManager.get(), settings.get(), client.get(),
                                          stateQueue.get(), soundManager.get());
    frontEnd->RestoreSystemCursor();
    playObjectsCreated = true;
    // A device made anew took the running game and the menus with it: the tables are loaded again, a game
    // that was running continues from the save its last level entry or the teardown wrote, and otherwise the
    // main menu comes back.
    if (initialLoadDone)
    {
        client->Init(device);
        frontEnd->Enter(device);
        if (!interruptedSavePath.empty())
        {
            client->SetSavePath(interruptedSavePath);
            stateQueue->Push(AppStateQueue::kStateStartGame, 0.0f);
        }
        else
        {
            stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
        }
        interruptedSavePath.clear();
    }
}

std::string GameApp::SaveRefusedText(const std::string& savePath)
{
    return "The saved game " + savePath +
           " could not be read. It was left as it is and no new game was started over it.";
}

void GameApp::EnterGame()
{
    frontEnd->ReleaseBackdropScene();
    client->ResetInput();
    if (client->EnterLevel(device, 0, true, false, false) == EnterResult::SaveRefused)
    {
        const std::string text = SaveRefusedText(client->choices.savePath);
        LogLine(text);
        ShowMessageBox(text, "DORN");
        // Back the way a game is left, so the menus are set up again as after any game.
        stateQueue->PushWithValues(AppStateQueue::kStateLeaveGame, front_end_screen::kMainMenu, 0.0f);
        return;
    }
    stateQueue->Push(AppStateQueue::kStateGame, 0.0f);
}

void GameApp::LeaveGame(int screen)
{
    loadingScreen->progress = 10.0f;
    DrawLoadingProgress(true);
    frontEnd->LoadBackdropScene(device);
    frontEnd->SwitchScreen(screen);
    loadingScreen->progress = 30.0f;
    DrawLoadingProgress(true);
    client->LeaveLevel();
    loadingScreen->progress = 50.0f;
    DrawLoadingProgress(true);
    frontEnd->ReenterScreen();
    loadingScreen->progress = 80.0f;
    DrawLoadingProgress(true);
    frontEnd->LoadBackdropContent();
    stateQueue->Push(AppStateQueue::kStateMenus, 0.0f);
    // What the level held and nobody took over goes now.
    if (refManager)
        refManager->PurgeAll();
    frontEnd->Backdrop().RequestSaveRescan();
}

HResult GameApp::FrameMove()
{
    if (!playObjectsCreated)
        CreatePlayObjects();
    if (screenshotInFrame)
    {
        screenshotInFrame = false;
        TakeScreenshot();
    }
    if (!active && windowed)
        SleepMs(100);

    const float dt = static_cast<float>(FrameTimer(kTimerGetElapsedTime));
    game_frame::StepServices(soundManager.get(), refManager.get(), stateQueue.get(), dt);

    if (!initialLoadDone && playObjectsCreated &&
        stateQueue->currentState == AppStateQueue::kStateEnterMenus && stateQueue->currentParameter == 0)
    {
        DrawLoadingProgress(true);
        InitialLoad();
        if (settings->GetInt(IntSetting::Fullscreen) == 1 && windowed)
        {
            ToggleFullscreen();
            frontEnd->RestoreSystemCursor();
        }
    }

    if (gammaApplied && client && frontEnd)
    {
        switch (stateQueue->currentState)
        {
        case AppStateQueue::kStateEnterMenus:
            frontEnd->SwitchScreen(stateQueue->currentParameter);
            frontEnd->Update(device, GetWindow(), dt);
            stateQueue->Push(AppStateQueue::kStateMenus, 0.0f);
            break;
        case AppStateQueue::kStateMenus:
            client->UpdateMotionBlur();
            frontEnd->Update(device, GetWindow(), dt);
            break;
        case AppStateQueue::kStateStartGame:
            EnterGame();
            break;
        case AppStateQueue::kStateGame:
            game_frame::Update(*client, device, GetWindow(), dt);
            break;
        case AppStateQueue::kStateLeaveGame:
            LeaveGame(stateQueue->currentParameter);
            break;
        case AppStateQueue::kStateQuit:
            quit = true;
            break;
        default:
            break;
        }
    }

    if (settings->GetInt(IntSetting::ShowFps) > 0)
        fpsLabel->SetText(device, GetFpsText() + std::string("\n") + (client ? client->statisticsText : ""));

    vsyncWanted = settings->GetInt(IntSetting::Vsync) == 1;
    // Without antialiasing a device that cannot switch it per frame starts without it, rather
    // than being made twice (the second time at the first frame).
    fixedDeviceStartsMultiSampled = settings->GetInt(IntSetting::Fsaa) != 0;
    return kResultOk;
}

void GameApp::InitialLoad()
{
    if (settings->GetFloat(FloatSetting::Version) != dataVersion && AdapterTakesCompressedTextures())
    {
        loadingScreen->tipText = "\bCompressing Textures...\b\nThis will only happen once...";
        CompressTextures(GetExeDirectory());
        loadingScreen->tipText.clear();
    }
    loadingScreen->tipsOn = true;

    // Stored only now, so a first start that is cut short compresses again on the next one.
    settings->SetFloat(FloatSetting::Version, dataVersion);
    settings->Save();

    loadingScreen->progress = 10.0f;
    DrawLoadingProgress(true);
    client->Init(device);
    loadingScreen->progress = 40.0f;
    DrawLoadingProgress(true);
    frontEnd->Enter(device);
    loadingScreen->progress = 80.0f;
    DrawLoadingProgress(true);
    initialLoadDone = true;
}

bool GameApp::AdapterTakesCompressedTextures()
{
    DisplayMode mode;
    if (!device || !graphics || Failed(device->GetDisplayMode(mode)))
        return false;
    return Succeeded(graphics->CheckDeviceFormat(0, DeviceType::Hardware, mode.format, Usage::kNone,
                                                 ResourceType::Texture, PixelFormat::Dxt1));
}

void GameApp::CompressTextures(const std::string& folder)
{
    std::vector<std::string> list;
    CollectImageFiles(folder, list);
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Loading writes the cache; a picture that does not load is passed over like the rest.
        {
            Texture texture(true);
            texture.Load(device, list[i], false, kDefaultColorKey);
        }
        loadingScreen->progress = static_cast<float>(i) / static_cast<float>(count) * 100.0f;
        DrawLoadingProgress(true);
    }
}

void GameApp::DrawLoadingProgress(bool ownFrame)
{
    if (loadingScreen)
        loadingScreen->Render(device, ownFrame);
}

HResult GameApp::Render()
{
    if (!playObjectsCreated)
        return kResultOk;

    // The gamma ramp waits for the second frame so the first black frame is
    // already on screen when the ramp changes.
    if (!firstFrameDrawn)
    {
        firstFrameDrawn = true;
    }
    else if (!gammaApplied)
    {
        SetGamma();
        gammaApplied = true;
    }

    const bool fsaa = settings->GetInt(IntSetting::Fsaa) != 0;
    const bool multiSampleInUse = windowed ? windowedMultiSampleInUse : fullscreenMultiSampleInUse;
    if (antialiasSwitchable)
        device->SetRenderState(RenderState::MultiSampleAntialias, fsaa && multiSampleInUse ? kTrue : kFalse);

    const bool inGame = InGame();
    if (inGame)
        client->RenderOffscreen(device);
    else if (frontEnd && stateQueue->currentState == AppStateQueue::kStateMenus)
        frontEnd->RenderOffscreen(device);

    if (Failed(device->BeginScene()))
        return 1;

    DeviceViewport viewport;
    viewport.x = 0;
    viewport.y = 0;
    // The size the frame fitted to a mode the adapter offers, not the raw setting: a hand-edited
    // size the display cannot show must not reach the viewport either.
    viewport.width = static_cast<uint32_t>(std::max(0, screenWidth));
    viewport.height = static_cast<uint32_t>(std::max(0, screenHeight));
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    device->SetViewport(viewport);
    device->Clear(0, nullptr, kClearTargetAndDepth, kOpaqueBlack, 1.0f, 0);
    if (inGame)
        client->Render(device);
    else if (InMenus())
        frontEnd->RenderBackdrop(device);

    if (gammaApplied)
        RenderOverlay();
    device->EndScene();
    if (screenshotWanted)
    {
        screenshotWanted = false;
        screenshotInFrame = true;
        device->KeepNextFrontBuffer();
    }

    if (settings->TakeVideoModeChanged())
    {
        ChangeDisplayMode(settings->GetInt(IntSetting::ScreenWidth),
                          settings->GetInt(IntSetting::ScreenHeight));
        if (frontEnd)
            frontEnd->RestoreSystemCursor();
    }

    if (!antialiasSwitchable && device)
    {
        // This device cannot switch multisampling per frame: it is made again.
        const bool available = windowed ? windowed2SampleAvailable : fullscreen2SampleAvailable;
        if (fsaa && available && !multiSampleWanted)
        {
            multiSampleWanted = true;
            ChangeDisplayMode(settings->GetInt(IntSetting::ScreenWidth),
                              settings->GetInt(IntSetting::ScreenHeight));
        }
        else if (!fsaa && multiSampleInUse)
        {
            multiSampleWanted = false;
            ChangeDisplayMode(settings->GetInt(IntSetting::ScreenWidth),
                              settings->GetInt(IntSetting::ScreenHeight));
        }
    }
    return kResultOk;
}

void GameApp::RenderOverlay()
{
    SetOverlayTransforms(device);
    SetOverlayStates(device);
    if (InGame())
        client->RenderUI(device);
    else if (InMenus())
        frontEnd->Render(device);
    if (settings->GetInt(IntSetting::ShowFps) > 0 && fpsLabel)
        fpsLabel->Render(device);
    EndOverlayStates(device);
}

void GameApp::SetGamma()
{
    if (!device)
        return;
    ApplyGammaSetting(*device, settings->GetInt(IntSetting::GammaRamp));
}

HResult GameApp::InvalidateDeviceObjects()
{
    if (refManager)
        refManager->InvalidateAll();
    return kResultOk;
}

HResult GameApp::DeleteDeviceObjects()
{
    LogLine("Delete Device Objects");
    if (settings)
        settings->Save();
    // Closing the window in the middle of a game keeps where the hero got to since the last level entry.
    if (InGame())
    {
        client->SaveGame();
        interruptedSavePath = client->choices.savePath;
    }
    loadingScreen.reset();
    frontEnd.reset();
    client.reset();
    gameUi.reset();
    playObjectsCreated = false;
    LogLine("Delete FPS Text");
    fpsLabel.reset();
    LogLine("Delete Ref Manager");
    refManager.reset();
    fontTexture = 0;
    LogLine("Done Deleting Ref Manager");
    return kResultOk;
}

HResult GameApp::FinalCleanup()
{
    font.reset();
    if (soundManager)
    {
        soundManager->Shutdown();
        soundManager.reset();
    }
    settings.reset();
    hardware.reset();
    stateQueue.reset();
    return kResultOk;
}

HResult GameApp::OnDeactivate()
{
    // A game left for another window waits behind its pause menu rather than playing on unseen.
    if (stateQueue && stateQueue->currentState == AppStateQueue::kStateGame && client && client->level &&
        gameUi && !gameUi->IsModalOpen())
        gameUi->OpenPauseMenu(client->level.get());
    if (soundManager)
    {
        soundManager->Mute();
        soundManager->ApplyVolumes();
    }
    active = false;
    return kResultOk;
}

HResult GameApp::OnActivate()
{
    if (stateQueue && soundManager)
    {
        soundManager->Unmute();
        soundManager->ApplyVolumes();
    }
    if (playObjectsCreated)
        SetGamma();
    active = true;
    return kResultOk;
}

void GameApp::RequestScreenshot()
{
    if (playObjectsCreated && device)
        screenshotWanted = true;
}

void GameApp::TakeScreenshot()
{
    if (!playObjectsCreated || !device)
        return;
    const std::string folder = GetExeDirectory() + "SCREENSHOTS\\";
    CreateDirectoryChain(folder);
    const std::string path = FindNextScreenshotNumber(folder);
    // The front buffer is the window's client area; a picture that cannot be
    // read is simply not written.
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    if (Failed(device->GetFrontBufferData(pixels, width, height)) || width == 0 || height == 0 ||
        pixels.size() < static_cast<size_t>(width) * height)
        return;
    WriteFileAtomically(path, EncodeScreenshot(pixels, width, height));
}

intptr_t GameApp::MsgProc(Window* window, unsigned message, WParam wParam, LParam lParam)
{
    if (HasWindow() && ready)
    {
        switch (message)
        {
        case msg::kSetCursor:
            if (client)
                client->ApplyCursor();
            return AppFramework::MsgProc(window, message, wParam, lParam);
        case msg::kKeyDown:
        case msg::kKeyUp:
        case msg::kSysKeyDown:
        case msg::kSysKeyUp:
            // One picture per press: the release and the key's auto-repeat
            // arrive as messages of their own.
            if (wParam == static_cast<WParam>(key::kPrintScreen) &&
                (message == msg::kKeyDown || message == msg::kSysKeyDown) && (lParam & kKeyWasDownBit) == 0)
                RequestScreenshot();
            if (InGame())
                client->OnKeyMessage(message, wParam);
            else if (frontEnd && stateQueue->currentState == AppStateQueue::kStateMenus)
                frontEnd->OnKeyMessage(message, wParam);
            break;
        case msg::kLButtonDown:
        case msg::kLButtonUp:
        case msg::kLButtonDblClk:
        case msg::kRButtonDown:
        case msg::kRButtonUp:
        case msg::kRButtonDblClk:
        case msg::kMButtonDown:
        case msg::kMButtonUp:
        case msg::kMButtonDblClk:
        case msg::kMouseWheel:
            if (InGame())
                client->OnMouseMessage(message, wParam);
            else if (frontEnd && stateQueue->currentState == AppStateQueue::kStateMenus)
                frontEnd->OnMouseMessage(message, wParam);
            break;
        default:
            break;
        }
    }
    // System keys never reach the default handling: Alt+F4 and the menu keys do nothing.
    if (message == msg::kSysKeyDown || message == msg::kSysKeyUp)
        return 0;
    return AppFramework::MsgProc(window, message, wParam, lParam);
}
