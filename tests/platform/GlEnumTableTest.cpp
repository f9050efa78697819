/*
 * Checks that plain numbers from stored render states turn into the right GL constants. It calls
 * the mapping functions of gl_backend directly, so it needs no window or device. Numbers outside
 * an enumeration go first, then values picked from the ends of the tables.
 */
#include "platform/gl/GlBackend.h"

#include <gtest/gtest.h>

namespace
{
using namespace gl_backend;

// Stored states are plain numbers: every map answers its fallback outside its enumeration
// instead of reading past its table, and the ends of each table are where they belong.
TEST(GlEnumTableTest, NumbersOutsideAnEnumerationGetTheFallback)
{
    // The same three numbers go to every map: 0 for a table that starts at one, 14 for a value
    // just past the end, and the largest 32-bit number. An enumeration that grew to include 14
    // would need a new number here.
    for (uint32_t raw : {0u, 14u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(raw);
        // The flag picks the source side when true and the destination side when false. The two
        // fallbacks together give source x 1 + destination x 0, which is the same as drawing
        // unblended.
        EXPECT_EQ(BlendFactor(raw, true), static_cast<GLenum>(GL_ONE));
        EXPECT_EQ(BlendFactor(raw, false), static_cast<GLenum>(GL_ZERO));
        EXPECT_EQ(CompareOp(raw), static_cast<GLenum>(GL_ALWAYS));
        EXPECT_EQ(StencilAction(raw), static_cast<GLenum>(GL_KEEP));
        EXPECT_EQ(BlendEquation(raw), static_cast<GLenum>(GL_FUNC_ADD));
        EXPECT_EQ(PrimitiveMode(static_cast<PrimitiveType>(raw)), static_cast<GLenum>(GL_TRIANGLES));
        EXPECT_EQ(AddressMode(raw), GL_REPEAT);
    }
    EXPECT_EQ(BlendFactor(static_cast<uint32_t>(Blend::Zero), true), static_cast<GLenum>(GL_ZERO));
    EXPECT_EQ(BlendFactor(static_cast<uint32_t>(Blend::SrcAlphaSat), false), static_cast<GLenum>(GL_ONE));
    // One stored value sets both sides here, so the flag alone decides which of the two opposite
    // factors comes back.
    EXPECT_EQ(BlendFactor(static_cast<uint32_t>(Blend::BothInvSrcAlpha), true),
              static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(BlendFactor(static_cast<uint32_t>(Blend::BothInvSrcAlpha), false),
              static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(CompareOp(static_cast<uint32_t>(CompareFunc::Never)), static_cast<GLenum>(GL_NEVER));
    // The wrapping form matters: GL_DECR would stop at 0, while GL_DECR_WRAP goes from 0 to the
    // largest stencil value.
    EXPECT_EQ(StencilAction(static_cast<uint32_t>(StencilOp::Decr)), static_cast<GLenum>(GL_DECR_WRAP));
    EXPECT_EQ(BlendEquation(static_cast<uint32_t>(BlendOp::Max)), static_cast<GLenum>(GL_MAX));
    EXPECT_EQ(PrimitiveMode(PrimitiveType::TriangleFan), static_cast<GLenum>(GL_TRIANGLE_FAN));
    EXPECT_EQ(AddressMode(static_cast<uint32_t>(TextureAddress::MirrorOnce)), GL_MIRROR_CLAMP_TO_EDGE);
}

} // namespace
