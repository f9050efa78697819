#pragma once

// The vocabulary of the rendering device: result codes, formats, states and the small
// records the game hands to the device. The numeric values are the ones the game's data,
// settings and drawing code already use (a stored "MIPFILTER" of 2 means linear, an
// address mode of 4 means border), so they are fixed and must not be renumbered.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/image/PixelFormat.h"

// ---------------------------------------------------------------------------------------
// Result codes. Failures are negative 32-bit codes; the frame compares them by value.
using HResult = int32_t;

constexpr HResult kResultOk = 0;
constexpr HResult kResultFail = static_cast<HResult>(0x80004005u);
constexpr HResult kResultOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult kResultInvalidArgument = static_cast<HResult>(0x80070057u);
constexpr HResult kDeviceErrorOutOfVideoMemory = static_cast<HResult>(0x8876017Cu);
constexpr HResult kDeviceErrorDriverInternal = static_cast<HResult>(0x88760827u);
constexpr HResult kDeviceErrorDeviceLost = static_cast<HResult>(0x88760868u);
constexpr HResult kDeviceErrorDeviceNotReset = static_cast<HResult>(0x88760869u);
constexpr HResult kDeviceErrorNotAvailable = static_cast<HResult>(0x8876086Au);
constexpr HResult kDeviceErrorInvalidCall = static_cast<HResult>(0x8876086Cu);
// ValidateDevice answers: the set-up cannot be drawn in one pass.
constexpr HResult kDeviceErrorUnsupportedColorOperation = static_cast<HResult>(0x8876081Eu);
constexpr HResult kDeviceErrorUnsupportedAlphaOperation = static_cast<HResult>(0x8876081Fu);
constexpr HResult kDeviceErrorUnsupportedColorArg = static_cast<HResult>(0x88760820u);
constexpr HResult kDeviceErrorTooManyOperations = static_cast<HResult>(0x88760825u);

constexpr bool Succeeded(HResult result)
{
    return result >= 0;
}
constexpr bool Failed(HResult result)
{
    return result < 0;
}

// ---------------------------------------------------------------------------------------
// Colours are 0xAARRGGBB.
using Color = uint32_t;

constexpr Color MakeColorArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// A colour with float channels, as materials and lights carry it.
struct ColorValue
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// Float render states travel as the bit pattern of the float.
uint32_t FloatToStateValue(float value);
float StateValueToFloat(uint32_t value);

// ---------------------------------------------------------------------------------------
uint32_t DepthBitsOf(PixelFormat format);
uint32_t StencilBitsOf(PixelFormat format);
const char* PixelFormatName(PixelFormat format);

enum class DeviceType : uint32_t
{
    Hardware = 1,
    Reference = 2,
    Software = 3
};

enum class ResourceType : uint32_t
{
    Surface = 1,
    Volume = 2,
    Texture = 3,
    VolumeTexture = 4,
    CubeTexture = 5,
    VertexBuffer = 6,
    IndexBuffer = 7,
};

enum class MemoryPool : uint32_t
{
    Default = 0,
    Managed = 1,
    SystemMemory = 2,
    Scratch = 3
};

// Usage flags (combine with |).
namespace Usage
{
constexpr uint32_t kNone = 0;
constexpr uint32_t kRenderTarget = 0x1;
constexpr uint32_t kDepthStencil = 0x2;
constexpr uint32_t kWriteOnly = 0x8;
constexpr uint32_t kSoftwareProcessing = 0x10;
constexpr uint32_t kDoNotClip = 0x20;
constexpr uint32_t kPoints = 0x40;
constexpr uint32_t kDynamic = 0x200;
} // namespace Usage

// Lock flags (combine with |).
namespace LockFlag
{
constexpr uint32_t kNone = 0;
constexpr uint32_t kReadOnly = 0x10;
constexpr uint32_t kNoSysLock = 0x800;
constexpr uint32_t kNoOverwrite = 0x1000;
constexpr uint32_t kDiscard = 0x2000;
} // namespace LockFlag

// Clear flags (combine with |).
namespace ClearFlag
{
constexpr uint32_t kTarget = 0x1;
constexpr uint32_t kZBuffer = 0x2;
constexpr uint32_t kStencil = 0x4;
} // namespace ClearFlag

