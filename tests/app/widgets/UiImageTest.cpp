/*
 * Checks the image quad and the full-screen tinted quad by reading their vertices, the transforms
 * and render states left on the test device, and its log of draw calls. Vertices are kept in local
 * coordinates with y pointing up, and a translation carries them to the virtual screen, where y
 * points down. OnScreen undoes that mapping so that expectations can be written as screen
 * positions. Cases that count log lines clear the log after construction, so only the drawing
 * calls are measured.
 */
#include "app/widgets/UiImage.h"
#include "app/widgets/QuadVertexBuffer.h"

#include "support/DeviceLog.h"
#include "support/WidgetFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kTolerance = 1e-3f;

Matrix ViewAfterDrawing(GraphicsDevice* device)
{
    Matrix view;
    device->GetTransform(TransformType::View, view);
    return view;
}

// Returns 0 if the device does not fill in a value.
uint32_t StateOf(GraphicsDevice* device, RenderState state)
{
    uint32_t value = 0;
    device->GetRenderState(state, value);
    return value;
}

class UiImageTest : public ::testing::Test
{
  protected:
    WidgetFixture f;
};

TEST(ColorConversionTest, ChannelsClampAndRound)
{
    const struct
    {
        float channel;
        // Scaled by 255 and rounded: 0.5 gives 127.5 and so 128, where cutting off would give 127.
        // Values outside 0 to 1 are clamped first, so 1.5 cannot wrap around in the byte.
        uint8_t byte;
    } cases[] = {{1.5f, 255}, {1.0f, 255}, {-0.2f, 0}, {0.0f, 0}, {0.5f, 128}, {0.7f, 179}, {0.999f, 255}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(ColorChannelToByte(c.channel), c.byte);
    }
    // Arguments run red, green, blue, alpha, but alpha goes in the top byte: 0.7 is B3, then FF,
    // 80 and 00.
    EXPECT_EQ(PackColor(1.0f, 0.5f, 0.0f, 0.7f), 0xB3FF8000u);
}

