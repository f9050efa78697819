/*
 * Works out what the video card can do and answers questions about it, along with memory size and
 * processor speed. Detect combines three sources: the abilities the device reports, the adapter's
 * name for cards whose reports can't be relied on, and trial set-ups that the device is asked to
 * validate. The results stay in caps and capValues, which the getters read, so Detect has to run
 * before their answers mean anything. The trials build on device state left by the ones before
 * them, so their order matters, and Detect ends by restoring the defaults.
 */
#include "app/HardwareInfo.h"

#include "app/StringUtils.h"
#include "platform/core/MessageBox.h"
#include "platform/core/SystemInfo.h"
#include "platform/device/GraphicsDevice.h"
#include "platform/device/GraphicsSystem.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace
{

constexpr const char* kDetectionError = "DETECTION ERROR";

// The newest system generation the code table knows; every system we run on is at least that.
constexpr int kNewestWindowsVersionCode = 7;

// Searching backwards from position 0 can match only at the very start, so the rest of the name is
// not scanned.
bool Begins(const std::string& name, const char* prefix)
{
    return name.rfind(prefix, 0) == 0;
}
bool Contains(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

// Saturates instead of wrapping: a reported count of 0xFFFFFFFF becomes 2147483647, where a plain
// cast would give -1 and fail every "at least" test.
int ToInt(uint32_t value)
{
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Every state the trial set-ups touch, so detection can hand the device back as it was made.
struct TouchedStageState
{
    uint32_t stage;
    TextureStageState state;
};
// The loop at the end of Detect restores just these entries, so a trial that sets another stage
// state needs a line here as well. SpecularEnable is a render state and is restored separately.
constexpr TouchedStageState kTouchedStageStates[] = {
    {0, TextureStageState::AlphaArg1},     {1, TextureStageState::TextureTransformFlags},
    {1, TextureStageState::TexCoordIndex}, {1, TextureStageState::ColorArg1},
    {1, TextureStageState::ColorArg2},     {1, TextureStageState::ColorOp},
    {2, TextureStageState::ColorArg1},     {2, TextureStageState::ColorArg2},
    {2, TextureStageState::ColorOp},
};

uint32_t Op(TextureOp op)
{
    return static_cast<uint32_t>(op);
}

} // namespace

// Flags start out true because detection works largely by clearing them; until it has run, HasCap
// says yes to every valid index.
HardwareInfo::HardwareInfo()
{
    caps.fill(true);
}

// Asks the device whether the stage set-up now in force can be drawn. The answer can only take a
// flag away: success returns current, so a flag already cleared by a name check or a missing
// ability stays cleared. The number of passes is not used.
bool HardwareInfo::Validates(GraphicsDevice& device, bool current) const
{
    uint32_t passes = 0;
    const HResult result = device.ValidateDevice(&passes);
    // A lost device says nothing about the set-up, so the flag keeps what it had.
    if (Failed(result) && result != kDeviceErrorDeviceLost)
        return false;
    return current;
}

// Picks how texture coordinates outside 0 to 1 are treated, preferring border over clamp. It
// changes flags only by clearing them, so calling it twice with the same bits does no more than
// calling it once.
void HardwareInfo::SetClampAddressMode(uint32_t addressCaps)
{
    if (addressCaps & AddressCap::kBorder)
        capValues[CapValue::ClampAddressMode] = static_cast<int>(TextureAddress::Border);
    else if (addressCaps & AddressCap::kClamp)
        capValues[CapValue::ClampAddressMode] = static_cast<int>(TextureAddress::Clamp);
    else
    {
        // Without border or clamp there is no way to keep a projected shadow from repeating.
        capValues[CapValue::ClampAddressMode] = static_cast<int>(TextureAddress::Border);
        caps[Cap::ProjectedTextures] = false;
        caps[Cap::ProjectedShadows] = false;
        caps[Cap::ShadowsWithoutProjection] = false;
    }
}

// The order is: reset, read the reports, apply exceptions by name, run the trials, restore the
// device. It overwrites the stage states listed above, so a caller's own values for them are lost.
void HardwareInfo::Detect(GraphicsDevice& device, GraphicsSystem& system, const PresentParameters& params)
{
    // Starting afresh lets Detect run again for another device without inheriting flags cleared
    // for the last one.
    caps.fill(true);
    capValues.fill(0);
    // Set before any query, so it means that detection was run, not that each query succeeded.
    detected = true;

    DeviceCaps dc;
    // On failure a fresh record replaces whatever the call may have left half filled, so the tests
    // below read defined values. The identifier and the back buffer are handled the same way.
    if (Failed(device.GetDeviceCaps(dc)))
        dc = DeviceCaps{};
    AdapterIdentifier identifier;
    if (Failed(system.GetAdapterIdentifier(0, 0, identifier)))
        identifier = AdapterIdentifier{};
    // A description that fills its whole array would otherwise have no terminator for the string
    // conversion to stop at.
    identifier.description[sizeof(identifier.description) - 1] = '\0';
    // The name checks below are case-sensitive and written in capitals, so they depend on this
    // conversion.
    adapterName = StringToUpper(identifier.description);
    const std::string& name = adapterName;

    // Shifting by 20 turns bytes into whole megabytes: 268435456 becomes 256.
    vramMB = ToInt(device.GetAvailableTextureMem() >> 20);
    intelCard = Begins(name, "INTEL");
    integrated = Contains(name, "INTEGRATED");

    capValues[CapValue::SimultaneousTextures] = ToInt(dc.maxSimultaneousTextures);
    capValues[CapValue::TextureBlendStages] = ToInt(dc.maxTextureBlendStages);
    // At least one light is reported, even when the device gives 0.
    capValues[CapValue::Lights] = std::max(ToInt(dc.maxActiveLights), 1);
    capValues[CapValue::MipFilter] = static_cast<int>(
        (dc.textureFilterCaps & FilterCap::kMipLinear) ? TextureFilter::Linear : TextureFilter::Point);
    capValues[CapValue::ShadowTextureSize] = 1024;

    SurfaceDesc backBuffer;
    if (Failed(device.GetBackBufferDesc(backBuffer)))
        backBuffer = SurfaceDesc{};
    const PixelFormat format = backBuffer.format;

    // Asks whether a texture of the checked format can be used alongside the back buffer's format,
    // so the answers hold for the current display format only.
    const auto formatWorks = [&](uint32_t usage, PixelFormat checked)
    {
        return Succeeded(
            system.CheckDeviceFormat(0, DeviceType::Hardware, format, usage, ResourceType::Texture, checked));
    };
    caps[Cap::RenderTargetTextures] = formatWorks(Usage::kRenderTarget, format);
    caps[Cap::Dxt1Textures] = formatWorks(Usage::kNone, PixelFormat::Dxt1);
    caps[Cap::Dxt2Textures] = formatWorks(Usage::kNone, PixelFormat::Dxt2);
    caps[Cap::Dxt3Textures] = formatWorks(Usage::kNone, PixelFormat::Dxt3);

    // Cards known to misdraw into texture targets or to garble compressed textures.
    if (Contains(name, "MATROX MILLENNIUM G450") || Begins(name, "S3 GRAPHICS SAVAGE/IX") ||
        Begins(name, "S3 GRAPHICS SUPERSAVAGE/IX") || Contains(name, "INTEL(R) 82810"))
        caps[Cap::RenderTargetTextures] = false;
    if (Contains(name, "VIPER") || Contains(name, "VOODOO"))
    {
        caps[Cap::Dxt1Textures] = false;
        caps[Cap::Dxt2Textures] = false;
        caps[Cap::Dxt3Textures] = false;
    }
    // Comes after the name exceptions, so the smaller shadow texture is chosen only where drawing
    // into textures is still allowed.
    if (caps[Cap::RenderTargetTextures] && Begins(name, "MOBILITY"))
        capValues[CapValue::ShadowTextureSize] = 256;

    if (Begins(name, "DIAMOND VIPER II Z200") || Begins(name, "TRIDENT CYBERBLADE"))
        caps[Cap::StencilShadows] = false;
    const uint32_t stencilNeeded =
        StencilCap::kKeep | StencilCap::kIncr | StencilCap::kIncrSat | StencilCap::kDecr;
    const uint32_t depthNeeded = CmpCap::kLessEqual | CmpCap::kAlways;
    const PixelFormat depth = params.autoDepthStencilFormat;
    // Every needed bit must be present, hence the comparison with the whole mask and not with
    // zero. The depth buffer must also be one of the three formats listed, which are those here
    // with stencil bits.
    if ((dc.stencilCaps & stencilNeeded) != stencilNeeded || (dc.zCmpCaps & depthNeeded) != depthNeeded ||
        (depth != PixelFormat::D15S1 && depth != PixelFormat::D24S8 && depth != PixelFormat::D24X4S4))
        caps[Cap::StencilShadows] = false;

    caps[Cap::ModulateAlphaAddColor] = (dc.textureOpCaps & TextureOpCap::kModulateAlphaAddColor) != 0;
    if (!(dc.textureCaps & TextureCap::kCubeMap) || dc.maxSimultaneousTextures < 2 ||
        Begins(name, "MOBILITY") || Begins(name, "TRIDENT CYBERBLADE"))
        caps[Cap::CubeEnvironmentMaps] = false;
    // Trial for environment maps: stage 1 takes its coordinates from the reflection vector, with
    // no texture transform. Both settings stay in force for the specular trials that follow.
    device.SetTextureStageState(1, TextureStageState::TextureTransformFlags, TextureTransform::kDisable);
    device.SetTextureStageState(1, TextureStageState::TexCoordIndex,
                                TexCoordIndex::kCameraSpaceReflectionVector);
    caps[Cap::CubeEnvironmentMaps] = Validates(device, caps[Cap::CubeEnvironmentMaps]);

    // This pass lays a reflection and then a highlight over the base texture, so it needs both
    // abilities and is not tried without them.
    if (caps[Cap::CubeEnvironmentMaps] && caps[Cap::ModulateAlphaAddColor])
    {
        // ModulateAlphaAddColor yields the first argument's colour plus its alpha times the second
        // argument's colour. Taking stage 0's alpha from the texture therefore lets the texture
        // decide how strongly the later stages show.
        device.SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
        device.SetTextureStageState(1, TextureStageState::TexCoordIndex,
                                    TexCoordIndex::kCameraSpaceReflectionVector);
        device.SetTextureStageState(1, TextureStageState::ColorArg1, TextureArg::kCurrent);
        device.SetTextureStageState(1, TextureStageState::ColorArg2, TextureArg::kTexture);
        device.SetTextureStageState(1, TextureStageState::ColorOp, Op(TextureOp::ModulateAlphaAddColor));
        // The device's own specular addition comes after the texture stages; with it on, the
        // highlight that stage 2 adds would count twice.
        device.SetRenderState(RenderState::SpecularEnable, 0);
        device.SetTextureStageState(2, TextureStageState::ColorArg1, TextureArg::kCurrent);
        device.SetTextureStageState(2, TextureStageState::ColorArg2, TextureArg::kSpecular);
        device.SetTextureStageState(2, TextureStageState::ColorOp, Op(TextureOp::ModulateAlphaAddColor));
        caps[Cap::ReflectionSpecularPass] = Validates(device, caps[Cap::ReflectionSpecularPass]);
    }
    else
        caps[Cap::ReflectionSpecularPass] = false;

    // The same blend without a reflection. It needs no cube map, so it can pass on a card where
    // the reflection pass was ruled out.
    if (caps[Cap::ModulateAlphaAddColor])
    {
        device.SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
        device.SetTextureStageState(1, TextureStageState::ColorArg1, TextureArg::kCurrent);
        device.SetTextureStageState(1, TextureStageState::ColorArg2, TextureArg::kSpecular);
        device.SetTextureStageState(1, TextureStageState::ColorOp, Op(TextureOp::ModulateAlphaAddColor));
        device.SetRenderState(RenderState::SpecularEnable, 0);
        device.SetTextureStageState(2, TextureStageState::ColorArg1, TextureArg::kCurrent);
        device.SetTextureStageState(2, TextureStageState::ColorArg2, TextureArg::kSpecular);
        device.SetTextureStageState(2, TextureStageState::ColorOp, Op(TextureOp::ModulateAlphaAddColor));
        caps[Cap::SpecularPass] = Validates(device, caps[Cap::SpecularPass]);
    }
    else
        caps[Cap::SpecularPass] = false;

    const bool projected = (dc.textureCaps & TextureCap::kProjected) != 0;
    if (!projected)
        caps[Cap::ProjectedTextures] = false;
    else
    {
        // Three coordinates are produced and the first two are divided by the third, which is what
        // projects a texture from a point. The coordinates start from the vertex position in
        // camera space.
        device.SetTextureStageState(1, TextureStageState::TextureTransformFlags,
                                    TextureTransform::kCount3 | TextureTransform::kProjected);
        device.SetTextureStageState(1, TextureStageState::TexCoordIndex,
                                    TexCoordIndex::kCameraSpacePosition | 2);
        // A failed trial clears only projected textures; the flag for projected shadows is settled
        // separately below.
        caps[Cap::ProjectedTextures] = Validates(device, caps[Cap::ProjectedTextures]);
        if (Begins(name, "AG315-64"))
            caps[Cap::ProjectedTextures] = false;
        SetClampAddressMode(dc.textureAddressCaps);
    }

    if (!projected)
        caps[Cap::ProjectedShadows] = false;
    // These cards lose both ways of drawing shadows from a texture, whatever they report.
    if (Contains(name, "INTEL(R) 82810") || Contains(name, "MATROX MILLENNIUM G400") ||
        Contains(name, "MATROX MILLENNIUM G450") || Contains(name, "3DFX VOODOO") ||
        Contains(name, "VOODOO3") || Contains(name, "DIAMOND VIPER II Z200"))
    {
        caps[Cap::ProjectedShadows] = false;
        caps[Cap::ShadowsWithoutProjection] = false;
        if (Contains(name, "INTEL(R) 82810"))
            caps[Cap::RenderTargetTextures] = false;
    }
    // Runs for every card, so one without projected textures also gets an address mode, and loses
    // ShadowsWithoutProjection if it has neither border nor clamp.
    SetClampAddressMode(dc.textureAddressCaps);

    // Adding a source to what is already drawn needs the factor one on both sides of the blend.
    caps[Cap::AdditiveBlending] = (dc.srcBlendCaps & BlendCap::kOne) && (dc.destBlendCaps & BlendCap::kOne);
    caps[Cap::AddSigned2x] = (dc.textureOpCaps & TextureOpCap::kAddSigned2x) != 0;
    caps[Cap::AddSmooth] = (dc.textureOpCaps & TextureOpCap::kAddSmooth) != 0;
    caps[Cap::Modulate2x] = (dc.textureOpCaps & TextureOpCap::kModulate2x) != 0;
    caps[Cap::Modulate4x] = (dc.textureOpCaps & TextureOpCap::kModulate4x) != 0;
    caps[Cap::BlendFactorAlpha] = (dc.textureOpCaps & TextureOpCap::kBlendFactorAlpha) != 0;
    caps[Cap::DotProduct3] = (dc.textureOpCaps & TextureOpCap::kDotProduct3) != 0;
    const uint32_t fogNeeded = RasterCap::kFogTable | RasterCap::kZFog;
    // Both bits are required; either one alone leaves the flag false.
    caps[Cap::TableFog] = (dc.rasterCaps & fogNeeded) == fogNeeded;
    caps[Cap::PointSprites] = dc.maxPointSize > 1.0f;
    caps[Cap::AlphaTestGreater] = (dc.alphaCmpCaps & CmpCap::kGreater) != 0;
    caps[Cap::UserClipPlanes] = dc.maxUserClipPlanes > 0 || Begins(name, "NVIDIA GEFORCE4");
    // Placed after the assignment above so that the name overrides the reported number of planes.
    if (Begins(name, "NVIDIA QUADRO FX") || Begins(name, "NVIDIA GEFORCE FX"))
        caps[Cap::UserClipPlanes] = false;

    // The trial set-ups must not outlive detection: a projected stage 1 would skew the first
    // draw after every reset until some renderer happened to set it.
    for (const auto& touched : kTouchedStageStates)
        device.SetTextureStageState(touched.stage, touched.state,
                                    TextureStageStateDefault(touched.stage, touched.state));
    device.SetRenderState(RenderState::SpecularEnable,
                          RenderStateDefault(RenderState::SpecularEnable, params.enableAutoDepthStencil));
}

// The message is only a warning: the call still returns, with 0 before detection.
int HardwareInfo::GetVram() const
{
    if (!detected)
        ShowMessageBox("VRAM requested before D3D setup completed", kDetectionError);
    return vramMB;
}

// Casting to unsigned turns a negative index into a very large one, so a single comparison covers
// both ends of the table.
int HardwareInfo::GetCapValue(int index) const
{
    if (!detected)
        ShowMessageBox("D3D Capability Value requested before D3D setup completed", kDetectionError);
    // A wrong index reads 0 instead of whatever lies past the table.
    return static_cast<unsigned>(index) < capValues.size() ? capValues[index] : 0;
}

bool HardwareInfo::HasCap(int index) const
{
    if (!detected)
        ShowMessageBox("D3D Capability requested before D3D setup completed", kDetectionError);
    return static_cast<unsigned>(index) < caps.size() ? caps[index] : false;
}

// 17179869184 bytes give 16384.
int GetPhysicalMemoryMB()
{
    const uint64_t megabytes = SystemPhysicalMemoryBytes() >> 20;
    return megabytes > INT_MAX ? INT_MAX : static_cast<int>(megabytes);
}

int ParseCpuMHz(const std::string& cpuinfo)
{
    std::istringstream lines(cpuinfo);
    std::string line;
    int highest = -1;
    while (std::getline(lines, line))
    {
        // A listing repeats this line for each core; lines that start with anything else are
        // passed over.
        if (line.rfind("cpu MHz", 0) != 0)
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const char* start = line.c_str() + colon + 1;
        char* end = nullptr;
        const double mhz = std::strtod(start, &end);
        // Skips text with no number in it, negative values, NaN, and values too large for the cast
        // to int.
        if (end == start || !(mhz >= 0.0) || mhz > INT_MAX)
            continue;
        // Cores may run at different clocks, so the highest counts. The fraction is cut off:
        // 2400.9 gives 2400.
        highest = std::max(highest, static_cast<int>(mhz));
    }
    return highest;
}

int RatedCpuMHz(const std::vector<std::string>& maxFrequencyKHzTexts, const std::string& cpuinfo)
{
    int highest = -1;
    for (const std::string& text : maxFrequencyKHzTexts)
    {
        const char* start = text.c_str();
        char* end = nullptr;
        const double kHz = std::strtod(start, &end);
        // Zero is refused here as well, since a maximum clock of 0 says nothing about the
        // processor.
        if (end == start || !(kHz > 0.0) || kHz / 1000.0 > INT_MAX)
            continue;
        // The texts are in kHz, so "3600000" gives 3600.
        highest = std::max(highest, static_cast<int>(kHz / 1000.0));
    }
    // Anything below 1000 kHz has been cut to 0 and counts as unknown, so the listing is used then
    // too.
    return highest > 0 ? highest : ParseCpuMHz(cpuinfo);
}

// Both texts are fetched before the call, even when the rated clocks alone give the answer.
int GetCpuMHz()
{
    return RatedCpuMHz(SystemCpuMaxFrequencyTexts(), SystemCpuInfoText());
}

int GetWindowsVersionCode()
{
    return kNewestWindowsVersionCode;
}
