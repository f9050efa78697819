/*
 * Builds the capability record that describes the emulated device to whoever asks what it can do.
 * Only the texture size limit comes from the caller; the other values assigned are constants, so
 * two calls with the same size report the same abilities. The record is a set of promises: a bit
 * or limit raised here invites callers to use a feature that the state keeping and drawing code
 * must then support. It is returned by value and touches no shared state, so it can be built at
 * any time.
 */
#include "platform/device/DeviceCaps.h"

DeviceCaps EmulatedDeviceCaps(uint32_t maxTextureSize)
{
    DeviceCaps caps;
    caps.deviceType = DeviceType::Hardware;
    // Presenting at once or on each vertical refresh is offered; longer intervals are not.
    caps.presentationIntervals = PresentInterval::kImmediate | PresentInterval::kOne;
    caps.devCaps = DevCap::kHardwareTransformAndLight;
    caps.primitiveMiscCaps = PrimitiveMiscCap::kMaskZ | PrimitiveMiscCap::kCullNone |
                             PrimitiveMiscCap::kCullCw | PrimitiveMiscCap::kCullCcw |
                             PrimitiveMiscCap::kColorWriteEnable | PrimitiveMiscCap::kBlendOp;
    // The back buffer is resolved by a blit, so multisampling cannot be toggled per frame:
    // StretchBltMultiSample is reported.
    caps.rasterCaps = RasterCap::kDither | RasterCap::kZTest | RasterCap::kFogVertex | RasterCap::kFogTable |
                      RasterCap::kMipMapLodBias | RasterCap::kZBias | RasterCap::kFogRange |
                      RasterCap::kZFog | RasterCap::kColorPerspective | RasterCap::kStretchBltMultiSample;
    // One mask serves both the depth and the alpha test, so a comparison dropped here disappears
    // from both.
    const uint32_t allCmp = CmpCap::kNever | CmpCap::kLess | CmpCap::kEqual | CmpCap::kLessEqual |
                            CmpCap::kGreater | CmpCap::kNotEqual | CmpCap::kGreaterEqual | CmpCap::kAlways;
    caps.zCmpCaps = allCmp;
    caps.alphaCmpCaps = allCmp;
    const uint32_t allBlend = BlendCap::kZero | BlendCap::kOne | BlendCap::kSrcColor |
                              BlendCap::kInvSrcColor | BlendCap::kSrcAlpha | BlendCap::kInvSrcAlpha |
                              BlendCap::kDestAlpha | BlendCap::kInvDestAlpha | BlendCap::kDestColor |
                              BlendCap::kInvDestColor | BlendCap::kSrcAlphaSat | BlendCap::kBothSrcAlpha |
                              BlendCap::kBothInvSrcAlpha;
    caps.srcBlendCaps = allBlend;
    // The three factors masked out are offered for the source only, which leaves ten of the
    // thirteen for the destination.
    caps.destBlendCaps =
        allBlend & ~BlendCap::kSrcAlphaSat & ~BlendCap::kBothSrcAlpha & ~BlendCap::kBothInvSrcAlpha;
    caps.shadeCaps = ShadeCap::kColorGouraudRgb | ShadeCap::kSpecularGouraudRgb |
                     ShadeCap::kAlphaGouraudBlend | ShadeCap::kFogGouraud;
    caps.textureCaps = TextureCap::kPerspective | TextureCap::kAlpha | TextureCap::kProjected |
                       TextureCap::kCubeMap | TextureCap::kMipMap | TextureCap::kMipCubeMap;
    // No anisotropic filter is listed, which agrees with the maxAnisotropy of 1 below; change the
    // two together.
    const uint32_t filters = FilterCap::kMinPoint | FilterCap::kMinLinear | FilterCap::kMipPoint |
                             FilterCap::kMipLinear | FilterCap::kMagPoint | FilterCap::kMagLinear;
    caps.textureFilterCaps = filters;
    caps.cubeTextureFilterCaps = filters;
    caps.textureAddressCaps = AddressCap::kWrap | AddressCap::kMirror | AddressCap::kClamp |
                              AddressCap::kBorder | AddressCap::kIndependentUv | AddressCap::kMirrorOnce;
    caps.maxTextureWidth = maxTextureSize;
    caps.maxTextureHeight = maxTextureSize;
    caps.maxTextureRepeat = 8192;
    // With the ratio equal to the largest side, shape adds no limit of its own: for a
    // maxTextureSize of 2048, even 2048 by 1 is within it.
    caps.maxTextureAspectRatio = maxTextureSize;
    caps.maxAnisotropy = 1;
    caps.maxVertexW = 1.0e10f;
    caps.guardBandLeft = -8192.0f;
    caps.guardBandTop = -8192.0f;
    caps.guardBandRight = 8192.0f;
    caps.guardBandBottom = 8192.0f;
    caps.stencilCaps = StencilCap::kKeep | StencilCap::kZero | StencilCap::kReplace | StencilCap::kIncrSat |
                       StencilCap::kDecrSat | StencilCap::kInvert | StencilCap::kIncr | StencilCap::kDecr;
    caps.fvfCaps = 8; // texture coordinate sets per vertex
    // List an operation only if the shaders generate it, since stage validation fails those they
    // do not.
    caps.textureOpCaps = TextureOpCap::kDisable | TextureOpCap::kSelectArg1 | TextureOpCap::kSelectArg2 |
                         TextureOpCap::kModulate | TextureOpCap::kModulate2x | TextureOpCap::kModulate4x |
                         TextureOpCap::kAdd | TextureOpCap::kAddSigned | TextureOpCap::kAddSigned2x |
                         TextureOpCap::kSubtract | TextureOpCap::kAddSmooth |
                         TextureOpCap::kBlendDiffuseAlpha | TextureOpCap::kBlendTextureAlpha |
                         TextureOpCap::kBlendFactorAlpha | TextureOpCap::kBlendTextureAlphaPm |
                         TextureOpCap::kBlendCurrentAlpha | TextureOpCap::kModulateAlphaAddColor |
                         TextureOpCap::kModulateColorAddAlpha | TextureOpCap::kModulateInvAlphaAddColor |
                         TextureOpCap::kModulateInvColorAddAlpha | TextureOpCap::kDotProduct3 |
                         TextureOpCap::kMultiplyAdd | TextureOpCap::kLerp;
    // Equal to the texture count below, so each stage can have its own texture. Neither may exceed
    // kMaxTextureStages, which sizes the stage arrays in DeviceState.
    caps.maxTextureBlendStages = 3;
    caps.maxSimultaneousTextures = 3;
    caps.vertexProcessingCaps = VertexProcessingCap::kTexGen | VertexProcessingCap::kMaterialSource7 |
                                VertexProcessingCap::kDirectionalLights |
                                VertexProcessingCap::kPositionalLights | VertexProcessingCap::kLocalViewer;
    caps.maxActiveLights = 8;
    // Matches the six entries of DeviceState::clipPlanes; a larger value would need a larger
    // array.
    caps.maxUserClipPlanes = 6;
    // Zero means no vertex blending; DeviceState holds a single world matrix.
    caps.maxVertexBlendMatrices = 0;
    // Points are drawn as plain points; sprites are not generated, so none are offered.
    caps.maxPointSize = 1.0f;
    caps.maxPrimitiveCount = 0xFFFFFu;
    // This is 16777215, far above the 65535 a 16-bit index can reach, so the upper range needs
    // 32-bit indices.
    caps.maxVertexIndex = 0xFFFFFFu;
    // DeviceState has room for one stream source and one stride.
    caps.maxStreams = 1;
    caps.maxStreamStride = 256;
    return caps;
}
