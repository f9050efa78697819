/*
 * Stateless helpers for the device's enums and packed values: float bits in 32-bit state words,
 * bit depths, names, vertex counts and layouts, default states and bounded text copies. They share
 * no mutable data, so they can be called in any order. DescribeVertexFormat is the central
 * decoder: it turns a packed vertex format into byte offsets, and VertexSizeOf reads its stride
 * from that result. The default tables return raw state words and pass float values through
 * FloatToStateValue, so a reader of such a state has to use StateValueToFloat. Unrecognised input
 * gets a neutral answer such as 0, "?" or an invalid layout instead of an error.
 */
#include "platform/device/GraphicsTypes.h"

#include <algorithm>
#include <cstring>

// State values are 32-bit words, so a float travels as its bit pattern and not as a converted
// number: 1.0f becomes 0x3F800000, where a cast would give 1. Fractions, negative values and the
// sign of zero all survive the trip.
uint32_t FloatToStateValue(float value)
{
    uint32_t bits = 0;
    // memcpy is the well-defined way to reinterpret the bits; reading the float through an integer
    // pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Exact inverse of FloatToStateValue. A state that was stored as a plain integer must not be read
// through it: the integer 1 would come back as a tiny denormal, not 1.0.
float StateValueToFloat(uint32_t value)
{
    float f = 0.0f;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

// Counts depth bits only, not the size of a pixel: D24S8 gives 24, and its other 8 bits are
// reported by StencilBitsOf. Colour and other formats give 0, so a nonzero answer also tells that
// the format holds depth.
uint32_t DepthBitsOf(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::D16:
    case PixelFormat::D16Lockable:
        return 16;
    case PixelFormat::D15S1:
        return 15;
    case PixelFormat::D24X8:
    case PixelFormat::D24S8:
    case PixelFormat::D24X4S4:
        return 24;
    case PixelFormat::D32:
        return 32;
    default:
        return 0;
    }
}

// Formats with depth but no stencil, such as D24X8 and D16, take the default and give 0, as colour
// formats do. The X bits are padding and are not counted.
uint32_t StencilBitsOf(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::D15S1:
        return 1;
    case PixelFormat::D24S8:
        return 8;
    case PixelFormat::D24X4S4:
        return 4;
    default:
        return 0;
    }
}

// The result is a string literal, so it stays valid for the whole run and must not be freed.
const char* PixelFormatName(PixelFormat format)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a format added without a name. A value outside the enumeration drops through to the "?"
    // below.
    switch (format)
    {
    case PixelFormat::Unknown:
        return "Unknown";
    case PixelFormat::R8G8B8:
        return "R8G8B8";
    case PixelFormat::A8R8G8B8:
        return "A8R8G8B8";
    case PixelFormat::X8R8G8B8:
        return "X8R8G8B8";
    case PixelFormat::R5G6B5:
        return "R5G6B5";
    case PixelFormat::X1R5G5B5:
        return "X1R5G5B5";
    case PixelFormat::A1R5G5B5:
        return "A1R5G5B5";
    case PixelFormat::A4R4G4B4:
        return "A4R4G4B4";
    case PixelFormat::R3G3B2:
        return "R3G3B2";
    case PixelFormat::A8:
        return "A8";
    case PixelFormat::A8R3G3B2:
        return "A8R3G3B2";
    case PixelFormat::X4R4G4B4:
        return "X4R4G4B4";
    case PixelFormat::A2B10G10R10:
        return "A2B10G10R10";
    case PixelFormat::A8B8G8R8:
        return "A8B8G8R8";
    case PixelFormat::G16R16:
        return "G16R16";
    case PixelFormat::A2R10G10B10:
        return "A2R10G10B10";
    case PixelFormat::A16B16G16R16:
        return "A16B16G16R16";
    case PixelFormat::A8P8:
        return "A8P8";
    case PixelFormat::P8:
        return "P8";
    case PixelFormat::L8:
        return "L8";
    case PixelFormat::A8L8:
        return "A8L8";
    case PixelFormat::A4L4:
        return "A4L4";
    case PixelFormat::D16Lockable:
        return "D16Lockable";
    case PixelFormat::D32:
        return "D32";
    case PixelFormat::D15S1:
        return "D15S1";
    case PixelFormat::D24S8:
        return "D24S8";
    case PixelFormat::D24X8:
        return "D24X8";
    case PixelFormat::D24X4S4:
        return "D24X4S4";
    case PixelFormat::D16:
        return "D16";
    case PixelFormat::VertexData:
        return "VertexData";
    case PixelFormat::Index16:
        return "Index16";
    case PixelFormat::Index32:
        return "Index32";
    case PixelFormat::Dxt1:
        return "DXT1";
    case PixelFormat::Dxt2:
        return "DXT2";
    case PixelFormat::Dxt3:
        return "DXT3";
    case PixelFormat::Dxt4:
        return "DXT4";
    case PixelFormat::Dxt5:
        return "DXT5";
    }
    return "?";
}

