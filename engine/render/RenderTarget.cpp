/*
 * Gathers glowing or blurred drawing in an off-screen picture that fades over several passes, then
 * adds it onto the screen. A pass runs from one of the Begin methods to End; the colour of earlier
 * passes is kept, and DrawFade covers it with a partly transparent quad at both ends of the pass.
 * Afterwards DrawFullScreen, DrawLeftHalf or DrawRightHalf puts the result over the finished
 * scene. The quads are in pixels, so they depend on the screen size that BuildQuads last saw.
 */
#include "engine/render/RenderTarget.h"

#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "platform/core/VirtualScreen.h"
#include "platform/device/GraphicsDevice.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
constexpr float kDegreesToRadians = 0.01745329252f;
constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;

// Positions are already in screen pixels: with rhw given, the device skips its world, view and
// projection transforms.
struct QuadVertex
{
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
// The stride handed to the device must match this layout, or the vertices after the first would be
// read from the wrong bytes.
static_assert(sizeof(QuadVertex) == RenderTarget::kQuadStride);

VertexBuffer* MakeQuadBuffer(GraphicsDevice* device)
{
    VertexBuffer* buffer = nullptr;
    if (Failed(device->CreateVertexBuffer(RenderTarget::kQuadBytes, Usage::kWriteOnly, RenderTarget::kQuadFvf,
                                          MemoryPool::Managed, &buffer)))
        return nullptr;
    return buffer;
}

// Corners (left, bottom), (left, top), (right, bottom), (right, top) for a triangle strip.
void WriteQuad(VertexBuffer* buffer, float left, float right, float top, float bottom, uint32_t colour)
{
    // Buffer creation may have failed, which leaves a null pointer.
    if (!buffer)
        return;
    // Texture coordinates run over the whole picture whatever the quad's size. The half-screen
    // quads therefore squeeze all of it into half the width, which BeginHalfWidth allows for with
    // its halved aspect.
    const QuadVertex vertices[4] = {{left, bottom, 0.0f, 1.0f, colour, 0.0f, 1.0f},
                                    {left, top, 0.0f, 1.0f, colour, 0.0f, 0.0f},
                                    {right, bottom, 0.0f, 1.0f, colour, 1.0f, 1.0f},
                                    {right, top, 0.0f, 1.0f, colour, 1.0f, 0.0f}};
    uint8_t* data = nullptr;
    if (Failed(buffer->Lock(0, 0, &data, LockFlag::kNone)) || !data)
        return;
    std::memcpy(data, vertices, sizeof(vertices));
    buffer->Unlock();
}

void SetState(GraphicsDevice* device, RenderState state, uint32_t value)
{
    device->SetRenderState(state, value);
}
void SetBlend(GraphicsDevice* device, Blend source, Blend destination)
{
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(source));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(destination));
}
void SetStage(GraphicsDevice* device, TextureStageState state, uint32_t value)
{
    device->SetTextureStageState(0, state, value);
}
uint32_t Op(TextureOp op)
{
    return static_cast<uint32_t>(op);
}
} // namespace

RenderTarget::RenderTarget(GraphicsDevice* device, RefManager* cache, Settings* settings,
                           const std::string& overlayColorName, const std::string& overlayAlphaName,
                           uint32_t size, float blurAmount)
    : settings(settings), cache(cache), blurAmount(blurAmount), size(size)
{
    fullScreenQuad = MakeQuadBuffer(device);
    leftHalfQuad = MakeQuadBuffer(device);
    rightHalfQuad = MakeQuadBuffer(device);
    fadeQuad = MakeQuadBuffer(device);
    if (!overlayColorName.empty() && !overlayAlphaName.empty())
        overlayMaterial =
            FromId<Material>(cache->AddTexture(device, overlayColorName, overlayAlphaName, false, true));
    // The target has to exist before BuildQuads runs, because that also clears it.
    material = FromId<Material>(cache->AddMaterial(device, "", "", "", "", "", true, true));
    if (material)
        material->CreateRenderTarget(device, size, 0);
    BuildQuads(device, settings);
}