enum class MultiSampleType : uint32_t
{
    None = 0,
    Samples2 = 2,
    Samples3 = 3,
    Samples4 = 4,
    Samples5 = 5,
    Samples6 = 6,
    Samples7 = 7,
    Samples8 = 8,
    Samples9 = 9,
    Samples10 = 10,
    Samples11 = 11,
    Samples12 = 12,
    Samples13 = 13,
    Samples14 = 14,
    Samples15 = 15,
    Samples16 = 16,
};

enum class SwapEffect : uint32_t
{
    Discard = 1,
    Flip = 2,
    Copy = 3,
    CopyVsync = 4
};

// Presentation intervals (a bit set in the caps, one value in the presentation).
namespace PresentInterval
{
constexpr uint32_t kDefault = 0;
constexpr uint32_t kOne = 0x1;
constexpr uint32_t kTwo = 0x2;
constexpr uint32_t kThree = 0x4;
constexpr uint32_t kFour = 0x8;
constexpr uint32_t kImmediate = 0x80000000u;
} // namespace PresentInterval

// Device creation behaviour flags.
namespace CreateFlag
{
constexpr uint32_t kSoftwareVertexProcessing = 0x20;
constexpr uint32_t kHardwareVertexProcessing = 0x40;
constexpr uint32_t kMixedVertexProcessing = 0x80;
constexpr uint32_t kPureDevice = 0x10;
} // namespace CreateFlag

enum class CubeFace : uint32_t
{
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5
};

