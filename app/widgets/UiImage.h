#pragma once

#include "app/widgets/WidgetQuad.h"

class GraphicsDevice;
class Material;

// A textured rectangle on a virtual screen: a position, a size, a texture rectangle and a rotation about its
// anchor point. Moving it only changes its translation; resizing or a new texture rectangle rewrites its
// four vertices. The material is the owner's (a cache handle), never released here.
class UiImage
{
  public:
    UiImage(GraphicsDevice* device, Material* material, float x, float y, float width, float height, float u0,
            float v0, float u1, float v1, int anchor, unsigned virtualWidth, unsigned virtualHeight);
    UiImage(const UiImage&) = delete;
    UiImage& operator=(const UiImage&) = delete;

    // Stores the size and makes the quad again; false when the buffer could not be made or written.
    bool CreateQuad(GraphicsDevice* device, float width, float height, float u0, float v0, float u1,
                    float v1);
    void SetPositionInVirtualScreen(float x, float y, unsigned virtualWidth, unsigned virtualHeight);
    void SetPosition(float x, float y);
    // The new size is kept even when the vertices cannot be written.
    void SetSize(float width, float height);
    void SetTextureRect(float u0, float v0, float u1, float v1);

    // At the stored position, turned by `rotation`.
    void Render(GraphicsDevice* device) const;
    // As Render, with the caller's texture already bound.
    void RenderWithBoundTexture(GraphicsDevice* device) const;
    void RenderWithTransform(GraphicsDevice* device, const Matrix& view) const;
    void RenderUntextured(GraphicsDevice* device, const Matrix& view) const;
    // At a place given here, never turned; the stored position stays as it is. One image drawn at many
    // places a frame (icons in slots) costs one quad.
    void RenderAt(GraphicsDevice* device, float x, float y, unsigned virtualWidth,
                  unsigned virtualHeight) const;
    void RenderUntexturedAt(GraphicsDevice* device, float x, float y, unsigned virtualWidth,
                            unsigned virtualHeight) const;

    int GetAnchor() const { return anchor; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    const Matrix& GetTranslation() const { return translation; }
    // The view Render draws under: the translation, turned first when there is a rotation.
    Matrix PlacedMatrix() const;
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer.Get(); }

    // Degrees about the anchor point.
    float rotation = 0.0f;
    // Not owned.
    Material* material;

  private:
    int anchor;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    unsigned virtualWidth;
    unsigned virtualHeight;
    DeviceHandle<VertexBuffer> vertexBuffer;
    Matrix translation;
};