RenderTarget::~RenderTarget()
{
    if (cache)
    {
        // Both materials came from the cache, so they go back to it instead of being deleted.
        cache->ReleaseTexture(IdOf(material));
        cache->ReleaseTexture(IdOf(overlayMaterial));
    }
    ReleaseBuffers();
}

void RenderTarget::ReleaseBuffers()
{
    // Each pointer is cleared after its release, so a second call does nothing.
    for (VertexBuffer** buffer : {&fullScreenQuad, &leftHalfQuad, &rightHalfQuad, &fadeQuad})
    {
        if (*buffer)
            (*buffer)->Release();
        *buffer = nullptr;
    }
}

// Turns an amount from 0 to 1 into an alpha byte, rounded to the nearest step: 0.5 gives 128.
// Values outside the range are limited, and NaN fails the second test and gives 0.
uint32_t RenderTarget::FadeAlpha(float amount)
{
    if (amount >= 1.0f)
        return 255;
    if (!(amount > 0.0f))
        return 0;
    return static_cast<uint32_t>(amount * 255.0f + 0.5f);
}

void RenderTarget::BuildQuads(GraphicsDevice* device, Settings* fromSettings)
{
    screenWidth = static_cast<float>(fromSettings->GetInt(IntSetting::ScreenWidth));
    screenHeight = static_cast<float>(fromSettings->GetInt(IntSetting::ScreenHeight));
    const float w = screenWidth;
    const float h = screenHeight;
    const float s = static_cast<float>(size);
    WriteQuad(fullScreenQuad, 0.0f, w, 0.0f, h, 0xFF000000u);
    WriteQuad(leftHalfQuad, 0.0f, w * 0.5f, 0.0f, h, 0xFF000000u);
    WriteQuad(rightHalfQuad, w * 0.5f, w, 0.0f, h, 0xFF000000u);
    // This quad is drawn into the target and not onto the screen, so it has the target's size.
    WriteQuad(fadeQuad, 0.0f, s, 0.0f, s, FadeAlpha(blurAmount) << 24);
    if (IsAvailable() && Succeeded(material->BeginRenderTarget()))
    {
        // Later passes leave the colour alone, so it needs a defined start: black, which adds
        // nothing to the screen.
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, 0x00000000u, 1.0f, 0);
        material->EndRenderTarget();
    }
}

void RenderTarget::SetBlurAmount(float amount)
{
    // Stored as well as written to the quad, so that a later BuildQuads uses the new amount.
    blurAmount = amount;
    if (!fadeQuad)
        return;
    uint8_t* data = nullptr;
    if (Failed(fadeQuad->Lock(0, 0, &data, LockFlag::kNone)) || !data)
        return;
    const uint32_t colour = FadeAlpha(amount) << 24;
    // Changes the colour of the four corners in place and leaves positions and texture coordinates
    // as they are. The colour follows four floats, so in vertex 2 it starts at byte 2 * 28 + 16 =
    // 72.
    for (uint32_t i = 0; i < 4; ++i)
        std::memcpy(data + i * kQuadStride + offsetof(QuadVertex, diffuse), &colour, sizeof(colour));
    fadeQuad->Unlock();
}

// Begin and End return nothing and do nothing without a target, so callers that need to know
// whether a pass took place have to ask here.
bool RenderTarget::IsAvailable() const
{
    return material && material->renderTargetCreated;
}

