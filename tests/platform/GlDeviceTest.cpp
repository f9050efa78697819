/*
 * Draws small scenes through the device interface on OpenGL and compares the pixels read back, so
 * the device is judged by what reaches the frame. The usual path is to build a GlTestDevice, set
 * state, clear, draw, then call PresentAndRead and look at single pixels or count the wrong ones.
 * Colours are 0xAARRGGBB, and rows count from the top. State set on the device stays in force for
 * later draws of the same test, so the order of calls matters. Tests release the buffers and
 * textures they create.
 */
#include <gtest/gtest.h>

#include <SDL.h>

// Must stand before the GL headers: it makes them declare the newer functions, such as the
// glBindFramebuffer that WindowPixel calls.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/WindowControl.h"
#include "support/GlTestDevice.h"

namespace
{

// A vertex already in pixel coordinates, which passes by the transforms. The device reads it as
// raw bytes, so the order of the members and the size of 20 bytes must go on matching kScreenFvf.
struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t color;
};
constexpr uint32_t kScreenFvf = Fvf::kXyzRhw | Fvf::kDiffuse;

// The corners go top left, top right, bottom left, bottom right. A strip of two triangles covers
// the rectangle in this order, and MakeQuadIndices depends on it too. x1 and y1 are edges: the
// last pixel covered is the one before them.
void Quad(ScreenVertex out[4], float x0, float y0, float x1, float y1, float z, uint32_t color)
{
    out[0] = {x0, y0, z, 1.0f, color};
    out[1] = {x1, y0, z, 1.0f, color};
    out[2] = {x0, y1, z, 1.0f, color};
    out[3] = {x1, y1, z, 1.0f, color};
}

// Alpha from the diffuse colour alone.
void UseDiffuseAlpha(GraphicsDevice* device)
{
    device->SetTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
}

// The vertices live on this function's stack, so the device has to be done with them when the draw
// call returns. A failed ASSERT leaves only this helper; the calling test runs on with the failure
// recorded.
void DrawQuad(GraphicsDevice* device, float x0, float y0, float x1, float y1, float z, uint32_t color)
{
    ScreenVertex v[4];
    Quad(v, x0, y0, x1, y1, z, color);
    device->SetVertexFormat(kScreenFvf);
    ASSERT_EQ(device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex)), kResultOk);
}

// The six indices of one quad of four vertices, as two triangles.
void MakeQuadIndices(GlTestDevice& gl, IndexBuffer*& ib)
{
    // An ASSERT can only stand in a function that returns nothing, which is why the buffer goes
    // back through a reference parameter.
    ASSERT_EQ(gl.device->CreateIndexBuffer(6 * 2, 0, PixelFormat::Index16, MemoryPool::Managed, &ib),
              kResultOk);
    uint8_t* data = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), kResultOk);
    // The triangles 0-1-2 and 2-1-3 share the diagonal from top right to bottom left and turn the
    // same way round, clockwise on screen, so culling treats both alike.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
}

// Flat-coloured quads with no depth test, drawn from one vertex buffer of the given number of quads through
// the six indices of one quad; the buffer is bound as stream 0, its contents left to the test.
void MakeQuadBuffers(GlTestDevice& gl, uint32_t quads, VertexBuffer*& vb, IndexBuffer*& ib)
{
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    UseDiffuseAlpha(gl.device);
    UseDiffuseColor(gl.device);
    ASSERT_EQ(gl.device->CreateVertexBuffer(quads * 4 * sizeof(ScreenVertex), 0, kScreenFvf,
                                            MemoryPool::Managed, &vb),
              kResultOk);
    // Carries a failure inside the helper out of this function as well; a plain call would go on
    // with an index buffer that may still be null.
    ASSERT_NO_FATAL_FAILURE(MakeQuadIndices(gl, ib));
    gl.device->SetVertexFormat(kScreenFvf);
    gl.device->SetStreamSource(0, vb, sizeof(ScreenVertex));
}

// Pixels of a 64 x 64 frame that differ from expected(x, y).
template <class Expected>
size_t WrongPixels(const GlTestDevice& gl, const std::vector<uint32_t>& pixels, Expected expected)
{
    // Adds up the mismatches, so a bad frame gives one failed comparison and not one for each of
    // its 4096 pixels. Values must match exactly, alpha included.
    size_t wrong = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            wrong += gl.Pixel(pixels, x, y) != expected(x, y);
    return wrong;
}

} // namespace

TEST(GlDevice, ClearFillsEveryPixel)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    gl.device->BeginScene();
    // A count of 0 with no rectangle list clears the whole viewport, which covers the full frame
    // here.
    ASSERT_EQ(gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF336699u, 1.0f, 0),
              kResultOk);
    gl.device->EndScene();
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    // Asserted and not just expected, because pixels[0] is read for the message below.
    ASSERT_EQ(pixels.size(), 64u * 64u);
    size_t wrong = 0;
    for (uint32_t p : pixels)
        wrong += p != 0xFF336699u;
    EXPECT_EQ(wrong, 0u) << "first pixel " << ColorText(pixels[0]);
}

// A rectangle from (10, 20) to (30, 50) covers columns 10 to 29 and rows 20 to 49: pixels on the
// left and top edges belong to it, those on the right and bottom edges do not. The count proves
// the whole frame, and the single pixels then tell which corner is off.
TEST(GlDevice, ScreenQuadCoversExactlyItsRectangle)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    DrawQuad(gl.device, 10, 20, 30, 50, 0.5f, 0xFFFFFFFFu);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(WrongPixels(gl, pixels,
                          [](uint32_t x, uint32_t y)
                          { return x >= 10 && x < 30 && y >= 20 && y < 50 ? 0xFFFFFFFFu : 0xFF000000u; }),
              0u);
    EXPECT_EQ(gl.Pixel(pixels, 10, 20), 0xFFFFFFFFu) << "top-left corner pixel is inside";
    EXPECT_EQ(gl.Pixel(pixels, 29, 49), 0xFFFFFFFFu);
    EXPECT_EQ(gl.Pixel(pixels, 30, 49), 0xFF000000u);
    EXPECT_EQ(gl.Pixel(pixels, 29, 50), 0xFF000000u);
}

