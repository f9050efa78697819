#pragma once

#include "app/widgets/WidgetQuad.h"

class GraphicsDevice;
class Settings;

// The tinted quad over the whole back buffer that dialogs and menu screens draw first to dim or fade what
// lies under them. It covers the back buffer in pixels, not the virtual screen, so it is filled again after
// a change of resolution.
class QuadVertexBuffer
{
  public:
    QuadVertexBuffer(GraphicsDevice* device, const Settings& settings);

    // The quad for the current screen size (settings 0 and 1).
    void Fill(GraphicsDevice* device, const Settings& settings);
    void SetColor(float red, float green, float blue, float alpha);
    // Draws with its own states and leaves depth testing on and blending off.
    void Draw(GraphicsDevice* device);

    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.7f;

    VertexBuffer* GetVertexBuffer() const { return vertexBuffer.Get(); }

  private:
    DeviceHandle<VertexBuffer> vertexBuffer;
};
