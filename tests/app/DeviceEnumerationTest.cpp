/*
 * Runs device enumeration, and the frame's choice of starting settings, against a fake graphics
 * object whose adapters each test describes first. Tests of the raw lists build a
 * DeviceEnumeration over the fake and call Enumerate, then read adapters, devices and combos.
 * Tests of the choice hand the fake to a SelectionFrame and call Choose, which enumerates and then
 * fills deviceSettings for both window and full screen. The frame works on its own copy of the
 * fake, so the fake must be complete before the frame is made, and the frame's wishes must be set
 * before Choose.
 */
#include "app/DeviceEnumeration.h"
#include "app/AppFramework.h"
#include "support/FakeGraphicsSystem.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The frame's settings choice run over a fake graphics object, with nothing
// else of the frame started.
class SelectionFrame : public AppFramework
{
  public:
    // Takes the fake by value, so several frames can be made from one fake without touching each
    // other.
    explicit SelectionFrame(FakeGraphicsSystem fake)
    {
        auto owned = std::make_unique<FakeGraphicsSystem>(std::move(fake));
        system = owned.get();
        // The raw pointer is taken before this move, because owned is empty afterwards.
        graphics = std::move(owned);
        // graphics must already hold the fake here, since the enumeration works through that raw
        // pointer. These are the same limits as in MakeEnumeration, so both kinds of test filter
        // alike.
        enumeration = std::make_unique<DeviceEnumeration>(graphics.get(), 320, 240, 5, 0, 16, 4);
        // Differs from the 1024 wide desktop on purpose of comparison: a windowed result of 640 by
        // 480 can only have come from here.
        clientRect = {0, 0, 640, 480};
    }

    // A failed enumeration is returned as it is and nothing is chosen, so its code stays distinct
    // from kNoCompatibleDevices, which comes from the choice.
    HResult Choose()
    {
        const HResult enumerated = enumeration->Enumerate();
        return Failed(enumerated) ? enumerated : ChooseInitialSettings();
    }

    using AppFramework::deviceSettings;
    using AppFramework::enumeration;
    using AppFramework::fixedDeviceStartsMultiSampled;
    using AppFramework::fullscreen2SampleAvailable;
    using AppFramework::fullscreenMultiSampleInUse;
    using AppFramework::multiSampleWanted;
    using AppFramework::startFullscreen;
    using AppFramework::windowed2SampleAvailable;
    using AppFramework::windowedMultiSampleInUse;

    // Not owned: graphics in the base class holds the object, and this pointer is good only as
    // long as it does.
    FakeGraphicsSystem* system = nullptr;
};

// The result keeps using the caller's fake through a pointer, so the fake must outlive it.
DeviceEnumeration MakeEnumeration(FakeGraphicsSystem& fake)
{
    return DeviceEnumeration(&fake, 320, 240, 5, 0, 16, 4);
}

TEST(DeviceEnumerationTest, SmallModesAndNarrowFormatsAreNeverListed)
{
    FakeGraphicsSystem fake;
    // The limits are inclusive: 320 by 240 with five bits in the narrowest channel is kept, while
    // a height of 200, a width of 300 or a four bit channel is each enough to drop a mode.
    fake.adapters[0].modes = {
        {320, 200, 60, PixelFormat::X8R8G8B8}, // too short
        {300, 240, 60, PixelFormat::X8R8G8B8}, // too narrow
        {640, 480, 60, PixelFormat::A4R4G4B4}, // 4 bits a channel
        {640, 480, 60, PixelFormat::R3G3B2},   // 2 bits a channel
        {320, 240, 60, PixelFormat::R5G6B5},   // just enough
        {640, 480, 60, PixelFormat::X8R8G8B8},
    };
    DeviceEnumeration enumeration = MakeEnumeration(fake);
    ASSERT_EQ(enumeration.Enumerate(), kResultOk);
    ASSERT_EQ(enumeration.adapters.size(), 1u);
    const auto& modes = enumeration.adapters[0]->displayModes;
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].format, PixelFormat::R5G6B5);
    EXPECT_EQ(modes[1].width, 640u);
}

