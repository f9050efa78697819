/*
 * Gives names to the bits and limits through which a graphics device describes itself. Each
 * namespace holds the masks for the DeviceCaps fields named in the comment above it, so support is
 * tested by ANDing a field with a mask from its own namespace. The other numeric fields are plain
 * limits to compare against. The masks are literals except in TextureOpCap, where they are
 * computed at compile time from the TextureOp values. The record is passive data with no link to a
 * device, so it is only as accurate as whatever filled it.
 */
#pragma once

// What a device can do. The hardware detection reads these fields to limit settings and
// pick render paths; the GL device fills them from what the driver reports and from what
// its generated shaders emulate, the null device from whatever a test puts in.

#include <cstdint>

#include "platform/device/GraphicsTypes.h"

// devCaps
namespace DevCap
{
constexpr uint32_t kHardwareTransformAndLight = 0x10000;
constexpr uint32_t kPureDevice = 0x100000;
} // namespace DevCap

// primitiveMiscCaps
namespace PrimitiveMiscCap
{
// The three cull modes have separate bits. Drawing without culling is therefore reported by
// kCullNone itself, not by kCullCw and kCullCcw being clear.
constexpr uint32_t kMaskZ = 0x2;
constexpr uint32_t kCullNone = 0x10;
constexpr uint32_t kCullCw = 0x20;
constexpr uint32_t kCullCcw = 0x40;
constexpr uint32_t kColorWriteEnable = 0x80;
constexpr uint32_t kTssArgTemp = 0x400;
constexpr uint32_t kBlendOp = 0x800;
constexpr uint32_t kNullReference = 0x1000;
} // namespace PrimitiveMiscCap

// rasterCaps
namespace RasterCap
{
// Masks are untyped integers and values repeat between namespaces: 0x80 is kFogVertex here but
// kColorWriteEnable in PrimitiveMiscCap. The compiler accepts a mask tested against the wrong
// field, so the pairing has to be checked by eye.
constexpr uint32_t kDither = 0x1;
constexpr uint32_t kZTest = 0x10;
constexpr uint32_t kFogVertex = 0x80;
constexpr uint32_t kFogTable = 0x100;
constexpr uint32_t kMipMapLodBias = 0x2000;
constexpr uint32_t kZBias = 0x4000;
constexpr uint32_t kFogRange = 0x10000;
constexpr uint32_t kAnisotropy = 0x20000;
constexpr uint32_t kWFog = 0x100000;
constexpr uint32_t kZFog = 0x200000;
constexpr uint32_t kColorPerspective = 0x400000;
constexpr uint32_t kStretchBltMultiSample = 0x800000;
} // namespace RasterCap

// zCmpCaps and alphaCmpCaps
namespace CmpCap
{
// Each comparison has its own bit and none implies another. A field holding kLess and kEqual is
// 0x6, which does not contain kLessEqual (0x8).
constexpr uint32_t kNever = 0x1;
constexpr uint32_t kLess = 0x2;
constexpr uint32_t kEqual = 0x4;
constexpr uint32_t kLessEqual = 0x8;
constexpr uint32_t kGreater = 0x10;
constexpr uint32_t kNotEqual = 0x20;
constexpr uint32_t kGreaterEqual = 0x40;
constexpr uint32_t kAlways = 0x80;
} // namespace CmpCap

// srcBlendCaps and destBlendCaps
namespace BlendCap
{
// Source and destination factors share these masks but are reported in two fields, so a blend pair
// needs one test in each field.
constexpr uint32_t kZero = 0x1;
constexpr uint32_t kOne = 0x2;
constexpr uint32_t kSrcColor = 0x4;
constexpr uint32_t kInvSrcColor = 0x8;
constexpr uint32_t kSrcAlpha = 0x10;
constexpr uint32_t kInvSrcAlpha = 0x20;
constexpr uint32_t kDestAlpha = 0x40;
constexpr uint32_t kInvDestAlpha = 0x80;
constexpr uint32_t kDestColor = 0x100;
constexpr uint32_t kInvDestColor = 0x200;
constexpr uint32_t kSrcAlphaSat = 0x400;
constexpr uint32_t kBothSrcAlpha = 0x800;
constexpr uint32_t kBothInvSrcAlpha = 0x1000;
} // namespace BlendCap

// shadeCaps
namespace ShadeCap
{
constexpr uint32_t kColorGouraudRgb = 0x8;
constexpr uint32_t kSpecularGouraudRgb = 0x200;
constexpr uint32_t kAlphaGouraudBlend = 0x4000;
constexpr uint32_t kFogGouraud = 0x80000;
} // namespace ShadeCap

