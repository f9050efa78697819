/*
 * Drives the game's window, graphics device and main loop, leaving the game's own work to virtual
 * hooks. Create checks the machine, lists the display modes, makes the window and builds the
 * device; Run then drains messages and draws a frame whenever the queue is empty. Device objects
 * have two flags, created and restored, which decide what must be undone before a reset or at the
 * end. Closing from inside a frame is queued and otherwise happens at once, and both ways meet in
 * the kClose branch of MsgProc, which tears everything down once.
 */
#include "app/AppFramework.h"

#include "app/DirectXVersion.h"
#include "app/FrameTimer.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/WindowControl.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace
{

// The frame that StaticWndProc forwards to. The constructor sets it, so with several frames the
// one built last receives the messages.
AppFramework* g_frame = nullptr;
constexpr const char* kExitSuffix = "\n\nThis game will now exit.";
// Where the upgrade message sends players whose graphics layer is too old.
constexpr const char* kUpgradeAddress = "http://www.microsoft.com/directx";
constexpr const char* kLockFileName = "DornTheGame.lock";
// Graphics layers older than this cannot be trusted with full screen.
constexpr uint32_t kFullscreenLayerVersion = 0x90000;
// A lost device is polled this often while it waits to come back.
constexpr unsigned kLostDeviceSleepMs = 100;
// While the frame may not draw (a mode change failed and the window is on its
// way out) the loop still drains messages, but without spinning a core.
constexpr unsigned kIdleSleepMs = 10;

std::string ToUpper(std::string text)
{
    // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
    // char above 127 can be.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Maps a failure code to text with static lifetime, so callers need not free or copy it. An
// unlisted code gets the general text, so the result is never null.
const char* AppErrorText(HResult code)
{
    // The codes have their top bit set, so they are compared as unsigned values to match the case
    // labels.
    switch (static_cast<uint32_t>(code))
    {
    case 0x82000001u:
        return "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
               "correctly installed on your\nsystem.";
    case 0x82000003u:
        return "Could not find any compatible Direct3D\ndevices.";
    case 0x82000004u:
        return "This game cannot run in a desktop\nwindow with the current display settings.\nPlease change "
               "your "
               "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.";
    case 0x82000005u:
        return "No hardware-accelerated Direct3D devices\nwere found.";
    case 0x82000006u:
        return "This game requires functionality that is\nnot available on your Direct3D "
               "hardware\naccelerator.";
    case 0x82000007u:
        return "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is "
               "running "
               "to see a\nlist of available devices and modes.";
    case 0x82000008u:
        return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop "
               "display "
               "settings.\n";
    case 0x82000009u:
        return "This game requires functionality that is\nnot available on your Direct3D "
               "hardware\naccelerator with "
               "the current desktop display\nsettings.\n";
    case 0x8200000Au:
        return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    case 0x8200000Bu:
        return "Could not load required media.";
    case 0x8200000Cu:
        return "Could not reset the Direct3D device.";
    case 0x8200000Du:
        return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but "
               "your\ncomputer "
               "only has a reduced-functionality reference device\ninstalled.  \n";
    case 0x80070002u:
        return "Could not load required media.";
    case 0x8007000Eu:
        return "Not enough memory.";
    case 0x8876017Cu:
        return "Not enough video memory.";
    case 0x88760827u:
        return "A serious problem occured inside the display driver.";
    default:
        return "Application Error";
    }
}

AppFramework::AppFramework(GraphicsSystemFactory graphicsFactory) : graphicsFactory(graphicsFactory)
{
    g_frame = this;
}

// Releases a device that was not closed through the message path. The object hooks are not run
// here: by now the derived part is destroyed, and a virtual call would reach only the base
// versions. The release happens before the members are destroyed, so the graphics object still
// exists at that point.
AppFramework::~AppFramework()
{
    if (device)
    {
        device->Release();
        device = nullptr;
    }
    // A frame built later may have taken over the pointer, and destroying this one must not cut
    // that frame off from its messages.
    if (g_frame == this)
        g_frame = nullptr;
}

intptr_t AppFramework::StaticWndProc(Window* window, unsigned message, WParam wParam, LParam lParam)
{
    if (!g_frame)
        return 0;
    return g_frame->MsgProc(window, message, wParam, lParam);
}

void AppFramework::SetScreenSize(int width, int height)
{
    screenWidth = width;
    screenHeight = height;
}

// Works from the first adapter's modes only and leaves the size alone when there are none. With
// modes 640x480, 800x600 and 1024x768, a request for 900x700 is kept because it is inside the
// largest extents. 2000x700 is too wide and becomes 800x600, the largest mode that fits in it. 0x0
// contains no mode and becomes 640x480.
void AppFramework::FitScreenSizeToModes()
{
    if (!enumeration || enumeration->adapters.empty() || enumeration->adapters.front()->displayModes.empty())
        return;
    const std::vector<DisplayMode>& modes = enumeration->adapters.front()->displayModes;
    // The widest and tallest values are gathered separately and may come from different modes.
    int64_t widest = 0, tallest = 0;
    for (const DisplayMode& mode : modes)
    {
        widest = std::max<int64_t>(widest, mode.width);
        tallest = std::max<int64_t>(tallest, mode.height);
    }
    if (screenWidth > 0 && screenHeight > 0 && screenWidth <= widest && screenHeight <= tallest)
        return;
    const DisplayMode* best = nullptr;
    const DisplayMode* smallest = nullptr;
    // The product is formed in 64 bits so that large dimensions cannot overflow it.
    const auto area = [](const DisplayMode& m) { return static_cast<uint64_t>(m.width) * m.height; };
    for (const DisplayMode& mode : modes)
    {
        if (!smallest || area(mode) < area(*smallest))
            smallest = &mode;
        // The comparison is signed, so a negative request contains no mode instead of turning into
        // a huge unsigned size.
        const bool within = static_cast<int64_t>(mode.width) <= screenWidth &&
                            static_cast<int64_t>(mode.height) <= screenHeight;
        if (within && (!best || area(mode) > area(*best)))
            best = &mode;
    }
    // The mode list is not empty here, so smallest is set even when no mode fits the request.
    const DisplayMode& chosen = best ? *best : *smallest;
    screenWidth = static_cast<int>(chosen.width);
    screenHeight = static_cast<int>(chosen.height);
}

// The title is kept even without a window: CreateAppWindow uses it later, and the fatal message
// boxes take it as their caption.
void AppFramework::SetWindowTitle(const std::string& title)
{
    windowTitle = title;
    if (window)
        window->SetTitle(title);
}

// Returns null when no factory was given; CreateFromGraphics treats that as a fatal failure.
std::unique_ptr<GraphicsSystem> AppFramework::CreateGraphicsSystem()
{
    return graphicsFactory ? graphicsFactory() : nullptr;
}

bool AppFramework::CreateAppWindow()
{
    window = Window::Create(windowTitle, screenWidth, screenHeight);
    if (!window)
    {
        LogLine("Cannot open the game window: " + Window::LastError());
        return false;
    }
    // HasWindow reads this flag, and the failure paths send a close only when it is set.
    windowCreated = true;
    return true;
}

uint32_t AppFramework::GraphicsLayerVersion()
{
    uint32_t version = 0;
    char text[10] = {};
    // A version that cannot be read is no reason to refuse full screen.
    if (Failed(GetDirectXVersion(&version, text, sizeof(text))))
        return kFullscreenLayerVersion;
    return version;
}

void AppFramework::CursorClientPosition(int& x, int& y)
{
    GetCursorClientPosition(window.get(), x, y);
}

int AppFramework::DesktopColorDepth()
{
    return DesktopBitsPerPixel();
}

std::string AppFramework::InstanceLockPath()
{
    return ProgramDirectory() + kLockFileName;
}

// Outside a frame, the graphics object, the enumeration and the device are gone when this returns,
// so a caller must not use pointers into them afterwards.
void AppFramework::SendClose()
{
    if (inFrame)
    {
        // Set at once, although the close itself waits, so that Run starts no further frame before
        // the queued message is handled.
        closing = true;
        messages.Post({msg::kClose, 0, 0});
        return;
    }
    // Called directly rather than through the queue. MsgProc is virtual, so an override sees this
    // close too.
    MsgProc(window.get(), msg::kClose, 0, 0);
}

// Refreshes both rectangles from the real window. Without a window they describe the requested
// screen size placed at 0,0.
void AppFramework::ReadWindowRects()
{
    int x = 0, y = 0, w = screenWidth, h = screenHeight;
    if (window)
    {
        window->GetPosition(x, y);
        window->GetClientSize(w, h);
    }
    // The frame's window has no decorations it must account for: the window
    // rectangle is the client area placed on the desktop.
    windowRect = {x, y, x + w, y + h};
    clientRect = {0, 0, w, h};
}

// Runs the checks that need no graphics object first, then hands over to CreateFromGraphics. A
// failure before that point has nothing of the device layer to undo.
HResult AppFramework::Create()
{
    // An old graphics layer outside the one system known to cope keeps the game
    // windowed.
    if (GraphicsLayerVersion() < kFullscreenLayerVersion)
        fullscreenPermitted = false;

    // Single instance. The lock lives in the program folder and dies with the
    // process, so a crash never blocks the next start.
    if (instanceLock.Acquire(InstanceLockPath()) == InstanceLock::Result::HeldByAnother)
    {
        // Only a lock held by another instance stops the start; any other result of Acquire lets
        // it go on.
        if (HasWindow())
            SendClose();
        return kResultFail;
    }

    const int depth = DesktopColorDepth();
    // Refuses depths below 16 and exactly 24: a desktop at 8 or 24 bits is turned away, one at 16
    // or 32 passes.
    if (depth < 16 || depth == 24)
    {
        ShowMessageBox(
            "This game must be run in 16- or 32-bit color mode. Please change your desktop color depth "
            "and try again.",
            windowTitle);
        if (HasWindow())
            SendClose();
        return kResultFail;
    }

    // From here on a failure anywhere, even one the standard library raises (memory running
    // out while the adapters are listed or the device objects are made), ends in one clean
    // close with a message, never in a half-made window.
    try
    {
        return CreateFromGraphics();
    }
    catch (...)
    {
        return RecoverFromFailedCreate();
    }
}

// Undoes whatever part of the start had been reached when the exception came, then shows one
// message. Each step accepts things that were never made.
HResult AppFramework::RecoverFromFailedCreate()
{
    ready = false;
    // A full-screen device could hide the message box, so the window leaves full screen before
    // anything is shown.
    if (device && !windowed)
    {
        windowed = true;
        if (window)
            window->SetFullscreen(false, 0, 0);
    }
    // The device goes first, while the graphics object that made it still exists. The settings are
    // cleared before the enumeration because they hold pointers into it.
    Cleanup3DEnvironment();
    deviceSettings = DeviceSettings{};
    enumeration.reset();
    graphics.reset();
    // A layer that is too old gets upgrade advice instead of the general text about Direct3D.
    if (GraphicsLayerVersion() < kFullscreenLayerVersion)
    {
        ShowMessageBox(
            std::string("\nTo play this game, you need DirectX 9.0 or higher.\nDownload a new version of "
                        "DirectX from ") +
                kUpgradeAddress + " and launch the game again.",
            "DirectX Upgrade");
        if (HasWindow())
            SendClose();
        return kResultFail;
    }
    // The cleanup above can itself show the message about a non-zero reference count; in that case
    // no second box follows.
    if (fatalMessageShown)
        return AppError::kNoGraphicsObject;
    fatalMessageShown = true;
    ShowMessageBox(std::string(AppErrorText(AppError::kNoGraphicsObject)) + kExitSuffix, windowTitle);
    if (HasWindow())
        SendClose();
    return kResultFail;
}

// The steps depend on each other: the enumeration needs the graphics object, fitting the size
// needs the enumeration, the window needs the fitted size, and the device needs the window, its
// rectangles and the chosen settings. Each failure releases what was made before it and reports
// through a fatal message.
HResult AppFramework::CreateFromGraphics()
{
    graphics = CreateGraphicsSystem();
    if (!graphics)
    {
        if (fatalMessageShown)
            return AppError::kNoGraphicsObject;
        fatalMessageShown = true;
        ShowMessageBox(std::string(AppErrorText(AppError::kNoGraphicsObject)) + kExitSuffix, windowTitle);
        if (HasWindow())
            SendClose();
        return kResultFail;
    }

    // Cards whose full-screen modes are known to misbehave start windowed.
    AdapterIdentifier identifier;
    if (graphics->GetAdapterCount() > 0 && Succeeded(graphics->GetAdapterIdentifier(0, 0, identifier)))
    {
        // The description is a fixed character array. Terminating it by force keeps the conversion
        // to a string from reading past its end.
        identifier.description[sizeof(identifier.description) - 1] = '\0';
        // The names in the list are in capitals, so raising the description makes the substring
        // search ignore case.
        const std::string description = ToUpper(identifier.description);
        for (const char* card : {"MATROX MILLENNIUM G400", "DIAMOND VIPER II Z200", "3DFX VOODOO", "VOODOO3"})
            if (description.find(card) != std::string::npos)
                fullscreenPermitted = false;
    }
    // Permission may have been withdrawn here or earlier in Create because of the layer version;
    // either way a wish to start in full screen is dropped.
    if (!fullscreenPermitted)
        startFullscreen = false;

    enumeration = std::make_unique<DeviceEnumeration>(graphics.get(), 320, 240, 5, 0, 16, 4);
    HResult result = enumeration->Enumerate();
    if (Failed(result))
    {
        // The enumeration was built on a raw pointer to the graphics object, so it is destroyed
        // first.
        enumeration.reset();
        graphics.reset();
        return DisplayErrorMsg(result, 1);
    }

    // A size from a hand-edited settings file must not make every start fail.
    FitScreenSizeToModes();
    if (!HasWindow())
    {
        if (!CreateAppWindow())
        {
            enumeration.reset();
            graphics.reset();
            return DisplayErrorMsg(AppError::kNoGraphicsObject, 1);
        }
        windowStyle = kWindowedStyle;
    }
    // The rectangles must be current before the device is made: BuildPresentParams takes the
    // windowed back buffer size from clientRect.
    ReadWindowRects();

    result = ChooseInitialSettings();
    if (Succeeded(result))
        result = StartTimer();
    if (Succeeded(result))
        result = Initialize3DEnvironment();
    if (Failed(result))
    {
        // Cleanup may already have run through a fatal message's close.
        if (!tornDown)
        {
            enumeration.reset();
            graphics.reset();
        }
        // If a deeper step has already shown its message, this shows nothing and only passes the
        // code on.
        return DisplayErrorMsg(result, 1);
    }

    // The rate is counted from the first frame on: measured from the clock's own
    // origin, the first frame would report a meaningless rate near zero.
    lastFpsUpdateTime = FrameTimer(kTimerGetAbsoluteTime);
    // Set last, because Run draws no frame until it is true.
    ready = true;
    ShowSystemCursor(showCursor);
    return kResultOk;
}

// Creates the device from the chosen settings and runs the two construction hooks,
// InitDeviceObjects and then RestoreDeviceObjects. When a hook fails, its counterpart is called at
// once and the device is released.
HResult AppFramework::Initialize3DEnvironment()
{
    DeviceInfo* deviceInfo = deviceSettings.Device();
    DeviceCombo* combo = deviceSettings.Combo();
    if (!deviceInfo || !combo)
        return AppError::kNoCompatibleDevices;
    // Must be copied before the parameters are built, since BuildPresentParams branches on
    // windowed but also reads the settings through IsWindowed, and the two have to agree.
    windowed = deviceSettings.IsWindowed;
    AdjustWindowStyle();
    BuildPresentParams();

    if (deviceInfo->caps.primitiveMiscCaps & PrimitiveMiscCap::kNullReference)
    {
        DisplayErrorMsg(AppError::kNullRefDevice, 0);
        // The warning is fatal: its close may already have torn down the
        // graphics object and the enumeration this device record lives in.
        if (tornDown || closing)
            return kResultFail;
    }

    const uint32_t behavior = BehaviorFlagsFor(deviceSettings.VertexProcessing());
    // The window takes on its mode before the device is created, using the same size and refresh
    // rate that the parameters ask for.
    if (window)
    {
        if (windowed)
            window->SetFullscreen(false);
        else
            window->SetFullscreen(true, static_cast<int>(presentParams.backBufferWidth),
                                  static_cast<int>(presentParams.backBufferHeight),
                                  static_cast<int>(presentParams.fullScreenRefreshRateHz));
    }
    GraphicsDevice* created = nullptr;
    HResult result = graphics->CreateDevice(combo->adapterOrdinal, deviceInfo->deviceType, window.get(),
                                            behavior, presentParams, &created);
    if (Succeeded(result) && created)
    {
        device = created;
        if (windowed && window)
        {
            window->SetPosition(windowRect.left, windowRect.top);
            window->Show();
        }
        device->GetDeviceCaps(deviceCaps);
        device->GetBackBufferDesc(backBufferDesc);
        ApplyCursorClip();

        result = InitDeviceObjects();
        if (Failed(result))
        {
            // Called directly because deviceObjectsCreated is still false, so Cleanup3DEnvironment
            // would skip this hook. It must cope with objects that were only partly made.
            DeleteDeviceObjects();
        }
        else
        {
            deviceObjectsCreated = true;
            result = RestoreDeviceObjects();
            if (Succeeded(result))
            {
                deviceObjectsRestored = true;
                return kResultOk;
            }
            // The restored flag is still false, so the cleanup below would not invalidate. It does
            // run DeleteDeviceObjects, because the created flag is already set.
            InvalidateDeviceObjects();
        }
        Cleanup3DEnvironment();
    }
    else if (Succeeded(result))
    {
        // A call that reports success but yields no device is turned into a failure, so that no
        // caller goes on without one.
        result = kResultFail;
    }

    if (result != AppError::kMediaNotFound && deviceInfo->deviceType == DeviceType::Hardware)
        return DisplayErrorMsg(result, 1);
    return result;
}

// Rebuilds the parameters from nothing each time. In a window the back buffer follows clientRect;
// in full screen it follows the chosen mode. The caller must therefore have both the rectangles
// and the settings up to date.
void AppFramework::BuildPresentParams()
{
    DeviceCombo* combo = deviceSettings.Combo();
    presentParams = PresentParameters{};
    presentParams.backBufferCount = 1;
    presentParams.multiSampleType = deviceSettings.MultiSample();
    presentParams.swapEffect = SwapEffect::Discard;
    presentParams.deviceWindow = window.get();
    presentParams.windowed = deviceSettings.IsWindowed;
    presentParams.enableAutoDepthStencil = true;
    presentParams.autoDepthStencilFormat = deviceSettings.DepthStencilFormat();
    presentParams.flags = 0;
    // Records the wish these parameters were built for. RunOneFrame compares the two flags, and
    // this assignment is what stops it from resetting again on the next frame.
    vsyncInUse = vsyncWanted;
    // Without a device combination the format stays Unknown instead of reading through a null
    // pointer.
    presentParams.backBufferFormat = combo ? combo->backBufferFormat : PixelFormat::Unknown;
    if (windowed)
    {
        presentParams.backBufferWidth = static_cast<uint32_t>(clientRect.Width());
        presentParams.backBufferHeight = static_cast<uint32_t>(clientRect.Height());
        presentParams.fullScreenRefreshRateHz = 0;
        presentParams.presentationInterval = deviceSettings.Interval();
    }
    else
    {
        presentParams.backBufferWidth = deviceSettings.Mode().width;
        presentParams.backBufferHeight = deviceSettings.Mode().height;
        presentParams.fullScreenRefreshRateHz = deviceSettings.fullscreen.displayMode.refreshRate;
        presentParams.presentationInterval = deviceSettings.Interval();
        DeviceInfo* deviceInfo = deviceSettings.Device();
        // Only a device that can hold the refresh is asked to wait for it.
        if (vsyncInUse && deviceInfo && (deviceInfo->caps.rasterCaps & RasterCap::kDither))
            presentParams.presentationInterval = PresentInterval::kOne;
    }
}

// Run after each device creation and successful reset. In a window it passes false, which lifts a
// confinement left over from full screen.
void AppFramework::ApplyCursorClip()
{
    if (!clipCursorWhenFullscreen)
        return;
    ConfineCursor(window.get(), !windowed);
}

// Handles one message per pass and starts over, so a frame is drawn only when the queue is empty.
// Returns the value carried by the quit message.
int AppFramework::Run()
{
    WindowMessage message;
    // A failed Create may already have closed the window and posted a quit. Looking first, without
    // removing, ends the run before any frame and leaves other messages in place.
    if (messages.Peek(message, false) && message.message == msg::kQuit)
    {
        messages.Peek(message, true);
        return static_cast<int>(message.wParam);
    }
    for (;;)
    {
        if (messages.Peek(message, true))
        {
            if (message.message == msg::kQuit)
                break;
            StaticWndProc(window.get(), message.message, message.wParam, message.lParam);
            continue;
        }
        if (closing)
        {
            SleepMs(kIdleSleepMs);
            continue;
        }
        // The frame still runs after this sleep, because RunOneFrame is what asks whether the
        // device has come back.
        if (deviceLost)
            SleepMs(kLostDeviceSleepMs);
        if (!ready)
        {
            SleepMs(kIdleSleepMs);
            continue;
        }
        if (Failed(Render3DEnvironment()))
        {
            ++consecutiveFailedFrames;
            // The third failed frame in a row ends the game: the count goes 1, 2, 3, and only 3 is
            // above 2. A good frame sets it back to zero, so scattered failures are tolerated.
            if (consecutiveFailedFrames > 2)
            {
                closing = true;
                // The frame is over, so the close is carried out here and now; the next pass then
                // finds the quit message it posted.
                SendClose();
                continue;
            }
        }
        else
        {
            consecutiveFailedFrames = 0;
        }
        // A fatal message inside the frame may already have queued a close, so IsDone is not asked
        // again in that case.
        if (!closing && IsDone())
        {
            closing = true;
            SendClose();
        }
    }
    return static_cast<int>(message.wParam);
}

HResult AppFramework::Render3DEnvironment()
{
    // A missing device counts as a failed frame, so a loop without one ends after three tries.
    if (!device)
        return kResultFail;
    // While this is set, SendClose queues the close instead of destroying the device under a
    // running hook.
    inFrame = true;
    const HResult result = RunOneFrame();
    inFrame = false;
    return result;
}

// Recovers a lost device if need be, then moves the game, draws, measures the rate and presents. A
// failure returned from here goes into the count that Run keeps.
HResult AppFramework::RunOneFrame()
{
    if (deviceLost)
    {
        const HResult cooperative = device->TestCooperativeLevel();
        // Still lost is reported as success. As a failure it would end the game after three polls
        // instead of waiting for the device.
        if (cooperative == kDeviceErrorDeviceLost)
        {
            OnDeactivate();
            return kResultOk;
        }
        if (cooperative == kDeviceErrorDeviceNotReset)
        {
            // The desktop mode may have changed while the device was away, and a windowed back
            // buffer takes its format from the desktop.
            if (windowed && deviceSettings.windowed.adapter)
            {
                DisplayMode desktop;
                if (Succeeded(graphics->GetAdapterDisplayMode(deviceSettings.windowed.adapter->adapterOrdinal,
                                                              desktop)))
                {
                    deviceSettings.windowed.displayMode = desktop;
                    presentParams.backBufferFormat = desktop.format;
                }
            }
            // deviceLost stays set even when the reset works. The next frame asks the device again
            // and clears the flag only if it then reports no failure.
            return Reset3DEnvironment();
        }
        if (Failed(cooperative))
            return cooperative;
        deviceLost = false;
    }

    HResult result = FrameMove();
    if (Failed(result))
        return result;
    // A minimized game is still moved on but not drawn.
    if (!minimized)
    {
        result = Render();
        if (Failed(result))
            return result;
    }

    const double now = FrameTimer(kTimerGetAbsoluteTime);
    ++framesSinceFpsUpdate;
    // The rate is averaged over more than one second, which also keeps the divisor above zero. 61
    // frames in 1.02 seconds give about 59.8, shown as "FPS : 59.80".
    if (now - lastFpsUpdateTime > 1.0)
    {
        framesPerSecond = static_cast<float>(framesSinceFpsUpdate / (now - lastFpsUpdateTime));
        framesSinceFpsUpdate = 0;
        lastFpsUpdateTime = now;
        std::snprintf(fpsText, sizeof(fpsText), "FPS : %.02f", static_cast<double>(framesPerSecond));
    }

    // The loss is only noted here; the next frame takes the recovery branch at its top.
    if (device->Present() == kDeviceErrorDeviceLost)
        deviceLost = true;

    // Applies a changed vsync wish between frames, as it needs a reset. While the device is lost
    // the change waits, because the flags still differ after recovery.
    if (!deviceLost && vsyncWanted != vsyncInUse && deviceSettings.Device() &&
        (deviceSettings.Device()->caps.rasterCaps & RasterCap::kDither))
    {
        BuildPresentParams();
        result = Reset3DEnvironment();
        if (Failed(result))
            return result;
    }
    return kResultOk;
}

// Resets the existing device to presentParams, which the caller must have filled in. The
// restorable objects are released before the reset and made again after it; those from
// InitDeviceObjects are kept.
HResult AppFramework::Reset3DEnvironment()
{
    if (!device)
        return kResultFail;
    if (deviceObjectsRestored)
    {
        // Cleared before the hook, so that a retry after a failed reset does not invalidate the
        // same objects twice.
        deviceObjectsRestored = false;
        InvalidateDeviceObjects();
    }
    if (window)
    {
        if (presentParams.windowed)
            window->SetFullscreen(false);
        else
            window->SetFullscreen(true, static_cast<int>(presentParams.backBufferWidth),
                                  static_cast<int>(presentParams.backBufferHeight),
                                  static_cast<int>(presentParams.fullScreenRefreshRateHz));
    }
    HResult result = device->Reset(presentParams);
    if (Failed(result))
        return result;
    // Size and format may differ after the reset, so the stored description is read again before
    // the restore hook runs.
    device->GetBackBufferDesc(backBufferDesc);
    if (showCursor)
        ShowSystemCursor(true);
    ApplyCursorClip();

    result = RestoreDeviceObjects();
    if (Failed(result))
    {
        ShowMessageBox("FAILED RESTORE", "Load Error");
        // The restored flag is still false at this point, so nothing later would release what the
        // hook managed to make.
        InvalidateDeviceObjects();
        return result;
    }
    deviceObjectsRestored = true;
    return kResultOk;
}

// Undoes the construction in reverse: invalidate, delete, release. The flags limit it to the
// stages that were reached, and without a device it does nothing, so it may be called repeatedly.
void AppFramework::Cleanup3DEnvironment()
{
    if (!device)
        return;
    if (deviceObjectsRestored)
    {
        deviceObjectsRestored = false;
        InvalidateDeviceObjects();
    }
    if (deviceObjectsCreated)
    {
        deviceObjectsCreated = false;
        DeleteDeviceObjects();
    }
    GraphicsDevice* released = device;
    // Cleared before the release because the error message below can close the window, which leads
    // back into this method; it then finds no device and returns.
    device = nullptr;
    if (released->Release() > 0)
        DisplayErrorMsg(AppError::kNonZeroRefCount, 1);
}

// Brings the back buffer into line with the window's real client size and resets the device only
// if that size has changed.
HResult AppFramework::HandleSizeChange()
{
    if (ignoreSizeChange)
        return kResultOk;
    const FrameRect oldClient = clientRect;
    ReadWindowRects();
    if (clientRect.Width() == oldClient.Width() && clientRect.Height() == oldClient.Height())
        return kResultOk;
    presentParams.backBufferWidth = static_cast<uint32_t>(clientRect.Width());
    presentParams.backBufferHeight = static_cast<uint32_t>(clientRect.Height());
    // Keeps the frame from counting as ready while its device is being reset.
    ready = false;
    HResult result = kResultOk;
    if (device)
    {
        result = Reset3DEnvironment();
        if (Failed(result))
        {
            if (result != kDeviceErrorOutOfVideoMemory)
                result = AppError::kResetFailed;
            result = DisplayErrorMsg(result, 1);
        }
    }
    ready = true;
    return result;
}

HResult AppFramework::ToggleFullscreen()
{
    // The adapter and device type are noted before the switch, because Combo answers for the other
    // half of the settings once IsWindowed has changed.
    DeviceCombo* before = deviceSettings.Combo();
    const uint32_t oldAdapter = before ? before->adapterOrdinal : 0;
    const DeviceType oldType = before ? before->deviceType : DeviceType::Hardware;

    // Both copies of the mode flag change together, since the parameters and the settings
    // accessors each read a different one.
    windowed = !windowed;
    deviceSettings.IsWindowed = windowed;
    ready = false;
    ignoreSizeChange = true;
    startFullscreen = !windowed;
    AdjustWindowStyle();

    HResult result;
    DeviceCombo* after = deviceSettings.Combo();
    // The reset reuses the existing device, so the other half must name the same adapter and
    // device type. A half without a combination is refused as well.
    if (after && after->adapterOrdinal == oldAdapter && after->deviceType == oldType)
    {
        result = ChooseInitialSettings();
        if (Succeeded(result))
        {
            BuildPresentParams();
            result = Reset3DEnvironment();
        }
    }
    else
    {
        // A switch onto another adapter would need the device objects rebuilt
        // from nothing, which the game does not do: refuse it instead.
        result = AppError::kResetFailed;
    }

    // On failure ready stays false, so Run only drains messages until the close is handled.
    if (Failed(result))
        return FailedModeChange(result);

    ignoreSizeChange = false;
    if (windowed && window)
    {
        // Coming back from full screen, the window gets the requested client size and its
        // remembered position; the rectangles are then read again to match.
        window->SetClientSize(screenWidth, screenHeight);
        window->SetPosition(windowRect.left, windowRect.top);
        window->Show();
        ReadWindowRects();
    }
    FocusWindow(window.get());
    ready = true;
    return kResultOk;
}

// A reset that failed after a mode change leaves the game in a window, where the
// message that ends it can be seen.
HResult AppFramework::FailedModeChange(HResult result)
{
    // Running out of video memory keeps its own code so that the player sees that reason; other
    // failures are reported as a failed reset.
    if (result != kDeviceErrorOutOfVideoMemory)
        result = AppError::kResetFailed;
    ignoreSizeChange = false;
    if (!windowed)
    {
        windowed = true;
        deviceSettings.IsWindowed = true;
        AdjustWindowStyle();
        if (window)
        {
            window->SetFullscreen(false);
            window->SetPosition(windowRect.left, windowRect.top);
            window->Show();
        }
    }
    return DisplayErrorMsg(result, 1);
}

// Fits the request to the adapter, chooses settings for it and resets the device. The size
// actually used can therefore differ from the arguments.
HResult AppFramework::ChangeDisplayMode(int width, int height)
{
    SetScreenSize(width, height);
    FitScreenSizeToModes();
    // Read back because the fitting may have changed the size, and the rest of the method must
    // work with the fitted one.
    width = screenWidth;
    height = screenHeight;
    DeviceCombo* before = deviceSettings.Combo();
    const uint32_t oldAdapter = before ? before->adapterOrdinal : 0;
    const DeviceType oldType = before ? before->deviceType : DeviceType::Hardware;
    if (windowed)
    {
        // The new client size takes effect before the device is reset to it.
        clientRect = {0, 0, width, height};
        // The top left corner stays put: a window at left 100 that becomes 800 wide gets right
        // 900.
        windowRect.right = windowRect.left + width;
        windowRect.bottom = windowRect.top + height;
    }
    AdjustWindowStyle();

    HResult result;
    DeviceCombo* after = deviceSettings.Combo();
    if (after && after->adapterOrdinal == oldAdapter && after->deviceType == oldType)
    {
        result = ChooseInitialSettings();
        if (Succeeded(result))
        {
            // The window is resized before the reset, so that it and the back buffer take the same
            // size.
            if (window && windowed)
                window->SetClientSize(width, height);
            BuildPresentParams();
            result = Reset3DEnvironment();
        }
    }
    else
    {
        result = AppError::kResetFailed;
    }

    if (Failed(result))
        return FailedModeChange(result);
    if (windowed && window)
    {
        window->SetPosition(windowRect.left, windowRect.top);
        window->Show();
    }
    FocusWindow(window.get());
    // If the window did not end up at the size recorded in clientRect, this resets once more to
    // the real one; otherwise it returns without doing anything.
    HandleSizeChange();
    return kResultOk;
}

HResult AppFramework::AdjustWindowStyle()
{
    if (windowed)
    {
        // The popup bit decides about the frame. kWindowedStyle, 0x10CA0000, has the bit
        // 0x80000000 clear and is decorated; kFullscreenStyle, 0x90080000, has it set and is bare.
        SetWindowDecorated(window.get(), (windowStyle & kPopupStyleBit) == 0);
    }
    else
    {
        SetWindowDecorated(window.get(), false);
    }
    return kResultOk;
}

HResult AppFramework::OnDeactivate()
{
    active = false;
    return kResultOk;
}

HResult AppFramework::OnActivate()
{
    active = true;
    return kResultOk;
}

// Shows the first fatal message and closes the game. That first call returns kResultFail; later
// ones stay silent and return the code they were given.
HResult AppFramework::DisplayErrorMsg(HResult code, int /*type*/)
{
    if (fatalMessageShown)
        return code;
    // Set before the box and the close, because the teardown can report a failure of its own and
    // must not open a second box.
    fatalMessageShown = true;
    ShowMessageBox(std::string(AppErrorText(code)) + kExitSuffix, windowTitle);
    if (HasWindow())
        SendClose();
    return kResultFail;
}

// Handles the messages for both Run and SendClose. Zero is the usual answer; a few cases return
// another value to report the message as handled.
intptr_t AppFramework::MsgProc(Window* /*window*/, unsigned message, WParam wParam, LParam lParam)
{
    switch (message)
    {
    case msg::kPaint:
        // Run draws whenever the frame is ready, so a paint request matters only in between. It
        // needs a window mode and complete device objects.
        if (device && !ready && windowed && deviceObjectsCreated && deviceObjectsRestored && !closing)
        {
            // Marks this drawing as a frame too, so that a close requested by Render is queued.
            inFrame = true;
            Render();
            if (device)
                device->Present();
            inFrame = false;
        }
        return 0;
    case msg::kSize:
        if (windowed)
            windowStyle = kWindowedStyle;
        if (wParam == msg::kSizeMinimized)
        {
            // A minimized full-screen game gives the mouse back to the desktop.
            if (clipCursorWhenFullscreen && !windowed)
                ConfineCursor(window.get(), false);
            minimized = true;
            maximized = false;
            OnDeactivate();
        }
        else if (wParam == msg::kSizeMaximized)
        {
            // Maximizing is undone at once. The flag remains so that the restore message which
            // follows is recognized and only clears it.
            RestoreWindow(window.get());
            minimized = false;
            maximized = true;
            OnActivate();
        }
        else if (wParam == msg::kSizeRestored)
        {
            if (maximized)
            {
                maximized = false;
            }
            else if (minimized)
            {
                // Only a return from the minimized state activates the game; a plain size change
                // arrives here with neither flag set and does nothing.
                minimized = false;
                RestoreWindow(window.get());
                OnActivate();
            }
        }
        return 0;
    case msg::kSetFocus:
        OnActivate();
        return 0;
    case msg::kKillFocus:
        OnDeactivate();
        return 0;
    case msg::kClose:
        if (!tornDown)
        {
            // Set before any teardown, because the cleanup can ask for another close, which must
            // then find this branch already taken.
            tornDown = true;
            closing = true;
            ready = false;
            // The device goes before the graphics object that made it, and FinalCleanup runs only
            // after both are gone.
            Cleanup3DEnvironment();
            graphics.reset();
            enumeration.reset();
            // The chosen settings point into the enumeration just deleted.
            deviceSettings = DeviceSettings{};
            FinalCleanup();
            // From here on another instance may start, although this process is still finishing.
            instanceLock.Release();
            if (window)
                window->Hide();
            // Posted last; Run ends when it reads this and returns the 0 given here.
            messages.PostQuit(0);
        }
        return 0;
    case msg::kActivateApp:
        return 0;
    case msg::kMouseMove:
        // The device cursor follows the mouse; positions are in the client area in both modes.
        if (ready && device)
        {
            int x = 0, y = 0;
            CursorClientPosition(x, y);
            device->SetCursorPosition(x, y, 0);
        }
        return 0;
    case msg::kSetCursor:
        // The low word of lParam tells which part of the window the mouse is over; outside the
        // client area the cursor is left alone.
        if (ready && msg::LowWord(static_cast<WParam>(lParam)) == msg::kHitClient)
        {
            if (showCursor)
                return 1;
            ShowSystemCursor(false);
            return 0;
        }
        return 0;
    case msg::kNcHitTest:
        // In full screen each point counts as client area, so no border or caption can be grabbed.
        return windowed ? 0 : msg::kHitClient;
    case msg::kCommand:
        if (msg::LowWord(wParam) == kCommandExit)
        {
            SendClose();
            return 0;
        }
        return 0;
    case msg::kSysCommand:
        if (!windowed)
        {
            // Windows uses the low four bits of this value internally, so they are masked off
            // before comparing: 0xF012 becomes 0xF010.
            switch (wParam & 0xFFF0u)
            {
            case msg::kSysSize:
            case msg::kSysMove:
            case msg::kSysMaximize:
            case msg::kSysKeyMenu:
            case msg::kSysMonitorPower:
                // Reporting these as handled keeps a full-screen game from being moved, resized,
                // interrupted by the menu key or having its monitor switched off.
                return 1;
            default:
                break;
            }
        }
        return 0;
    case msg::kLButtonDown:
        OnLeftButtonDown();
        return 0;
    case msg::kLButtonUp:
        OnLeftButtonUp();
        return 0;
    default:
        return 0;
    }
}
