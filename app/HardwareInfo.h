#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class GraphicsDevice;
class GraphicsSystem;
struct PresentParameters;

// Capability values, asked through HardwareInfo::GetCapValue.
namespace CapValue
{
enum : int
{
    MipFilter,        // 2 linear, 1 point
    ClampAddressMode, // 4 border, 3 clamp
    Lights,
    SimultaneousTextures,
    TextureBlendStages,
    ShadowTextureSize,
    Count
};
}

// Capability flags, asked through HardwareInfo::HasCap.
namespace Cap
{
enum : int
{
    RenderTargetTextures,
    StencilShadows,
    CubeEnvironmentMaps,
    ProjectedTextures,
    ProjectedShadows,
    ShadowsWithoutProjection,
    BlendFactorAlpha,
    PointSprites,
    ModulateAlphaAddColor,
    AdditiveBlending,
    AddSmooth,
    AddSigned2x,
    Modulate2x,
    Modulate4x,
    DotProduct3,
    AlphaTestGreater,
    TableFog,
    UserClipPlanes,
    ReflectionSpecularPass,
    SpecularPass,
    Dxt1Textures,
    Dxt2Textures,
    Dxt3Textures,
    Count
};
}

// What the video card can do, filled once the device exists.
class HardwareInfo
{
  public:
    HardwareInfo();

    // Fills everything from the new device; the texture stages it tries out are put back to
    // their defaults afterwards.
    void Detect(GraphicsDevice& device, GraphicsSystem& system, const PresentParameters& params);

    int GetVram() const;
    int GetCapValue(int index) const;
    bool HasCap(int index) const;

    const std::string& GetAdapterName() const { return adapterName; }
    bool IsDetected() const { return detected; }
    bool IsIntelCard() const { return intelCard; }
    bool IsIntegrated() const { return integrated; }

  protected:
    // Detection fills these; tests reach them through a subclass.
    std::string adapterName = "UNKNOWN";
    int vramMB = 0;
    std::array<int, CapValue::Count> capValues{};
    std::array<bool, Cap::Count> caps{};
    bool detected = false;
    bool intelCard = false;
    bool integrated = false;

  private:
    bool Validates(GraphicsDevice& device, bool current) const;
    void SetClampAddressMode(uint32_t addressCaps);
};

// Total physical memory in MB.
int GetPhysicalMemoryMB();
// The processor's rated speed in MHz, -1 when it cannot be read. The current clock of an
// idle processor says nothing about what it can do, so the rated maximum is asked first.
int GetCpuMHz();
// The highest processor speed of a cpuinfo listing over all its cores, -1 when it holds none.
int ParseCpuMHz(const std::string& cpuinfo);
// The rated speed from the per-processor maximum clocks (texts in kHz), else the listing's
// highest speed; -1 when neither gives one.
int RatedCpuMHz(const std::vector<std::string>& maxFrequencyKHzTexts, const std::string& cpuinfo);

// Operating-system generation code; codes 0 to 2 are the old systems without working CD audio.
int GetWindowsVersionCode();
