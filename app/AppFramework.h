#pragma once

#include "app/DeviceEnumeration.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Window.h"
#include "platform/core/WindowMessages.h"
#include "platform/device/DeviceCaps.h"
#include "platform/device/GraphicsDevice.h"
#include "platform/device/GraphicsSystem.h"
#include "platform/device/GraphicsTypes.h"

#include <memory>
#include <string>

// The frame's own failure codes; each has a fixed text in DisplayErrorMsg.
namespace AppError
{
constexpr HResult kNoGraphicsObject = static_cast<HResult>(0x82000001u);
constexpr HResult kNoCompatibleDevices = static_cast<HResult>(0x82000003u);
constexpr HResult kNoWindowableDevices = static_cast<HResult>(0x82000004u);
constexpr HResult kNoHardwareDevice = static_cast<HResult>(0x82000005u);
constexpr HResult kHalNotCompatible = static_cast<HResult>(0x82000006u);
constexpr HResult kNoWindowedHal = static_cast<HResult>(0x82000007u);
constexpr HResult kNoDesktopHal = static_cast<HResult>(0x82000008u);
constexpr HResult kNoHalThisMode = static_cast<HResult>(0x82000009u);
constexpr HResult kNonZeroRefCount = static_cast<HResult>(0x8200000Au);
constexpr HResult kMediaNotFound = static_cast<HResult>(0x8200000Bu);
constexpr HResult kResetFailed = static_cast<HResult>(0x8200000Cu);
constexpr HResult kNullRefDevice = static_cast<HResult>(0x8200000Du);
constexpr HResult kFileNotFound = static_cast<HResult>(0x80070002u);
} // namespace AppError

// The text of a frame failure code as the player sees it, without the exit line.
const char* AppErrorText(HResult code);

// The windowed half of the device settings: the desktop mode and the client size
// when it was chosen.
struct WindowedDeviceSettings
{
    AdapterInfo* adapter = nullptr;
    DeviceInfo* device = nullptr;
    DeviceCombo* combo = nullptr;
    DisplayMode displayMode;
    PixelFormat depthStencilFormat = PixelFormat::Unknown;
    MultiSampleType multiSampleType = MultiSampleType::None;
    VertexProcessingType vertexProcessingType = VertexProcessingType::Software;
    uint32_t presentInterval = PresentInterval::kDefault;
    int width = 0;
    int height = 0;
};

struct FullscreenDeviceSettings
{
    AdapterInfo* adapter = nullptr;
    DeviceInfo* device = nullptr;
    DeviceCombo* combo = nullptr;
    DisplayMode displayMode;
    PixelFormat depthStencilFormat = PixelFormat::Unknown;
    MultiSampleType multiSampleType = MultiSampleType::None;
    VertexProcessingType vertexProcessingType = VertexProcessingType::Software;
    uint32_t presentInterval = PresentInterval::kImmediate;
};

// The chosen settings; IsWindowed says which half is in force.
struct DeviceSettings
{
    bool IsWindowed = true;
    WindowedDeviceSettings windowed;
    FullscreenDeviceSettings fullscreen;

    AdapterInfo* Adapter() const { return IsWindowed ? windowed.adapter : fullscreen.adapter; }
    DeviceInfo* Device() const { return IsWindowed ? windowed.device : fullscreen.device; }
    DeviceCombo* Combo() const { return IsWindowed ? windowed.combo : fullscreen.combo; }
    const DisplayMode& Mode() const { return IsWindowed ? windowed.displayMode : fullscreen.displayMode; }
    PixelFormat DepthStencilFormat() const
    {
        return IsWindowed ? windowed.depthStencilFormat : fullscreen.depthStencilFormat;
    }
    MultiSampleType MultiSample() const
    {
        return IsWindowed ? windowed.multiSampleType : fullscreen.multiSampleType;
    }
    VertexProcessingType VertexProcessing() const
    {
        return IsWindowed ? windowed.vertexProcessingType : fullscreen.vertexProcessingType;
    }
    uint32_t Interval() const { return IsWindowed ? windowed.presentInterval : fullscreen.presentInterval; }
};

struct FrameRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The application frame: the window, the graphics object and device, the device
// enumeration, the message loop and the per-frame driver. It knows nothing of
// the game; the game application fills its hooks. Every failure of the device
// layer ends in one fixed message box, and only the first is ever shown.
class AppFramework
{
  public:
    // Window styles as the frame keeps them: a captioned, minimizable window and
    // a bare full-screen one.
    static constexpr uint32_t kWindowedStyle = 0x10CA0000u;
    static constexpr uint32_t kFullscreenStyle = 0x90080000u;
    static constexpr uint32_t kPopupStyleBit = 0x80000000u;
    // The menu command that closes the game.
    static constexpr unsigned kCommandExit = 40006;

    // Where the real graphics object comes from: the program entry passes the backend's, so the frame itself
    // stays free of any one backend. Without one there is no graphics object unless CreateGraphicsSystem is
    // replaced.
    using GraphicsSystemFactory = std::unique_ptr<GraphicsSystem> (*)();
    explicit AppFramework(GraphicsSystemFactory graphicsFactory = nullptr);
    virtual ~AppFramework();
    AppFramework(const AppFramework&) = delete;
    AppFramework& operator=(const AppFramework&) = delete;

    virtual HResult Create();
    virtual int Run();
    virtual intptr_t MsgProc(Window* window, unsigned message, WParam wParam, LParam lParam);