TEST_F(UiImageTest, AnchorsPlaceTheQuadOnTheVirtualScreen)
{
    struct Case
    {
        const char* name;
        int anchor;
        float x, y, width, height;
        Vec2 topLeft, bottomRight;
    };
    // A centred 100 by 50 quad at (512, 384) reaches 50 and 25 units each way, hence (462, 359) to
    // (562, 409). The unknown anchor 5 must behave like top-left and not fail.
    const Case cases[] = {
        {"top-left at the origin", kAnchorTopLeft, 0, 0, 100, 50, {0, 0}, {100, 50}},
        {"centred on the screen", kAnchorCentre, 512, 384, 100, 50, {462, 359}, {562, 409}},
        {"any other anchor is top-left", 5, 30, 40, 20, 10, {30, 40}, {50, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UiImage image(f.device, f.art, c.x, c.y, c.width, c.height, 0.25f, 0.5f, 0.75f, 1.0f, c.anchor,
                      kVirtualScreenWidth, kVirtualScreenHeight);
        const std::vector<WidgetVertex> quad = VerticesOf(image.GetVertexBuffer());
        // Stops before the indexing below if the buffer does not hold four corners.
        ASSERT_EQ(quad.size(), 4u);
        const Vec2 topLeft = OnScreen(quad[0].x, quad[0].y, image.GetTranslation());
        const Vec2 bottomRight = OnScreen(quad[2].x, quad[2].y, image.GetTranslation());
        EXPECT_NEAR(topLeft.x, c.topLeft.x, kTolerance);
        EXPECT_NEAR(topLeft.y, c.topLeft.y, kTolerance);
        EXPECT_NEAR(bottomRight.x, c.bottomRight.x, kTolerance);
        EXPECT_NEAR(bottomRight.y, c.bottomRight.y, kTolerance);
        // Corners top-left, top-right, bottom-right, bottom-left with the rectangle's texture corners.
        const float uv[4][2] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(quad[i].u, uv[i][0]);
            EXPECT_EQ(quad[i].v, uv[i][1]);
            EXPECT_EQ(quad[i].colour, kWidgetWhite);
            EXPECT_EQ(quad[i].z, 0.0f);
        }
    }
}

TEST_F(UiImageTest, RotationTurnsAboutTheAnchorAndRenderAtNeverRotates)
{
    struct Case
    {
        const char* name;
        int anchor;
        // It is (0, 0) for both anchors, since the vertices are laid out around the anchor: the
        // centre in one case, the corner in the other.
        Vec2 fixedPoint; // local point that must not move
    };
    const Case cases[] = {{"centred turns about its centre", kAnchorCentre, {0, 0}},
                          {"top-left turns about its corner", kAnchorTopLeft, {0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UiImage image(f.device, f.art, 300, 200, 100, 50, 0, 0, 1, 1, c.anchor, kVirtualScreenWidth,
                      kVirtualScreenHeight);
        // The angle is in degrees.
        image.rotation = 90.0f;
        image.Render(f.device);
        // The view transform left by Render holds rotation and position together, so it shows
        // where any local point was drawn.
        const Matrix turned = ViewAfterDrawing(f.device);
        const Vec2 pivot = OnScreen(c.fixedPoint.x, c.fixedPoint.y, turned);
        EXPECT_NEAR(pivot.x, 300.0f, kTolerance);
        EXPECT_NEAR(pivot.y, 200.0f, kTolerance);
        // A quarter turn counter-clockwise: the quad's top edge (local +x) now points up the screen.
        const Vec2 along = OnScreen(c.fixedPoint.x + 10.0f, c.fixedPoint.y, turned);
        EXPECT_NEAR(along.x, 300.0f, kTolerance);
        EXPECT_NEAR(along.y, 190.0f, kTolerance);

        // The rotation is still 90 here. Local (10, 0) landing at (50, 60), straight to the right
        // of (40, 60), shows that RenderAt ignores it.
        image.RenderAt(f.device, 40, 60, kVirtualScreenWidth, kVirtualScreenHeight);
        const Matrix at = ViewAfterDrawing(f.device);
        const Vec2 moved = OnScreen(10.0f, 0.0f, at);
        EXPECT_NEAR(moved.x, 50.0f, kTolerance);
        EXPECT_NEAR(moved.y, 60.0f, kTolerance);
        // RenderAt places a single draw and must not move the image itself.
        EXPECT_EQ(image.GetX(), 300.0f);
        EXPECT_EQ(image.GetY(), 200.0f);
    }
}

TEST_F(UiImageTest, SetSizeRewritesPositionsOnlyWhenTheSizeChanges)
{
    UiImage image(f.device, f.art, 0, 0, 64, 32, 0.1f, 0.2f, 0.3f, 0.4f, kAnchorCentre, kVirtualScreenWidth,
                  kVirtualScreenHeight);
    // The content version changes when the buffer is written, so an equal version proves that the
    // call with the same size skipped the write.
    const uint64_t version = image.GetVertexBuffer()->GetContentVersion();
    image.SetSize(64, 32);
    EXPECT_EQ(image.GetVertexBuffer()->GetContentVersion(), version);

    image.SetSize(20, 10);
    EXPECT_NE(image.GetVertexBuffer()->GetContentVersion(), version);
    const std::vector<WidgetVertex> quad = VerticesOf(image.GetVertexBuffer());
    // Centred and 20 by 10, so the corners are at plus and minus 10 and 5. The top edge has the
    // positive y because local y points up.
    EXPECT_EQ(quad[0].x, -10.0f);
    EXPECT_EQ(quad[0].y, 5.0f);
    EXPECT_EQ(quad[2].x, 10.0f);
    EXPECT_EQ(quad[2].y, -5.0f);
    // Resizing rewrites positions only; the texture corners given at construction must survive.
    EXPECT_EQ(quad[2].u, 0.3f);
    EXPECT_EQ(quad[2].v, 0.4f);
}

TEST_F(UiImageTest, OnlyAUsableTextureIsBound)
{
    // A material that exists but holds no texture must be treated like no material at all.
    Material blank(nullptr, false);
    UiImage textured(f.device, f.art, 0, 0, 8, 8, 0, 0, 1, 1, kAnchorTopLeft, kVirtualScreenWidth,
                     kVirtualScreenHeight);
    UiImage untextured(f.device, &blank, 0, 0, 8, 8, 0, 0, 1, 1, kAnchorTopLeft, kVirtualScreenWidth,
                       kVirtualScreenHeight);
    UiImage noMaterial(f.device, nullptr, 0, 0, 8, 8, 0, 0, 1, 1, kAnchorTopLeft, kVirtualScreenWidth,
                       kVirtualScreenHeight);
    f.device->ClearLog();
    textured.Render(f.device);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "SetTexture 0"), 1u);
    for (const UiImage* image : {&untextured, &noMaterial})
    {
        f.device->ClearLog();
        image->Render(f.device);
        image->RenderAt(f.device, 5, 5, kVirtualScreenWidth, kVirtualScreenHeight);
        // Drawn all the same, with whatever texture the caller left bound.
        EXPECT_EQ(CountLogLines(f.device->GetLog(), "SetTexture"), 0u);
        // Two fans, one from Render and one from RenderAt.
        EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawPrimitive TriangleFan 0 2"), 2u);
    }
    f.device->ClearLog();
    // These three draw without binding even though the image has a usable texture, so the caller's
    // texture, or none, stays in effect.
    textured.RenderWithBoundTexture(f.device);
    textured.RenderUntextured(f.device, MatrixIdentity());
    textured.RenderUntexturedAt(f.device, 1, 1, kVirtualScreenWidth, kVirtualScreenHeight);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "SetTexture"), 0u);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawPrimitive TriangleFan 0 2"), 3u);
}