// textureCaps
namespace TextureCap
{
// kPow2, kSquareOnly and kCubeMapPow2 state restrictions on texture sizes, while bits such as
// kAlpha and kMipMap state abilities. For the restrictions, a clear bit is the more capable
// answer.
constexpr uint32_t kPerspective = 0x1;
constexpr uint32_t kPow2 = 0x2;
constexpr uint32_t kAlpha = 0x4;
constexpr uint32_t kSquareOnly = 0x20;
constexpr uint32_t kNonPow2Conditional = 0x100;
constexpr uint32_t kProjected = 0x400;
constexpr uint32_t kCubeMap = 0x800;
constexpr uint32_t kMipMap = 0x4000;
constexpr uint32_t kMipCubeMap = 0x10000;
constexpr uint32_t kCubeMapPow2 = 0x20000;
} // namespace TextureCap

// textureFilterCaps and cubeTextureFilterCaps
namespace FilterCap
{
// Minification, mip and magnification filters occupy separate groups, each 8 bits above the one
// before: kMinLinear is 0x200, kMipLinear 0x20000 and kMagLinear 0x2000000. A full filter setup
// needs a test in each group, and the mip group has no anisotropic bit.
constexpr uint32_t kMinPoint = 0x100;
constexpr uint32_t kMinLinear = 0x200;
constexpr uint32_t kMinAnisotropic = 0x400;
constexpr uint32_t kMipPoint = 0x10000;
constexpr uint32_t kMipLinear = 0x20000;
constexpr uint32_t kMagPoint = 0x1000000;
constexpr uint32_t kMagLinear = 0x2000000;
constexpr uint32_t kMagAnisotropic = 0x4000000;
} // namespace FilterCap

// textureAddressCaps
namespace AddressCap
{
constexpr uint32_t kWrap = 0x1;
constexpr uint32_t kMirror = 0x2;
constexpr uint32_t kClamp = 0x4;
constexpr uint32_t kBorder = 0x8;
constexpr uint32_t kIndependentUv = 0x10;
constexpr uint32_t kMirrorOnce = 0x20;
} // namespace AddressCap

// stencilCaps
namespace StencilCap
{
// The saturating and plain forms of increment and decrement are separate bits, so support for
// kIncrSat says nothing about kIncr. kZero is 0x2 here but 0x1 in BlendCap.
constexpr uint32_t kKeep = 0x1;
constexpr uint32_t kZero = 0x2;
constexpr uint32_t kReplace = 0x4;
constexpr uint32_t kIncrSat = 0x8;
constexpr uint32_t kDecrSat = 0x10;
constexpr uint32_t kInvert = 0x20;
constexpr uint32_t kIncr = 0x40;
constexpr uint32_t kDecr = 0x80;
} // namespace StencilCap

// textureOpCaps: one bit per TextureOp, bit (op - 1).
namespace TextureOpCap
{
// An operation numbered 1 gives 0x1 and one numbered 4 gives 0x8. The value must lie between 1 and
// 32: zero would wrap the subtraction to a huge shift count, which is rejected in a constant
// expression and undefined at run time.
constexpr uint32_t Bit(TextureOp op)
{
    return 1u << (static_cast<uint32_t>(op) - 1u);
}
// These follow the enumerators, so renumbering a TextureOp moves its mask with it. Any raw number
// written in place of a mask would not follow.
constexpr uint32_t kDisable = Bit(TextureOp::Disable);
constexpr uint32_t kSelectArg1 = Bit(TextureOp::SelectArg1);
constexpr uint32_t kSelectArg2 = Bit(TextureOp::SelectArg2);
constexpr uint32_t kModulate = Bit(TextureOp::Modulate);
constexpr uint32_t kModulate2x = Bit(TextureOp::Modulate2x);
constexpr uint32_t kModulate4x = Bit(TextureOp::Modulate4x);
constexpr uint32_t kAdd = Bit(TextureOp::Add);
constexpr uint32_t kAddSigned = Bit(TextureOp::AddSigned);
constexpr uint32_t kAddSigned2x = Bit(TextureOp::AddSigned2x);
constexpr uint32_t kSubtract = Bit(TextureOp::Subtract);
constexpr uint32_t kAddSmooth = Bit(TextureOp::AddSmooth);
constexpr uint32_t kBlendDiffuseAlpha = Bit(TextureOp::BlendDiffuseAlpha);
constexpr uint32_t kBlendTextureAlpha = Bit(TextureOp::BlendTextureAlpha);
constexpr uint32_t kBlendFactorAlpha = Bit(TextureOp::BlendFactorAlpha);
constexpr uint32_t kBlendTextureAlphaPm = Bit(TextureOp::BlendTextureAlphaPm);
constexpr uint32_t kBlendCurrentAlpha = Bit(TextureOp::BlendCurrentAlpha);
constexpr uint32_t kPremodulate = Bit(TextureOp::Premodulate);
constexpr uint32_t kModulateAlphaAddColor = Bit(TextureOp::ModulateAlphaAddColor);
constexpr uint32_t kModulateColorAddAlpha = Bit(TextureOp::ModulateColorAddAlpha);
constexpr uint32_t kModulateInvAlphaAddColor = Bit(TextureOp::ModulateInvAlphaAddColor);
constexpr uint32_t kModulateInvColorAddAlpha = Bit(TextureOp::ModulateInvColorAddAlpha);
constexpr uint32_t kBumpEnvMap = Bit(TextureOp::BumpEnvMap);
constexpr uint32_t kBumpEnvMapLuminance = Bit(TextureOp::BumpEnvMapLuminance);
constexpr uint32_t kDotProduct3 = Bit(TextureOp::DotProduct3);
constexpr uint32_t kMultiplyAdd = Bit(TextureOp::MultiplyAdd);
constexpr uint32_t kLerp = Bit(TextureOp::Lerp);
} // namespace TextureOpCap

