/*
 * Builds the quads, matrices and device states that effect renderers draw with. A renderer opens
 * with BeginEffectPass, makes one QuadDraw for each emitter, shows a frame and sets a
 * QuadTransform for each quad, then calls Finish and at last EndEffectPass. The state lives in the
 * device, so each begin needs its matching end; the ends write fixed defaults and do not restore
 * what was set before.
 */
#include "engine/effects/EffectDrawing.h"

#include "platform/device/GraphicsDevice.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace effects
{
namespace
{
constexpr float kDegreesToRadians = 0.01745329252f;
constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;

struct QuadVertex
{
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
// Both the copy into the buffer and the stream source step by kQuadStride: 12 bytes of position, 4
// of colour and 8 of coordinates make 24.
static_assert(sizeof(QuadVertex) == kQuadStride);

void Stage(GraphicsDevice* device, TextureStageState state, uint32_t value)
{
    device->SetTextureStageState(0, state, value);
}
} // namespace

VertexBuffer* CreateQuadBuffer(GraphicsDevice* device, float size, float cell, bool doubleSided)
{
    const float h = size / 2.0f;
    // Read as a fan, 0-1-2 and 0-2-3 form the front. Vertices 4 and 5 repeat 2 and 1, so 0-3-4 and
    // 0-4-5 cover the same square wound the other way.
    const QuadVertex vertices[6] = {
        {-h, h, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f}, {h, h, 0.0f, 0xFFFFFFFFu, cell, 0.0f},
        {h, -h, 0.0f, 0xFFFFFFFFu, cell, cell}, {-h, -h, 0.0f, 0xFFFFFFFFu, 0.0f, cell},
        {h, -h, 0.0f, 0xFFFFFFFFu, cell, cell}, {h, h, 0.0f, 0xFFFFFFFFu, cell, 0.0f}};
    const uint32_t count = doubleSided ? 6 : 4;
    VertexBuffer* buffer = nullptr;
    if (Failed(device->CreateVertexBuffer(count * kQuadStride, Usage::kWriteOnly, kQuadFvf,
                                          MemoryPool::Managed, &buffer)) ||
        !buffer)
        return nullptr;
    uint8_t* data = nullptr;
    if (Failed(buffer->Lock(0, 0, &data, LockFlag::kNone)) || !data)
    {
        // The caller only sees null, so the buffer has to be given up here or it would leak.
        buffer->Release();
        return nullptr;
    }
    std::memcpy(data, vertices, count * kQuadStride);
    buffer->Unlock();
    return buffer;
}

Matrix BillboardFrom(const Matrix& view)
{
    Matrix b = MatrixTranspose(view);
    // Transposing moves the view's translation into the last column. It is cleared so that only
    // the rotation is left, which for an unscaled view undoes the camera's turn.
    b.m[0][3] = b.m[1][3] = b.m[2][3] = 0.0f;
    b.m[3][0] = b.m[3][1] = b.m[3][2] = 0.0f;
    b.m[3][3] = 1.0f;
    return b;
}

Matrix QuadTransform(float scale, float rotationDegrees, const Matrix& orientation, const Vec3& position,
                     const Matrix& view)
{
    // Matrices apply left to right, so the quad is scaled and rolled about its own centre before
    // it is turned and moved. The zero z scale loses nothing because the quad is flat.
    Matrix w = MatrixMultiply(MatrixScaling(scale, scale, 0.0f),
                              MatrixRotationZ(rotationDegrees * kDegreesToRadians));
    w = MatrixMultiply(w, orientation);
    w = MatrixMultiply(w, MatrixTranslation(position.x, position.y, position.z));
    return MatrixMultiply(w, view);
}

uint32_t TruncateToCount(float value)
{
    if (!(value > 0.0f))
        return 0;
    // The limit rounds up to 4294967296 as a float, so this catches each value whose cast would be
    // undefined.
    if (value >= static_cast<float>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

uint32_t OpacityByte(float opacity)
{
    const float a = std::floor(opacity + 0.5f);
    if (!(a > 0.0f))
        return 0;
    return a >= 255.0f ? 255u : static_cast<uint32_t>(a);
}

void BeginOpacityFade(GraphicsDevice* device, bool colourFade)
{
    // Blends the two colour arguments by the texture factor's alpha. With a factor whose colour is
    // zero, as GlowEmitter sets it, a colour fade runs towards black; otherwise the opacity goes
    // in through the alpha argument.
    Stage(device, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::BlendFactorAlpha));
    if (colourFade)
        Stage(device, TextureStageState::ColorArg2, TextureArg::kTFactor);
    else
    {
        Stage(device, TextureStageState::ColorArg2, TextureArg::kTexture);
        Stage(device, TextureStageState::AlphaArg2, TextureArg::kTFactor);
    }
}

// Needs the same colourFade as the begin call, since AlphaArg2 is put back only where that call
// changed it.
void EndOpacityFade(GraphicsDevice* device, bool colourFade)
{
    Stage(device, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate));
    Stage(device, TextureStageState::ColorArg2, TextureArg::kCurrent);
    if (!colourFade)
        Stage(device, TextureStageState::AlphaArg2, TextureArg::kCurrent);
}

void SetFrameTransform(GraphicsDevice* device, int32_t index, uint32_t framesPerRow, float cellSize)
{
    const int32_t perRow = static_cast<int32_t>(framesPerRow);
    // With 4 frames per row and cells of 0.25, index 6 is row 1, column 2, an offset of (0.5,
    // 0.25). framesPerRow must not be zero.
    const int32_t row =
        static_cast<int32_t>(std::floor(static_cast<float>(index) / static_cast<float>(perRow)));
    const int32_t column = index - row * perRow;
    Matrix texture = MatrixIdentity();
    texture.m[2][0] = static_cast<float>(column) * cellSize;
    texture.m[2][1] = static_cast<float>(row) * cellSize;
    device->SetTransform(TransformType::Texture0, texture);
}

QuadDraw::QuadDraw(GraphicsDevice* device, VertexBuffer* quads, bool fading, bool colourFade,
                   uint32_t totalFrames, uint32_t framesPerRow, float cellSize)
    : device(device), fading(fading), colourFade(colourFade), flipbook(totalFrames > 1),
      framesPerRow(framesPerRow), cellSize(cellSize)
{
    device->SetVertexFormat(kQuadFvf);
    device->SetStreamSource(0, quads, kQuadStride);
    if (fading)
        BeginOpacityFade(device, colourFade);
    if (flipbook)
        device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, TextureTransform::kCount2);
}

void QuadDraw::ShowFrame(float frame)
{
    if (!flipbook)
        return;
    // Rounds to the nearest frame: 2.4 shows 2 and 2.5 shows 3. lastFrame starts at -1, so frame 0
    // is still set on the first call.
    const auto index = static_cast<int32_t>(std::floor(frame + 0.5f));
    if (index == lastFrame)
        return;
    SetFrameTransform(device, index, framesPerRow, cellSize);
    lastFrame = index;
}

void QuadDraw::Finish()
{
    if (flipbook)
        device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, TextureTransform::kDisable);
    if (fading)
        EndOpacityFade(device, colourFade);
}

void BeginEffectPass(GraphicsDevice* device, uint32_t sourceBlend, uint32_t destinationBlend)
{
    device->SetRenderState(RenderState::AlphaBlendEnable, kTrue);
    device->SetRenderState(RenderState::Lighting, kFalse);
    Stage(device, TextureStageState::AlphaArg1, TextureArg::kTexture);
    device->SetRenderState(RenderState::SrcBlend, sourceBlend);
    device->SetRenderState(RenderState::DestBlend, destinationBlend);
    // Depth writes are off so that one transparent quad does not hide another drawn behind it
    // later.
    device->SetRenderState(RenderState::ZWriteEnable, kFalse);
}

void EndEffectPass(GraphicsDevice* device)
{
    Stage(device, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
    device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
    device->SetRenderState(RenderState::AlphaBlendEnable, kFalse);
    device->SetRenderState(RenderState::ZWriteEnable, kTrue);
    // Every renderer hands the device back in the frame's defaults, and those draw lit.
    device->SetRenderState(RenderState::Lighting, kTrue);
}
} // namespace effects