TEST(GlDeviceOwnDisplay, ClearRectanglesAndViewportsLandWhereTheyAreCountedFromTheTop)
{
    // OpenGL counts window rows from the bottom, so each rectangle and viewport has to be turned
    // over on its way. The shapes in this test sit off the middle, so a missing or doubled turn
    // puts them on the wrong rows.
    GlTestDevice gl(64, 64, PixelFormat::D24S8, MultiSampleType::None, true);
    REQUIRE_GL_DEVICE(gl);
    // When draws without a depth test may go to a colour-only target, the frame does not go
    // straight to the window, and the check on DrawsStraightToWindow below would fail.
    ASSERT_TRUE(gl.device->SetDepthlessTarget(false));
    // Straight into the window, then through our own back buffer (a full-screen ramp that is no
    // identity; the front copy holds the frame before the ramp).
    for (const uint16_t step : {uint16_t(257), uint16_t(128)})
    {
        SCOPED_TRACE(step);
        // A step of 257 takes level 255 to 65535, which is the identity; 128 takes it to 32640,
        // about half. The ramp alters only what is displayed, so both passes expect the same
        // pixels to be read back.
        GammaRamp ramp;
        for (int i = 0; i < 256; ++i)
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * step);
        gl.device->SetGammaRamp(0, ramp);
        DeviceViewport whole;
        whole.width = 64;
        whole.height = 64;
        // A clear is limited to the viewport, and the first pass leaves that at 16 x 12 pixels, so
        // the whole frame has to be set again before the background is cleared.
        gl.device->SetViewport(whole);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        EXPECT_EQ(gl.device->DrawsStraightToWindow(), step == 257);
        // A rectangle partly outside the back buffer is clipped to it.
        const ClearRect rects[] = {{4, 2, 20, 10}, {50, 40, 80, 70}};
        gl.device->Clear(2, rects, ClearFlag::kTarget, 0xFFFF0000u, 1.0f, 0);
        // A viewport away from the corner: its clear, and a screen quad over it clipped to it.
        DeviceViewport viewport;
        viewport.x = 30;
        viewport.y = 8;
        viewport.width = 16;
        viewport.height = 12;
        gl.device->SetViewport(viewport);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF00FF00u, 1.0f, 0);
        gl.device->SetRenderState(RenderState::ZEnable, 0);
        // The quad is wider than the viewport and starts at row 14. Inside columns 30 to 45, rows
        // 8 to 13 therefore keep the green of the clear, rows 14 to 19 turn blue, and nothing
        // outside changes.
        DrawQuad(gl.device, 20, 14, 64, 40, 0.5f, 0xFF0000FFu);
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        auto expected = [](uint32_t x, uint32_t y)
        {
            if (x >= 30 && x < 46 && y >= 8 && y < 20)
                return y >= 14 ? 0xFF0000FFu : 0xFF00FF00u;
            // The second rectangle needs no upper bound here, because the pixel loop ends at 63,
            // where the clipping ends it too.
            const bool cleared = (x >= 4 && x < 20 && y >= 2 && y < 10) || (x >= 50 && y >= 40);
            return cleared ? 0xFFFF0000u : 0xFF000000u;
        };
        EXPECT_EQ(WrongPixels(gl, pixels, expected), 0u);
        EXPECT_EQ(gl.Pixel(pixels, 4, 2), 0xFFFF0000u);
        EXPECT_EQ(gl.Pixel(pixels, 30, 8), 0xFF00FF00u);
        EXPECT_EQ(gl.Pixel(pixels, 45, 19), 0xFF0000FFu);
    }
}

TEST(GlDevice, PaddedCallerVerticesAreReadOnlyUpToTheLastVertexOwnSize)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    // Vertices 8 bytes apart beyond their own size, in an array that ends where the last
    // vertex does: the sanitizer sees any read past it.
    constexpr size_t stride = sizeof(ScreenVertex) + 8;
    ScreenVertex quad[4];
    Quad(quad, 0, 0, 64, 64, 0.5f, 0xFF00FF00u);
    // Three full strides and one bare vertex make 3 * 28 + 20 = 104 bytes. A copy of 4 * 28 = 112
    // bytes would run 8 past the end.
    std::vector<uint8_t> bytes(3 * stride + sizeof(ScreenVertex));
    for (size_t i = 0; i < 4; ++i)
        std::memcpy(bytes.data() + i * stride, &quad[i], sizeof(ScreenVertex));
    gl.device->SetVertexFormat(kScreenFvf);
    ASSERT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, bytes.data(), stride), kResultOk);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.Pixel(pixels, 32, 32), 0xFF00FF00u);
}

TEST(GlDevice, CounterClockwiseCullingDropsTheBackFacingHalfOfAFan)
{
    GlTestDevice gl(100, 100);
    REQUIRE_GL_DEVICE(gl);
    // Centre, then the right triangle (clockwise on screen), a degenerate one, and the
    // left triangle (counter-clockwise on screen).
    const ScreenVertex fan[5] = {{50, 50, 0.5f, 1, 0xFFFF0000u},
                                 {90, 10, 0.5f, 1, 0xFFFF0000u},
                                 {90, 90, 0.5f, 1, 0xFFFF0000u},
                                 {10, 10, 0.5f, 1, 0xFFFF0000u},
                                 {10, 90, 0.5f, 1, 0xFFFF0000u}};
    // Five vertices give three triangles that share the centre: (0, 1, 2), (0, 2, 3) and (0, 3,
    // 4). The middle one has its corners at (50, 50), (90, 90) and (10, 10), which lie on one
    // line, so it covers nothing.
    gl.device->SetVertexFormat(kScreenFvf);
    // The pass without culling shows that the left half goes missing because of its winding and
    // not because the fan fails to reach it.
    for (const bool culled : {true, false})
    {
        SCOPED_TRACE(culled ? "cull counter-clockwise" : "cull none");
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        gl.device->SetRenderState(RenderState::CullMode,
                                  static_cast<uint32_t>(culled ? Cull::CounterClockwise : Cull::None));
        ASSERT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleFan, 3, fan, sizeof(ScreenVertex)),
                  kResultOk);
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        EXPECT_EQ(gl.Pixel(pixels, 80, 50), 0xFFFF0000u);
        EXPECT_EQ(gl.Pixel(pixels, 20, 50), culled ? 0xFF000000u : 0xFFFF0000u);
    }
    // Clockwise culling keeps the other half.
    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::Clockwise));
    gl.device->DrawPrimitiveUser(PrimitiveType::TriangleFan, 3, fan, sizeof(ScreenVertex));
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.Pixel(pixels, 80, 50), 0xFF000000u);
    EXPECT_EQ(gl.Pixel(pixels, 20, 50), 0xFFFF0000u);
}

namespace
{

// A vertex in world space that goes through the transforms, unlike ScreenVertex. Its 16 bytes must
// match the kXyz and kDiffuse format set in DrawDepthPair.
struct WorldVertex
{
    float x, y, z;
    uint32_t color;
};

// Two overlapping quads of a perspective scene; the nearer must win whatever the order.
// With depthlessBetween, a quad over the middle with no depth test between the two: the second quad still
// meets the first one's depth (a software rasteriser's device draws it into the colour alone).
void DrawDepthPair(GraphicsDevice* device, bool nearFirst, bool depthlessBetween = false)
{
    const WorldVertex nearQuad[4] = {
        {-1, -1, 2, 0xFFFF0000u}, {-1, 1, 2, 0xFFFF0000u}, {1, -1, 2, 0xFFFF0000u}, {1, 1, 2, 0xFFFF0000u}};
    const WorldVertex farQuad[4] = {
        {-4, -4, 5, 0xFF00FF00u}, {-4, 4, 5, 0xFF00FF00u}, {4, -4, 5, 0xFF00FF00u}, {4, 4, 5, 0xFF00FF00u}};
    device->SetVertexFormat(Fvf::kXyz | Fvf::kDiffuse);
    // Only the order changes; the red quad stays at distance 2 and the green one at 5. If depth
    // were ignored, the quad drawn last would win and the two orders would give different
    // pictures.
    const WorldVertex* order[2] = {nearFirst ? nearQuad : farQuad, nearFirst ? farQuad : nearQuad};
    device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, order[0], sizeof(WorldVertex));
    if (depthlessBetween)
    {
        const WorldVertex between[4] = {{-3, -3, 3, 0xFF0000FFu},
                                        {-3, 3, 3, 0xFF0000FFu},
                                        {3, -3, 3, 0xFF0000FFu},
                                        {3, 3, 3, 0xFF0000FFu}};
        // With ZEnable at 0 the quad neither tests nor writes depth, so the first quad's depth
        // survives beneath its colour. The test goes on again before the second quad, which needs
        // it.
        device->SetRenderState(RenderState::ZEnable, 0);
        device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, between, sizeof(WorldVertex));
        device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
    }
    device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, order[1], sizeof(WorldVertex));
}

} // namespace

