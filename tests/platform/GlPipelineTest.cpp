/*
 * Draws small scenes through the device interface and compares pixels read back from the frame
 * with colours worked out by hand. A test builds its own GlTestDevice, sets render, stage, light
 * and transform state, draws from a vertex array in memory, and looks at chosen points in what
 * PresentAndRead returns. State stays on the device between draws, so a test that loops must
 * overwrite or clear what the round before left. The shared helpers offer two ways in: lit
 * geometry that goes through the transforms, and quads placed directly in pixels. One test reads
 * no pixels and checks draw results and the program count instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/GlTestDevice.h"

namespace
{

constexpr float kDegrees = math::kPi / 180.0f;

// The field order must follow Fvf::kXyz | Fvf::kNormal, position first and then normal, because
// the draw calls hand over raw memory with sizeof(NormalVertex) as the stride.
struct NormalVertex
{
    float x, y, z, nx, ny, nz;
};

// A quad so small against the light that all its corners are lit alike, filling the view
// through a tiny orthographic window, at depth 10 and facing the camera.
void DrawLitSpeck(GraphicsDevice* device)
{
    // Half the width of the speck. The projection window is 2 * h wide and high, so the quad fills
    // the frame exactly. From a light one unit away its edge is less than 0.03 degrees off centre,
    // too little to change the lit level.
    constexpr float h = 0.0005f;
    const NormalVertex quad[4] = {
        {-h, -h, 10, 0, 0, -1}, {-h, h, 10, 0, 0, -1}, {h, -h, 10, 0, 0, -1}, {h, h, 10, 0, 0, -1}};
    // The projection, cull mode and vertex format set here stay on the device afterwards. World
    // and view are left as the caller set them.
    device->SetTransform(TransformType::Projection, MatrixOrthoLH(2 * h, 2 * h, 0.0f, 100.0f));
    device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    device->SetVertexFormat(Fvf::kXyz | Fvf::kNormal);
    device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(NormalVertex));
}

// The centre pixel of the speck lit by one light alone, on a cleared frame.
uint32_t SpeckUnderLight(GlTestDevice& gl, const DeviceLight& light)
{
    // Slot 0 is overwritten on each call, so lights from earlier table rows do not add up. The
    // centre is hard-coded as pixel (4, 4), which fits the 8 x 8 frames of the callers.
    gl.device->SetLight(0, light);
    gl.device->LightEnable(0, true);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    DrawLitSpeck(gl.device);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    return gl.Pixel(pixels, 4, 4);
}

// With diffuse at 1 the lit colour is just the light's colour times its attenuation and the angle
// factor, so the expected levels can be written down without a material term.
void WhiteMaterial(GraphicsDevice* device)
{
    DeviceMaterial material;
    material.diffuse = {1, 1, 1, 1};
    device->SetMaterial(material);
}

// The multiplication copies the level into the red, green and blue bytes: 146 is 0x92 and gives
// 0xFF929292. The level must stay within 0 to 255, or it carries into the next byte.
uint32_t Grey(uint32_t level)
{
    return 0xFF000000u | level * 0x010101u;
}

// Matches kScreenFvf below field by field. A change to one needs the same change to the other,
// since the device reads the vertices by format and stride alone.
struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kScreenFvf = Fvf::kXyzRhw | Fvf::kDiffuse | Fvf::kTex1;

// Takes its corners in pixels with y growing downwards, and spreads texture coordinates 0 to 1
// from the top left to the bottom right. Depth is fixed at 0.5, so overlapping quads tie in a
// depth test. Whether the colour or a texture shows is up to the stage state set by the caller.
void DrawScreenQuad(GraphicsDevice* device, float x0, float y0, float x1, float y1, uint32_t color)
{
    const ScreenVertex quad[4] = {{x0, y0, 0.5f, 1, color, 0, 0},
                                  {x1, y0, 0.5f, 1, color, 1, 0},
                                  {x0, y1, 0.5f, 1, color, 0, 1},
                                  {x1, y1, 0.5f, 1, color, 1, 1}};
    device->SetVertexFormat(kScreenFvf);
    device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex));
}

} // namespace

TEST(GlLighting, PointLightFallsOffWithAttenuationAndStopsAtItsRange)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    WhiteMaterial(gl.device);
    struct Row
    {
        float distance;
        uint32_t level; // 255 / (1 + d / 2 + d^2 / 4)
    };
    // At distance 2 the divisor is 1 + 1 + 1 = 3, and 255 / 3 = 85. At distance 4 it is 1 + 2 + 4
    // = 7, giving 36. Distance 12 is past the range of 10: the formula alone would still give
    // about 6, so the 0 comes from the range.
    const Row rows[] = {{1.0f, 146}, {2.0f, 85}, {4.0f, 36}, {12.0f, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.distance);
        DeviceLight light;
        light.type = LightType::Point;
        light.diffuse = {1, 1, 1, 1};
        // The speck lies at z = 10 with its normal towards the camera, so this puts the light
        // straight in front of it at the row's distance. The angle factor is then 1 and
        // attenuation alone sets the level.
        light.position = {0.0f, 0.0f, 10.0f - row.distance};
        light.range = 10.0f;
        light.attenuation0 = 1.0f;
        light.attenuation1 = 0.5f;
        light.attenuation2 = 0.25f;
        const uint32_t lit = SpeckUnderLight(gl, light);
        EXPECT_TRUE(ColorsNear(lit, Grey(row.level))) << ColorText(lit);
    }
}

TEST(GlLighting, SpotLightIsFullInsideTheInnerConeFallsOffAndIsDarkOutside)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    WhiteMaterial(gl.device);
    struct Row
    {
        float degreesOffAxis;
        uint32_t level;
    };
    // Inner cone 30 degrees, outer 60, falloff 1: 10 degrees is inside (255 cos 10), 22.5
    // is between ((cos 22.5 - cos 30) / (cos 15 - cos 30) x cos 22.5), 40 is outside.
    const Row rows[] = {{10.0f, 251}, {22.5f, 136}, {40.0f, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.degreesOffAxis);
        DeviceLight light;
        light.type = LightType::Spot;
        light.diffuse = {1, 1, 1, 1};
        // The light is one unit in front of the speck and shifted sideways by the tangent, so its
        // ray to the speck leaves the cone axis by exactly the row's angle. The ray meets the
        // normal at that same angle, which is where the extra cosine in the expected levels comes
        // from.
        light.position = {-std::tan(row.degreesOffAxis * kDegrees), 0.0f, 9.0f};
        light.direction = {0.0f, 0.0f, 1.0f};
        light.range = 100.0f;
        // With the constant term alone, the slightly longer path at wider angles does not dim the
        // light.
        light.attenuation0 = 1.0f;
        light.falloff = 1.0f;
        // Both are full cone angles, so they are compared as halves, 15 and 30 degrees. For 22.5
        // degrees the falloff is 0.0579 / 0.0999 = 0.579, and times cos 22.5 that gives 0.535, or
        // level 136.
        light.theta = 30.0f * kDegrees;
        light.phi = 60.0f * kDegrees;
        const uint32_t lit = SpeckUnderLight(gl, light);
        EXPECT_TRUE(ColorsNear(lit, Grey(row.level))) << ColorText(lit);
    }
}

// Sets a light under one view and draws under another, so that a light converted to camera space
// too early gives the wrong answer. The first draw must be black and the second, with the light
// reversed, white.
TEST(GlLighting, LightsFollowTheViewInForceAtDrawTime)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    WhiteMaterial(gl.device);
    DeviceLight light;
    light.type = LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0.0f, 0.0f, 1.0f}; // straight at the speck
    gl.device->SetLight(0, light);
    gl.device->LightEnable(0, true);
    // The view is turned after the light was set: the light must go through this view, so
    // that in world terms the speck's normal (0, 0, 1) still points along the light.
    gl.device->SetTransform(TransformType::View, MatrixRotationY(math::kPi));
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    // The half turn about y brings z = -10 to z = 10 in front of the camera, and the normal (0, 0,
    // 1) to (0, 0, -1). A light direction left unturned would then strike the front and light the
    // speck, so black shows that the view was applied.
    const NormalVertex quad[4] = {{-0.0005f, -0.0005f, -10, 0, 0, 1},
                                  {-0.0005f, 0.0005f, -10, 0, 0, 1},
                                  {0.0005f, -0.0005f, -10, 0, 0, 1},
                                  {0.0005f, 0.0005f, -10, 0, 0, 1}};
    gl.device->SetTransform(TransformType::Projection, MatrixOrthoLH(0.001f, 0.001f, 0.0f, 100.0f));
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    gl.device->SetVertexFormat(Fvf::kXyz | Fvf::kNormal);
    gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(NormalVertex));
    std::vector<uint32_t> pixels = gl.PresentAndRead();
    // Light travelling along the normal reaches the back of the speck: unlit.
    EXPECT_EQ(gl.Pixel(pixels, 4, 4), 0xFF000000u);
    light.direction = {0.0f, 0.0f, -1.0f};
    gl.device->SetLight(0, light);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    // Reuses the view, projection, cull mode and vertex format from the first draw. Only the light
    // has changed.
    gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(NormalVertex));
    pixels = gl.PresentAndRead();
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 4, 4), 0xFFFFFFFFu)) << ColorText(gl.Pixel(pixels, 4, 4));
}

TEST(GlLighting, EnabledLightsAddUpAndDisabledOnesAreSkipped)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    WhiteMaterial(gl.device);
    DeviceLight half;
    half.type = LightType::Directional;
    half.diffuse = {1, 1, 1, 1};
    // The sine and cosine of 60 degrees make a unit vector, and its cosine part is what meets the
    // normal of the speck.
    half.direction = {std::sin(math::kPi / 3), 0.0f, std::cos(math::kPi / 3)}; // N.L = 0.5
    DeviceLight bright = half;
    bright.direction = {0.0f, 0.0f, 1.0f};
    gl.device->SetLight(0, half);
    // Slot 1 holds a full-strength light that is never enabled. It sits between two enabled slots,
    // so the lighting must step over the gap: stopping there would leave 0.5 x 0.5, about level
    // 64.
    gl.device->SetLight(1, bright);
    gl.device->SetLight(2, half);
    gl.device->LightEnable(0, true);
    gl.device->LightEnable(2, true);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    // Replaces the white material set above. Under white the two half lights already reach full
    // brightness, and a wrongly counted slot 1 would be hidden by clamping. At half grey it would
    // show as 255 instead of 128.
    gl.device->SetMaterial(
        []
        {
            DeviceMaterial m;
            m.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
            return m;
        }());
    DrawLitSpeck(gl.device);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    // Two half lights on a half-grey material: 0.5 x (0.5 + 0.5).
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 4, 4), Grey(128))) << ColorText(gl.Pixel(pixels, 4, 4));
}

// GL places the origin of a framebuffer at the bottom left, while the coordinates used here start
// at the top left. Drawing different colours into the two halves of a texture and sampling it back
// shows whether the two conventions were reconciled.
TEST(GlRenderTarget, DrawnTextureSamplesTheRightWayUp)
{
    GlTestDevice gl(32, 32);
    REQUIRE_GL_DEVICE(gl);
    DeviceTexture* target = nullptr;
    ASSERT_EQ(gl.device->CreateTexture(16, 16, 1, Usage::kRenderTarget, PixelFormat::X8R8G8B8,
                                       MemoryPool::Default, &target),
              kResultOk);
    gl.device->SetRenderState(RenderState::Lighting, 0);
    ASSERT_EQ(gl.device->BeginRenderTarget(target, PixelFormat::D16), kResultOk);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    UseDiffuseColor(gl.device);
    // These coordinates are pixels of the 16 x 16 target, not of the 32 x 32 frame.
    DrawScreenQuad(gl.device, 0, 0, 16, 8, 0xFFFF0000u);  // top half red
    DrawScreenQuad(gl.device, 0, 8, 16, 16, 0xFF00FF00u); // bottom half green
    ASSERT_EQ(gl.device->EndRenderTarget(), kResultOk);
    // Ending the target must bring back the viewport of the frame. A width of 16 here would mean
    // the target's own viewport was still in force.
    DeviceViewport viewport;
    gl.device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 32u);

    // Blue appears in neither half of the texture, so a quad that failed to draw cannot be taken
    // for a right answer.
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF0000FFu, 1.0f, 0);
    gl.device->SetTexture(0, target);
    gl.device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kTexture);
    DrawScreenQuad(gl.device, 0, 0, 32, 32, 0xFFFFFFFFu);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    // Row 4 samples at v = 4.5 / 32 = 0.14 and row 28 at 0.89. Both are far from the colour change
    // at 0.5, so exact colours can be expected.
    EXPECT_EQ(gl.Pixel(pixels, 16, 4), 0xFFFF0000u);
    EXPECT_EQ(gl.Pixel(pixels, 16, 28), 0xFF00FF00u);
    target->Release();
}

TEST(GlPipeline, LinearFogBlendsHalfwayAtTheMiddleDistance)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    struct ColorVertex
    {
        float x, y, z;
        uint32_t color;
    };
    // Black at depth 5 under white fog from 0 to 10: the share of the surface colour is (10 - 5) /
    // (10 - 0) = 0.5, so the pixel ends up halfway to white, at 0x80 in each channel.
    const ColorVertex quad[4] = {
        {-1, -1, 5, 0xFF000000u}, {-1, 1, 5, 0xFF000000u}, {1, -1, 5, 0xFF000000u}, {1, 1, 5, 0xFF000000u}};
    gl.device->SetRenderState(RenderState::Lighting, 0);
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    gl.device->SetTransform(TransformType::Projection, MatrixOrthoLH(2.0f, 2.0f, 0.0f, 10.0f));
    gl.device->SetRenderState(RenderState::FogEnable, 1);
    gl.device->SetRenderState(RenderState::FogColor, 0xFFFFFFFFu);
    // Render states carry 32-bit numbers, so the float distances have to go through
    // FloatToStateValue and not through a plain cast.
    gl.device->SetRenderState(RenderState::FogStart, FloatToStateValue(0.0f));
    gl.device->SetRenderState(RenderState::FogEnd, FloatToStateValue(10.0f));
    for (const RenderState mode : {RenderState::FogVertexMode, RenderState::FogTableMode})
    {
        SCOPED_TRACE(mode == RenderState::FogVertexMode ? "vertex fog" : "table fog");
        // Both modes are switched off before one is switched on. Without this the second round
        // would still have the vertex fog of the first and would not test table fog by itself.
        gl.device->SetRenderState(RenderState::FogVertexMode, 0);
        gl.device->SetRenderState(RenderState::FogTableMode, 0);
        gl.device->SetRenderState(mode, static_cast<uint32_t>(FogMode::Linear));
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        gl.device->SetVertexFormat(Fvf::kXyz | Fvf::kDiffuse);
        gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(ColorVertex));
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 4, 4), 0xFF808080u)) << ColorText(gl.Pixel(pixels, 4, 4));
    }
}

TEST(GlPipeline, StencilMarksLimitALaterDraw)
{
    // The marks need stencil bits, so this test asks for D24S8.
    GlTestDevice gl(16, 16, PixelFormat::D24S8);
    REQUIRE_GL_DEVICE(gl);
    // The quads share depth 0.5. With the depth test off, none of them can be rejected for depth,
    // and each one reaches the stencil pass operation.
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    UseDiffuseColor(gl.device);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kStencil, 0xFF000000u, 1.0f, 0);
    // Mark the left half, invisibly.
    gl.device->SetRenderState(RenderState::StencilEnable, 1);
    gl.device->SetRenderState(RenderState::StencilFunc, static_cast<uint32_t>(CompareFunc::Always));
    // Each covering quad adds one to the cleared value 0. After the two draws the columns 0 to 3
    // hold 2, columns 4 to 7 hold 1 and columns 8 to 15 hold 0.
    gl.device->SetRenderState(RenderState::StencilPass, static_cast<uint32_t>(StencilOp::Incr));
    gl.device->SetRenderState(RenderState::ColorWriteEnable, 0);
    DrawScreenQuad(gl.device, 0, 0, 8, 16, 0xFFFFFFFFu);
    DrawScreenQuad(gl.device, 0, 0, 4, 16, 0xFFFFFFFFu); // the far left twice
    // Colour where the count is exactly 1.
    gl.device->SetRenderState(RenderState::ColorWriteEnable, 0xF);
    // Keep stops the coloured draw from changing the counts it is testing against.
    gl.device->SetRenderState(RenderState::StencilPass, static_cast<uint32_t>(StencilOp::Keep));
    gl.device->SetRenderState(RenderState::StencilFunc, static_cast<uint32_t>(CompareFunc::Equal));
    gl.device->SetRenderState(RenderState::StencilRef, 1);
    DrawScreenQuad(gl.device, 0, 0, 16, 16, 0xFFFF0000u);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    // One sample from each count: x = 2 holds 2 and x = 12 holds 0, so both stay black, while x =
    // 6 holds 1 and turns red.
    EXPECT_EQ(gl.Pixel(pixels, 2, 8), 0xFF000000u);
    EXPECT_EQ(gl.Pixel(pixels, 6, 8), 0xFFFF0000u);
    EXPECT_EQ(gl.Pixel(pixels, 12, 8), 0xFF000000u);
}

TEST(GlPipeline, ProjectedCameraSpaceCoordinatesWithBorderAddressing)
{
    GlTestDevice gl(16, 16);
    REQUIRE_GL_DEVICE(gl);
    DeviceTexture* texture = nullptr;
    ASSERT_EQ(gl.device->CreateTexture(2, 2, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
              kResultOk);
    LockedRect locked;
    texture->LockRect(0, locked, nullptr, 0);
    for (int i = 0; i < 4; ++i)
        static_cast<uint32_t*>(locked.bits)[i] = 0xFFFF0000u;
    texture->UnlockRect(0);
    struct Vertex
    {
        float x, y, z;
    };
    // The vertices carry a position and nothing else. Stage 0 makes its texture coordinates from
    // the camera-space position, which equals these numbers as long as world and view are
    // identity.
    const Vertex quad[4] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};
    // u = x / z / 2 + 0.5, v = -y / z / 2 + 0.5 after the divide by the third element.
    Matrix projector = MatrixIdentity();
    // Vectors multiply from the left, so row 2 holds the factors of z. At z = 0.5 the result is u
    // = x + 0.5 and v = 0.5 - y, which places the texture over the middle half of the frame,
    // pixels 4 to 12 each way.
    projector.m[0][0] = 0.5f;
    projector.m[1][1] = -0.5f;
    projector.m[2][0] = 0.5f;
    projector.m[2][1] = 0.5f;
    projector.m[2][2] = 1.0f;
    gl.device->SetTransform(TransformType::Texture0, projector);
    gl.device->SetTexture(0, texture);
    gl.device->SetTextureStageState(0, TextureStageState::TexCoordIndex, TexCoordIndex::kCameraSpacePosition);
    // The third element is produced by the matrix and then used as the divisor. Without the
    // divide, row 14 would get v = 0.66 and land inside the texture, so the bottom-edge check
    // below would fail.
    gl.device->SetTextureStageState(0, TextureStageState::TextureTransformFlags,
                                    TextureTransform::kCount3 | TextureTransform::kProjected);
    gl.device->SetTextureStageState(0, TextureStageState::AddressU,
                                    static_cast<uint32_t>(TextureAddress::Border));
    gl.device->SetTextureStageState(0, TextureStageState::AddressV,
                                    static_cast<uint32_t>(TextureAddress::Border));
    // Blue differs from both the red texels and the black clear, so the border can be told from a
    // missing draw.
    gl.device->SetTextureStageState(0, TextureStageState::BorderColor, 0xFF0000FFu);
    gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                    static_cast<uint32_t>(TextureOp::SelectArg1));
    gl.device->SetRenderState(RenderState::Lighting, 0);
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    gl.device->SetVertexFormat(Fvf::kXyz);
    gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.Pixel(pixels, 8, 8), 0xFFFF0000u) << "inside the projected texture";
    // Pixel 1 has x = -0.81 and so u = -0.31. In the next check row 14 has y = -0.81 and so v =
    // 1.31. Both are outside 0 to 1.
    EXPECT_EQ(gl.Pixel(pixels, 1, 8), 0xFF0000FFu) << "past its left edge: the border colour";
    EXPECT_EQ(gl.Pixel(pixels, 8, 14), 0xFF0000FFu) << "past its bottom edge";
    texture->Release();
}

TEST(GlPipeline, CountTwoTextureTransformTranslatesByTheThirdRow)
{
    GlTestDevice gl(16, 16);
    REQUIRE_GL_DEVICE(gl);
    // The helper that fills this pointer is wrapped in ASSERT_NO_FATAL_FAILURE, because a failed
    // assertion inside a helper returns from the helper alone. The wrapper ends the test too,
    // before the texture is used.
    DeviceTexture* texture = nullptr;
    // Left red, right green.
    ASSERT_NO_FATAL_FAILURE(MakeTwoTexelTexture(gl, 0xFFFF0000u, 0xFF00FF00u, texture));
    struct Vertex
    {
        float x, y, z, u, v;
    };
    // v is 1 at the bottom and 0 at the top, since y grows upwards in clip space and v grows down
    // the image.
    const Vertex quad[4] = {
        {-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}};
    gl.device->SetRenderState(RenderState::Lighting, 0);
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    gl.device->SetTexture(0, texture);
    gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                    static_cast<uint32_t>(TextureOp::SelectArg1));
    gl.device->SetVertexFormat(Fvf::kXyz | Fvf::kTex1);
    for (const bool moved : {false, true})
    {
        SCOPED_TRACE(moved ? "moved by half" : "in place");
        Matrix scroll = MatrixIdentity();
        scroll.m[2][0] = 0.5f; // elements 3-1 and 3-2 carry the offset of 2D coordinates
        // The matrix is set in both rounds and only the flag below differs. The first round
        // therefore also shows that a disabled transform ignores the matrix.
        gl.device->SetTransform(TransformType::Texture0, scroll);
        gl.device->SetTextureStageState(0, TextureStageState::TextureTransformFlags,
                                        moved ? TextureTransform::kCount2 : TextureTransform::kDisable);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        // Pixel 3 has u = 0.22, which moves to 0.72 and lands on green. Pixel 12 has u = 0.78,
        // which moves to 1.28 and wraps to 0.28, on red.
        EXPECT_EQ(gl.Pixel(pixels, 3, 8), moved ? 0xFF00FF00u : 0xFFFF0000u);
        EXPECT_EQ(gl.Pixel(pixels, 12, 8), moved ? 0xFFFF0000u : 0xFF00FF00u);
    }
    texture->Release();
}

TEST(GlRenderTarget, CubeFacesAreDrawnOneAtATime)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    DeviceCubeTexture* cube = nullptr;
    ASSERT_EQ(gl.device->CreateCubeTexture(4, 1, Usage::kRenderTarget, PixelFormat::X8R8G8B8,
                                           MemoryPool::Default, &cube),
              kResultOk);
    gl.device->SetRenderState(RenderState::Lighting, 0);
    // Two faces get different colours, so a face selection that was ignored would leave the later
    // green in both places, and the first lookup would fail.
    for (const CubeFace face : {CubeFace::PositiveX, CubeFace::NegativeZ})
    {
        // The clears in this loop name the colour target alone, so no depth format is asked for.
        ASSERT_EQ(gl.device->BeginRenderTargetCube(cube, face, PixelFormat::Unknown), kResultOk);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget,
                         face == CubeFace::PositiveX ? 0xFFFF0000u : 0xFF00FF00u, 1.0f, 0);
        ASSERT_EQ(gl.device->EndRenderTarget(), kResultOk);
    }
    struct Vertex
    {
        float x, y, z, rhw, u, v, w;
    };
    gl.device->SetTexture(0, cube);
    gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                    static_cast<uint32_t>(TextureOp::SelectArg1));
    // The two quads below lie at the same depth and no clear comes between them. With the depth
    // test off the second one replaces the first.
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    // A cube lookup takes a direction of three numbers, so coordinate set 0 is declared with size
    // 3 to match u, v, w in the vertex.
    gl.device->SetVertexFormat(Fvf::kXyzRhw | Fvf::kTex1 | Fvf::TexCoordSize3(0));
    const float lookups[2][3] = {{1, 0, 0}, {0, 0, -1}};
    const uint32_t expected[2] = {0xFFFF0000u, 0xFF00FF00u};
    for (int i = 0; i < 2; ++i)
    {
        const float* d = lookups[i];
        // The four corners share one direction, so every pixel looks up the same point, the centre
        // of the chosen face.
        const Vertex quad[4] = {{0, 0, 0.5f, 1, d[0], d[1], d[2]},
                                {8, 0, 0.5f, 1, d[0], d[1], d[2]},
                                {0, 8, 0.5f, 1, d[0], d[1], d[2]},
                                {8, 8, 0.5f, 1, d[0], d[1], d[2]}};
        gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        EXPECT_EQ(gl.Pixel(pixels, 4, 4), expected[i]);
    }
    cube->Release();
}

TEST(GlPipeline, UnlitReflectionCoordinatesStillReadTheNormal)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    DeviceCubeTexture* cube = nullptr;
    ASSERT_EQ(gl.device->CreateCubeTexture(4, 1, Usage::kRenderTarget, PixelFormat::X8R8G8B8,
                                           MemoryPool::Default, &cube),
              kResultOk);
    // The nearer answer is green and the wrong one red. With view (0, 0, 1) and normal (0, 0, -1)
    // the reflection is (0, 0, 1) - 2 x (-1) x (0, 0, -1) = (0, 0, -1), the negative z face. A
    // zero normal would leave (0, 0, 1), the positive one.
    for (const CubeFace face : {CubeFace::PositiveZ, CubeFace::NegativeZ})
    {
        ASSERT_EQ(gl.device->BeginRenderTargetCube(cube, face, PixelFormat::Unknown), kResultOk);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget,
                         face == CubeFace::PositiveZ ? 0xFFFF0000u : 0xFF00FF00u, 1.0f, 0);
        ASSERT_EQ(gl.device->EndRenderTarget(), kResultOk);
    }
    // A surface facing the camera reflects the view straight back, towards the camera;
    // a lost normal would send the lookup away from it instead.
    gl.device->SetRenderState(RenderState::Lighting, 0);
    gl.device->SetTexture(0, cube);
    gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                    static_cast<uint32_t>(TextureOp::SelectArg1));
    gl.device->SetTextureStageState(0, TextureStageState::TexCoordIndex,
                                    TexCoordIndex::kCameraSpaceReflectionVector);
    // The speck sits on the view axis, where the direction from the eye to the point is the same
    // as the fixed view direction. Both settings must therefore give the same face.
    for (const uint32_t localViewer : {0u, 1u})
    {
        gl.device->SetRenderState(RenderState::LocalViewer, localViewer);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF0000FFu, 1.0f, 0);
        // Used here for its normal. Lighting is off, and that is the case where a normal might be
        // dropped as unneeded.
        DrawLitSpeck(gl.device);
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        EXPECT_EQ(gl.Pixel(pixels, 4, 4), 0xFF00FF00u) << "local viewer " << localViewer;
    }
    cube->Release();
}

TEST(GlPipeline, UserClipPlaneCutsAwayTheNegativeSide)
{
    GlTestDevice gl(16, 16);
    REQUIRE_GL_DEVICE(gl);
    struct Vertex
    {
        float x, y, z;
        uint32_t color;
    };
    const Vertex quad[4] = {{-1, -1, 0.5f, 0xFFFFFFFFu},
                            {-1, 1, 0.5f, 0xFFFFFFFFu},
                            {1, -1, 0.5f, 0xFFFFFFFFu},
                            {1, 1, 0.5f, 0xFFFFFFFFu}};
    gl.device->SetRenderState(RenderState::Lighting, 0);
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    // The four numbers are a, b, c, d, and a point stays when ax + by + cz + d is at least 0.
    const float keepAbove[4] = {0.0f, 1.0f, 0.0f, 0.0f}; // y >= 0 in world space
    gl.device->SetClipPlane(0, keepAbove);
    // The value is a mask with one bit per plane, so 1 turns on plane 0.
    gl.device->SetRenderState(RenderState::ClipPlaneEnable, 1);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    gl.device->SetVertexFormat(Fvf::kXyz | Fvf::kDiffuse);
    gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    // Row 3 is at y = 1 - 3.5 / 8 = 0.56 and row 12 at y = -0.56, both well clear of the cut at 0.
    EXPECT_EQ(gl.Pixel(pixels, 8, 3), 0xFFFFFFFFu) << "upper half (world y above 0) kept";
    EXPECT_EQ(gl.Pixel(pixels, 8, 12), 0xFF000000u) << "lower half clipped";
}

// Walks through many state combinations and checks that the draws succeed, without looking at
// pixels. The states are derived from one counter with different remainders, which mixes them in
// changing ways without a nested loop for each state.
TEST(GlPipeline, EveryGeneratedProgramShapeBuilds)
{
    GlTestDevice gl(8, 8);
    REQUIRE_GL_DEVICE(gl);
    DeviceTexture* flat = nullptr;
    DeviceCubeTexture* cube = nullptr;
    ASSERT_EQ(gl.device->CreateTexture(2, 2, 0, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &flat),
              kResultOk);
    ASSERT_EQ(gl.device->CreateCubeTexture(2, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &cube),
              kResultOk);
    struct Vertex
    {
        float x, y, z, nx, ny, nz;
        uint32_t diffuse, specular;
        float u0, v0, u1, v1;
    };
    const uint32_t fvf = Fvf::kXyz | Fvf::kNormal | Fvf::kDiffuse | Fvf::kSpecular | Fvf::kTex2;
    const Vertex tri[3] = {{-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
                           {-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0, 1, 0, 1},
                           {1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 1, 0, 1, 0}};
    gl.device->SetVertexFormat(fvf);
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    gl.device->LightEnable(0, true);
    // The label and value go into the failure message, so a failing combination can be rebuilt
    // from its op number.
    auto draw = [&](const char* what, uint32_t value)
    {
        EXPECT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleList, 1, tri, sizeof(Vertex)),
                  kResultOk)
            << what << " " << value;
    };
    // The index expressions below use % 8, which must follow the number of entries in this list.
    const uint32_t args[] = {TextureArg::kDiffuse,
                             TextureArg::kCurrent,
                             TextureArg::kTexture,
                             TextureArg::kTFactor,
                             TextureArg::kSpecular,
                             TextureArg::kTemp,
                             TextureArg::kTexture | TextureArg::kComplement,
                             TextureArg::kCurrent | TextureArg::kAlphaReplicate};
    for (uint32_t op = 1; op <= 26; ++op)
    {
        for (uint32_t stage = 0; stage < 3; ++stage)
        {
            // Stage 1 gets the cube and the other two the flat texture, so both sampler kinds
            // occur in one program. The cast gives the two branches a common pointer type.
            gl.device->SetTexture(stage, stage == 1 ? static_cast<DeviceBaseTexture*>(cube) : flat);
            gl.device->SetTextureStageState(stage, TextureStageState::ColorOp, op);
            gl.device->SetTextureStageState(stage, TextureStageState::AlphaOp, op);
            // The offsets give the stages different arguments in the same round. For op 1, stages
            // 0, 1 and 2 take entries 1, 2 and 3 as first argument and entries 4, 5 and 6 as
            // second.
            const uint32_t a = args[(op + stage) % 8];
            gl.device->SetTextureStageState(stage, TextureStageState::ColorArg1, a);
            gl.device->SetTextureStageState(stage, TextureStageState::ColorArg2, args[(op + stage + 3) % 8]);
            gl.device->SetTextureStageState(stage, TextureStageState::ColorArg0, args[(op + 5) % 8]);
            gl.device->SetTextureStageState(stage, TextureStageState::AlphaArg1, args[(op + 1) % 8]);
            gl.device->SetTextureStageState(stage, TextureStageState::AlphaArg2, args[(op + 2) % 8]);
            // Stage 1 writes to the temporary register, so for stage 2 the current value is still
            // the result of stage 0.
            gl.device->SetTextureStageState(stage, TextureStageState::ResultArg,
                                            stage == 1 ? TextureArg::kTemp : TextureArg::kCurrent);
            // The upper half chooses how coordinates are generated and the low bits choose the
            // set. Op 5 at stage 1 gives 0x10001.
            gl.device->SetTextureStageState(stage, TextureStageState::TexCoordIndex,
                                            (op % 4) << 16 | (stage & 1));
            gl.device->SetTextureStageState(stage, TextureStageState::TextureTransformFlags,
                                            (op % 5) | (op % 2 ? TextureTransform::kProjected : 0));
        }
        gl.device->SetRenderState(RenderState::FogEnable, op % 2);
        // One of the two fog modes is written per round and the other keeps its earlier value, so
        // mixtures of both occur as well.
        gl.device->SetRenderState(op % 3 ? RenderState::FogVertexMode : RenderState::FogTableMode, op % 4);
        gl.device->SetRenderState(RenderState::RangeFogEnable, op % 5 == 0);
        gl.device->SetRenderState(RenderState::AlphaTestEnable, 1);
        gl.device->SetRenderState(RenderState::AlphaFunc, 1 + op % 8);
        gl.device->SetRenderState(RenderState::Lighting, op % 3 != 0);
        gl.device->SetRenderState(RenderState::LocalViewer, op % 2);
        gl.device->SetRenderState(RenderState::NormalizeNormals, op % 2);
        gl.device->SetRenderState(RenderState::SpecularEnable, op % 3);
        gl.device->SetRenderState(RenderState::ShadeMode, 1 + op % 2);
        // Op stays below 64, so its own bits choose the planes: op 5 turns on planes 0 and 2.
        gl.device->SetRenderState(RenderState::ClipPlaneEnable, op % 64);
        gl.device->SetRenderState(RenderState::DiffuseMaterialSource, op % 3);
        gl.device->SetRenderState(RenderState::EmissiveMaterialSource, (op + 1) % 3);
        draw("operation", op);
    }
    // The screen-vertex shapes too.
    struct ScreenVertex
    {
        // Inside this test the local type hides the ScreenVertex at the top. It adds a specular
        // colour, so it goes with the format set below and not with kScreenFvf.
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v;
    };
    const ScreenVertex screen[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                                    {8, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 0},
                                    {0, 8, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 1}};
    gl.device->SetVertexFormat(Fvf::kXyzRhw | Fvf::kDiffuse | Fvf::kSpecular | Fvf::kTex1);
    for (uint32_t fog = 0; fog < 2; ++fog)
    {
        gl.device->SetRenderState(RenderState::FogEnable, 1);
        // Gives table fog mode 0 and then 3. The stage and other states are still those left by
        // the round with op 26.
        gl.device->SetRenderState(RenderState::FogTableMode, fog * 3);
        EXPECT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleList, 1, screen, sizeof(ScreenVertex)),
                  kResultOk);
    }
    // 28 draws were made, 26 in the operation loop and 2 here. More than 20 programs shows that
    // the state changes do lead to different programs and not to one that is reused.
    EXPECT_GT(gl.device->GetProgramCount(), 20u);
    flat->Release();
    cube->Release();
}

TEST(GlPipeline, AddressModesWrapClampAndMirrorCoordinatesPastTheEdge)
{
    GlTestDevice gl(16, 16);
    REQUIRE_GL_DEVICE(gl);
    DeviceTexture* texture = nullptr;
    // Left red, right green.
    ASSERT_NO_FATAL_FAILURE(MakeTwoTexelTexture(gl, 0xFFFF0000u, 0xFF00FF00u, texture));
    gl.device->SetTexture(0, texture);
    gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                    static_cast<uint32_t>(TextureOp::SelectArg1));
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    struct Row
    {
        TextureAddress mode;
        uint32_t expected; // at u = 1.25
    };
    // With red centred at 0.25 and green at 0.75, u = 1.25 wraps to 0.25, is clamped to the right
    // edge, or is mirrored to 2 - 1.25 = 0.75.
    const Row rows[] = {{TextureAddress::Wrap, 0xFFFF0000u},
                        {TextureAddress::Clamp, 0xFF00FF00u},
                        {TextureAddress::Mirror, 0xFF00FF00u}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.mode));
        gl.device->SetTextureStageState(0, TextureStageState::AddressU, static_cast<uint32_t>(row.mode));
        // u and v are the same at all corners, so the whole frame shows one lookup. Since v stays
        // at 0, changing AddressU is enough.
        const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 1.25f, 0},
                                      {16, 0, 0.5f, 1, 0xFFFFFFFFu, 1.25f, 0},
                                      {0, 16, 0.5f, 1, 0xFFFFFFFFu, 1.25f, 0},
                                      {16, 16, 0.5f, 1, 0xFFFFFFFFu, 1.25f, 0}};
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
        gl.device->SetVertexFormat(kScreenFvf);
        gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex));
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        EXPECT_EQ(gl.Pixel(pixels, 8, 8), row.expected);
    }
    texture->Release();
}

TEST(GlPipeline, DepthWritesOffLetLaterFartherSurfacesShow)
{
    GlTestDevice gl(16, 16);
    REQUIRE_GL_DEVICE(gl);
    UseDiffuseColor(gl.device);
    for (const bool writes : {true, false})
    {
        SCOPED_TRACE(writes ? "depth writes on" : "depth writes off");
        // The clear comes before the write state changes. In GL a depth clear obeys the depth
        // write mask, and at this point of the second round writes are still on from the first.
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        gl.device->SetRenderState(RenderState::ZWriteEnable, writes ? 1 : 0);
        const ScreenVertex nearQuad[4] = {{0, 0, 0.2f, 1, 0xFFFF0000u, 0, 0},
                                          {16, 0, 0.2f, 1, 0xFFFF0000u, 0, 0},
                                          {0, 16, 0.2f, 1, 0xFFFF0000u, 0, 0},
                                          {16, 16, 0.2f, 1, 0xFFFF0000u, 0, 0}};
        const ScreenVertex farQuad[4] = {{0, 0, 0.8f, 1, 0xFF00FF00u, 0, 0},
                                         {16, 0, 0.8f, 1, 0xFF00FF00u, 0, 0},
                                         {0, 16, 0.8f, 1, 0xFF00FF00u, 0, 0},
                                         {16, 16, 0.8f, 1, 0xFF00FF00u, 0, 0}};
        gl.device->SetVertexFormat(kScreenFvf);
        // The near quad has to come first. In the other order it would pass the depth test in both
        // rounds and the frame would be red either way.
        gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, nearQuad, sizeof(ScreenVertex));
        gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, farQuad, sizeof(ScreenVertex));
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        // With writes on, depth 0.2 is stored and the far quad at 0.8 fails against it. With
        // writes off the buffer still holds the cleared 1.0, so 0.8 passes and green covers red.
        EXPECT_EQ(gl.Pixel(pixels, 8, 8), writes ? 0xFFFF0000u : 0xFF00FF00u);
    }
}