    void SetScreenSize(int width, int height);
    // Brings a requested size the adapter cannot show (not positive, or beyond its largest
    // mode) to the largest mode within it, else to the smallest mode; a size it can show is kept.
    void FitScreenSizeToModes();
    void SetWindowTitle(const std::string& title);
    HResult ToggleFullscreen();
    HResult ChangeDisplayMode(int width, int height);
    HResult DisplayErrorMsg(HResult code, int type);
    bool HasDisplayMode(int width, int height);

    // The window procedure: hands every message to the one frame of the process.
    static intptr_t StaticWndProc(Window* window, unsigned message, WParam wParam, LParam lParam);

    const char* GetFpsText() const { return fpsText; }
    float GetFramesPerSecond() const { return framesPerSecond; }
    GraphicsDevice* GetDevice() const { return device; }
    Window* GetWindow() const { return window.get(); }
    MessageQueue& GetMessageQueue() { return messages; }

  protected:
    virtual HResult AdjustWindowStyle();
    virtual HResult StartTimer() { return kResultOk; }
    virtual HResult ReservedHook() { return kResultOk; }
    virtual HResult InitDeviceObjects() { return kResultOk; }
    virtual HResult RestoreDeviceObjects() { return kResultOk; }
    virtual HResult FrameMove() { return kResultOk; }
    virtual HResult Render() { return kResultOk; }
    virtual HResult InvalidateDeviceObjects() { return kResultOk; }
    virtual HResult DeleteDeviceObjects() { return kResultOk; }
    virtual HResult FinalCleanup() { return kResultOk; }
    virtual void OnLeftButtonDown() {}
    virtual void OnLeftButtonUp() {}
    virtual bool IsDone() { return false; }
    virtual HResult OnDeactivate();
    virtual HResult OnActivate();

    // Stand-ins for what the operating system hands the frame. Tests replace
    // them to run the frame on a fake graphics object and without a display.
    virtual std::unique_ptr<GraphicsSystem> CreateGraphicsSystem();
    // Makes the window; false when it cannot be made.
    virtual bool CreateAppWindow();
    // The installed graphics-layer version word ((major << 16) + (minor << 8) + letter).
    virtual uint32_t GraphicsLayerVersion();
    virtual int DesktopColorDepth();
    // Where the mouse is in the client area.
    virtual void CursorClientPosition(int& x, int& y);
    // Where the single-instance lock lives.
    virtual std::string InstanceLockPath();

    HResult Render3DEnvironment();
    HResult RunOneFrame();
    HResult Reset3DEnvironment();
    HResult Initialize3DEnvironment();
    void Cleanup3DEnvironment();
    // Create from the graphics object on, and the one way out when any of it throws.
    HResult CreateFromGraphics();
    HResult RecoverFromFailedCreate();
    void BuildPresentParams();
    HResult HandleSizeChange();
    HResult FailedModeChange(HResult result);

    HResult ChooseInitialSettings();
    void LogNoSettings();
    bool FindBestWindowedSettings();
    bool FindBestFullscreenSettings();

    // Closes the window: at once outside a frame; from inside one (a fatal message
    // during a mode change) the close waits in the queue until the frame is over,
    // so no hook finds its objects gone half-way through.
    void SendClose();
    bool HasWindow() const { return windowCreated; }
    void ApplyCursorClip();
    void ReadWindowRects();

    GraphicsSystemFactory graphicsFactory;
    DeviceSettings deviceSettings;
    PresentParameters presentParams;
    std::unique_ptr<GraphicsSystem> graphics;
    GraphicsDevice* device = nullptr;
    InstanceLock instanceLock;
    std::unique_ptr<DeviceEnumeration> enumeration;
    DeviceCaps deviceCaps;
    SurfaceDesc backBufferDesc;

    std::unique_ptr<Window> window;
    bool windowCreated = false;
    uint32_t windowStyle = 0;
    std::string windowTitle = "GAME";
    int screenWidth = 640;
    int screenHeight = 480;
    FrameRect windowRect;
    FrameRect clientRect;

    bool active = false;
    bool vsyncWanted = false;
    bool vsyncInUse = false;
    bool closing = false;
    bool windowed = true;
    bool ready = false;
    bool deviceLost = false;
    bool minimized = false;
    bool maximized = false;
    bool ignoreSizeChange = false;
    bool deviceObjectsCreated = false;
    bool deviceObjectsRestored = false;
    bool showCursor = false;
    bool clipCursorWhenFullscreen = true;
    bool startFullscreen = false;
    bool fullscreenMultiSampleInUse = false;
    bool windowedMultiSampleInUse = false;
    bool fullscreen2SampleAvailable = false;
    bool windowed2SampleAvailable = false;
    bool antialiasSwitchable = false;
    bool fullscreenPermitted = true;
    bool multiSampleWanted = true;
    // False starts a device that cannot switch multisampling per frame without it: the
    // application would otherwise make it again without at its first frame (it sets this from
    // its antialiasing setting, and later changes go through its own remaking of the device).
    bool fixedDeviceStartsMultiSampled = true;

    int consecutiveFailedFrames = 0;
    float framesPerSecond = 0.0f;
    char fpsText[32] = {};
    int framesSinceFpsUpdate = 0;
    double lastFpsUpdateTime = 0.0;

    bool fatalMessageShown = false;
    // WM_CLOSE tears everything down once; later close requests find nothing left.
    bool tornDown = false;
    bool inFrame = false;

    MessageQueue messages;
};