// vertexProcessingCaps
namespace VertexProcessingCap
{
constexpr uint32_t kTexGen = 0x1;
constexpr uint32_t kMaterialSource7 = 0x2;
constexpr uint32_t kDirectionalLights = 0x8;
constexpr uint32_t kPositionalLights = 0x10;
constexpr uint32_t kLocalViewer = 0x20;
} // namespace VertexProcessingCap

// A default-constructed record claims nothing: every mask and limit is zero, and only deviceType
// starts with a chosen value. Code that fills it must set each field it wants seen, because a
// forgotten one reads as unsupported rather than as unknown.
struct DeviceCaps
{
    DeviceType deviceType = DeviceType::Hardware;
    uint32_t adapterOrdinal = 0;

    // This header names no bits for caps, caps2, caps3 or cursorCaps, nor for lineCaps and fvfCaps
    // further down.
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    uint32_t caps3 = 0;
    uint32_t presentationIntervals = 0; // PresentInterval bits
    uint32_t cursorCaps = 0;
    uint32_t devCaps = 0;

    uint32_t primitiveMiscCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t zCmpCaps = 0;
    uint32_t srcBlendCaps = 0;
    uint32_t destBlendCaps = 0;
    uint32_t alphaCmpCaps = 0;
    uint32_t shadeCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t cubeTextureFilterCaps = 0;
    uint32_t volumeTextureFilterCaps = 0;
    uint32_t textureAddressCaps = 0;
    uint32_t volumeTextureAddressCaps = 0;
    uint32_t lineCaps = 0;

    // Zero is the unset state of these limits and carries no special meaning of "unlimited" here,
    // so a size compared against an unfilled record exceeds it.
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t maxVolumeExtent = 0;
    uint32_t maxTextureRepeat = 0;
    uint32_t maxTextureAspectRatio = 0;
    uint32_t maxAnisotropy = 0;
    float maxVertexW = 0.0f;

    float guardBandLeft = 0.0f;
    float guardBandTop = 0.0f;
    float guardBandRight = 0.0f;
    float guardBandBottom = 0.0f;
    float extentsAdjust = 0.0f;

    uint32_t stencilCaps = 0;
    uint32_t fvfCaps = 0;
    uint32_t textureOpCaps = 0;
    uint32_t maxTextureBlendStages = 0;
    uint32_t maxSimultaneousTextures = 0;

    uint32_t vertexProcessingCaps = 0;
    uint32_t maxActiveLights = 0;
    uint32_t maxUserClipPlanes = 0;
    uint32_t maxVertexBlendMatrices = 0;
    uint32_t maxVertexBlendMatrixIndex = 0;

    float maxPointSize = 0.0f;
    uint32_t maxPrimitiveCount = 0;
    uint32_t maxVertexIndex = 0;
    uint32_t maxStreams = 0;
    uint32_t maxStreamStride = 0;

    uint32_t vertexShaderVersion = 0;
    uint32_t maxVertexShaderConst = 0;
    uint32_t pixelShaderVersion = 0;
    float maxPixelShaderValue = 0.0f;
};

// The capability record of the emulated fixed-function device: every operation, argument,
// blend factor, comparison, stencil operation and texture-coordinate generator the shaders
// generate, 8 lights, 3 blend stages, and the given texture size limit.
DeviceCaps EmulatedDeviceCaps(uint32_t maxTextureSize);