// Lists spend whole vertices on each primitive, while strips and fans share them after the first:
// 4 triangles take 12 vertices as a list but 6 as a strip or fan, and 4 lines take 8 as a list but
// 5 as a strip.
uint32_t VertexCountForPrimitives(PrimitiveType type, uint32_t primCount)
{
    // Zero has to leave early, because the strip and fan formulas would otherwise ask for 1 or 2
    // vertices to draw nothing.
    if (primCount == 0)
        return 0;
    switch (type)
    {
    case PrimitiveType::PointList:
        return primCount;
    case PrimitiveType::LineList:
        return primCount * 2;
    case PrimitiveType::LineStrip:
        return primCount + 1;
    case PrimitiveType::TriangleList:
        return primCount * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return primCount + 2;
    }
    // Reached only for a value that is not one of the listed primitive types; 0 then means nothing
    // to draw.
    return 0;
}

// Walks the parts of a vertex in their fixed memory order (position, blend weights, normal, point
// size, diffuse, specular, texture coordinates) and keeps a running byte offset. The order of the
// blocks below is therefore the memory layout itself, and swapping two of them would misplace both
// parts. For example, an untransformed position, a normal, a diffuse colour and one two-float set
// start at 0, 12, 24 and 28, with a stride of 36.
VertexLayout DescribeVertexFormat(uint32_t fvf)
{
    VertexLayout layout;
    // Bits we do not know make the format unusable rather than silently misread.
    constexpr uint32_t known = Fvf::kPositionMask | Fvf::kNormal | Fvf::kPointSize | Fvf::kDiffuse |
                               Fvf::kSpecular | Fvf::kTexCountMask | Fvf::kLastBeta4 | 0xFFFF0000u;
    if ((fvf & ~known) != 0)
        return layout;
    // The position bits form one number and not independent flags, so they are masked out and
    // compared as a whole. Zero means that the format has no position, which makes it unusable.
    const uint32_t position = fvf & Fvf::kPositionMask;
    if (position == 0)
        return layout;
    uint32_t offset = 0;
    layout.position = 0;
    if (position == Fvf::kXyzRhw)
    {
        layout.pretransformed = true;
        layout.positionFloats = 4;
        // Four floats, x, y, z and the reciprocal w, take 16 bytes. This branch never adds blend
        // weights, since such vertices are already in screen space.
        offset = 16;
    }
    else
    {
        layout.positionFloats = 3;
        offset = 12;
        if (position >= Fvf::kXyzB1)
        {
            // Each step of 2 above kXyz stands for one more blend weight, a 4-byte value that
            // follows the position. A position value of kXyz + 4 gives 2 weights and moves the
            // offset from 12 to 20.
            layout.blendWeights = (position - Fvf::kXyz) / 2;
            offset += layout.blendWeights * 4;
        }
    }
    if (fvf & Fvf::kNormal)
    {
        // A normal serves lighting and generated coordinates, which pre-transformed vertices
        // bypass, so the pair is refused. A fresh layout is returned so that the position fields
        // already filled in do not leak out with a rejected format.
        if (layout.pretransformed)
            return VertexLayout{};
        layout.normal = static_cast<int32_t>(offset);
        offset += 12;
    }
    if (fvf & Fvf::kPointSize)
    {
        layout.pointSize = static_cast<int32_t>(offset);
        offset += 4;
    }
    if (fvf & Fvf::kDiffuse)
    {
        // Both colours are packed into a single 32-bit word, so each moves the offset by 4 bytes
        // and not by four floats.
        layout.diffuse = static_cast<int32_t>(offset);
        offset += 4;
    }
    if (fvf & Fvf::kSpecular)
    {
        layout.specular = static_cast<int32_t>(offset);
        offset += 4;
    }
    const uint32_t sets = (fvf & Fvf::kTexCountMask) >> Fvf::kTexCountShift;
    // The count field can hold more than 8, but the size codes have room for 8 sets only: two bits
    // each in the upper 16 bits. Checking before the loop also keeps the shift below 32 and the
    // set index in range.
    if (sets > 8)
        return VertexLayout{};
    layout.texCoordSets = sets;
    for (uint32_t i = 0; i < sets; ++i)
    {
        // Set i keeps its size code in bits 16 + 2i and 17 + 2i, so set 0 uses bits 16 and 17 and
        // set 7 uses bits 30 and 31. Codes for sets beyond the count are never looked at.
        const uint32_t sizeCode = (fvf >> (16 + i * 2)) & 3u;
        // The code is not the number of floats, so it has to be mapped. The one code left after
        // the three comparisons means a single float.
        const uint32_t floats = sizeCode == Fvf::kTexCoordSize2   ? 2u
                                : sizeCode == Fvf::kTexCoordSize3 ? 3u
                                : sizeCode == Fvf::kTexCoordSize4 ? 4u
                                                                  : 1u;
        layout.texCoord[i] = static_cast<int32_t>(offset);
        layout.texCoordFloats[i] = floats;
        offset += floats * 4;
    }
    // After the last part the running offset equals the size of the whole vertex, with no padding
    // added. The layout is marked valid only here, once every check has passed.
    layout.stride = offset;
    layout.valid = true;
    return layout;
}