TEST(DeviceEnumerationTest, CombosKeepCandidateOrderAndWindowedIntervals)
{
    FakeGraphicsSystem fake;
    fake.adapters[0].modes = {{640, 480, 60, PixelFormat::X8R8G8B8}};
    // D32 leads the candidates so that its absence from the result shows filtering and not just a
    // different order.
    fake.adapters[0].depthFormats = {PixelFormat::D32, PixelFormat::D24S8, PixelFormat::D24X4S4};
    fake.adapters[0].caps.presentationIntervals =
        PresentInterval::kImmediate | PresentInterval::kOne | PresentInterval::kTwo | PresentInterval::kFour;
    DeviceEnumeration enumeration = MakeEnumeration(fake);
    ASSERT_EQ(enumeration.Enumerate(), kResultOk);
    const auto& combos = enumeration.adapters[0]->devices[0]->combos;
    // A8R8G8B8 and X8R8G8B8 on the 32-bit display, full screen before windowed.
    ASSERT_EQ(combos.size(), 4u);
    // One display format, two back buffer formats and two window states make the four combos. The
    // window state changes fastest, so 0 and 1 share a back buffer format and 2 starts the next
    // one.
    EXPECT_EQ(combos[0]->backBufferFormat, PixelFormat::A8R8G8B8);
    EXPECT_FALSE(combos[0]->windowed);
    EXPECT_TRUE(combos[1]->windowed);
    EXPECT_EQ(combos[2]->backBufferFormat, PixelFormat::X8R8G8B8);

    // D32 has no stencil: only the stencil formats pass the default minimum, in candidate order.
    EXPECT_EQ(combos[0]->depthStencilFormats,
              (std::vector<PixelFormat>{PixelFormat::D24S8, PixelFormat::D24X4S4}));
    // kDefault is listed although the caps above do not name it, and it comes second, ahead of the
    // counted intervals.
    EXPECT_EQ(combos[0]->presentIntervals,
              (std::vector<uint32_t>{PresentInterval::kImmediate, PresentInterval::kDefault,
                                     PresentInterval::kOne, PresentInterval::kTwo, PresentInterval::kFour}));
    // The caps report kTwo and kFour here as well, but a windowed combo leaves them out.
    EXPECT_EQ(combos[1]->presentIntervals,
              (std::vector<uint32_t>{PresentInterval::kImmediate, PresentInterval::kDefault,
                                     PresentInterval::kOne}));
}

TEST(DeviceEnumerationTest, VertexProcessingFollowsTheCaps)
{
    // Each list runs from the most capable type down, and software ends every one of them, so a
    // device with no caps still has one way to work.
    const struct
    {
        uint32_t devCaps;
        std::vector<VertexProcessingType> expected;
    } cases[] = {
        {0, {VertexProcessingType::Software}},
        {DevCap::kHardwareTransformAndLight,
         {VertexProcessingType::Hardware, VertexProcessingType::Software}},
        {DevCap::kHardwareTransformAndLight | DevCap::kPureDevice,
         {VertexProcessingType::PureHardware, VertexProcessingType::Hardware,
          VertexProcessingType::Software}},
        // Pure device support means nothing without hardware transform.
        {DevCap::kPureDevice, {VertexProcessingType::Software}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.devCaps);
        FakeGraphicsSystem fake;
        fake.adapters[0].caps.devCaps = c.devCaps;
        DeviceEnumeration enumeration = MakeEnumeration(fake);
        ASSERT_EQ(enumeration.Enumerate(), kResultOk);
        EXPECT_EQ(enumeration.adapters[0]->devices[0]->combos[0]->vertexProcessingTypes, c.expected);
    }
    // PureHardware combines two bits, 0x40 and 0x10, where Software is a single one. A value
    // forced in by a cast, such as 7 below, gives no flags.
    EXPECT_EQ(BehaviorFlagsFor(VertexProcessingType::PureHardware), 0x50u);
    EXPECT_EQ(BehaviorFlagsFor(VertexProcessingType::Software), 0x20u);
    EXPECT_EQ(BehaviorFlagsFor(static_cast<VertexProcessingType>(7)), 0u);
}

