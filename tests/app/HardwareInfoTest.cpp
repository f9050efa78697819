/*
 * Runs graphics capability detection against an emulated adapter and checks the flags and figures
 * it reports. Detect builds a one-card null graphics system from a configuration, creates a
 * device, lets HardwareInfo examine it and keeps both the findings and the device state left
 * behind. The table-driven tests start from CapableCard, take something away or change the name,
 * and compare the result with an unmodified baseline, so a side effect on an unrelated flag also
 * fails. A message box hook collects warnings in a shared list that is emptied before each fixture
 * test. The last tests cover the processor speed and memory figures, which need no device.
 */
#include "app/HardwareInfo.h"
#include "platform/core/MessageBox.h"
#include "platform/core/SystemInfo.h"
#include "support/TempFolder.h"
#include "tests/support/NullDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Shared at file level because the hook is a plain function pointer and cannot carry a capture.
// SetUp empties it, so counts and indices in a test start from zero.
std::vector<std::string> boxes;
void CaptureBox(const std::string& text, const std::string& title)
{
    boxes.push_back(title + ": " + text);
}

class HardwareInfoTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        boxes.clear();
        SetMessageBoxHook(&CaptureBox);
    }
    // Without this the capturing hook would stay installed for whatever test runs next in the same
    // process.
    void TearDown() override { SetMessageBoxHook(nullptr); }
};

// A capable card: the emulated caps with every optional feature the detection asks about.
NullAdapterConfig CapableCard(const std::string& name = "GENERIC 3D CARD")
{
    NullAdapterConfig card;
    card.description = name;
    card.videoMemoryBytes = 64u << 20;
    // Capability bits are added to the configuration's own defaults with |=, so the features the
    // null device already offers stay on.
    card.caps.textureFilterCaps |= FilterCap::kMipLinear;
    card.caps.textureAddressCaps |= AddressCap::kBorder | AddressCap::kClamp;
    card.caps.maxActiveLights = 8;
    card.caps.maxSimultaneousTextures = 4;
    card.caps.maxTextureBlendStages = 8;
    card.caps.stencilCaps |= StencilCap::kKeep | StencilCap::kIncr | StencilCap::kIncrSat | StencilCap::kDecr;
    card.caps.zCmpCaps |= CmpCap::kLessEqual | CmpCap::kAlways;
    card.caps.alphaCmpCaps |= CmpCap::kGreater;
    card.caps.textureCaps |= TextureCap::kCubeMap | TextureCap::kProjected;
    card.caps.textureOpCaps |= TextureOpCap::kModulateAlphaAddColor | TextureOpCap::kAddSmooth |
                               TextureOpCap::kAddSigned2x | TextureOpCap::kModulate2x |
                               TextureOpCap::kModulate4x | TextureOpCap::kBlendFactorAlpha |
                               TextureOpCap::kDotProduct3;
    card.caps.srcBlendCaps |= BlendCap::kOne;
    card.caps.destBlendCaps |= BlendCap::kOne;
    card.caps.rasterCaps |= RasterCap::kFogTable | RasterCap::kZFog;
    card.caps.maxPointSize = 64.0f;
    card.caps.maxUserClipPlanes = 6;
    // Every trial set-up draws unless a test says otherwise.
    card.validate = [](const DeviceState&, uint32_t* passes)
    {
        // The pass count is an optional output, so a null pointer has to be tolerated here.
        if (passes)
            *passes = 1;
        return kResultOk;
    };
    return card;
}

// The default depth format carries stencil bits, which the stencil shadow flag depends on; a test
// passes D24X8 to take them away.
PresentParameters Presentation(PixelFormat depth = PixelFormat::D24S8)
{
    PresentParameters params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    params.backBufferFormat = PixelFormat::X8R8G8B8;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = depth;
    return params;
}

// Holds copies, so the findings and the final state can be examined after the device has been
// released.
struct Detection
{
    HardwareInfo info;
    DeviceState stateAfter;
};