TEST_F(UiImageTest, AnImageWithoutABufferDrawsNothing)
{
    // Must be set before both objects are built, since the refusal has to hit the buffer creation
    // in their constructors.
    f.device->refuseBuffers = true;
    UiImage image(f.device, f.art, 0, 0, 8, 8, 0, 0, 1, 1, kAnchorTopLeft, kVirtualScreenWidth,
                  kVirtualScreenHeight);
    QuadVertexBuffer quad(f.device, f.settings);
    EXPECT_EQ(image.GetVertexBuffer(), nullptr);
    image.SetSize(16, 16);
    // The size is kept even though there are no vertices to rewrite, so layout that reads the
    // width still works.
    EXPECT_EQ(image.GetWidth(), 16.0f);
    image.SetTextureRect(0, 0, 0.5f, 0.5f);
    f.device->ClearLog();
    image.Render(f.device);
    image.RenderAt(f.device, 1, 1, kVirtualScreenWidth, kVirtualScreenHeight);
    quad.SetColor(1, 1, 1, 1);
    quad.Draw(f.device);
    EXPECT_TRUE(f.device->GetLog().empty());
}

TEST_F(UiImageTest, TintedQuadCoversTheBackBufferAndRestoresItsStates)
{
    // The quad takes its extent from the settings when it is constructed, so both values have to
    // be in place first.
    f.settings.SetInt(IntSetting::ScreenWidth, 800);
    f.settings.SetInt(IntSetting::ScreenHeight, 600);
    QuadVertexBuffer quad(f.device, f.settings);
    // Points into the buffer's own data, so the check after SetColor sees the new colours without
    // fetching the vertices again.
    const auto* corners = reinterpret_cast<const ScreenVertex*>(quad.GetVertexBuffer()->GetData());
    // Strip order: bottom-left, top-left, bottom-right, top-right. Another order would fold the
    // two triangles over each other.
    const float expected[4][2] = {{0, 600}, {0, 0}, {800, 600}, {800, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(corners[i].x, expected[i][0]);
        EXPECT_EQ(corners[i].y, expected[i][1]);
        EXPECT_EQ(corners[i].rhw, 1.0f);
        // The initial tint is black at 70 percent opacity: 0.7 becomes B3 in the alpha byte.
        EXPECT_EQ(corners[i].colour, 0xB3000000u);
    }
    quad.SetColor(1.0f, 0.0f, 0.5f, 0.25f);
    // The last corner is read to show that the colour reaches the end of the quad. Alpha 0.25
    // gives 63.75, rounded to 40 hexadecimal.
    EXPECT_EQ(corners[3].colour, 0x40FF0080u);

    // Both states start opposite to what is expected after Draw, so the checks cannot pass by
    // leaving them alone. Draw ends on fixed values, blending off and depth test on, and does not
    // bring back what the caller had.
    f.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    f.device->SetRenderState(RenderState::ZEnable, ZBufferType::kFalse);
    f.device->ClearLog();
    quad.Draw(f.device);
    EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawPrimitive TriangleStrip 0 2"), 1u);
    EXPECT_EQ(StateOf(f.device, RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(StateOf(f.device, RenderState::ZEnable), ZBufferType::kTrue);
    EXPECT_EQ(StateOf(f.device, RenderState::SrcBlend), static_cast<uint32_t>(Blend::One));
    EXPECT_EQ(StateOf(f.device, RenderState::DestBlend), static_cast<uint32_t>(Blend::Zero));
    uint32_t colourArg = 0;
    f.device->GetTextureStageState(0, TextureStageState::ColorArg1, colourArg);
    EXPECT_EQ(colourArg, TextureArg::kTexture);
}
} // namespace