TEST(DeviceEnumerationTest, FailedCapsQueryEndsEnumerationWithItsCode)
{
    FakeGraphicsSystem fake;
    // The second adapter is the one that fails, so the test can see what happens to the one read
    // before it.
    fake.adapters.push_back(FakeGraphicsSystem::Adapter{});
    fake.adapters[1].capsResult = kDeviceErrorNotAvailable;
    DeviceEnumeration enumeration = MakeEnumeration(fake);
    EXPECT_EQ(enumeration.Enumerate(), kDeviceErrorNotAvailable);
    // The first adapter stays listed after the failure and the failing one is not added, so a
    // caller must look at the result code and not at the list alone.
    EXPECT_EQ(enumeration.adapters.size(), 1u);

    // A null graphics object is answered with a plain failure when Enumerate runs; building the
    // enumeration with it is allowed.
    DeviceEnumeration noGraphics(nullptr, 320, 240, 5, 0, 16, 4);
    EXPECT_EQ(noGraphics.Enumerate(), kResultFail);
}

TEST(DeviceEnumerationTest, DepthOnlyCardPassesOnlyAfterTheStencilRetry)
{
    FakeGraphicsSystem fake;
    // D16 has no stencil bits, so nothing passes the starting minimum of four.
    fake.adapters[0].depthFormats = {PixelFormat::D16};
    SelectionFrame frame(fake);
    ASSERT_EQ(frame.Choose(), kResultOk);
    // The retry lowers the minimum in the shared constraints and leaves it there, so 0 here proves
    // the first pass found nothing.
    EXPECT_EQ(frame.enumeration->constraints.minStencilBits, 0);
    EXPECT_TRUE(frame.deviceSettings.IsWindowed);
    EXPECT_EQ(frame.deviceSettings.windowed.depthStencilFormat, PixelFormat::D16);
}

TEST(DeviceEnumerationTest, FifteenBitDepthNeverQualifies)
{
    FakeGraphicsSystem fake;
    // D15S1 fails on depth, 15 bits against the required 16. Dropping the stencil demand cannot
    // help, so the choice ends with an error.
    fake.adapters[0].depthFormats = {PixelFormat::D15S1};
    SelectionFrame frame(fake);
    EXPECT_EQ(frame.Choose(), AppError::kNoCompatibleDevices);
}

TEST(DeviceEnumerationTest, WindowedChoicePrefersTheUnconvertedDesktopFormat)
{
    FakeGraphicsSystem fake;
    SelectionFrame frame(fake);
    ASSERT_EQ(frame.Choose(), kResultOk);
    const WindowedDeviceSettings& w = frame.deviceSettings.windowed;
    ASSERT_NE(w.combo, nullptr);
    EXPECT_TRUE(w.combo->windowed);
    EXPECT_EQ(w.combo->adapterFormat, PixelFormat::X8R8G8B8);
    // A8R8G8B8 combos are listed earlier, as the combo order test shows, yet the one whose back
    // buffer equals the display format wins.
    EXPECT_EQ(w.combo->backBufferFormat, PixelFormat::X8R8G8B8);
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.height, 480);
    // The display mode describes the desktop, while width and height above describe the client
    // area.
    EXPECT_EQ(w.displayMode.width, 1024u);
    EXPECT_EQ(w.depthStencilFormat, PixelFormat::D24S8);
    EXPECT_EQ(w.presentInterval, PresentInterval::kDefault);
    // Full screen settings are filled in even though the frame starts windowed, and they take a
    // different interval.
    EXPECT_EQ(frame.deviceSettings.fullscreen.presentInterval, PresentInterval::kImmediate);
}