// 0 signals an unusable format. It cannot be mistaken for a real size, because a valid format has
// at least a 12-byte position.
uint32_t VertexSizeOf(uint32_t fvf)
{
    const VertexLayout layout = DescribeVertexFormat(fvf);
    return layout.valid ? layout.stride : 0;
}

// The table is indexed by the enumerator's value, so its order must follow RenderState exactly,
// and a state inserted in the middle needs its name at the same place. Extra names fail to
// compile, but missing ones leave null pointers at the end, which would be returned as names.
const char* RenderStateName(RenderState state)
{
    static const char* const names[kRenderStateCount] = {"ZEnable",
                                                         "FillMode",
                                                         "ShadeMode",
                                                         "ZWriteEnable",
                                                         "AlphaTestEnable",
                                                         "LastPixel",
                                                         "SrcBlend",
                                                         "DestBlend",
                                                         "CullMode",
                                                         "ZFunc",
                                                         "AlphaRef",
                                                         "AlphaFunc",
                                                         "DitherEnable",
                                                         "AlphaBlendEnable",
                                                         "FogEnable",
                                                         "SpecularEnable",
                                                         "FogColor",
                                                         "FogTableMode",
                                                         "FogStart",
                                                         "FogEnd",
                                                         "FogDensity",
                                                         "EdgeAntialias",
                                                         "ZBias",
                                                         "RangeFogEnable",
                                                         "StencilEnable",
                                                         "StencilFail",
                                                         "StencilZFail",
                                                         "StencilPass",
                                                         "StencilFunc",
                                                         "StencilRef",
                                                         "StencilMask",
                                                         "StencilWriteMask",
                                                         "TextureFactor",
                                                         "Wrap0",
                                                         "Wrap1",
                                                         "Wrap2",
                                                         "Wrap3",
                                                         "Clipping",
                                                         "Lighting",
                                                         "Ambient",
                                                         "FogVertexMode",
                                                         "ColorVertex",
                                                         "LocalViewer",
                                                         "NormalizeNormals",
                                                         "DiffuseMaterialSource",
                                                         "SpecularMaterialSource",
                                                         "AmbientMaterialSource",
                                                         "EmissiveMaterialSource",
                                                         "VertexBlend",
                                                         "ClipPlaneEnable",
                                                         "PointSize",
                                                         "PointSizeMin",
                                                         "PointSpriteEnable",
                                                         "PointScaleEnable",
                                                         "PointScaleA",
                                                         "PointScaleB",
                                                         "PointScaleC",
                                                         "MultiSampleAntialias",
                                                         "MultiSampleMask",
                                                         "PointSizeMax",
                                                         "ColorWriteEnable",
                                                         "BlendOp"};
    // The unsigned conversion turns a negative value into a large one, so the single upper-bound
    // test covers both ends.
    const uint32_t index = static_cast<uint32_t>(state);
    return index < kRenderStateCount ? names[index] : "?";
}