void RenderTarget::DrawFade(GraphicsDevice* device)
{
    if (static_cast<float>(settings->GetInt(IntSetting::ScreenWidth)) != screenWidth ||
        static_cast<float>(settings->GetInt(IntSetting::ScreenHeight)) != screenHeight)
        BuildQuads(device, settings);
    if (!fadeQuad)
        return;
    device->SetTransform(TransformType::Projection,
                         MatrixOrthoLH(kVirtualScreenWidth, kVirtualScreenHeight, 1.0f, 10.0f));
    device->SetTransform(TransformType::World, MatrixIdentity());
    device->SetTransform(TransformType::View, MatrixIdentity());
    SetState(device, RenderState::ZEnable, ZBufferType::kFalse);
    SetState(device, RenderState::ZWriteEnable, kFalse);
    SetState(device, RenderState::AlphaBlendEnable, kTrue);
    // Pulls the old picture towards the quad's colour by the alpha and keeps the rest.
    SetBlend(device, Blend::SrcAlpha, Blend::InvSrcAlpha);
    if (overlayMaterial)
    {
        // The overlay supplies the colour. Its own alpha is multiplied by that of the quad, so the
        // picture can fade at different speeds in different places.
        device->SetTexture(0, overlayMaterial->GetTexture());
        SetStage(device, TextureStageState::ColorArg1, TextureArg::kTexture);
        SetStage(device, TextureStageState::ColorArg2, TextureArg::kCurrent);
        SetStage(device, TextureStageState::ColorOp, Op(TextureOp::SelectArg1));
        SetStage(device, TextureStageState::AlphaArg1, TextureArg::kTexture);
        SetStage(device, TextureStageState::AlphaArg2, TextureArg::kCurrent);
        SetStage(device, TextureStageState::AlphaOp, Op(TextureOp::Modulate));
    }
    else
    {
        // At stage 0 the current colour is the diffuse one, so the alpha is multiplied by itself.
        // A blur amount of 0.5 thus covers the picture with about 0.25 of black and keeps three
        // quarters of it.
        SetStage(device, TextureStageState::ColorArg1, TextureArg::kDiffuse);
        SetStage(device, TextureStageState::ColorArg2, TextureArg::kCurrent);
        SetStage(device, TextureStageState::ColorOp, Op(TextureOp::Modulate));
        SetStage(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
        SetStage(device, TextureStageState::AlphaArg2, TextureArg::kCurrent);
        SetStage(device, TextureStageState::AlphaOp, Op(TextureOp::Modulate));
    }
    device->SetVertexFormat(kQuadFvf);
    device->SetStreamSource(0, fadeQuad, kQuadStride);
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);

    // Depth, blending and stage settings go back to what scene drawing expects. The blend factors,
    // the texture and the three transforms do not, so callers have to set those they need.
    SetState(device, RenderState::ZEnable, ZBufferType::kTrue);
    SetState(device, RenderState::ZWriteEnable, kTrue);
    SetState(device, RenderState::AlphaBlendEnable, kFalse);
    SetStage(device, TextureStageState::ColorOp, Op(TextureOp::Modulate));
    SetStage(device, TextureStageState::AlphaOp, Op(TextureOp::Modulate));
    SetStage(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    SetStage(device, TextureStageState::AlphaArg2, TextureArg::kCurrent);
    SetStage(device, TextureStageState::ColorArg1, TextureArg::kTexture);
    SetStage(device, TextureStageState::ColorArg2, TextureArg::kCurrent);
}

void RenderTarget::BeginWithAspect(GraphicsDevice* device, float aspect)
{
    // Drawing into a target that is not there would darken the screen itself.
    if (!IsAvailable())
        return;
    const Matrix projection = MatrixPerspectiveFovLH(
        settings->GetFloat(FloatSetting::Fov) * kDegreesToRadians, aspect,
        settings->GetFloat(FloatSetting::NearClip), settings->GetFloat(FloatSetting::FarClip));
    material->BeginRenderTarget();
    // Only depth is cleared. The colour of the last pass must survive, since fading it step by
    // step is what leaves a trail.
    device->Clear(0, nullptr, ClearFlag::kZBuffer, 0, 1.0f, 0);
    DrawFade(device);
    // Set after DrawFade, which leaves an orthographic projection behind. World and view are still
    // identity at this point, so the caller sets its own before drawing.
    device->SetTransform(TransformType::Projection, projection);
    SetBlend(device, Blend::One, Blend::Zero);
}

void RenderTarget::Begin(GraphicsDevice* device)
{
    const float width = static_cast<float>(settings->GetInt(IntSetting::ScreenWidth));
    const float height = static_cast<float>(settings->GetInt(IntSetting::ScreenHeight));
    BeginWithAspect(device, width / height);
}

void RenderTarget::BeginHalfWidth(GraphicsDevice* device)
{
    const float width = static_cast<float>(settings->GetInt(IntSetting::ScreenWidth));
    const float height = static_cast<float>(settings->GetInt(IntSetting::ScreenHeight));
    BeginWithAspect(device, (width * 0.5f) / height);
}

void RenderTarget::End(GraphicsDevice* device)
{
    if (!IsAvailable())
        return;
    // This second fade also dims what the pass has just drawn, so old content is faded twice per
    // pass and new content once.
    DrawFade(device);
    SetBlend(device, Blend::One, Blend::Zero);
    material->EndRenderTarget();
}

void RenderTarget::DrawOverlay(GraphicsDevice* device, VertexBuffer* quad)
{
    if (!IsAvailable() || !quad)
        return;
    SetState(device, RenderState::ZEnable, ZBufferType::kFalse);
    SetState(device, RenderState::ZWriteEnable, kFalse);
    SetState(device, RenderState::AlphaBlendEnable, kTrue);
    // Adds the picture to the screen: black areas change nothing and bright ones lighten what is
    // there.
    SetBlend(device, Blend::One, Blend::One);
    // Takes the colour from the texture alone. The quads are black, so multiplying by their colour
    // would leave nothing to add.
    SetStage(device, TextureStageState::ColorOp, Op(TextureOp::SelectArg1));
    SetStage(device, TextureStageState::AlphaOp, Op(TextureOp::Modulate));
    SetStage(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    SetStage(device, TextureStageState::AlphaArg2, TextureArg::kCurrent);
    SetStage(device, TextureStageState::ColorArg1, TextureArg::kTexture);
    SetStage(device, TextureStageState::ColorArg2, TextureArg::kCurrent);
    device->SetTexture(0, material->GetRenderTargetTexture());
    device->SetVertexFormat(kQuadFvf);
    device->SetStreamSource(0, quad, kQuadStride);
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    SetState(device, RenderState::ZEnable, ZBufferType::kTrue);
    SetState(device, RenderState::ZWriteEnable, kTrue);
    SetState(device, RenderState::AlphaBlendEnable, kFalse);
    // Back to plain overwriting, the same factors Begin and End leave behind.
    SetBlend(device, Blend::One, Blend::Zero);
    SetStage(device, TextureStageState::ColorOp, Op(TextureOp::Modulate));
}

void RenderTarget::DrawFullScreen(GraphicsDevice* device)
{
    DrawOverlay(device, fullScreenQuad);
}
void RenderTarget::DrawLeftHalf(GraphicsDevice* device)
{
    DrawOverlay(device, leftHalfQuad);
}
void RenderTarget::DrawRightHalf(GraphicsDevice* device)
{
    DrawOverlay(device, rightHalfQuad);
}

// Tells whether a pass is due and takes the elapsed time off the clock. However many intervals
// have gone by, one call grants one pass: a clock at 2.5 intervals returns true and drops to 0.5,
// so a slow frame causes no burst of passes. A NaN clock returns false.
bool RenderTarget::TakePassInterval(float& clock)
{
    if (!(clock >= kPassInterval))
        return false;
    clock = std::fmod(clock, kPassInterval);
    if (clock <= 0.0f)
        clock = kPassInterval;
    return true;
}