TEST(DeviceEnumerationTest, MultisamplingNotWantedKeepsNoneButRecordsTwoSamples)
{
    // Four samples on offer still give two, never four. The last column follows the card alone:
    // the first row does not want multisampling but still records that two samples could be had.
    const struct
    {
        bool wanted;
        uint32_t maxSamples;
        MultiSampleType expected;
        bool available;
    } cases[] = {
        {false, 4, MultiSampleType::None, true},
        {true, 4, MultiSampleType::Samples2, true},
        {true, 0, MultiSampleType::None, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wanted);
        FakeGraphicsSystem fake;
        fake.adapters[0].maxSamples = c.maxSamples;
        SelectionFrame frame(fake);
        // Has to be set before Choose, which reads it while picking the sample count.
        frame.multiSampleWanted = c.wanted;
        ASSERT_EQ(frame.Choose(), kResultOk);
        EXPECT_EQ(frame.deviceSettings.windowed.multiSampleType, c.expected);
        EXPECT_EQ(frame.deviceSettings.fullscreen.multiSampleType, c.expected);
        EXPECT_EQ(frame.windowed2SampleAvailable, c.available);
        EXPECT_EQ(frame.fullscreen2SampleAvailable, c.available);
        // The in-use flags follow the type that was picked, not the wish: with no samples on offer
        // they are false even when wanted.
        EXPECT_EQ(frame.windowedMultiSampleInUse, c.expected == MultiSampleType::Samples2);
        EXPECT_EQ(frame.fullscreenMultiSampleInUse, c.expected == MultiSampleType::Samples2);
    }
}

TEST(DeviceEnumerationTest, ADeviceThatCannotSwitchMultisamplingStartsWithoutItWhenAsked)
{
    const struct
    {
        const char* what;
        bool switchable, startsMultiSampled;
        MultiSampleType expected;
    } cases[] = {
        {"fixed, asked to start without", false, false, MultiSampleType::None},
        {"fixed, asked to start with", false, true, MultiSampleType::Samples2},
        {"switchable keeps it either way", true, false, MultiSampleType::Samples2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeGraphicsSystem fake;
        fake.adapters[0].maxSamples = 4;
        // This cap is what marks a device as unable to switch multisampling. It is added to the
        // other raster caps, not put in their place.
        if (!c.switchable)
            fake.adapters[0].caps.rasterCaps |= RasterCap::kStretchBltMultiSample;
        SelectionFrame frame(fake);
        // Matters only for a fixed device: the last row leaves it false and still gets two
        // samples.
        frame.fixedDeviceStartsMultiSampled = c.startsMultiSampled;
        ASSERT_EQ(frame.Choose(), kResultOk);
        EXPECT_EQ(frame.deviceSettings.windowed.multiSampleType, c.expected);
        EXPECT_EQ(frame.deviceSettings.fullscreen.multiSampleType, c.expected);
        // Two samples stay on offer, so turning antialiasing on later makes the device again with them.
        EXPECT_TRUE(frame.windowed2SampleAvailable);
        // Choose rewrites the wish itself. In the first row it ends up false, so the wish agrees
        // with the device that was made.
        EXPECT_EQ(frame.multiSampleWanted, c.expected == MultiSampleType::Samples2);
    }
}

// One row of the mode table: what the card lists, the size asked for and the mode that must come
// out. The order of modes matters, because fallbacks go by position in the list.
struct ModeCase
{
    const char* name;
    std::vector<DisplayMode> modes;
    int width, height;
    DisplayMode expected;
};

TEST(DeviceEnumerationTest, FullscreenModeFallsBackByWidthThenFirstMode)
{
    const PixelFormat x = PixelFormat::X8R8G8B8;
    const PixelFormat r = PixelFormat::R5G6B5;
    // For an exact size the desktop's 60 Hz beats a faster 85; without a 60 Hz entry the highest
    // rate wins, 85 over 70 and 72. If 1280 by 1024 is missing, the last 1280 wide entry, 1280 by
    // 720, is taken. If no width fits, the first entry of the format is taken.
    const std::vector<ModeCase> cases = {
        {"exact at desktop refresh",
         {{800, 600, 75, x}, {800, 600, 60, x}, {800, 600, 85, x}},
         800,
         600,
         {800, 600, 60, x}},
        {"exact at highest refresh",
         {{800, 600, 70, x}, {800, 600, 85, x}, {800, 600, 72, x}},
         800,
         600,
         {800, 600, 85, x}},
        {"missing size: last of the width",
         {{640, 480, 60, x}, {1280, 960, 60, x}, {1280, 720, 60, x}},
         1280,
         1024,
         {1280, 720, 60, x}},
        {"no such width: first mode", {{640, 480, 60, x}, {800, 600, 60, x}}, 1920, 1200, {640, 480, 60, x}},
        {"other formats ignored", {{1024, 768, 60, r}, {640, 480, 60, x}}, 1024, 768, {640, 480, 60, x}},
        // The requested size wins over a later mode that only shares its width.
        {"exact size beats same width",
         {{1280, 1024, 75, x}, {1280, 960, 60, x}},
         1280,
         1024,
         {1280, 1024, 75, x}},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeGraphicsSystem fake;
        fake.adapters[0].modes = c.modes;
        // Fixes the format and the refresh rate that the rows are matched against; 1024 by 768
        // itself plays no part unless a row asks for it.
        fake.adapters[0].desktop = {1024, 768, 60, x};
        SelectionFrame frame(fake);
        frame.SetScreenSize(c.width, c.height);
        frame.startFullscreen = true;
        ASSERT_EQ(frame.Choose(), kResultOk);
        EXPECT_FALSE(frame.deviceSettings.IsWindowed);
        const DisplayMode& got = frame.deviceSettings.fullscreen.displayMode;
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.refreshRate, c.expected.refreshRate);
        EXPECT_EQ(got.format, c.expected.format);
    }
}