// Follows the same rule as RenderStateName: position in the table is the enumerator's value, and a
// value past the end gives "?".
const char* TextureStageStateName(TextureStageState state)
{
    static const char* const names[kTextureStageStateCount] = {"ColorOp",
                                                               "ColorArg1",
                                                               "ColorArg2",
                                                               "AlphaOp",
                                                               "AlphaArg1",
                                                               "AlphaArg2",
                                                               "BumpEnvMat00",
                                                               "BumpEnvMat01",
                                                               "BumpEnvMat10",
                                                               "BumpEnvMat11",
                                                               "TexCoordIndex",
                                                               "AddressU",
                                                               "AddressV",
                                                               "BorderColor",
                                                               "MagFilter",
                                                               "MinFilter",
                                                               "MipFilter",
                                                               "MipMapLodBias",
                                                               "MaxMipLevel",
                                                               "MaxAnisotropy",
                                                               "BumpEnvLScale",
                                                               "BumpEnvLOffset",
                                                               "TextureTransformFlags",
                                                               "AddressW",
                                                               "ColorArg0",
                                                               "AlphaArg0",
                                                               "ResultArg"};
    const uint32_t index = static_cast<uint32_t>(state);
    return index < kTextureStageStateCount ? names[index] : "?";
}

// The answer is a bit mask, not a count: 1 is arg1, 2 is arg2 and 4 is arg0. SelectArg2 thus gives
// 2 although it reads one argument, and the three-argument operations give 1 + 2 + 4 = 7.
// Operations not listed count as reading arg1 and arg2.
uint32_t TextureOpArgumentsRead(TextureOp op)
{
    switch (op)
    {
    case TextureOp::Disable:
        return 0;
    case TextureOp::SelectArg1:
        return 1;
    case TextureOp::SelectArg2:
        return 2;
    case TextureOp::MultiplyAdd:
    case TextureOp::Lerp:
        return 7;
    default:
        return 3;
    }
}

// The flag affects ZEnable only: depth testing starts on just when the device makes its own depth
// buffer. States that hold floats are returned as bit patterns, the others as plain integers or
// enumerator values.
uint32_t RenderStateDefault(RenderState state, bool autoDepthStencil)
{
    switch (state)
    {
    case RenderState::ZEnable:
        return autoDepthStencil ? ZBufferType::kTrue : ZBufferType::kFalse;
    case RenderState::FillMode:
        return static_cast<uint32_t>(FillMode::Solid);
    case RenderState::ShadeMode:
        return static_cast<uint32_t>(ShadeMode::Gouraud);
    case RenderState::ZWriteEnable:
        return 1;
    case RenderState::LastPixel:
        return 1;
    // Source times one plus destination times zero replaces the target's pixel, so turning
    // blending on without choosing factors looks the same as leaving it off.
    case RenderState::SrcBlend:
        return static_cast<uint32_t>(Blend::One);
    case RenderState::DestBlend:
        return static_cast<uint32_t>(Blend::Zero);
    case RenderState::CullMode:
        return static_cast<uint32_t>(Cull::CounterClockwise);
    case RenderState::ZFunc:
        // Equal depth passes, so a second pass over the same geometry can draw on top of the
        // first.
        return static_cast<uint32_t>(CompareFunc::LessEqual);
    case RenderState::AlphaFunc:
        return static_cast<uint32_t>(CompareFunc::Always);
    case RenderState::FogTableMode:
        return static_cast<uint32_t>(FogMode::None);
    case RenderState::FogStart:
        return FloatToStateValue(0.0f);
    case RenderState::FogEnd:
        return FloatToStateValue(1.0f);
    case RenderState::FogDensity:
        return FloatToStateValue(1.0f);
    case RenderState::StencilFail:
    case RenderState::StencilZFail:
    case RenderState::StencilPass:
        return static_cast<uint32_t>(StencilOp::Keep);
    case RenderState::StencilFunc:
        return static_cast<uint32_t>(CompareFunc::Always);
    case RenderState::StencilMask:
    case RenderState::StencilWriteMask:
    case RenderState::TextureFactor:
    case RenderState::MultiSampleMask:
        // All bits set means that nothing is masked out for the stencil and sample masks, and
        // opaque white for the texture factor, which leaves a colour unchanged when multiplied
        // with it.
        return 0xFFFFFFFFu;
    case RenderState::Clipping:
        return 1;
    case RenderState::Lighting:
        // Lighting starts on, so drawing with plain vertex colours needs it switched off first.
        return 1;
    case RenderState::FogVertexMode:
        return static_cast<uint32_t>(FogMode::None);
    case RenderState::ColorVertex:
        return 1;
    case RenderState::LocalViewer:
        return 1;
    case RenderState::DiffuseMaterialSource:
        return static_cast<uint32_t>(MaterialColorSource::Color1);
    case RenderState::SpecularMaterialSource:
        return static_cast<uint32_t>(MaterialColorSource::Color2);
    case RenderState::AmbientMaterialSource:
        return static_cast<uint32_t>(MaterialColorSource::Material);
    case RenderState::EmissiveMaterialSource:
        return static_cast<uint32_t>(MaterialColorSource::Material);
    case RenderState::PointSize:
        return FloatToStateValue(1.0f);
    case RenderState::PointSizeMin:
        return FloatToStateValue(1.0f);
    case RenderState::PointScaleA:
        // With A = 1 and B = C = 0 the distance terms vanish, so scaled points do not shrink with
        // distance until B or C is set.
        return FloatToStateValue(1.0f);
    case RenderState::PointScaleB:
        return FloatToStateValue(0.0f);
    case RenderState::PointScaleC:
        return FloatToStateValue(0.0f);
    case RenderState::MultiSampleAntialias:
        return 1;
    case RenderState::PointSizeMax:
        return FloatToStateValue(64.0f);
    case RenderState::ColorWriteEnable:
        return ColorWrite::kRed | ColorWrite::kGreen | ColorWrite::kBlue | ColorWrite::kAlpha;
    case RenderState::BlendOp:
        return static_cast<uint32_t>(BlendOp::Add);
    default:
        // Zero is the real default of the remaining states, among them alpha blending, alpha test,
        // fog, stencil and specular, which all start off. A new state whose default is not zero
        // needs its own case, or it silently starts at 0.
        return 0;
    }
}