TEST(GlDevice, DepthTestResolvesTheNearerSurfaceAndClipsBeforeTheNearPlane)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    // Lighting is on by default and these vertices have no normals; with it off, their own colours
    // come through unchanged.
    gl.device->SetRenderState(RenderState::Lighting, 0);
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    // With a view of 90 degrees the visible half-width equals the distance. Red, half-width 1 at
    // distance 2, fills the middle half of the frame, pixels 16 to 47; green, 4 at 5, fills four
    // fifths. Pixel (32, 32) thus lies in both quads and (10, 10) in the green one alone. The blue
    // quad, 3 at 3, fills the view.
    gl.device->SetTransform(TransformType::Projection,
                            MatrixPerspectiveFovLH(math::kPi / 2, 1.0f, 1.0f, 10.0f));
    struct Case
    {
        const char* what;
        bool nearFirst, depthlessBetween;
    };
    for (const Case& c : {Case{"near first", true, false}, Case{"far first", false, false},
                          Case{"near first, a quad without depth between", true, true},
                          Case{"far first, a quad without depth between", false, true}})
    {
        SCOPED_TRACE(c.what);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        DrawDepthPair(gl.device, c.nearFirst, c.depthlessBetween);
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        // The quad without depth covers the whole view over the first quad and leaves its depth: the second
        // quad is drawn over it wherever it passes the first one's depth.
        const uint32_t middle = c.depthlessBetween && c.nearFirst ? 0xFF0000FFu : 0xFFFF0000u;
        // Near first, green fails against red's depth in the middle, where blue stays, and passes
        // around it. Far first, red passes in the middle but does not reach (10, 10), where blue
        // stays.
        const uint32_t round = c.depthlessBetween && !c.nearFirst ? 0xFF0000FFu : 0xFF00FF00u;
        EXPECT_EQ(gl.Pixel(pixels, 32, 32), middle) << ColorText(gl.Pixel(pixels, 32, 32));
        EXPECT_EQ(gl.Pixel(pixels, 10, 10), round) << ColorText(gl.Pixel(pixels, 10, 10));
    }
    // In front of the near plane nothing is drawn.
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    // Distance 0.5 lies before the near plane at 1, and the quad would cover the middle pixel if
    // it were not clipped.
    const WorldVertex tooNear[4] = {{-1, -1, 0.5f, 0xFFFFFFFFu},
                                    {-1, 1, 0.5f, 0xFFFFFFFFu},
                                    {1, -1, 0.5f, 0xFFFFFFFFu},
                                    {1, 1, 0.5f, 0xFFFFFFFFu}};
    gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, tooNear, sizeof(WorldVertex));
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.Pixel(pixels, 32, 32), 0xFF000000u);
}

TEST(GlDevice, FilledVertexBufferSurvivesAResetAndOutOfRangeLocksFail)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(gl.device->CreateVertexBuffer(4 * sizeof(ScreenVertex), Usage::kWriteOnly, kScreenFvf,
                                            MemoryPool::Managed, &vb),
              kResultOk);
    uint8_t* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kResultOk);
    ScreenVertex quad[4];
    Quad(quad, 0, 0, 16, 16, 0.5f, 0xFF00FF00u);
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    // Offset 76 plus 8 bytes ends at 84, past the 80 bytes of the buffer. The pointer still held
    // the earlier lock's address, so the refused lock has to null it, or a caller could write
    // through the old one.
    EXPECT_FALSE(Succeeded(vb->Lock(sizeof quad - 4, 8, &data, 0)));
    EXPECT_EQ(data, nullptr);

    // Sets the format and the stream on each call, so the same steps work before and after the
    // reset without counting on state that a reset may put back to its defaults.
    auto draw = [&]
    {
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        gl.device->SetVertexFormat(kScreenFvf);
        gl.device->SetStreamSource(0, vb, sizeof(ScreenVertex));
        ASSERT_EQ(gl.device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kResultOk);
    };
    draw();
    std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.Pixel(pixels, 8, 8), 0xFF00FF00u);

    PresentParameters params = gl.device->GetPresentParameters();
    params.backBufferWidth = 32;
    params.backBufferHeight = 48;
    // The buffer stays alive across the reset and is not filled again: being Managed, it has to
    // bring its contents through by itself.
    ASSERT_EQ(gl.device->Reset(params), kResultOk);
    draw();
    uint32_t w = 0;
    uint32_t h = 0;
    // The frame is read by hand here, with the returned width as the row length, because the back
    // buffer no longer has the size the helper was built with. The request to keep the front
    // buffer has to come before the Present it applies to.
    gl.device->KeepNextFrontBuffer();
    gl.device->Present();
    gl.device->GetFrontBufferData(pixels, w, h);
    ASSERT_EQ(w, 32u);
    ASSERT_EQ(h, 48u);
    EXPECT_EQ(pixels[8 * w + 8], 0xFF00FF00u);
    EXPECT_EQ(pixels[20 * w + 20], 0xFF000000u);
    vb->Release();
}

TEST(GlDevice, TexturedTriangleLitAtSixtyDegreesGivesHalfTheTexel)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    DeviceTexture* texture = nullptr;
    ASSERT_EQ(gl.device->CreateTexture(1, 1, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
              kResultOk);
    LockedRect locked;
    texture->LockRect(0, locked, nullptr, 0);
    const uint32_t texel = 0xFFC08040u;
    std::memcpy(locked.bits, &texel, 4);
    texture->UnlockRect(0);

    // White material and white light leave the cosine of the light's angle as the only factor on
    // the texel.
    DeviceMaterial material;
    material.diffuse = {1, 1, 1, 1};
    gl.device->SetMaterial(material);
    DeviceLight light;
    light.type = LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    // The light runs along (sin 60, 0, cos 60) and the normals are (0, 0, -1). The reversed
    // direction times the normal gives cos 60 = 0.5.
    light.direction = {std::sin(math::kPi / 3), 0.0f, std::cos(math::kPi / 3)}; // 60 degrees off the normal
    gl.device->SetLight(0, light);
    gl.device->LightEnable(0, true);
    gl.device->SetTexture(0, texture);
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));

    struct LitVertex
    {
        float x, y, z, nx, ny, nz, u, v;
    };
    // One oversized triangle covers the whole view: the corners at 3 lie outside the range from -1
    // to 1 and are clipped, and no inner edge crosses the pixel that is checked.
    const LitVertex triangle[3] = {
        {-1, -1, 0.5f, 0, 0, -1, 0, 0}, {-1, 3, 0.5f, 0, 0, -1, 0, 0}, {3, -1, 0.5f, 0, 0, -1, 0, 0}};
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
    gl.device->SetVertexFormat(0x112);
    ASSERT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleList, 1, triangle, sizeof(LitVertex)),
              kResultOk);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    // Halving 192, 128 and 64 gives 96, 64 and 32, which are 0x60, 0x40 and 0x20. A near match is
    // enough, because the lighting is computed in floating point and may round either way.
    const uint32_t expected = 0xFF604020u; // (192, 128, 64) x cos 60
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 32, 32), expected)) << ColorText(gl.Pixel(pixels, 32, 32));
    texture->Release();
}