// Creates the card's device, runs detection on it and releases it again. The same parameters go to
// device creation and to detection, so both see one depth format.
Detection Detect(const NullAdapterConfig& card, PresentParameters params = Presentation())
{
    NullGraphicsSystem system({card});
    GraphicsDevice* device = nullptr;
    Detection result;
    if (Failed(system.CreateDevice(0, DeviceType::Hardware, nullptr, CreateFlag::kHardwareVertexProcessing,
                                   params, &device)) ||
        !device)
    {
        // The fatal assertion macros need a function returning void, so the failure is recorded
        // and an undetected result is returned. The caller carries on with that result, and its
        // later expectations may fail as well.
        ADD_FAILURE() << "the null device could not be made";
        return result;
    }
    result.info.Detect(*device, system, params);
    // The cast holds because the device came from the null system above. The state has to be
    // copied before Release, which may destroy the device.
    result.stateAfter = static_cast<NullDevice*>(device)->GetState();
    device->Release();
    return result;
}

// Lists departures from the baseline as pairs of an index and the value expected there; anything
// not listed must stay equal. An empty list therefore claims that nothing changes.
struct Expected
{
    std::vector<std::pair<int, bool>> flags;
    std::vector<std::pair<int, int>> values;
};

// Every flag and value must match the capable card except the listed ones.
void ExpectOnlyChanges(const HardwareInfo& baseline, const HardwareInfo& info, const Expected& changes)
{
    for (int cap = 0; cap < Cap::Count; ++cap)
    {
        bool expected = baseline.HasCap(cap);
        // The lists are short, so a plain search will do. If an index were listed twice, the later
        // entry would win.
        for (const auto& [index, value] : changes.flags)
        {
            if (index == cap)
                expected = value;
        }
        EXPECT_EQ(info.HasCap(cap), expected) << "flag " << cap;
    }
    for (int value = 0; value < CapValue::Count; ++value)
    {
        int expected = baseline.GetCapValue(value);
        for (const auto& [index, number] : changes.values)
        {
            if (index == value)
                expected = number;
        }
        EXPECT_EQ(info.GetCapValue(value), expected) << "value " << value;
    }
}

// An undetected object answers optimistically for flags, with true, but gives 0 for figures.
// Warnings are not limited to the first query, which is why the video memory is asked for twice.
TEST_F(HardwareInfoTest, QueriesBeforeDetectionWarnEveryTimeAndGiveTheDefaults)
{
    const HardwareInfo info;
    EXPECT_EQ(info.GetAdapterName(), "UNKNOWN");
    for (int cap = 0; cap < Cap::Count; ++cap)
        EXPECT_TRUE(info.HasCap(cap));
    EXPECT_EQ(info.GetCapValue(CapValue::ShadowTextureSize), 0);
    EXPECT_EQ(info.GetVram(), 0);
    EXPECT_EQ(info.GetVram(), 0);
    // One warning per flag, one for the capability value and two for the video memory make
    // Cap::Count + 3. Asking for the adapter name adds none.
    ASSERT_EQ(boxes.size(), Cap::Count + 3u);
    EXPECT_EQ(boxes[0], "DETECTION ERROR: D3D Capability requested before D3D setup completed");
    EXPECT_EQ(boxes[Cap::Count],
              "DETECTION ERROR: D3D Capability Value requested before D3D setup completed");
    EXPECT_EQ(boxes[Cap::Count + 1], "DETECTION ERROR: VRAM requested before D3D setup completed");
}