enum class PrimitiveType : uint32_t
{
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Vertices a draw of primCount primitives reads (0 for an unknown type).
uint32_t VertexCountForPrimitives(PrimitiveType type, uint32_t primCount);

enum class TransformType : uint32_t
{
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture1 = 17,
    Texture2 = 18,
    Texture3 = 19,
    Texture4 = 20,
    Texture5 = 21,
    Texture6 = 22,
    Texture7 = 23,
    World = 256,
};

// ---------------------------------------------------------------------------------------
// Vertex format bits. A format is the OR of a position kind, optional parts and a texture
// coordinate count; the vertex layout is the parts in bit order.
namespace Fvf
{
constexpr uint32_t kPositionMask = 0x00E;
constexpr uint32_t kXyz = 0x002;
constexpr uint32_t kXyzRhw = 0x004; // already in back-buffer pixels
constexpr uint32_t kXyzB1 = 0x006;
constexpr uint32_t kXyzB2 = 0x008;
constexpr uint32_t kXyzB3 = 0x00A;
constexpr uint32_t kXyzB4 = 0x00C;
constexpr uint32_t kXyzB5 = 0x00E;
constexpr uint32_t kNormal = 0x010;
constexpr uint32_t kPointSize = 0x020;
constexpr uint32_t kDiffuse = 0x040;
constexpr uint32_t kSpecular = 0x080;
constexpr uint32_t kTexCountMask = 0xF00;
constexpr uint32_t kTexCountShift = 8;
constexpr uint32_t kTex0 = 0x000;
constexpr uint32_t kTex1 = 0x100;
constexpr uint32_t kTex2 = 0x200;
constexpr uint32_t kTex3 = 0x300;
constexpr uint32_t kTex4 = 0x400;
constexpr uint32_t kLastBeta4 = 0x1000; // the last blend weight holds packed matrix indexes

// Texture coordinate sizes: two bits per set from bit 16. The default (0) is 2 floats.
constexpr uint32_t kTexCoordSize2 = 0;
constexpr uint32_t kTexCoordSize3 = 1;
constexpr uint32_t kTexCoordSize4 = 2;
constexpr uint32_t kTexCoordSize1 = 3;
constexpr uint32_t TexCoordSize3(uint32_t set)
{
    return kTexCoordSize3 << (set * 2 + 16);
}
constexpr uint32_t TexCoordSize4(uint32_t set)
{
    return kTexCoordSize4 << (set * 2 + 16);
}
constexpr uint32_t TexCoordSize1(uint32_t set)
{
    return kTexCoordSize1 << (set * 2 + 16);
}
} // namespace Fvf

// Where each part of a vertex sits, in bytes from the vertex start (-1 = absent).
struct VertexLayout
{
    bool valid = false;
    bool pretransformed = false; // XYZRHW
    uint32_t stride = 0;
    int32_t position = -1;
    uint32_t positionFloats = 0; // 3 for XYZ, 4 for XYZRHW
    uint32_t blendWeights = 0;
    int32_t normal = -1;
    int32_t pointSize = -1;
    int32_t diffuse = -1;
    int32_t specular = -1;
    uint32_t texCoordSets = 0;
    int32_t texCoord[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t texCoordFloats[8] = {};
};

// The layout of a vertex format; valid is false for a malformed format.
VertexLayout DescribeVertexFormat(uint32_t fvf);
// The vertex size in bytes of a format, 0 when it is malformed.
uint32_t VertexSizeOf(uint32_t fvf);

// ---------------------------------------------------------------------------------------
// Render states. The order is ours; every state has the default the game expects when a
// pass never sets it (see RenderStateDefault).
enum class RenderState : uint32_t
{
    ZEnable,
    FillMode,
    ShadeMode,
    ZWriteEnable,
    AlphaTestEnable,
    LastPixel,
    SrcBlend,
    DestBlend,
    CullMode,
    ZFunc,
    AlphaRef,
    AlphaFunc,
    DitherEnable,
    AlphaBlendEnable,
    FogEnable,
    SpecularEnable,
    FogColor,
    FogTableMode,
    FogStart,   // float
    FogEnd,     // float
    FogDensity, // float
    EdgeAntialias,
    ZBias,
    RangeFogEnable,
    StencilEnable,
    StencilFail,
    StencilZFail,
    StencilPass,
    StencilFunc,
    StencilRef,
    StencilMask,
    StencilWriteMask,
    TextureFactor,
    Wrap0,
    Wrap1,
    Wrap2,
    Wrap3,
    Clipping,
    Lighting,
    Ambient,
    FogVertexMode,
    ColorVertex,
    LocalViewer,
    NormalizeNormals,
    DiffuseMaterialSource,
    SpecularMaterialSource,
    AmbientMaterialSource,
    EmissiveMaterialSource,
    VertexBlend,
    ClipPlaneEnable,
    PointSize,    // float
    PointSizeMin, // float
    PointSpriteEnable,
    PointScaleEnable,
    PointScaleA, // float
    PointScaleB, // float
    PointScaleC, // float
    MultiSampleAntialias,
    MultiSampleMask,
    PointSizeMax, // float
    ColorWriteEnable,
    BlendOp,
    Count
};

constexpr uint32_t kRenderStateCount = static_cast<uint32_t>(RenderState::Count);
const char* RenderStateName(RenderState state);

// Values of the boolean-like ZEnable state.
namespace ZBufferType
{
constexpr uint32_t kFalse = 0;
constexpr uint32_t kTrue = 1;
constexpr uint32_t kUseW = 2;
} // namespace ZBufferType

enum class FillMode : uint32_t
{
    Point = 1,
    Wireframe = 2,
    Solid = 3
};
enum class ShadeMode : uint32_t
{
    Flat = 1,
    Gouraud = 2,
    Phong = 3
};

enum class Blend : uint32_t
{
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BothSrcAlpha = 12,
    BothInvSrcAlpha = 13,
};

enum class BlendOp : uint32_t
{
    Add = 1,
    Subtract = 2,
    RevSubtract = 3,
    Min = 4,
    Max = 5
};

// Culling drops the triangles whose screen winding matches the mode.
enum class Cull : uint32_t
{
    None = 1,
    Clockwise = 2,
    CounterClockwise = 3
};

enum class CompareFunc : uint32_t
{
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class FogMode : uint32_t
{
    None = 0,
    Exp = 1,
    Exp2 = 2,
    Linear = 3
};

enum class StencilOp : uint32_t
{
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrSat = 4,
    DecrSat = 5,
    Invert = 6,
    Incr = 7,
    Decr = 8,
};

enum class MaterialColorSource : uint32_t
{
    Material = 0,
    Color1 = 1,
    Color2 = 2
};

enum class VertexBlendFlags : uint32_t
{
    Disable = 0,
    Weights1 = 1,
    Weights2 = 2,
    Weights3 = 3,
    Tweening = 255,
    Weights0 = 256
};

// ColorWriteEnable bits.
namespace ColorWrite
{
constexpr uint32_t kRed = 0x1;
constexpr uint32_t kGreen = 0x2;
constexpr uint32_t kBlue = 0x4;
constexpr uint32_t kAlpha = 0x8;
} // namespace ColorWrite

// Wrap0..3 bits.
namespace WrapCoord
{
constexpr uint32_t kU = 0x1;
constexpr uint32_t kV = 0x2;
constexpr uint32_t kW = 0x4;
} // namespace WrapCoord

// ---------------------------------------------------------------------------------------
// Texture-stage states: the blending cascade and, per stage, the sampler.
enum class TextureStageState : uint32_t
{
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    BumpEnvMat00, // float
    BumpEnvMat01, // float
    BumpEnvMat10, // float
    BumpEnvMat11, // float
    TexCoordIndex,
    AddressU,
    AddressV,
    BorderColor,
    MagFilter,
    MinFilter,
    MipFilter,
    MipMapLodBias, // float
    MaxMipLevel,
    MaxAnisotropy,
    BumpEnvLScale,  // float
    BumpEnvLOffset, // float
    TextureTransformFlags,
    AddressW,
    ColorArg0,
    AlphaArg0,
    ResultArg,
    Count
};

constexpr uint32_t kTextureStageStateCount = static_cast<uint32_t>(TextureStageState::Count);
// Stages the device keeps state for; the game uses the first three.
constexpr uint32_t kMaxTextureStages = 8;
const char* TextureStageStateName(TextureStageState state);

enum class TextureOp : uint32_t
{
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Modulate2x = 5,
    Modulate4x = 6,
    Add = 7,
    AddSigned = 8,
    AddSigned2x = 9,
    Subtract = 10,
    AddSmooth = 11,
    BlendDiffuseAlpha = 12,
    BlendTextureAlpha = 13,
    BlendFactorAlpha = 14,
    BlendTextureAlphaPm = 15,
    BlendCurrentAlpha = 16,
    Premodulate = 17,
    ModulateAlphaAddColor = 18,
    ModulateColorAddAlpha = 19,
    ModulateInvAlphaAddColor = 20,
    ModulateInvColorAddAlpha = 21,
    BumpEnvMap = 22,
    BumpEnvMapLuminance = 23,
    DotProduct3 = 24,
    MultiplyAdd = 25,
    Lerp = 26,
};
// Which arguments an operation reads: bit 0 = arg1, bit 1 = arg2, bit 2 = arg0.
uint32_t TextureOpArgumentsRead(TextureOp op);

// Texture-stage arguments: a source in the low bits, modifiers above.
namespace TextureArg
{
constexpr uint32_t kSelectMask = 0x0F;
constexpr uint32_t kDiffuse = 0x0;
constexpr uint32_t kCurrent = 0x1;
constexpr uint32_t kTexture = 0x2;
constexpr uint32_t kTFactor = 0x3;
constexpr uint32_t kSpecular = 0x4;
constexpr uint32_t kTemp = 0x5;
constexpr uint32_t kComplement = 0x10;
constexpr uint32_t kAlphaReplicate = 0x20;
} // namespace TextureArg

// TexCoordIndex: the coordinate set in the low bits, an optional generator above.
namespace TexCoordIndex
{
constexpr uint32_t kSetMask = 0xFFFF;
constexpr uint32_t kGeneratorMask = 0xFFFF0000u;
constexpr uint32_t kPassThrough = 0x00000;
constexpr uint32_t kCameraSpaceNormal = 0x10000;
constexpr uint32_t kCameraSpacePosition = 0x20000;
constexpr uint32_t kCameraSpaceReflectionVector = 0x30000;
} // namespace TexCoordIndex

// TextureTransformFlags: how many transformed coordinates reach the sampler.
namespace TextureTransform
{
constexpr uint32_t kDisable = 0;
constexpr uint32_t kCount1 = 1;
constexpr uint32_t kCount2 = 2;
constexpr uint32_t kCount3 = 3;
constexpr uint32_t kCount4 = 4;
constexpr uint32_t kProjected = 256;
} // namespace TextureTransform

enum class TextureAddress : uint32_t
{
    Wrap = 1,
    Mirror = 2,
    Clamp = 3,
    Border = 4,
    MirrorOnce = 5
};

enum class TextureFilter : uint32_t
{
    None = 0,
    Point = 1,
    Linear = 2,
    Anisotropic = 3,
    FlatCubic = 4,
    GaussianCubic = 5
};

// ---------------------------------------------------------------------------------------
// Records handed to the device.

enum class LightType : uint32_t
{
    Point = 1,
    Spot = 2,
    Directional = 3
};

struct DeviceLight
{
    LightType type = LightType::Directional;
    ColorValue diffuse{1.0f, 1.0f, 1.0f, 0.0f};
    ColorValue specular{0.0f, 0.0f, 0.0f, 0.0f};
    ColorValue ambient{0.0f, 0.0f, 0.0f, 0.0f};
    Vec3 position{0.0f, 0.0f, 0.0f};  // world space
    Vec3 direction{0.0f, 0.0f, 1.0f}; // world space, need not be unit length
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f; // inner cone angle, radians
    float phi = 0.0f;   // outer cone angle, radians
};

struct DeviceMaterial
{
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0.0f;
};

struct DeviceViewport
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct DeviceRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A clear rectangle list entry, in back-buffer pixels.
using ClearRect = DeviceRect;

struct DisplayMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    PixelFormat format = PixelFormat::Unknown;
};

struct SurfaceDesc
{
    PixelFormat format = PixelFormat::Unknown;
    ResourceType type = ResourceType::Surface;
    uint32_t usage = 0;
    MemoryPool pool = MemoryPool::Default;
    uint32_t size = 0; // bytes of the level
    MultiSampleType multiSampleType = MultiSampleType::None;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct VertexBufferDesc
{
    uint32_t size = 0;
    uint32_t usage = 0;
    uint32_t fvf = 0;
    MemoryPool pool = MemoryPool::Default;
};

struct IndexBufferDesc
{
    uint32_t size = 0;
    uint32_t usage = 0;
    PixelFormat format = PixelFormat::Index16;
    MemoryPool pool = MemoryPool::Default;
};

// A locked texture level: the first byte of the locked area and the bytes between rows
// (between rows of 4x4 blocks for compressed formats).
struct LockedRect
{
    int32_t pitch = 0;
    void* bits = nullptr;
};

class Window;

struct PresentParameters
{
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    PixelFormat backBufferFormat = PixelFormat::Unknown;
    uint32_t backBufferCount = 1;
    MultiSampleType multiSampleType = MultiSampleType::None;
    SwapEffect swapEffect = SwapEffect::Discard;
    Window* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    PixelFormat autoDepthStencilFormat = PixelFormat::D24S8;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRateHz = 0;
    uint32_t presentationInterval = PresentInterval::kDefault;
};

struct GammaRamp
{
    uint16_t red[256] = {};
    uint16_t green[256] = {};
    uint16_t blue[256] = {};
};

// SetGammaRamp flags.
namespace GammaFlag
{
constexpr uint32_t kNoCalibration = 0;
constexpr uint32_t kCalibrate = 1;
} // namespace GammaFlag

// Copies text into a fixed-size, zero-ended field such as an adapter's description,
// cutting it to fit.
void CopyFixedText(char* target, size_t size, const std::string& text);

struct AdapterIdentifier
{
    char driver[512] = {};
    char description[512] = {};
    uint32_t driverVersionHigh = 0;
    uint32_t driverVersionLow = 0;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
};

// How the device was created (adapter ordinal, device type, window, behaviour flags).
struct DeviceCreationParameters
{
    uint32_t adapterOrdinal = 0;
    DeviceType deviceType = DeviceType::Hardware;
    Window* focusWindow = nullptr;
    uint32_t behaviorFlags = 0;
};

// The states a pass never sets keep these values after creation and after every reset.
uint32_t RenderStateDefault(RenderState state, bool autoDepthStencil);
uint32_t TextureStageStateDefault(uint32_t stage, TextureStageState state);