TEST(GlDevice, AlphaBlendAndAlphaTestGiveTheExpectedPixels)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    // Makes the vertex's own alpha the one that both the blend and the alpha test look at.
    UseDiffuseAlpha(gl.device);
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF0000FFu, 1.0f, 0);
    gl.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    gl.device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
    gl.device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
    // Alpha 0x80 is 128 / 255, about 0.502. Red comes to 255 * 0.502 = 128 and the blue beneath to
    // 255 * 0.498 = 127, hence 0x80 and 0x7F in the expected pixel.
    DrawQuad(gl.device, 0, 0, 32, 64, 0.5f, 0x80FF0000u);
    // Blending goes off again so that a quad which passes the alpha test replaces the blue
    // completely; at alpha 51 of 255 it would otherwise leave most of it.
    gl.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    gl.device->SetRenderState(RenderState::AlphaTestEnable, 1);
    gl.device->SetRenderState(RenderState::AlphaRef, 50);
    // Greater is strict: an alpha equal to the reference of 50 fails, and 51 is the lowest that
    // passes. The two quads sit on either side of that line.
    gl.device->SetRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater));
    DrawQuad(gl.device, 32, 0, 64, 32, 0.5f, 0x33FFFFFFu);  // alpha 51: kept
    DrawQuad(gl.device, 32, 32, 64, 64, 0.5f, 0x32FFFFFFu); // alpha 50: dropped
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_TRUE(ColorsNear(gl.Pixel(pixels, 16, 16), 0xFF80007Fu)) << ColorText(gl.Pixel(pixels, 16, 16));
    // The pixel reads back as opaque although the quad was drawn with alpha 0x33.
    EXPECT_EQ(gl.Pixel(pixels, 48, 16), 0xFFFFFFFFu);
    EXPECT_EQ(gl.Pixel(pixels, 48, 48), 0xFF0000FFu);
}

TEST(GlDevice, RedundantAndUnreadStateChangesReuseTheProgram)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    UseDiffuseAlpha(gl.device);
    UseDiffuseColor(gl.device);
    DrawQuad(gl.device, 0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
    // Both counts are taken after a first draw, when the program for this state is already built
    // and in use, so any later increase comes from the changes below.
    const size_t programs = gl.device->GetProgramCount();
    const uint64_t switches = gl.device->GetProgramSwitchCount();
    for (int i = 0; i < 10; ++i)
    {
        gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                        static_cast<uint32_t>(TextureOp::SelectArg1));
        // SelectArg1 reads the first argument alone. Swapping the second one, or changing the
        // texture factor it may name, cannot alter a pixel, so neither may lead to another
        // program. A device that picked programs by every state value would build a second one
        // here.
        gl.device->SetTextureStageState(0, TextureStageState::ColorArg2,
                                        i & 1 ? TextureArg::kTFactor : TextureArg::kSpecular);
        gl.device->SetRenderState(RenderState::TextureFactor, 0xFF000000u + static_cast<uint32_t>(i));
        DrawQuad(gl.device, 0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
    }
    EXPECT_EQ(gl.device->GetProgramCount(), programs);
    EXPECT_EQ(gl.device->GetProgramSwitchCount(), switches);
    // SelectArg2 does read the second argument, so this time a new program is due: exactly one
    // more built and one more switch.
    gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                    static_cast<uint32_t>(TextureOp::SelectArg2));
    DrawQuad(gl.device, 0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(gl.device->GetProgramCount(), programs + 1);
    EXPECT_EQ(gl.device->GetProgramSwitchCount(), switches + 1);
}

TEST(GlDevice, IndexedDrawsUseTheBaseVertexAndPartialRelocksReachTheGpu)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    // Two quads in one buffer: the left one red, the right one green.
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeQuadBuffers(gl, 2, vb, ib));
    uint8_t* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kResultOk);
    Quad(reinterpret_cast<ScreenVertex*>(data), 0, 0, 32, 64, 0.5f, 0xFFFF0000u);
    // Four vertices, or 80 bytes, further on: the second quad is vertices 4 to 7.
    Quad(reinterpret_cast<ScreenVertex*>(data) + 4, 32, 0, 64, 64, 0.5f, 0xFF00FF00u);
    vb->Unlock();

    auto frame = [&](uint32_t baseVertex)
    {
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
        // The base is added to each index, so with 4 the indices 0 to 3 pick vertices 4 to 7 and
        // the six indices of one quad serve both.
        gl.device->SetIndices(ib, baseVertex);
        // An EXPECT, since an ASSERT cannot stand in a lambda that returns a value. The vertex
        // range passed, 0 and 4, is counted before the base is added, so it is the same for both
        // quads.
        EXPECT_EQ(gl.device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kResultOk);
        return gl.PresentAndRead();
    };
    std::vector<uint32_t> pixels = frame(0);
    EXPECT_EQ(gl.Pixel(pixels, 16, 32), 0xFFFF0000u);
    EXPECT_EQ(gl.Pixel(pixels, 48, 32), 0xFF000000u);
    pixels = frame(4);
    EXPECT_EQ(gl.Pixel(pixels, 16, 32), 0xFF000000u);
    EXPECT_EQ(gl.Pixel(pixels, 48, 32), 0xFF00FF00u);

    // Recolour only the second quad through a partial lock after both were uploaded.
    ASSERT_EQ(vb->Lock(4 * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), &data, 0), kResultOk);
    // The pointer leads to the start of the locked range and not of the buffer, so the second quad
    // is written without the + 4 used above.
    Quad(reinterpret_cast<ScreenVertex*>(data), 32, 0, 64, 64, 0.5f, 0xFF0000FFu);
    vb->Unlock();
    pixels = frame(4);
    EXPECT_EQ(gl.Pixel(pixels, 48, 32), 0xFF0000FFu);
    pixels = frame(0);
    EXPECT_EQ(gl.Pixel(pixels, 16, 32), 0xFFFF0000u) << "the first quad is untouched";
    vb->Release();
    ib->Release();
}

// A buffer changed again after a draw of the same frame (a crowd sharing one skinned mesh does it at every
// creature): each draw shows what the buffer held when it was made, and a partial lock leaves the rest as it
// was.
TEST(GlDevice, ABufferRelockedWithinAFrameKeepsEachDrawsContentsAndTheUntouchedParts)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    // Three quads side by side in one buffer, each drawn on its own.
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeQuadBuffers(gl, 3, vb, ib));
    // Rewrites a single quad through a partial lock of 80 bytes at offset quad * 80. On screen it
    // takes a strip 20 pixels wide and the full height: quad 2 lies at bytes 160 to 239 and
    // columns 40 to 59.
    const auto recolour = [&](uint32_t quad, uint32_t color)
    {
        uint8_t* data = nullptr;
        ASSERT_EQ(vb->Lock(quad * 4 * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), &data, 0), kResultOk);
        Quad(reinterpret_cast<ScreenVertex*>(data), 20.0f * static_cast<float>(quad), 0,
             20.0f * static_cast<float>(quad + 1), 64, 0.5f, color);
        vb->Unlock();
    };
    recolour(0, 0xFFFF0000u);
    recolour(1, 0xFF00FF00u);
    recolour(2, 0xFFFFFF00u);
    const auto draw = [&](uint32_t quad)
    {
        gl.device->SetIndices(ib, quad * 4);
        EXPECT_EQ(gl.device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kResultOk);
    };
    const auto expect = [&](const std::vector<uint32_t>& pixels, const uint32_t(&colors)[3])
    {
        for (uint32_t quad = 0; quad < 3; ++quad)
        {
            SCOPED_TRACE("quad " + std::to_string(quad));
            // Samples the middle of each strip, at columns 10, 30 and 50. The colours are compared
            // as text so that a failure prints them readably.
            EXPECT_EQ(ColorText(gl.Pixel(pixels, 20 * quad + 10, 32)), ColorText(colors[quad]));
        }
    };

    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    draw(0);
    // Quad 1 changes between two draws of the same frame and before its own, so it must show blue
    // at once. Quad 2, drawn after this from the same buffer, must still be yellow, although only
    // part of the buffer was written.
    ASSERT_NO_FATAL_FAILURE(recolour(1, 0xFF0000FFu));
    draw(1);
    draw(2);
    // Quad 0 has been drawn but its frame is not presented yet. If the new contents simply
    // overwrote the storage the waiting draw reads from, its red could come out white.
    ASSERT_NO_FATAL_FAILURE(recolour(0, 0xFFFFFFFFu));
    {
        SCOPED_TRACE("the frame of the relocks");
        expect(gl.PresentAndRead(), {0xFFFF0000u, 0xFF0000FFu, 0xFFFFFF00u});
    }
    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    // Nothing is locked in this frame, so each quad shows its last contents, and the white written
    // after quad 0's earlier draw appears now.
    draw(0);
    draw(1);
    draw(2);
    {
        SCOPED_TRACE("the next frame");
        expect(gl.PresentAndRead(), {0xFFFFFFFFu, 0xFF0000FFu, 0xFFFFFF00u});
    }
    vb->Release();
    ib->Release();
}

