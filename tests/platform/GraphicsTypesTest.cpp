/*
 * Checks the pure functions behind the graphics value types: how a vertex format word turns into
 * byte offsets, how pixel formats turn into pitches and row counts, and which value a state has
 * before it is set. The tests compare results with literal numbers and need no device or window.
 * Nothing is shared between them, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/device/GraphicsTypes.h"

TEST(VertexFormat, LayoutsOfTheFormatsTheGameUses)
{
    struct Row
    {
        uint32_t fvf;
        uint32_t stride;
        int32_t normal;
        int32_t diffuse;
        int32_t tex0;
        int32_t tex1;
    };
    // Offsets follow from adding up the parts in order. For 0x152 the position takes bytes 0 to
    // 11, the normal 12 to 23, the colour 24 to 27 and one texture set 28 to 35, giving stride 36.
    // An absent part is marked -1, because 0 would be a real offset.
    const Row rows[] = {
        {0x112, 32, 12, -1, 24, -1}, // position, normal, one set
        {0x142, 24, -1, 12, 16, -1}, // position, colour, one set
        {0x144, 28, -1, 16, 20, -1}, // screen position, colour, one set
        {0x152, 36, 12, 24, 28, -1},
        {0x242, 32, -1, 12, 16, 24},
        {0x252, 44, 12, 24, 28, 36},
        {Fvf::kXyzRhw | Fvf::kDiffuse, 20, -1, 16, -1, -1},
        {Fvf::kXyz | Fvf::kDiffuse | Fvf::kSpecular | Fvf::kTex1 | Fvf::TexCoordSize3(0), 32, -1, 12, 20, -1},
    };
    for (const Row& row : rows)
    {
        const VertexLayout layout = DescribeVertexFormat(row.fvf);
        SCOPED_TRACE(row.fvf);
        // Offsets of an invalid layout mean nothing, so the test stops at the first rejected row.
        ASSERT_TRUE(layout.valid);
        EXPECT_EQ(layout.stride, row.stride);
        EXPECT_EQ(layout.normal, row.normal);
        EXPECT_EQ(layout.diffuse, row.diffuse);
        EXPECT_EQ(layout.texCoord[0], row.tex0);
        EXPECT_EQ(layout.texCoord[1], row.tex1);
    }
    EXPECT_TRUE(DescribeVertexFormat(0x144).pretransformed);
}

TEST(VertexFormat, MalformedFormatsAreRejected)
{
    EXPECT_FALSE(DescribeVertexFormat(0).valid);                           // no position
    EXPECT_FALSE(DescribeVertexFormat(Fvf::kXyzRhw | Fvf::kNormal).valid); // screen vertices have no normal
    EXPECT_FALSE(DescribeVertexFormat(Fvf::kXyz | 0x900).valid);           // nine coordinate sets
    EXPECT_FALSE(DescribeVertexFormat(Fvf::kXyz | 0x4000).valid);          // unknown bit
    // A rejected format has size 0, so a caller that only asks for the size can still tell that it
    // failed.
    EXPECT_EQ(VertexSizeOf(Fvf::kXyz | 0x4000), 0u);
}

TEST(PixelFormats, PitchesAndRowsOfPackedAndBlockLevels)
{
    EXPECT_EQ(RowPitchFor(PixelFormat::A8R8G8B8, 5), 20u);
    EXPECT_EQ(RowPitchFor(PixelFormat::R5G6B5, 5), 10u);
    EXPECT_EQ(RowPitchFor(PixelFormat::Dxt1, 5), 16u); // two 8-byte blocks
    // A single pixel still takes one whole 16-byte block.
    EXPECT_EQ(RowPitchFor(PixelFormat::Dxt3, 1), 16u);
    // Six rows need two block rows of four, the second only half used.
    EXPECT_EQ(RowCountFor(PixelFormat::Dxt2, 6), 2u);
    EXPECT_EQ(RowCountFor(PixelFormat::A8R8G8B8, 6), 6u);
    EXPECT_EQ(static_cast<uint32_t>(PixelFormat::Dxt1), 0x31545844u);
    EXPECT_EQ(DepthBitsOf(PixelFormat::D24X4S4), 24u);
    EXPECT_EQ(StencilBitsOf(PixelFormat::D15S1), 1u);
    EXPECT_EQ(StencilBitsOf(PixelFormat::D24X8), 0u);
}

TEST(StateDefaults, UnsetStatesHaveTheFixedFunctionDefaults)
{
    EXPECT_EQ(RenderStateDefault(RenderState::CullMode, true), static_cast<uint32_t>(Cull::CounterClockwise));
    EXPECT_EQ(RenderStateDefault(RenderState::ZEnable, true), 1u);
    // The second argument changes the depth test default: 1 with true, 0 with false.
    EXPECT_EQ(RenderStateDefault(RenderState::ZEnable, false), 0u);
    EXPECT_EQ(RenderStateDefault(RenderState::Lighting, true), 1u);
    EXPECT_EQ(RenderStateDefault(RenderState::LocalViewer, true), 1u);
    EXPECT_EQ(RenderStateDefault(RenderState::TextureFactor, true), 0xFFFFFFFFu);
    // State values are 32-bit integers, so a float state is converted back before it is compared.
    EXPECT_EQ(StateValueToFloat(RenderStateDefault(RenderState::FogEnd, true)), 1.0f);
    EXPECT_EQ(RenderStateDefault(RenderState::ColorWriteEnable, true), 0xFu);
    EXPECT_EQ(TextureStageStateDefault(0, TextureStageState::ColorOp),
              static_cast<uint32_t>(TextureOp::Modulate));
    EXPECT_EQ(TextureStageStateDefault(1, TextureStageState::ColorOp),
              static_cast<uint32_t>(TextureOp::Disable));
    EXPECT_EQ(TextureStageStateDefault(0, TextureStageState::AlphaOp),
              static_cast<uint32_t>(TextureOp::SelectArg1));
    // Stage 2 is used because its default is its own number; stage 0 could not tell that from a
    // plain zero.
    EXPECT_EQ(TextureStageStateDefault(2, TextureStageState::TexCoordIndex), 2u);
    EXPECT_EQ(TextureStageStateDefault(1, TextureStageState::MinFilter),
              static_cast<uint32_t>(TextureFilter::Point));
    EXPECT_EQ(TextureStageStateDefault(1, TextureStageState::AddressU),
              static_cast<uint32_t>(TextureAddress::Wrap));
}
