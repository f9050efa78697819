/*
 * Runs the fixed-function texture stages, blending and the alpha test on a GL device and compares
 * the centre pixel with results worked out by hand. Tables describe the stage setups, and small
 * builders turn operations and arguments into Stage values that ApplyStage writes to the device.
 * The fixture owns the device and a 1x1 texture, so one texel, one diffuse and one specular colour
 * feed the whole quad. A check sets its states, clears, draws the full quad and then reads the
 * centre, which presents the frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/GlTestDevice.h"

namespace
{

// The member order must follow kStageFvf: position, diffuse, specular, then one coordinate pair,
// 32 bytes in all. Reordering members here would make the device read colours as coordinates.
struct StageVertex
{
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};
constexpr uint32_t kStageFvf = Fvf::kXyzRhw | Fvf::kDiffuse | Fvf::kSpecular | Fvf::kTex1;

constexpr uint32_t kTexel = 0x80C08040u;    // a 128, rgb 192 128 64
constexpr uint32_t kDiffuse = 0x40204080u;  // a 64, rgb 32 64 128
constexpr uint32_t kSpecular = 0x00102030u; // rgb 16 32 48
constexpr uint32_t kFactor = 0xC0808080u;   // a 192, rgb 128 128 128

constexpr uint32_t T = TextureArg::kTexture;
constexpr uint32_t D = TextureArg::kDiffuse;
constexpr uint32_t C = TextureArg::kCurrent;
constexpr uint32_t S = TextureArg::kSpecular;
constexpr uint32_t F = TextureArg::kTFactor;
constexpr uint32_t kComplement = TextureArg::kComplement;
constexpr uint32_t kAlpha = TextureArg::kAlphaReplicate;

// A default Stage is disabled, so Stage{} ends the cascade at its index. Unless told otherwise,
// alpha is taken from the diffuse colour.
struct Stage
{
    TextureOp colorOp = TextureOp::Disable;
    uint32_t colorArg1 = T;
    uint32_t colorArg2 = C;
    TextureOp alphaOp = TextureOp::SelectArg1;
    uint32_t alphaArg1 = D;
    uint32_t alphaArg2 = C;
};

// The last three members have defaults, so a table row spells them out only if it needs another
// texel, another factor or specular.
struct Row
{
    const char* name;
    std::vector<Stage> stages;
    uint32_t expected; // the colour shown; alpha is not shown
    uint32_t texel = kTexel;
    uint32_t factor = kFactor;
    bool specularEnable = false;
};

// Leaves the alpha half at its defaults, so a stage built here passes on the diffuse alpha, 0x40
// with kDiffuse.
Stage ColorStage(TextureOp op, uint32_t arg1, uint32_t arg2 = C)
{
    Stage stage;
    stage.colorOp = op;
    stage.colorArg1 = arg1;
    stage.colorArg2 = arg2;
    return stage;
}

// Works on a copy of the stage, so it can be wrapped around a ColorStage call inside a table row.
Stage WithAlpha(Stage stage, TextureOp op, uint32_t arg1, uint32_t arg2 = C)
{
    stage.alphaOp = op;
    stage.alphaArg1 = arg1;
    stage.alphaArg2 = arg2;
    return stage;
}

// Shows the alpha the stages before it produced, as grey.
Stage ShowAlpha()
{
    // Replicating alpha into the colour channels is what makes it checkable, as the comparison
    // covers colour alone: alpha 0x20 reads back as 0x202020. It has to follow another stage,
    // because at stage 0 the current value is just the diffuse colour.
    return ColorStage(TextureOp::SelectArg1, C | kAlpha);
}

// Writes all six states every time, so nothing set by an earlier row survives at this index.
void ApplyStage(GraphicsDevice* device, uint32_t index, const Stage& stage)
{
    device->SetTextureStageState(index, TextureStageState::ColorOp, static_cast<uint32_t>(stage.colorOp));
    device->SetTextureStageState(index, TextureStageState::ColorArg1, stage.colorArg1);
    device->SetTextureStageState(index, TextureStageState::ColorArg2, stage.colorArg2);
    device->SetTextureStageState(index, TextureStageState::AlphaOp, static_cast<uint32_t>(stage.alphaOp));
    device->SetTextureStageState(index, TextureStageState::AlphaArg1, stage.alphaArg1);
    device->SetTextureStageState(index, TextureStageState::AlphaArg2, stage.alphaArg2);
}

// GoogleTest constructs a new fixture for every test, so device states changed by one test do not
// reach the next.
struct TextureStageFixture : ::testing::Test
{
    GlTestDevice gl{8, 8, PixelFormat::D24S8};
    DeviceTexture* texture = nullptr;

    void SetUp() override
    {
        REQUIRE_GL_DEVICE(gl);
        ASSERT_EQ(gl.device->CreateTexture(1, 1, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &texture),
                  kResultOk);
    }
    void TearDown() override
    {
        // TearDown runs even if SetUp stopped early, and then the texture may still be null.
        if (texture)
            texture->Release();
    }

    // The texture is 1x1, so these four bytes are its entire contents and no pitch is needed.
    void SetTexel(uint32_t texel)
    {
        LockedRect locked;
        texture->LockRect(0, locked, nullptr, 0);
        std::memcpy(locked.bits, &texel, 4);
        texture->UnlockRect(0);
    }

    // All corners share the same colours, so interpolation leaves them constant over the 8x8
    // target. ASSERT_EQ requires the void return type.
    void DrawFullQuad(uint32_t diffuse = kDiffuse, uint32_t specular = kSpecular)
    {
        const StageVertex quad[4] = {{0, 0, 0.5f, 1, diffuse, specular, 0, 0},
                                     {8, 0, 0.5f, 1, diffuse, specular, 1, 0},
                                     {0, 8, 0.5f, 1, diffuse, specular, 0, 1},
                                     {8, 8, 0.5f, 1, diffuse, specular, 1, 1}};
        gl.device->SetVertexFormat(kStageFvf);
        ASSERT_EQ(gl.device->DrawPrimitiveUser(PrimitiveType::TriangleStrip, 2, quad, sizeof(StageVertex)),
                  kResultOk);
    }

    // Every call presents a frame, so callers that need the value twice keep it in a local instead
    // of calling again.
    uint32_t Centre()
    {
        const std::vector<uint32_t> pixels = gl.PresentAndRead();
        return gl.Pixel(pixels, 4, 4);
    }
};

} // namespace

// The rows share one device, so each pass sets the texel, the factor, specular and all stages it
// relies on before drawing.
TEST_F(TextureStageFixture, EveryOperationGivesItsResult)
{
    // Channels are worked out on a 0 to 255 scale. For red, modulate gives 192 * 32 / 255 = 24
    // (0x18), add signed 192 + 32 - 128 = 96 (0x60), add smooth 192 + 32 - 24 = 200 (0xC8), and
    // blend diffuse alpha 192 * 64/255 + 32 * 191/255 = 72 (0x48). In the dot product rows only
    // blue is far from the midpoint, and 4 * 0.5 * 0.5 = 1 gives white. The second of them would
    // show 0x404040 if the alpha operation's diffuse alpha were kept.
    const Row rows[] = {
        {"select arg1", {ColorStage(TextureOp::SelectArg1, T)}, 0xC08040},
        {"select arg2", {ColorStage(TextureOp::SelectArg2, T, D)}, 0x204080},
        {"modulate", {ColorStage(TextureOp::Modulate, T, D)}, 0x182020},
        {"modulate 2x", {ColorStage(TextureOp::Modulate2x, T, D)}, 0x304040},
        {"modulate 4x", {ColorStage(TextureOp::Modulate4x, T, D)}, 0x608080},
        {"modulate 2x clamps", {ColorStage(TextureOp::Modulate2x, T, T)}, 0xFF8020},
        {"modulate 4x clamps", {ColorStage(TextureOp::Modulate4x, T, T)}, 0xFFFF40},
        {"add", {ColorStage(TextureOp::Add, T, D)}, 0xE0C0C0},
        {"add clamps", {ColorStage(TextureOp::Add, T, T)}, 0xFFFF80},
        {"add signed", {ColorStage(TextureOp::AddSigned, T, D)}, 0x604040},
        {"add signed 2x", {ColorStage(TextureOp::AddSigned2x, T, D)}, 0xC18181},
        {"add smooth", {ColorStage(TextureOp::AddSmooth, T, D)}, 0xC8A0A0},
        {"blend diffuse alpha", {ColorStage(TextureOp::BlendDiffuseAlpha, T, D)}, 0x485070},
        {"blend texture alpha", {ColorStage(TextureOp::BlendTextureAlpha, T, D)}, 0x706060},
        {"blend factor alpha", {ColorStage(TextureOp::BlendFactorAlpha, T, D)}, 0x987050},
        {"modulate alpha add color", {ColorStage(TextureOp::ModulateAlphaAddColor, T, D)}, 0xD0A080},
        {"dot product 3 of a straight-on normal",
         {ColorStage(TextureOp::DotProduct3, T, F)},
         0xFFFFFF,
         0xFF8080FFu,
         0xFF8080FFu},
        {"dot product 3 reaches the alpha too",
         {ColorStage(TextureOp::DotProduct3, T, F), ShowAlpha()},
         0xFFFFFF,
         0xFF8080FFu,
         0xFF8080FFu},
        {"texture factor", {ColorStage(TextureOp::SelectArg1, F)}, 0x808080},
        {"specular while specular is off", {ColorStage(TextureOp::SelectArg1, S)}, 0x102030},
        {"specular added when on", {ColorStage(TextureOp::SelectArg1, D)}, 0x3060B0, kTexel, kFactor, true},
        {"current at stage 0 is diffuse", {ColorStage(TextureOp::SelectArg1, C)}, 0x204080},
        {"complement", {ColorStage(TextureOp::SelectArg1, T | kComplement)}, 0x3F7FBF},
        {"alpha replicate", {ColorStage(TextureOp::SelectArg1, T | kAlpha)}, 0x808080},
        {"complement of replicated alpha",
         {ColorStage(TextureOp::SelectArg1, F | kAlpha | kComplement)},
         0x3F3F3F},
        {"stages cascade",
         {ColorStage(TextureOp::SelectArg1, T), ColorStage(TextureOp::Modulate, C, D)},
         0x182020},
        {"disable ends the cascade",
         {ColorStage(TextureOp::SelectArg1, T), ColorStage(TextureOp::Disable, D),
          ColorStage(TextureOp::SelectArg1, D)},
         0xC08040},
        {"alpha modulate",
         {WithAlpha(ColorStage(TextureOp::SelectArg1, T), TextureOp::Modulate, T, D), ShowAlpha()},
         0x202020},
        {"alpha of the factor",
         {WithAlpha(ColorStage(TextureOp::SelectArg1, T), TextureOp::SelectArg1, F), ShowAlpha()},
         0xC0C0C0},
        {"alpha add clamps",
         {WithAlpha(ColorStage(TextureOp::SelectArg1, T), TextureOp::Add, T, F), ShowAlpha()},
         0xFFFFFF},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        SetTexel(row.texel);
        gl.device->SetRenderState(RenderState::TextureFactor, row.factor);
        gl.device->SetRenderState(RenderState::SpecularEnable, row.specularEnable ? 1 : 0);
        // The longest row has three stages. Shorter ones are padded with disabled stages, or a
        // leftover from the previous row would continue the cascade. The texture is bound at all
        // three, so T means the same texel in any of them.
        for (uint32_t i = 0; i < 3; ++i)
        {
            gl.device->SetTexture(i, texture);
            ApplyStage(gl.device, i, i < row.stages.size() ? row.stages[i] : Stage{});
        }
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        DrawFullQuad();
        const uint32_t shown = Centre();
        // Rows hold colour alone, so opaque alpha is added to match the pixel read back.
        EXPECT_TRUE(ColorsNear(shown, 0xFF000000u | row.expected)) << ColorText(shown);
    }
}

TEST_F(TextureStageFixture, BlendFactorsCombineWithTheTarget)
{
    struct BlendRow
    {
        const char* name;
        Blend source;
        Blend dest;
        uint32_t drawn;
        uint32_t expected;
    };
    // The target is 0x204060. One plus one adds 0x40 to each channel: 0x6080A0. Zero with source
    // colour scales the target by 64/255: 32 becomes 8, 64 becomes 16, 96 becomes 24. Source alpha
    // 0x80 weighs both sides about half, so red is 128 + 16 = 144 (0x90).
    const BlendRow rows[] = {
        {"one one", Blend::One, Blend::One, 0xFF404040u, 0xFF6080A0u},
        {"zero src colour", Blend::Zero, Blend::SrcColor, 0xFF404040u, 0xFF081018u},
        {"src alpha inv src alpha", Blend::SrcAlpha, Blend::InvSrcAlpha, 0x80FF0000u, 0xFF902030u},
    };
    // Alpha is routed from the diffuse colour as well, since the source alpha factors read it from
    // the stage output.
    ApplyStage(gl.device, 0, WithAlpha(ColorStage(TextureOp::SelectArg1, D), TextureOp::SelectArg1, D));
    // The loop clears colour only, so the depth test must not decide whether a quad is drawn.
    gl.device->SetRenderState(RenderState::ZEnable, 0);
    for (const BlendRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        gl.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        gl.device->Clear(0, nullptr, ClearFlag::kTarget, 0xFF204060u, 1.0f, 0);
        gl.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        gl.device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(row.source));
        gl.device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(row.dest));
        // Specular is 0, so the drawn colour reaches the blender with nothing added.
        DrawFullQuad(row.drawn, 0);
        const uint32_t shown = Centre();
        EXPECT_TRUE(ColorsNear(shown, row.expected)) << ColorText(shown);
    }
}

// Pins the comparison at its boundary: Greater is strict, so an alpha equal to the reference
// fails.
TEST_F(TextureStageFixture, AlphaTestGreaterThanFiftyKeepsFiftyOneAndDropsFifty)
{
    ApplyStage(gl.device, 0, WithAlpha(ColorStage(TextureOp::SelectArg1, D), TextureOp::SelectArg1, D));
    gl.device->SetRenderState(RenderState::AlphaTestEnable, 1);
    gl.device->SetRenderState(RenderState::AlphaRef, 50);
    gl.device->SetRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater));
    for (const uint32_t alpha : {51u, 50u})
    {
        // Depth is cleared as well, so the first quad cannot hide the second and a missing quad is
        // due to alpha alone.
        gl.device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0xFF000000u, 1.0f, 0);
        DrawFullQuad((alpha << 24) | 0xFFFFFFu, 0);
        // A surviving quad shows its white at full strength because blending is not enabled. A
        // dropped one leaves the black clear colour.
        EXPECT_EQ(Centre(), alpha == 51 ? 0xFFFFFFFFu : 0xFF000000u) << "alpha " << alpha;
    }
}