TEST_F(HardwareInfoTest, CapableCardHasEverythingAndItsOwnFigures)
{
    const Detection d = Detect(CapableCard("Generic 3D Card"));
    const HardwareInfo& info = d.info;
    // The name is stored in upper case, whatever case the driver description uses.
    EXPECT_EQ(info.GetAdapterName(), "GENERIC 3D CARD");
    // The card has 64 << 20 bytes, reported in units of 1 << 20.
    EXPECT_EQ(info.GetVram(), 64);
    EXPECT_FALSE(info.IsIntelCard());
    EXPECT_FALSE(info.IsIntegrated());
    for (int cap = 0; cap < Cap::Count; ++cap)
        EXPECT_TRUE(info.HasCap(cap)) << "flag " << cap;
    // These are the preferred choices: linear mip filtering gives 2 and border addressing gives 4.
    // Cards lacking them fall back to 1 and 3 in the optional-capability test.
    EXPECT_EQ(info.GetCapValue(CapValue::MipFilter), 2);
    EXPECT_EQ(info.GetCapValue(CapValue::ClampAddressMode), 4);
    EXPECT_EQ(info.GetCapValue(CapValue::Lights), 8);
    EXPECT_EQ(info.GetCapValue(CapValue::SimultaneousTextures), 4);
    EXPECT_EQ(info.GetCapValue(CapValue::TextureBlendStages), 8);
    EXPECT_EQ(info.GetCapValue(CapValue::ShadowTextureSize), 1024);
    EXPECT_TRUE(boxes.empty());
}

// Each card here has the full capabilities unless tweaked, so a flag lost without a tweak can come
// only from the adapter name.
TEST_F(HardwareInfoTest, KnownAdaptersLoseWhatTheyMisdraw)
{
    struct Case
    {
        const char* name;
        Expected changes;
        // Optional change to the card itself, for names whose outcome also depends on a
        // capability; an empty function means none.
        std::function<void(NullAdapterConfig&)> tweak = nullptr;
    };
    // Each entry gives the name, then the flags and the values that differ, then the tweak. Word
    // order in a name counts: "ATI RADEON MOBILITY" loses nothing, while "Mobility Radeon 9000"
    // loses cube maps and drops to a 256 shadow texture. The last two entries both report no clip
    // planes, yet the NVIDIA name keeps the flag and the ASUS one loses it. For the 7500, clearing
    // the formats accounts for the render-target flag alone; the two cube map flags go because of
    // the name.
    const std::vector<Case> cases = {
        {"Mobility Radeon 9000",
         {{{Cap::CubeEnvironmentMaps, false}, {Cap::ReflectionSpecularPass, false}},
          {{CapValue::ShadowTextureSize, 256}}}},
        {"MOBILITY RADEON 7500",
         {{{Cap::RenderTargetTextures, false},
           {Cap::CubeEnvironmentMaps, false},
           {Cap::ReflectionSpecularPass, false}},
          {}},
         [](NullAdapterConfig& card) { card.renderTargetFormats.clear(); }},
        {"ATI RADEON MOBILITY", {}},
        {"S3 Graphics SuperSavage/IX", {{{Cap::RenderTargetTextures, false}}, {}}},
        {"S3 GRAPHICS SAVAGE/IX", {{{Cap::RenderTargetTextures, false}}, {}}},
        {"Matrox Millennium G450 DualHead",
         {{{Cap::RenderTargetTextures, false},
           {Cap::ProjectedShadows, false},
           {Cap::ShadowsWithoutProjection, false}},
          {}}},
        {"Matrox Millennium G400",
         {{{Cap::ProjectedShadows, false}, {Cap::ShadowsWithoutProjection, false}}, {}}},
        {"Intel(R) 82810 Graphics Controller",
         {{{Cap::RenderTargetTextures, false},
           {Cap::ProjectedShadows, false},
           {Cap::ShadowsWithoutProjection, false}},
          {}}},
        {"3Dfx Voodoo3",
         {{{Cap::ProjectedShadows, false},
           {Cap::ShadowsWithoutProjection, false},
           {Cap::Dxt1Textures, false},
           {Cap::Dxt2Textures, false},
           {Cap::Dxt3Textures, false}},
          {}}},
        {"Diamond Viper II Z200",
         {{{Cap::StencilShadows, false},
           {Cap::ProjectedShadows, false},
           {Cap::ShadowsWithoutProjection, false},
           {Cap::Dxt1Textures, false},
           {Cap::Dxt2Textures, false},
           {Cap::Dxt3Textures, false}},
          {}}},
        {"Trident CyberBlade XP",
         {{{Cap::StencilShadows, false},
           {Cap::CubeEnvironmentMaps, false},
           {Cap::ReflectionSpecularPass, false}},
          {}}},
        {"AG315-64", {{{Cap::ProjectedTextures, false}}, {}}},
        {"NVIDIA GeForce FX 5200", {{{Cap::UserClipPlanes, false}}, {}}},
        {"NVIDIA Quadro FX 500", {{{Cap::UserClipPlanes, false}}, {}}},
        {"NVIDIA GeForce4 MX 440", {}, [](NullAdapterConfig& card) { card.caps.maxUserClipPlanes = 0; }},
        {"ASUS GEFORCE4 MX",
         {{{Cap::UserClipPlanes, false}}, {}},
         [](NullAdapterConfig& card) { card.caps.maxUserClipPlanes = 0; }},
    };
    // Detected once and reused, since the tweaks act on separate cards and cannot alter it.
    const Detection baseline = Detect(CapableCard());
    for (const Case& c : cases)
    {
        // The expectations fail inside a shared helper, so the trace is what tells which table
        // entry was running.
        SCOPED_TRACE(c.name);
        NullAdapterConfig card = CapableCard(c.name);
        if (c.tweak)
            c.tweak(card);
        ExpectOnlyChanges(baseline.info, Detect(card).info, c.changes);
    }
}