// Only the two operations and the coordinate index depend on the stage. Stage 0 starts out drawing
// its texture, while the later stages are disabled until their operations are set.
uint32_t TextureStageStateDefault(uint32_t stage, TextureStageState state)
{
    switch (state)
    {
    case TextureStageState::ColorOp:
        return static_cast<uint32_t>(stage == 0 ? TextureOp::Modulate : TextureOp::Disable);
    case TextureStageState::AlphaOp:
        // Colour is multiplied with the current value, but alpha is taken from the first argument
        // alone, the texture, so vertex alpha has no effect until this operation is changed.
        return static_cast<uint32_t>(stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
    case TextureStageState::ColorArg1:
    case TextureStageState::AlphaArg1:
        return TextureArg::kTexture;
    case TextureStageState::ColorArg2:
    case TextureStageState::AlphaArg2:
    case TextureStageState::ColorArg0:
    case TextureStageState::AlphaArg0:
    case TextureStageState::ResultArg:
        // ResultArg shares the argument constants: kCurrent as a destination passes the result on
        // to the next stage instead of to the temporary register.
        return TextureArg::kCurrent;
    case TextureStageState::TexCoordIndex:
        // Each stage reads the coordinate set with its own number, so stage 1 looks for set 1 even
        // when the vertices carry only set 0.
        return stage;
    case TextureStageState::AddressU:
    case TextureStageState::AddressV:
    case TextureStageState::AddressW:
        return static_cast<uint32_t>(TextureAddress::Wrap);
    case TextureStageState::MagFilter:
    case TextureStageState::MinFilter:
        return static_cast<uint32_t>(TextureFilter::Point);
    case TextureStageState::MipFilter:
        // With no mip filter the smaller levels of a texture are not used, even when it has a full
        // chain.
        return static_cast<uint32_t>(TextureFilter::None);
    case TextureStageState::MaxAnisotropy:
        return 1;
    case TextureStageState::TextureTransformFlags:
        return TextureTransform::kDisable;
    default:
        return 0;
    }
}

// size is the full capacity of target, terminator included. Longer text is cut without notice:
// with a size of 8, a 10-character text leaves 7 characters and the terminator. Bytes after the
// terminator keep their old contents.
void CopyFixedText(char* target, size_t size, const std::string& text)
{
    // Without this exit, size - 1 would wrap to the largest size_t and the copy would run past the
    // buffer, which has no room even for the terminator.
    if (size == 0)
        return;
    const size_t count = std::min(size - 1, text.size());
    std::memcpy(target, text.data(), count);
    target[count] = '\0';
}
