#pragma once

// What the GL device's source files share: the GL headers, the maps from the device
// model's enumerations to GL values, and the GL objects kept behind resources. Only
// platform/gl includes it.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/device/BasicDevice.h"

class GlDevice;

namespace gl_backend
{

inline uint32_t RS(const DeviceState& state, RenderState which)
{
    return state.renderStates[static_cast<size_t>(which)];
}

inline uint32_t TS(const DeviceState& state, uint32_t stage, TextureStageState which)
{
    return state.stageStates[stage][static_cast<size_t>(which)];
}

// The GL value of each enumerator, indexed by its number counted from the first one.
// States arrive as plain numbers (stored data can hold anything), so a number outside the
// table gets the fallback instead of reading past the end.
template <class Enum, class Value, size_t N> struct EnumTable
{
    Enum first;
    std::array<Value, N> values;
    Value fallback;

    constexpr Value operator[](uint32_t raw) const
    {
        const uint32_t index = raw - static_cast<uint32_t>(first);
        return index < N ? values[index] : fallback;
    }
};

// A table covers its enumeration from first to last with no gap.
template <class Enum, class Value, size_t N>
constexpr bool Covers(const EnumTable<Enum, Value, N>& table, Enum last)
{
    return static_cast<uint32_t>(last) - static_cast<uint32_t>(table.first) + 1 == N;
}

inline constexpr EnumTable<Blend, GLenum, 13> kSourceBlend{
    Blend::Zero,
    {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
     GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE,
     // BothSrcAlpha and BothInvSrcAlpha set the destination factor too.
     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    GL_ONE};
inline constexpr EnumTable<Blend, GLenum, 13> kDestBlend{
    Blend::Zero,
    {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
     GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
     // Saturated source alpha has no destination form.
     GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
    GL_ZERO};
static_assert(Covers(kSourceBlend, Blend::BothInvSrcAlpha) && Covers(kDestBlend, Blend::BothInvSrcAlpha));

inline constexpr EnumTable<CompareFunc, GLenum, 8> kCompareOp{
    CompareFunc::Never,
    {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS},
    GL_ALWAYS};
static_assert(Covers(kCompareOp, CompareFunc::Always));

inline constexpr EnumTable<StencilOp, GLenum, 8> kStencilAction{
    StencilOp::Keep,
    {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP},
    GL_KEEP};
static_assert(Covers(kStencilAction, StencilOp::Decr));

inline constexpr EnumTable<BlendOp, GLenum, 5> kBlendEquation{
    BlendOp::Add, {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX}, GL_FUNC_ADD};
static_assert(Covers(kBlendEquation, BlendOp::Max));

inline constexpr EnumTable<PrimitiveType, GLenum, 6> kPrimitiveMode{
    PrimitiveType::PointList,
    {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN},
    GL_TRIANGLES};
static_assert(Covers(kPrimitiveMode, PrimitiveType::TriangleFan));

inline constexpr EnumTable<TextureAddress, GLint, 5> kAddressMode{
    TextureAddress::Wrap,
    {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_MIRROR_CLAMP_TO_EDGE},
    GL_REPEAT};
static_assert(Covers(kAddressMode, TextureAddress::MirrorOnce));

inline GLenum BlendFactor(uint32_t blend, bool source)
{
    return source ? kSourceBlend[blend] : kDestBlend[blend];
}
inline GLenum CompareOp(uint32_t func)
{
    return kCompareOp[func];
}
inline GLenum StencilAction(uint32_t op)
{
    return kStencilAction[op];
}
inline GLenum BlendEquation(uint32_t op)
{
    return kBlendEquation[op];
}
inline GLenum PrimitiveMode(PrimitiveType type)
{
    return kPrimitiveMode[static_cast<uint32_t>(type)];
}
inline GLint AddressMode(uint32_t mode)
{
    return kAddressMode[mode];
}

// How a texel format goes to GL: a plain upload with a swizzle, a block upload, or a
// decode to 32-bit texels first.
struct TexelUpload
{
    GLint internal = GL_RGBA8;
    GLenum format = GL_BGRA;
    GLenum type = GL_UNSIGNED_BYTE;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
    bool decode = false;
    bool supported = true;
};

// Depth formats map to a renderbuffer format; 0 for a format that is no depth format.
GLenum DepthInternalFormat(PixelFormat format, bool& hasStencil);
GLenum ColorTargetFormat(PixelFormat format);
// A one-level, edge-clamped 2D texture of the given size with no texels yet (the back
// buffer, the front copy, the gamma ramp); leaves unit's binding at 0.
GLuint MakePlainTexture(GLenum internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                        GLint filter);
TexelUpload UploadFormatFor(PixelFormat format, bool blocksSupported);
GLenum FaceTarget(const DeviceBaseTexture* texture, uint32_t face);

} // namespace gl_backend

// GL objects behind a texture.
struct GlTextureData : ResourceBackendData
{
    GlDevice* device = nullptr;
    GLuint texture = 0;
    GLenum target = GL_TEXTURE_2D;
    uint64_t uploadedVersion = 0;
    GLuint framebuffers[6] = {};
    GLuint depth = 0;
    PixelFormat depthFormat = PixelFormat::Unknown;
    ~GlTextureData() override;
};

struct GlBufferData : ResourceBackendData
{
    GlDevice* device = nullptr;
    GLuint buffer = 0;
    ~GlBufferData() override;
};