TEST_F(HardwareInfoTest, NameFlagsFollowTheUpperCasedName)
{
    const Detection intel = Detect(CapableCard("Intel(R) 915G Integrated Graphics"));
    EXPECT_TRUE(intel.info.IsIntelCard());
    EXPECT_TRUE(intel.info.IsIntegrated());
    // The word appearing somewhere inside the name is not enough to count as an Intel card.
    const Detection other = Detect(CapableCard("Radeon with Intel inside"));
    EXPECT_FALSE(other.info.IsIntelCard());
}

TEST_F(HardwareInfoTest, CardsWithoutAnOptionalCapabilityLoseItsFlags)
{
    struct Case
    {
        const char* name;
        // Takes the presentation parameters as well as the card, because the depth format belongs
        // to the former.
        std::function<void(NullAdapterConfig&, PresentParameters&)> lack;
        Expected changes;
    };
    using C = NullAdapterConfig;
    using P = PresentParameters;
    // One missing feature can take several flags with it, and the entries record those
    // dependencies. Losing the modulate-alpha-add-colour operation removes both specular passes,
    // and a single simultaneous texture removes the cube map flags. Figures behave differently: a
    // card reporting 0 lights still gives 1, and with neither border nor clamp the address mode
    // keeps the baseline's 4 while the projection flags go false, so the flags have to be
    // consulted before the mode is relied on.
    const std::vector<Case> cases = {
        {"point mip filter only",
         [](C& c, P&) { c.caps.textureFilterCaps &= ~FilterCap::kMipLinear; },
         {{}, {{CapValue::MipFilter, 1}}}},
        {"clamp without border",
         [](C& c, P&) { c.caps.textureAddressCaps &= ~AddressCap::kBorder; },
         {{}, {{CapValue::ClampAddressMode, 3}}}},
        {"neither border nor clamp",
         [](C& c, P&) { c.caps.textureAddressCaps &= ~(AddressCap::kBorder | AddressCap::kClamp); },
         {{{Cap::ProjectedTextures, false},
           {Cap::ProjectedShadows, false},
           {Cap::ShadowsWithoutProjection, false}},
          {}}},
        {"no lights", [](C& c, P&) { c.caps.maxActiveLights = 0; }, {{}, {{CapValue::Lights, 1}}}},
        {"one texture at a time",
         [](C& c, P&) { c.caps.maxSimultaneousTextures = 1; },
         {{{Cap::CubeEnvironmentMaps, false}, {Cap::ReflectionSpecularPass, false}},
          {{CapValue::SimultaneousTextures, 1}}}},
        {"two blend stages",
         [](C& c, P&) { c.caps.maxTextureBlendStages = 2; },
         {{}, {{CapValue::TextureBlendStages, 2}}}},
        {"no render-target textures",
         [](C& c, P&) { c.renderTargetFormats.clear(); },
         {{{Cap::RenderTargetTextures, false}}, {}}},
        {"no stencil increment",
         [](C& c, P&) { c.caps.stencilCaps &= ~StencilCap::kIncr; },
         {{{Cap::StencilShadows, false}}, {}}},
        {"no always depth test",
         [](C& c, P&) { c.caps.zCmpCaps &= ~CmpCap::kAlways; },
         {{{Cap::StencilShadows, false}}, {}}},
        {"depth buffer without stencil",
         [](C&, P& p) { p.autoDepthStencilFormat = PixelFormat::D24X8; },
         {{{Cap::StencilShadows, false}}, {}}},
        {"no cube textures",
         [](C& c, P&) { c.caps.textureCaps &= ~TextureCap::kCubeMap; },
         {{{Cap::CubeEnvironmentMaps, false}, {Cap::ReflectionSpecularPass, false}}, {}}},
        {"no projected textures",
         [](C& c, P&) { c.caps.textureCaps &= ~TextureCap::kProjected; },
         {{{Cap::ProjectedTextures, false}, {Cap::ProjectedShadows, false}}, {}}},
        {"no modulate-alpha-add-colour",
         [](C& c, P&) { c.caps.textureOpCaps &= ~TextureOpCap::kModulateAlphaAddColor; },
         {{{Cap::ModulateAlphaAddColor, false},
           {Cap::ReflectionSpecularPass, false},
           {Cap::SpecularPass, false}},
          {}}},
        {"no additive blending",
         [](C& c, P&) { c.caps.destBlendCaps &= ~BlendCap::kOne; },
         {{{Cap::AdditiveBlending, false}}, {}}},
        {"no add smooth",
         [](C& c, P&) { c.caps.textureOpCaps &= ~TextureOpCap::kAddSmooth; },
         {{{Cap::AddSmooth, false}}, {}}},
        {"no add signed 2x",
         [](C& c, P&) { c.caps.textureOpCaps &= ~TextureOpCap::kAddSigned2x; },
         {{{Cap::AddSigned2x, false}}, {}}},
        {"no modulate 2x",
         [](C& c, P&) { c.caps.textureOpCaps &= ~TextureOpCap::kModulate2x; },
         {{{Cap::Modulate2x, false}}, {}}},
        {"no modulate 4x",
         [](C& c, P&) { c.caps.textureOpCaps &= ~TextureOpCap::kModulate4x; },
         {{{Cap::Modulate4x, false}}, {}}},
        {"no blend-factor alpha",
         [](C& c, P&) { c.caps.textureOpCaps &= ~TextureOpCap::kBlendFactorAlpha; },
         {{{Cap::BlendFactorAlpha, false}}, {}}},
        {"no dot product 3",
         [](C& c, P&) { c.caps.textureOpCaps &= ~TextureOpCap::kDotProduct3; },
         {{{Cap::DotProduct3, false}}, {}}},
        {"no alpha test greater",
         [](C& c, P&) { c.caps.alphaCmpCaps &= ~CmpCap::kGreater; },
         {{{Cap::AlphaTestGreater, false}}, {}}},
        {"fog table without z fog",
         [](C& c, P&) { c.caps.rasterCaps &= ~RasterCap::kZFog; },
         {{{Cap::TableFog, false}}, {}}},
        {"points of size one",
         [](C& c, P&) { c.caps.maxPointSize = 1.0f; },
         {{{Cap::PointSprites, false}}, {}}},
        {"no clip planes",
         [](C& c, P&) { c.caps.maxUserClipPlanes = 0; },
         {{{Cap::UserClipPlanes, false}}, {}}},
        {"no DXT1",
         [](C& c, P&) { std::erase(c.textureFormats, PixelFormat::Dxt1); },
         {{{Cap::Dxt1Textures, false}}, {}}},
        {"no DXT2 or DXT3",
         [](C& c, P&)
         {
             // The two formats are removed together, and each must clear its own flag.
             std::erase(c.textureFormats, PixelFormat::Dxt2);
             std::erase(c.textureFormats, PixelFormat::Dxt3);
         },
         {{{Cap::Dxt2Textures, false}, {Cap::Dxt3Textures, false}}, {}}},
    };
    const Detection baseline = Detect(CapableCard());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Card and parameters are built afresh for each entry, so one removal cannot leak into the
        // next.
        NullAdapterConfig card = CapableCard();
        PresentParameters params = Presentation();
        c.lack(card, params);
        ExpectOnlyChanges(baseline.info, Detect(card, params).info, c.changes);
    }
}