TEST(GlDevice, SecondStageReadsTheSecondCoordinateSet)
{
    GlTestDevice gl(16, 16);
    REQUIRE_GL_DEVICE(gl);
    DeviceTexture* stripes = nullptr;
    // The first texel is white and the second black, so u below 0.5 reads white and u above it
    // black; 0.25 is the middle of the white one.
    ASSERT_NO_FATAL_FAILURE(MakeTwoTexelTexture(gl, 0xFFFFFFFFu, 0xFF000000u, stripes));
    struct Vertex
    {
        float x, y, z;
        uint32_t color;
        float u0, v0, u1, v1;
    };
    // Set 0 reads the white texel everywhere; set 1 the black one on the right half.
    const Vertex quad[4] = {{-1, -1, 0.5f, 0xFFFF8000u, 0.25f, 0, 0, 0},
                            {-1, 1, 0.5f, 0xFFFF8000u, 0.25f, 0, 0, 0},
                            {1, -1, 0.5f, 0xFFFF8000u, 0.25f, 0, 1, 0},
                            {1, 1, 0.5f, 0xFFFF8000u, 0.25f, 0, 1, 0}};
    gl.device->SetRenderState(RenderState::Lighting, 0);
    gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    gl.device->SetTexture(0, stripes);
    gl.device->SetTexture(1, stripes);
    // Stage 1 multiplies its texel into the result of stage 0: orange times white stays orange,
    // orange times black is black. Its alpha is passed on unchanged by the states that follow.
    gl.device->SetTextureStageState(1, TextureStageState::ColorOp,
                                    static_cast<uint32_t>(TextureOp::Modulate));
    gl.device->SetTextureStageState(1, TextureStageState::AlphaOp,
                                    static_cast<uint32_t>(TextureOp::SelectArg1));
    gl.device->SetTextureStageState(1, TextureStageState::AlphaArg1, TextureArg::kCurrent);
    // This is what the test turns on: with the first pair, stage 1 would read u 0.25, white,
    // everywhere, and the right half would stay orange.
    gl.device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF0000FFu, 1.0f, 0);
    gl.device->SetVertexFormat(0x242);
    ASSERT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex)), kResultOk);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.Pixel(pixels, 2, 8), 0xFFFF8000u);
    EXPECT_EQ(gl.Pixel(pixels, 13, 8), 0xFF000000u);
    stripes->Release();
}

TEST(GlDeviceOwnDisplay, ResetSwitchesBetweenWindowAndFullScreenAndKeepsDrawing)
{
    GlTestDevice gl(64, 48);
    REQUIRE_GL_DEVICE(gl);
    // Starts from the parameters in force and changes only the mode, size and interval, so the
    // rest agrees with how the device was made.
    PresentParameters params = gl.device->GetPresentParameters();
    for (const bool windowed : {false, true})
    {
        SCOPED_TRACE(windowed ? "back to a window" : "full screen");
        params.windowed = windowed;
        params.backBufferWidth = windowed ? 64 : 640;
        params.backBufferHeight = windowed ? 48 : 480;
        params.presentationInterval = windowed ? PresentInterval::kImmediate : PresentInterval::kOne;
        ASSERT_EQ(gl.device->Reset(params), kResultOk);
        // The reset has to take the window itself in and out of full screen, not just resize the
        // back buffer.
        EXPECT_EQ(gl.window->IsFullscreen(), !windowed);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF336699u, 1.0f, 0);
        gl.device->KeepNextFrontBuffer();
        gl.device->Present();
        std::vector<uint32_t> pixels;
        uint32_t w = 0;
        uint32_t h = 0;
        gl.device->GetFrontBufferData(pixels, w, h);
        EXPECT_EQ(w, params.backBufferWidth);
        // Half the pixel count is the start of the middle row: 307200 / 2 = 153600 = 240 * 640 in
        // full screen.
        EXPECT_EQ(pixels[pixels.size() / 2], 0xFF336699u);
    }
}

TEST(GlDevice, CursorPictureBecomesTheWindowsCursor)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    DeviceTexture* picture = nullptr;
    ASSERT_EQ(gl.device->CreateTexture(16, 16, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &picture),
              kResultOk);
    LockedRect locked;
    ASSERT_EQ(picture->LockRect(0, locked, nullptr, 0), kResultOk);
    // Rows are stepped by the pitch, which may be more than the 64 bytes that sixteen pixels take.
    // The upper eight rows become opaque white and the lower eight fully transparent, so the first
    // and last rows checked below differ.
    for (uint32_t y = 0; y < 16; ++y)
        std::memset(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, y < 8 ? 0xFF : 0x00, 16 * 4);
    picture->UnlockRect(0);
    EXPECT_EQ(gl.device->SetCursorProperties(2, 3, picture), kResultOk);
    // ShowCursor returns the state before the call: hidden at first, then shown by this very call,
    // which the second one reports.
    EXPECT_FALSE(gl.device->ShowCursor(true));
    gl.device->SetCursorPosition(5, 6, 0);
    EXPECT_TRUE(gl.device->ShowCursor(false));
    EXPECT_EQ(gl.device->GetCursor().hotSpotX, 2u);
    EXPECT_EQ(gl.device->GetCursor().pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(gl.device->GetCursor().pixels[15 * 16], 0u);
    // A second picture replaces the first; the device still draws afterwards.
    EXPECT_EQ(gl.device->SetCursorProperties(0, 0, picture), kResultOk);
    picture->Release();
    gl.device->BeginScene();
    EXPECT_EQ(gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF102030u, 1.0f, 0), kResultOk);
    gl.device->EndScene();
    EXPECT_EQ(gl.PresentAndRead().at(0), 0xFF102030u);
    // The cursor belongs to the whole program, not to this device: later tests get the arrow.
    SetSystemCursorPicture({}, 0, 0, 0, 0);
    // The test left the cursor hidden, and that too would last beyond this device.
    ShowSystemCursor(true);
    // Changing the cursor over a window makes the desktop report the mouse over it again;
    // those reports are this test's, not the next one's.
    SDL_PumpEvents();
    // Pumping comes first because flushing removes only what is already in SDL's queue; reports
    // still waiting at the window system would turn up in a later test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(GlDevice, CallerMemoryDrawsStayRightWhenTheirStorageFillsUpMidFrame)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    UseDiffuseAlpha(gl.device);
    UseDiffuseColor(gl.device);
    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    // Batches of degenerate triangles big enough to fill the draw storage more than once,
    // between small quads drawn from memory with and without indices.
    std::vector<ScreenVertex> filler(60000, ScreenVertex{1, 1, 0.5f, 1.0f, 0xFFFFFFFFu});
    const uint32_t colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    gl.device->SetVertexFormat(kScreenFvf);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // 60000 vertices of 20 bytes are 1.2 million bytes a turn and 4.8 million over the frame.
        // All the corners lie at the same point, so the triangles have no area and leave no pixel.
        ASSERT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleList, 20000, filler.data(),
                                               sizeof(ScreenVertex)),
                  kResultOk);
        ScreenVertex v[4];
        const float x = static_cast<float>(i * 16);
        Quad(v, x, 0, x + 16, 64, 0.5f, colors[i]);
        if (i & 1)
        {
            // Odd turns send their indices from memory as well, so both kinds of caller data are
            // drawn right after a large batch.
            ASSERT_EQ(gl.device->DrawIndexedPrimitiveUser(PrimitiveType::TriangleList, 0, 4, 2, indices,
                                                          PixelFormat::Index16, v, sizeof(ScreenVertex)),
                      kResultOk);
        }
        else
        {
            DrawQuad(gl.device, x, 0, x + 16, 64, 0.5f, colors[i]);
        }
    }
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    // The stripes, each 16 pixels wide, are checked only when everything is drawn. One whose
    // vertices were overwritten later in the frame would show up here.
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(gl.Pixel(pixels, i * 16 + 8, 32), colors[i]);
    }
}

