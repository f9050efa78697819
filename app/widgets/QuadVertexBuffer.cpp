/*
 * Keeps a four-vertex rectangle the size of the screen and blends it over the picture in one
 * colour. The colour lives in the object and is copied into the vertices: Fill writes positions
 * and colour, SetColor just the colour. Draw sets the device up for the rectangle and afterwards
 * gives the depth test, blending and texture stage 0 fixed values, not the ones it found. Without
 * a vertex buffer, editing and drawing do nothing.
 */
#include "app/widgets/QuadVertexBuffer.h"

#include "app/Settings.h"
#include "platform/device/GraphicsDevice.h"

namespace
{
constexpr uint32_t kCorners = 4;
constexpr uint32_t kBytes = kCorners * sizeof(ScreenVertex);

// Runs the edit between locking and unlocking, so the vertex pointer must not be kept after the
// edit returns. When the buffer is missing or cannot be locked, the edit is skipped without a
// report to the caller.
template <class Edit> void EditCorners(VertexBuffer* buffer, Edit edit)
{
    uint8_t* bytes = nullptr;
    if (buffer == nullptr || Failed(buffer->Lock(0, kBytes, &bytes, LockFlag::kNone)) || bytes == nullptr)
        return;
    edit(reinterpret_cast<ScreenVertex*>(bytes));
    buffer->Unlock();
}

void SetStage0(GraphicsDevice* device, TextureStageState state, uint32_t value)
{
    device->SetTextureStageState(0, state, value);
}

uint32_t Op(TextureOp op)
{
    return static_cast<uint32_t>(op);
}

uint32_t BlendValue(Blend blend)
{
    return static_cast<uint32_t>(blend);
}
} // namespace

QuadVertexBuffer::QuadVertexBuffer(GraphicsDevice* device, const Settings& settings)
{
    if (device != nullptr)
        device->CreateVertexBuffer(kBytes, Usage::kWriteOnly, kScreenVertexFormat, MemoryPool::Managed,
                                   vertexBuffer.Receive());
    // Creation may have left the buffer empty; Fill copes with that because EditCorners checks for
    // it.
    Fill(device, settings);
}

// Positions are in pixels taken from the settings, so a change of screen size needs another Fill.
// The colour comes from the members, so one set earlier survives the refill.
void QuadVertexBuffer::Fill(GraphicsDevice*, const Settings& settings)
{
    const auto width = static_cast<float>(settings.GetInt(IntSetting::ScreenWidth));
    const auto height = static_cast<float>(settings.GetInt(IntSetting::ScreenHeight));
    const Color colour = PackColor(red, green, blue, alpha);
    // Strip order.
    const float corners[kCorners][2] = {{0.0f, height}, {0.0f, 0.0f}, {width, height}, {width, 0.0f}};
    // At 800 x 600 the order is (0,600), (0,0), (800,600), (800,0): the first three make one
    // triangle, the last three the other.
    EditCorners(vertexBuffer.Get(),
                [&](ScreenVertex* vertices)
                {
                    for (uint32_t i = 0; i < kCorners; ++i)
                        vertices[i] = {corners[i][0], corners[i][1], 0.0f, 1.0f, colour};
                });
}

// The members are stored even if the buffer cannot be edited, so a later Fill still picks the new
// colour up.
void QuadVertexBuffer::SetColor(float newRed, float newGreen, float newBlue, float newAlpha)
{
    red = newRed;
    green = newGreen;
    blue = newBlue;
    alpha = newAlpha;
    const Color colour = PackColor(red, green, blue, alpha);
    EditCorners(vertexBuffer.Get(),
                [&](ScreenVertex* vertices)
                {
                    for (uint32_t i = 0; i < kCorners; ++i)
                        vertices[i].colour = colour;
                });
}

void QuadVertexBuffer::Draw(GraphicsDevice* device)
{
    if (device == nullptr || !vertexBuffer)
        return;
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    // The rectangle has to cover the scene whatever depths are already stored, so it is drawn
    // without a depth test.
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kFalse);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, BlendValue(Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, BlendValue(Blend::InvSrcAlpha));
    // The vertex colour alone: at the first stage the current colour is the vertex colour, so modulating
    // the two would square the alpha and dim the screen by a quarter where half was asked.
    SetStage0(device, TextureStageState::ColorArg1, TextureArg::kDiffuse);
    // SelectArg1 passes the first argument through unchanged, so a texture still bound to the
    // stage has no effect on the colour.
    SetStage0(device, TextureStageState::ColorOp, Op(TextureOp::SelectArg1));
    SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    SetStage0(device, TextureStageState::AlphaOp, Op(TextureOp::SelectArg1));
    device->SetVertexFormat(kScreenVertexFormat);
    device->SetStreamSource(0, vertexBuffer.Get(), sizeof(ScreenVertex));
    // The count is in triangles: a strip of four vertices makes two.
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);

    device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    // Back to multiplying the texture with the current colour, which at stage 0 is the vertex
    // colour; alpha multiplies the vertex alpha with the current one.
    SetStage0(device, TextureStageState::ColorOp, Op(TextureOp::Modulate));
    SetStage0(device, TextureStageState::AlphaOp, Op(TextureOp::Modulate));
    SetStage0(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    SetStage0(device, TextureStageState::AlphaArg2, TextureArg::kCurrent);
    SetStage0(device, TextureStageState::ColorArg1, TextureArg::kTexture);
    SetStage0(device, TextureStageState::ColorArg2, TextureArg::kCurrent);
    device->SetRenderState(RenderState::SrcBlend, BlendValue(Blend::One));
    device->SetRenderState(RenderState::DestBlend, BlendValue(Blend::Zero));
}
