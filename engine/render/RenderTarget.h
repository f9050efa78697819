#pragma once

// The motion-blur target: a square render-target texture that part of the scene is drawn
// into and that is then added over the screen. Each pass into it first darkens what it
// held by a translucent black quad whose alpha is the blur amount, so bright things leave
// fading trails. The material comes from the cache and goes back to it at destruction;
// the four quads are this object's own managed buffers.
//
// Begin, BeginHalfWidth and End may only be called while IsAvailable; the draws test it
// themselves and do nothing otherwise.

#include <cstdint>
#include <string>

#include "app/CacheList.h"

class GraphicsDevice;
class Material;
class RefManager;
class Settings;
class VertexBuffer;

class RenderTarget
{
  public:
    // Pre-transformed quad vertices: x, y, z, rhw, diffuse, u, v.
    static constexpr uint32_t kQuadFvf = 0x144;
    static constexpr uint32_t kQuadStride = 28;
    static constexpr uint32_t kQuadBytes = 4 * kQuadStride;

    RenderTarget(GraphicsDevice* device, RefManager* cache, Settings* settings,
                 const std::string& overlayColorName, const std::string& overlayAlphaName, uint32_t size,
                 float blurAmount);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void BuildQuads(GraphicsDevice* device, Settings* settings);
    void SetBlurAmount(float amount);
    bool IsAvailable() const;
    void Begin(GraphicsDevice* device);
    void BeginHalfWidth(GraphicsDevice* device);
    void End(GraphicsDevice* device);
    void DrawFade(GraphicsDevice* device);
    void DrawFullScreen(GraphicsDevice* device);
    void DrawLeftHalf(GraphicsDevice* device);
    void DrawRightHalf(GraphicsDevice* device);

    // The fade quad's alpha byte for a blur amount.
    static uint32_t FadeAlpha(float blurAmount);

    // Seconds of drawing a pass into the target stands for.
    static constexpr float kPassInterval = 0.015f;
    // A pass into the target is due once its clock gathered a whole interval; the clock then keeps the
    // remainder, in (0, interval], whatever the frame was: one pass a frame at most, and in one step, where
    // subtracting the interval from a clock of hours would change nothing.
    static bool TakePassInterval(float& clock);

    VertexBuffer* fullScreenQuad = nullptr;
    VertexBuffer* leftHalfQuad = nullptr;
    VertexBuffer* rightHalfQuad = nullptr;
    VertexBuffer* fadeQuad = nullptr;
    Material* material = nullptr;
    Material* overlayMaterial = nullptr;
    Settings* settings;
    RefManager* cache;
    float blurAmount;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    uint32_t size;

  private:
    void BeginWithAspect(GraphicsDevice* device, float aspect);
    void DrawOverlay(GraphicsDevice* device, VertexBuffer* quad);
    // The one place the buffers are given back.
    void ReleaseBuffers();
};