// The capability bits stay complete here. What varies is the answer to the trial set-ups, which
// detection uses to find combinations a driver advertises but refuses to draw.
TEST_F(HardwareInfoTest, FailedTrialSetUpsClearTheirFlagButALostDeviceDoesNot)
{
    // Reads one state of the second texture stage, which is enough to recognise the trial being
    // validated.
    const auto stage1 = [](const DeviceState& s, TextureStageState state)
    { return s.stageStates[1][static_cast<size_t>(state)]; };
    struct Case
    {
        const char* name;
        // Picks out the trial to refuse from the device state at validation time; other states are
        // accepted.
        std::function<bool(const DeviceState&)> refuses;
        HResult answer;
        Expected changes;
    };
    // The device-lost entry refuses every set-up but expects no change, because that error says
    // nothing about what the card can do. The other errors are genuine refusals and clear flags.
    const std::vector<Case> cases = {
        {"reflection lookup refused",
         [&](const DeviceState& s)
         {
             // The second condition leaves out the reflection trial that uses
             // ModulateAlphaAddColor. ReflectionSpecularPass is lost all the same, so it depends
             // on the plain reflection lookup succeeding.
             return stage1(s, TextureStageState::TexCoordIndex) ==
                        TexCoordIndex::kCameraSpaceReflectionVector &&
                    stage1(s, TextureStageState::ColorOp) !=
                        static_cast<uint32_t>(TextureOp::ModulateAlphaAddColor);
         },
         kDeviceErrorUnsupportedColorArg,
         {{{Cap::CubeEnvironmentMaps, false}, {Cap::ReflectionSpecularPass, false}}, {}}},
        {"projection refused",
         [&](const DeviceState& s)
         {
             // Refusing the trial clears ProjectedTextures but leaves ProjectedShadows set,
             // whereas a card without the projected capability bit loses both.
             return stage1(s, TextureStageState::TextureTransformFlags) ==
                    (TextureTransform::kCount3 | TextureTransform::kProjected);
         },
         kDeviceErrorTooManyOperations,
         {{{Cap::ProjectedTextures, false}}, {}}},
        {"specular stage refused",
         [&](const DeviceState& s)
         {
             // The disabled transform separates this trial from set-ups that use the specular
             // argument together with transformed coordinates.
             return stage1(s, TextureStageState::ColorArg2) == TextureArg::kSpecular &&
                    stage1(s, TextureStageState::TextureTransformFlags) == TextureTransform::kDisable;
         },
         kDeviceErrorTooManyOperations,
         {{{Cap::SpecularPass, false}}, {}}},
        {"device lost while trying", [](const DeviceState&) { return true; }, kDeviceErrorDeviceLost, {}},
    };
    const Detection baseline = Detect(CapableCard());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NullAdapterConfig card = CapableCard();
        // Capturing the entry by reference is fine, as the card and its callback do not outlive
        // this pass of the loop.
        card.validate = [&c](const DeviceState& state, uint32_t*)
        { return c.refuses(state) ? c.answer : kResultOk; };
        ExpectOnlyChanges(baseline.info, Detect(card).info, c.changes);
    }
}

