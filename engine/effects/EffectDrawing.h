#pragma once

// What particle and glow drawing share: the quad buffer, the billboard matrix, the opacity
// fade states of stage 0 and the flipbook's texture translation. Local to the effects area.

#include <cstdint>

#include "platform/core/Math.h"

class GraphicsDevice;
class VertexBuffer;

namespace effects
{
// Quad vertices: position, diffuse, one coordinate pair.
inline constexpr uint32_t kQuadFvf = 0x142;
inline constexpr uint32_t kQuadStride = 24;

// Centred quad of edge `size`, coordinates 0 to `cell`; the double-sided form appends the
// first triangle pair again with the opposite winding. Null when it cannot be made.
VertexBuffer* CreateQuadBuffer(GraphicsDevice* device, float size, float cell, bool doubleSided);
// The view's rotation transposed: rows are the camera's right, up and forward in world space.
Matrix BillboardFrom(const Matrix& view);
// scaling (scale, scale, 0) x rotation about z (degrees) x orientation x translation x view.
Matrix QuadTransform(float scale, float rotationDegrees, const Matrix& orientation, const Vec3& position,
                     const Matrix& view);
// A float count (opacity, frame, cycles) truncated toward zero; negative and NaN give 0.
uint32_t TruncateToCount(float value);
// floor(opacity + 0.5) kept to a byte.
uint32_t OpacityByte(float opacity);

void BeginOpacityFade(GraphicsDevice* device, bool colourFade);
void EndOpacityFade(GraphicsDevice* device, bool colourFade);
// Sets the texture translation of flipbook frame `index` (left to right, then down).
void SetFrameTransform(GraphicsDevice* device, int32_t index, uint32_t framesPerRow, float cellSize);

// What one emitter's quads share while drawn: the quad stream, the opacity fade when the
// emitter fades, and the flipbook's texture transform when it has frames; Finish puts the
// fade and the flipbook back.
class QuadDraw
{
  public:
    QuadDraw(GraphicsDevice* device, VertexBuffer* quads, bool fading, bool colourFade, uint32_t totalFrames,
             uint32_t framesPerRow, float cellSize);
    // Shows the flipbook frame nearest `frame`; the transform changes only with the frame.
    void ShowFrame(float frame);
    void Finish();

  private:
    GraphicsDevice* device;
    bool fading;
    bool colourFade;
    bool flipbook;
    uint32_t framesPerRow;
    float cellSize;
    int32_t lastFrame = -1;
};

// The pass set-up both managers open with, with source and destination blend given, and
// the restore they end with: back to the frame's default states, lighting included.
void BeginEffectPass(GraphicsDevice* device, uint32_t sourceBlend, uint32_t destinationBlend);
void EndEffectPass(GraphicsDevice* device);
} // namespace effects
