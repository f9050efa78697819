/*
 * Checks the screen-sized and texture-sized quads of RenderTarget, the draws of a pass and the
 * render states left behind. Vertex contents are copied out of the buffers, while draws are
 * counted as lines in the log of a recording device. Each fixture test has its own device and
 * cache; the target is a local of the test, so it is gone before TearDown drops the cache and then
 * the device.
 */
#include "engine/render/RenderTarget.h"

#include "EngineTestSettings.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "tests/support/DeviceLog.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The fields have to match the buffer's layout byte for byte, 28 bytes a vertex, because Vertices
// copies raw memory into them.
struct QuadVertex
{
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};

std::vector<QuadVertex> Vertices(VertexBuffer* buffer)
{
    std::vector<QuadVertex> out(4);
    std::memcpy(out.data(), buffer->GetData(), sizeof(QuadVertex) * 4);
    return out;
}

class RenderTargetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = RecordingDevice::CreateStandalone();
        cache = std::make_unique<RefManager>(&s.settings, nullptr, s.folder.Path());
    }
    void TearDown() override
    {
        cache.reset();
        device->Release();
    }

    size_t Count(const std::string& prefix) const { return CountLogLines(device->GetLog(), prefix); }

    EngineTestSettings s;
    RecordingDevice* device = nullptr;
    std::unique_ptr<RefManager> cache;
};

TEST(RenderTargetFade, AlphaByteOfTheBlurAmount)
{
    struct Case
    {
        float amount;
        uint32_t alpha;
    };
    // The product with 255 is clamped and rounded: 0.75 gives 191.25 and so 191, 0.5 gives 127.5
    // and so 128.
    for (const Case& c :
         {Case{0.75f, 191}, Case{1.5f, 255}, Case{1.0f, 255}, Case{-0.2f, 0}, Case{0.0f, 0}, Case{0.5f, 128}})
    {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(RenderTarget::FadeAlpha(c.amount), c.alpha);
    }
}

TEST_F(RenderTargetTest, QuadsCoverTheScreenItsHalvesAndTheTexture)
{
    RenderTarget target(device, cache.get(), &s.settings, "", "", 256, 0.75f);
    ASSERT_TRUE(target.IsAvailable());
    struct Case
    {
        VertexBuffer* quad;
        float left, right, top, bottom;
        uint32_t colour;
    };
    for (const Case& c : {Case{target.fullScreenQuad, 0, 640, 0, 480, 0xFF000000u},
                          Case{target.leftHalfQuad, 0, 320, 0, 480, 0xFF000000u},
                          Case{target.rightHalfQuad, 320, 640, 0, 480, 0xFF000000u},
                          Case{target.fadeQuad, 0, 256, 0, 256, 191u << 24}})
    {
        SCOPED_TRACE(c.right);
        const std::vector<QuadVertex> v = Vertices(c.quad);
        // Corners run bottom left, top left, bottom right, top right, the order of a strip of two
        // triangles. Each half of the screen takes the full texture, u from 0 to 1.
        const float expected[4][4] = {{c.left, c.bottom, 0, 1},
                                      {c.left, c.top, 0, 0},
                                      {c.right, c.bottom, 1, 1},
                                      {c.right, c.top, 1, 0}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(v[i].x, expected[i][0]);
            EXPECT_EQ(v[i].y, expected[i][1]);
            EXPECT_EQ(v[i].u, expected[i][2]);
            EXPECT_EQ(v[i].v, expected[i][3]);
            EXPECT_EQ(v[i].rhw, 1.0f);
            EXPECT_EQ(v[i].diffuse, c.colour);
        }
    }
    // The fade quad is rewritten at once, without a draw: amount 0 is alpha 0 over black.
    target.SetBlurAmount(0.0f);
    EXPECT_EQ(Vertices(target.fadeQuad)[3].diffuse, 0u);
}

TEST_F(RenderTargetTest, PassDarkensBeforeAndAfterAndOverlayAddsThenRestores)
{
    RenderTarget target(device, cache.get(), &s.settings, "", "", 128, 0.75f);
    device->ClearLog();
    target.Begin(device);
    target.End(device);
    EXPECT_EQ(Count("BeginRenderTarget"), 1u);
    EXPECT_EQ(Count("EndRenderTarget"), 1u);
    EXPECT_EQ(Count("DrawPrimitive TriangleStrip 0 2"), 2u);
    device->ClearLog();
    target.DrawFullScreen(device);
    EXPECT_EQ(Count("DrawPrimitive TriangleStrip 0 2"), 1u);
    // The overlay has to leave blending off and depth testing on, or later draws would inherit its
    // states.
    uint32_t value = 0;
    device->GetRenderState(RenderState::AlphaBlendEnable, value);
    EXPECT_EQ(value, 0u);
    device->GetRenderState(RenderState::DestBlend, value);
    EXPECT_EQ(value, static_cast<uint32_t>(Blend::Zero));
    device->GetRenderState(RenderState::ZEnable, value);
    EXPECT_EQ(value, ZBufferType::kTrue);
}

TEST_F(RenderTargetTest, DrawsDoNothingWithoutTheTarget)
{
    RenderTarget target(device, cache.get(), &s.settings, "", "", 128, 0.75f);
    // Losing the target must turn the draws into quiet no-ops, and BuildQuads with them.
    target.material->ReleaseRenderTarget();
    ASSERT_FALSE(target.IsAvailable());
    device->ClearLog();
    target.DrawFullScreen(device);
    target.DrawLeftHalf(device);
    target.DrawRightHalf(device);
    target.BuildQuads(device, &s.settings);
    EXPECT_EQ(Count("Draw"), 0u);
    EXPECT_EQ(Count("Clear"), 0u);
}

TEST_F(RenderTargetTest, ScreenSizeChangeRebuildsTheQuadsAtTheNextFade)
{
    RenderTarget target(device, cache.get(), &s.settings, "", "", 128, 0.5f);
    // The setting alone changes nothing; the quads keep their old size until DrawFade finds it
    // different from the stored width. Vertex 3 is a right-hand corner, so its x shows the new
    // width.
    s.settings.SetInt(IntSetting::ScreenWidth, 800);
    target.DrawFade(device);
    EXPECT_EQ(target.screenWidth, 800.0f);
    EXPECT_EQ(Vertices(target.fullScreenQuad)[3].x, 800.0f);
}
} // namespace