// Detection changes texture stages for its trials and has to put them back, or later drawing would
// start from leftover settings. Each state of each stage is compared with its documented default.
TEST_F(HardwareInfoTest, DetectionLeavesTheTextureStagesAtTheirDefaults)
{
    const PresentParameters params = Presentation();
    const Detection d = Detect(CapableCard(), params);
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
    {
        for (uint32_t state = 0; state < kTextureStageStateCount; ++state)
        {
            EXPECT_EQ(d.stateAfter.stageStates[stage][state],
                      TextureStageStateDefault(stage, static_cast<TextureStageState>(state)))
                << "stage " << stage << " " << TextureStageStateName(static_cast<TextureStageState>(state));
        }
    }
    // The lookup of render state defaults takes the depth-stencil setting as well, so it is given
    // the value the device was created with.
    EXPECT_EQ(d.stateAfter.renderStates[static_cast<size_t>(RenderState::SpecularEnable)],
              RenderStateDefault(RenderState::SpecularEnable, params.enableAutoDepthStencil));
}

TEST(SystemFigures, CpuSpeedComesFromTheListingOrIsUnknown)
{
    // The fraction is cut off, not rounded: 2399.998 gives 2399. A missing line, a value that is
    // not a number and empty text all give -1.
    EXPECT_EQ(ParseCpuMHz("processor\t: 0\ncpu MHz\t\t: 2399.998\ncache size\t: 512 KB\n"), 2399);
    EXPECT_EQ(ParseCpuMHz("processor\t: 0\nmodel name\t: Some CPU\n"), -1);
    EXPECT_EQ(ParseCpuMHz("cpu MHz\t\t: unknown\n"), -1);
    EXPECT_EQ(ParseCpuMHz(""), -1);
    // This asks the real machine, so nothing more exact than a positive amount can be expected.
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
}