TEST(DeviceEnumerationTest, NoWindowedCombinationFallsBackToFullscreen)
{
    FakeGraphicsSystem fake;
    // A 16-bit desktop on a card that only draws 32-bit back buffers: nothing windowed.
    fake.adapters[0].desktop = {1024, 768, 60, PixelFormat::R5G6B5};
    fake.adapters[0].backBufferFormats = {PixelFormat::X8R8G8B8};
    // The frame copies the fake, so the second frame below starts from the same card.
    SelectionFrame frame(fake);
    frame.startFullscreen = true;
    ASSERT_EQ(frame.Choose(), kResultOk);
    EXPECT_FALSE(frame.deviceSettings.IsWindowed);

    // Without the wish for full screen there is nothing to start with.
    SelectionFrame windowedOnly(fake);
    // The first half shows that this card does have a full screen combo, so the error comes from
    // startFullscreen being left off.
    EXPECT_EQ(windowedOnly.Choose(), AppError::kNoCompatibleDevices);
}

TEST(DeviceEnumerationTest, HasDisplayModeAnswersForTheFullscreenFormat)
{
    const PixelFormat x = PixelFormat::X8R8G8B8;
    FakeGraphicsSystem fake;
    fake.adapters[0].modes = {
        {800, 600, 85, x}, {1024, 700, 85, x}, {1024, 768, 70, x}, {1280, 1024, 60, PixelFormat::R5G6B5}};
    fake.adapters[0].desktop = {1024, 768, 75, x};
    // Both formats can be drawn, so the 5-6-5 mode is not missed merely because the card has no
    // use for it.
    fake.adapters[0].backBufferFormats = {PixelFormat::X8R8G8B8, PixelFormat::R5G6B5};
    SelectionFrame frame(fake);
    // Must come first: it settles the full screen format that the questions below are answered
    // for.
    ASSERT_EQ(frame.Choose(), kResultOk);
    EXPECT_TRUE(frame.HasDisplayMode(800, 600));
    // Present at neither the desktop rate nor above a same-width mode's rate: still there.
    EXPECT_TRUE(frame.HasDisplayMode(1024, 768));
    // Width 1024 and height 600 both occur in the list, but not in one mode, so the pair is
    // refused.
    EXPECT_FALSE(frame.HasDisplayMode(1024, 600));
    EXPECT_FALSE(frame.HasDisplayMode(1280, 1024)); // only in another format
    EXPECT_FALSE(frame.HasDisplayMode(1600, 1200));
}

} // namespace