TEST(GlDeviceOwnDisplay, AKeptFrontCopyHoldsThePresentedFrameWhileTheNextIsDrawn)
{
    GlTestDevice gl(64, 64, PixelFormat::D24S8, MultiSampleType::None, true);
    REQUIRE_GL_DEVICE(gl);
    ASSERT_TRUE(gl.device->SetDepthlessTarget(false));
    auto clear = [&](uint32_t color)
    { gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, color, 1.0f, 0); };
    // Returns the pixel in the first column of the middle row, or 0 if nothing was read. The
    // test's colours are all opaque, so 0 cannot pass for one of them.
    auto readFront = [&](HResult expected = kResultOk)
    {
        std::vector<uint32_t> pixels;
        uint32_t w = 0;
        uint32_t h = 0;
        EXPECT_EQ(gl.device->GetFrontBufferData(pixels, w, h), expected);
        return pixels.empty() ? 0u : pixels[pixels.size() / 2];
    };
    clear(0xFFFF0000u);
    EXPECT_TRUE(gl.device->DrawsStraightToWindow()) << "the test window has the back buffer's buffers";
    // The request holds for a single Present: it is repeated for each frame the test wants back,
    // and the Present without it further down leaves nothing to read.
    gl.device->KeepNextFrontBuffer();
    gl.device->Present();
    EXPECT_EQ(readFront(), 0xFFFF0000u);
    clear(0xFF00FF00u);
    gl.device->KeepNextFrontBuffer();
    gl.device->Present();
    clear(0xFF0000FFu); // the next frame has begun
    // The blue clear already went into the window's buffer, so green can only come from a separate
    // copy.
    EXPECT_EQ(readFront(), 0xFF00FF00u);
    EXPECT_EQ(readFront(), 0xFF00FF00u) << "a second read sees the same frame";
    // Shown straight in the window without a kept copy, the frame cannot be read back.
    gl.device->Present();
    readFront(kDeviceErrorNotAvailable);

    // Through a gamma ramp that is no identity, frames go through our own back buffer, and
    // the front copy holds the frame itself, kept or not, until the next frame draws over it.
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * 128);
    gl.device->SetGammaRamp(0, ramp);
    clear(0xFF0000FFu);
    EXPECT_FALSE(gl.device->DrawsStraightToWindow());
    gl.device->Present();
    // The blue comes back at its full 0xFF and not halved, because the ramp is applied on the way
    // from this buffer to the window.
    EXPECT_EQ(readFront(), 0xFF0000FFu);
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * 257);
    gl.device->SetGammaRamp(0, ramp);
    clear(0xFF00FF00u);
    // Asked after the clear, once the new frame has begun and the changed ramp has had its effect
    // on where it is drawn.
    EXPECT_TRUE(gl.device->DrawsStraightToWindow()) << "back to the window with the identity ramp";
    EXPECT_EQ(gl.PresentAndRead().at(32 * 64 + 32), 0xFF00FF00u);
}

// A pixel of what the window shows (rows from the top), read from its buffer after the
// swap (the software renderer keeps it there).
uint32_t WindowPixel(GlTestDevice& gl, uint32_t x, uint32_t y)
{
    // Raw OpenGL calls go to whichever context is current, so the device's own is made current
    // first. Framebuffer 0 is the window itself, which is what separates this from the device's
    // front buffer read.
    gl.device->MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    uint32_t pixel = 0;
    // OpenGL's row 0 is the bottom one: in a window 64 high, row 8 from the top is read at 55.
    // BGRA with the reversed packed type puts alpha in the top byte, so the value is 0xAARRGGBB
    // whatever the machine's byte order.
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(gl.height - 1 - y), 1, 1, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    // The window's buffer need not hold a useful alpha, so it is set to opaque to match the
    // constants it is compared with.
    return pixel | 0xFF000000u;
}

// Half the identity: each level comes out at half its value.
GammaRamp HalfRamp()
{
    // The identity is i * 257, so 255 goes to 32640 of 65535 and a level of 0x80 comes out near
    // 0x40.
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * 128);
    return ramp;
}

// A grey background with a white band across the top quarter, presented.
void DrawBandFrame(GlTestDevice& gl)
{
    // The tests sample (32, 8) inside the band and (32, 40) below it. A frame shown upside down
    // would have the band in rows 48 to 63, so it would fail at the first of them.
    gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF804020u, 1.0f, 0);
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    DrawQuad(gl.device, 0, 0, 64, 16, 0.5f, 0xFFFFFFFFu);
    gl.device->Present();
}

TEST(GlDeviceOwnDisplay, AFullScreenFrameGoesThroughTheGammaPassWhereTheDisplayTakesNoRamp)
{
    // The hidden test window never has the input focus, so the display cannot take the ramp.
    GlTestDevice gl(64, 64, PixelFormat::D24S8, MultiSampleType::None, true);
    REQUIRE_GL_DEVICE(gl);
    DrawBandFrame(gl);
    // A frame shown before any ramp is set proves that the window can be read after a swap at all.
    // Without it, a wrong pixel below would say nothing about the gamma pass.
    if (WindowPixel(gl, 32, 40) != 0xFF804020u)
        GTEST_SKIP() << "this renderer does not keep the window's buffer after a swap";
    EXPECT_EQ(WindowPixel(gl, 32, 8), 0xFFFFFFFFu);
    gl.device->SetGammaRamp(0, HalfRamp());
    // The second frame begins with the ramp already in force and the first pass behind it, so a
    // path that works only once is noticed.
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        DrawBandFrame(gl);
        EXPECT_FALSE(gl.device->DrawsStraightToWindow());
        // Halved, 0x80, 0x40 and 0x20 become 0x40, 0x20 and 0x10. White becomes 32640 / 257, about
        // 127, which is 0x7F in the band.
        EXPECT_TRUE(ColorsNear(WindowPixel(gl, 32, 40), 0xFF402010u)) << ColorText(WindowPixel(gl, 32, 40));
        EXPECT_TRUE(ColorsNear(WindowPixel(gl, 32, 8), 0xFF7F7F7Fu)) << ColorText(WindowPixel(gl, 32, 8));
    }
}