TEST(SystemFigures, CpuSpeedIsTheRatedMaximumNotTheIdleClock)
{
    // An idle laptop: the first core runs slowly, another has clocked up, the rating is higher.
    const std::string listing = "processor\t: 0\ncpu MHz\t\t: 800.000\nprocessor\t: 1\ncpu MHz\t\t: 2900.5\n";
    // The fastest listed core counts, not the first: 800 and 2900.5 give 2900.
    EXPECT_EQ(ParseCpuMHz(listing), 2900);
    // Ratings are in kHz and win over the listing when usable, so 3600000 becomes 3600 MHz. Text
    // that is not a number, zero, negative values and a figure as large as 1e300 are passed over;
    // the listing is tried next, and -1 remains when that has nothing either.
    const struct
    {
        const char* name;
        std::vector<std::string> maxKHz;
        std::string cpuinfo;
        int expected;
    } cases[] = {
        {"rated maximum wins", {"3400000\n", "3600000\n"}, listing, 3600},
        {"no cpufreq: highest listed core", {}, listing, 2900},
        {"unreadable ratings fall back", {"garbage\n", "0\n", "-5\n"}, listing, 2900},
        {"neither source", {}, "", -1},
        {"absurd rating ignored", {"1e300\n"}, "", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RatedCpuMHz(c.maxKHz, c.cpuinfo), c.expected);
    }
}

TEST(SystemFigures, MaximumClocksAreReadFromEveryProcessorFolder)
{
    const TempFolder folder;
    folder.Write("cpu0/cpufreq/cpuinfo_max_freq", "2000000\n");
    folder.Write("cpu12/cpufreq/cpuinfo_max_freq", "3100000\n");
    folder.Write("cpufreq/cpuinfo_max_freq", "9900000\n"); // not a processor folder
    // A processor folder without a cpufreq entry adds no text to the result, not even an empty
    // one.
    folder.Write("cpu1/online", "1\n");
    std::vector<std::string> texts = SystemCpuMaxFrequencyTexts(folder.Path());
    // Directory listings come in no guaranteed order, so the texts are sorted before the
    // comparison.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"2000000\n", "3100000\n"}));
    EXPECT_EQ(RatedCpuMHz(texts, ""), 3100);
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(SystemCpuMaxFrequencyTexts(folder.Path() + "missing").empty());
}

} // namespace