TEST(GlDevice, AMultisampledWindowShowsItsFrameWithoutTheRamp)
{
    GlTestDevice gl(64, 64, PixelFormat::D24S8, MultiSampleType::Samples4);
    REQUIRE_GL_DEVICE(gl);
    // The ramp is set, yet the pixels expected below are the ones drawn, not halved. All samples
    // of a pixel inside a flat area hold the same colour, so they resolve to exactly that and the
    // comparison needs no tolerance.
    gl.device->SetGammaRamp(0, HalfRamp());
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        DrawBandFrame(gl);
        // Black is not among this frame's colours, so finding it means the buffer was not kept and
        // not that the ramp went wrong.
        if (WindowPixel(gl, 32, 40) == 0xFF000000u)
            GTEST_SKIP() << "this renderer does not keep the window's buffer after a swap";
        EXPECT_EQ(WindowPixel(gl, 32, 40), 0xFF804020u);
        EXPECT_EQ(WindowPixel(gl, 32, 8), 0xFFFFFFFFu);
    }
}

TEST(GlDeviceOwnDisplay, AFullScreenRampGoesToTheDisplayWhereItTakesOneAndAWindowedOneNowhere)
{
    for (const bool fullScreen : {true, false})
    {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        GlTestDevice gl(64, 64, PixelFormat::D24S8, MultiSampleType::None, fullScreen);
        REQUIRE_GL_DEVICE(gl);
        ASSERT_TRUE(gl.device->SetDepthlessTarget(false));
        // A window without the input focus cannot hand its ramp to the display, so the full-screen
        // half of the test would prove nothing without this.
        ASSERT_TRUE(FocusTestWindow(*gl.window)) << "the window system gave the window no focus";
        uint16_t before[3][256];
        // Taken before any change, as the yardstick both for the windowed pass, where nothing may
        // move, and for the restored ramp at the end.
        gl.window->GetDisplayGammaRamp(before[0], before[1], before[2]);
        gl.device->SetGammaRamp(0, HalfRamp());
        DrawBandFrame(gl);
        uint16_t shown[3][256];
        gl.window->GetDisplayGammaRamp(shown[0], shown[1], shown[2]);
        // The half ramp would put 200 * 128 = 25600 here. An entry that did not move means the
        // display took no ramp.
        if (fullScreen && shown[0][200] == before[0][200])
            GTEST_SKIP() << "this window system offers no gamma ramp for the window";
        // The frame itself is drawn unchanged, straight into the window.
        EXPECT_TRUE(gl.device->DrawsStraightToWindow());
        EXPECT_EQ(WindowPixel(gl, 32, 40), 0xFF804020u);
        EXPECT_EQ(WindowPixel(gl, 32, 8), 0xFFFFFFFFu);
        // In full screen these entries should read 128, 12800 and 32640; in a window they must be
        // what they were before.
        for (int i : {1, 100, 255})
            EXPECT_EQ(shown[0][i], fullScreen ? HalfRamp().red[i] : before[0][i]) << i;
        // Back to the identity, the display has its own ramp again.
        GammaRamp identity;
        for (int i = 0; i < 256; ++i)
            identity.red[i] = identity.green[i] = identity.blue[i] = static_cast<uint16_t>(i * 257);
        gl.device->SetGammaRamp(0, identity);
        // The ramp belongs to the display, not to this window, so the old one has to come back. As
        // above, a frame is presented before the display is asked.
        DrawBandFrame(gl);
        gl.window->GetDisplayGammaRamp(shown[0], shown[1], shown[2]);
        EXPECT_EQ(shown[0][200], before[0][200]);
    }
}

TEST(GlDevice, TheWindowAndOurOwnBackBufferGiveTheSamePixels)
{
    // Triangles whose edges run through pixel centres, where the fill rule decides, drawn
    // into the window and into our own back buffer (a back buffer smaller than the window).
    auto draw = [](GlTestDevice& gl, uint32_t size)
    {
        // The size chooses the path: 96 matches the window, while 80 makes a back buffer of
        // another size, which cannot be the window's own.
        PresentParameters params = gl.device->GetPresentParameters();
        params.backBufferWidth = size;
        params.backBufferHeight = size;
        EXPECT_EQ(gl.device->Reset(params), kResultOk);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        gl.device->SetRenderState(RenderState::ZEnable, 0);
        gl.device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
        // The first two triangles share the diagonal from (20, 2) to (2, 20), which runs through
        // pixel centres. Whether such a pixel turns red or green is up to the fill rule, and the
        // two paths must decide alike. The other two have half-pixel corners and slanted edges.
        const ScreenVertex v[] = {{2, 2, 0.5f, 1, 0xFFFF0000u},     {20, 2, 0.5f, 1, 0xFFFF0000u},
                                  {2, 20, 0.5f, 1, 0xFFFF0000u},    {20, 2, 0.5f, 1, 0xFF00FF00u},
                                  {20, 20, 0.5f, 1, 0xFF00FF00u},   {2, 20, 0.5f, 1, 0xFF00FF00u},
                                  {30, 5, 0.5f, 1, 0xFF0000FFu},    {60, 10.5f, 0.5f, 1, 0xFF0000FFu},
                                  {33, 40, 0.5f, 1, 0xFF0000FFu},   {10, 30, 0.5f, 1, 0xFFFFFFFFu},
                                  {5, 44.5f, 0.5f, 1, 0xFFFFFFFFu}, {25, 45, 0.5f, 1, 0xFFFFFFFFu}};
        gl.device->SetVertexFormat(kScreenFvf);
        EXPECT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleList, 4, v, sizeof(ScreenVertex)),
                  kResultOk);
        const bool straight = gl.device->DrawsStraightToWindow();
        std::vector<uint32_t> pixels = gl.PresentAndRead();
        std::vector<uint32_t> corner;
        // Takes the top-left 64 x 64 pixels, stepping by the frame's own row length, so frames 96
        // and 80 wide can be compared index by index. The triangles reach no further than column
        // 60 and row 45.
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                corner.push_back(pixels[y * size + x]);
        return std::make_pair(straight, corner);
    };
    GlTestDevice gl(96, 96);
    REQUIRE_GL_DEVICE(gl);
    // The depthless draws go to our back buffer's colour alone, then the window's own path, then our back
    // buffer with its depth.
    ASSERT_TRUE(gl.device->SetDepthlessTarget(true));
    const auto [colourStraight, colour] = draw(gl, 96);
    ASSERT_TRUE(gl.device->SetDepthlessTarget(false));
    const auto [windowStraight, window] = draw(gl, 96);
    const auto [ownStraight, own] = draw(gl, 80);
    EXPECT_FALSE(colourStraight);
    EXPECT_TRUE(windowStraight);
    EXPECT_FALSE(ownStraight);
    // Guards against frames that agree because they are all empty. The triangles cover about 324 +
    // 517 + 146 = 987 pixels, a little above the 900 demanded.
    size_t lit = 0;
    size_t different = 0;
    for (size_t i = 0; i < window.size(); ++i)
    {
        lit += window[i] != 0xFF000000u;
        different += window[i] != own[i];
        different += window[i] != colour[i];
    }
    EXPECT_GT(lit, 900u);
    EXPECT_EQ(different, 0u);
}

TEST(GlDevice, ARasteriserOnTheProcessorHasNoVideoMemoryOfItsOwn)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    // The renderer's own answer is the machine's memory; counting it as a card's would pick a
    // large card's presets (antialiasing) for a renderer that pays for every sample.
    if (IsSoftwareRasteriser(gl.device->GetRenderer()))
        EXPECT_EQ(gl.device->GetAvailableTextureMem(), 0u);
    else
        EXPECT_GT(gl.device->GetAvailableTextureMem(), 0u);
}

TEST(GlDevice, TheFrameSetUpsAreBuiltWithTheDeviceAndItComesUpInItsDefaults)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    // A software rasteriser builds its code at the first draw: nothing is linked ahead there.
    const bool software = IsSoftwareRasteriser(gl.device->GetRenderer());
    if (software)
        EXPECT_EQ(gl.device->GetProgramCount(), 0u);
    else
        EXPECT_GE(gl.device->GetProgramCount(), 18u) << "static meshes, particles, overlay, motion blur";
    // Building programs ahead must leave no trace: no resource still alive and no draw counted.
    EXPECT_EQ(gl.device->GetLiveResourceCount(), 0u);
    EXPECT_EQ(gl.device->GetDrawCount(), 0u);
    // Starts at 0, so the 1 checked below can only have come from the device.
    uint32_t lighting = 0;
    gl.device->GetRenderState(RenderState::Lighting, lighting);
    EXPECT_EQ(lighting, 1u);
    DeviceBaseTexture* bound = nullptr;
    gl.device->GetTexture(0, bound);
    EXPECT_EQ(bound, nullptr);
    // A textured overlay quad of the frame's defaults finds its program ready (where programs
    // were linked ahead).
    const size_t programs = gl.device->GetProgramCount();
    DeviceTexture* texture = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeTwoTexelTexture(gl, 0xFFFFFFFFu, 0xFFFFFFFFu, texture));
    gl.device->SetRenderState(RenderState::Lighting, 0);
    gl.device->SetRenderState(RenderState::SpecularEnable, 1); // the frame's default
    gl.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    gl.device->SetTextureStageState(0, TextureStageState::AlphaOp,
                                    static_cast<uint32_t>(TextureOp::Modulate));
    gl.device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    gl.device->SetTexture(0, texture);
    struct OverlayVertex
    {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    const OverlayVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                   {64, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                   {0, 64, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                                   {64, 64, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
    gl.device->SetVertexFormat(0x144);
    ASSERT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(OverlayVertex)),
              kResultOk);
    // A software rasteriser had nothing ready, so this draw builds its one program. Elsewhere the
    // count stands still, which shows that the draw found a program linked ahead.
    EXPECT_EQ(gl.device->GetProgramCount(), software ? programs + 1 : programs);
    texture->Release();
}

TEST(GlDevice, TheFrameCountersSeeStreamedVerticesResentBuffersAndTextureUploads)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    UseDiffuseColor(gl.device);
    // Counters are compared as differences, because their starting values depend on what the
    // device did while it was set up.
    const uint64_t streamed = gl.device->GetStreamedBytes();
    DrawQuad(gl.device, 0, 0, 8, 8, 0.5f, 0xFFFF0000u);
    // Four vertices of 20 bytes from the caller's memory: 80 bytes, with nothing added for
    // padding.
    EXPECT_EQ(gl.device->GetStreamedBytes() - streamed, 4 * sizeof(ScreenVertex));

    VertexBuffer* vb = nullptr;
    ASSERT_EQ(
        gl.device->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFvf, MemoryPool::Managed, &vb),
        kResultOk);
    uint8_t* data = nullptr;
    const auto fill = [&](uint32_t color)
    {
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), kResultOk);
        Quad(reinterpret_cast<ScreenVertex*>(data), 0, 0, 8, 8, 0.5f, color);
        vb->Unlock();
    };
    fill(0xFF00FF00u);
    gl.device->SetStreamSource(0, vb, sizeof(ScreenVertex));
    const uint64_t updates = gl.device->GetBufferUpdateCount();
    // The first of these draws makes the buffer together with its contents, and the second finds
    // nothing changed, so neither counts as an update. The refill below does, once.
    ASSERT_EQ(gl.device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kResultOk);
    ASSERT_EQ(gl.device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kResultOk);
    EXPECT_EQ(gl.device->GetBufferUpdateCount(), updates) << "the first upload makes the buffer";
    fill(0xFF0000FFu);
    ASSERT_EQ(gl.device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kResultOk);
    EXPECT_EQ(gl.device->GetBufferUpdateCount(), updates + 1);

    DeviceTexture* texture = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeTwoTexelTexture(gl, 0xFFFFFFFFu, 0xFF000000u, texture));
    gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                    static_cast<uint32_t>(TextureOp::SelectArg1));
    gl.device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kTexture);
    gl.device->SetTexture(0, texture);
    // The texture is filled and bound before this count is taken, yet the upload shows up after
    // it: the first draw that reads the texture sends it, and the second sends nothing. Stage 0
    // was switched to its texture above so that the draw does read it.
    const uint64_t uploads = gl.device->GetTextureUploadCount();
    ASSERT_EQ(gl.device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kResultOk);
    ASSERT_EQ(gl.device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kResultOk);
    EXPECT_EQ(gl.device->GetTextureUploadCount(), uploads + 1);
    // Unbound before the release, so the device is not left with a texture whose owner has let go.
    gl.device->SetTexture(0, nullptr);
    texture->Release();
    vb->Release();
}

TEST(GlDevice, ATrimLetsGoOfTheProgramsItsFramesDrawNoneWithAndOneMetAgainIsBuiltAnew)
{
    GlTestDevice gl;
    REQUIRE_GL_DEVICE(gl);
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    gl.device->SetRenderState(RenderState::TextureFactor, 0xFFFF0000u);
    UseDiffuseAlpha(gl.device);
    UseDiffuseColor(gl.device);
    // The white quad takes its diffuse colour, the red one the texture factor: two programs.
    const auto draw = [&](bool white, bool red)
    {
        // The second argument is the texture factor for both quads, so the colour operation alone
        // tells the two programs apart: one takes the vertex's white, the other the red factor.
        gl.device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::kTFactor);
        if (white)
        {
            gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                            static_cast<uint32_t>(TextureOp::SelectArg1));
            DrawQuad(gl.device, 0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
        }
        if (red)
        {
            gl.device->SetTextureStageState(0, TextureStageState::ColorOp,
                                            static_cast<uint32_t>(TextureOp::SelectArg2));
            DrawQuad(gl.device, 8, 0, 16, 8, 0.5f, 0xFFFFFFFFu);
        }
    };
    draw(true, true);
    gl.device->Present();
    const size_t both = gl.device->GetProgramCount();
    // Drops nothing by itself. It starts a stretch of kTrimFrames frames, and a program that no
    // draw uses during it goes at the end.
    gl.device->TrimCaches();
    // Counting from 1 presents one frame fewer than kTrimFrames. The check after the loop thus
    // falls just before the stretch ends, and the single frame after it completes it.
    for (uint64_t frame = 1; frame < GlDevice::kTrimFrames; ++frame)
    {
        draw(false, true);
        gl.device->Present();
    }
    EXPECT_EQ(gl.device->GetProgramCount(), both) << "nothing goes before the trim's frames are over";
    draw(false, true);
    gl.device->Present();
    // The red program was used in each of those frames and stays; only the white one is gone.
    EXPECT_EQ(gl.device->GetProgramCount(), both - 1);

    gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF000000u, 1.0f, 0);
    // Drawing white again has to build its program anew, which brings the count back to where it
    // was. The pixels then show that the rebuilt program and the kept one both still draw their
    // own colour.
    draw(true, true);
    const std::vector<uint32_t> pixels = gl.PresentAndRead();
    EXPECT_EQ(gl.device->GetProgramCount(), both);
    EXPECT_EQ(gl.Pixel(pixels, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(gl.Pixel(pixels, 12, 4), 0xFFFF0000u);
}
