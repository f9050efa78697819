/*
 * Keeps one quad's size, position and rotation beside its vertex buffer, and draws the quad under
 * a view matrix. Size and texture edits are written into the buffer through EditWidgetQuad, while
 * a move only rebuilds `translation`, which PlacedMatrix joins with `rotation` at drawing time.
 * The Render variants differ in two choices: which matrix places the quad, and whether `material`
 * is bound or stage 0 stays as the caller left it.
 */
#include "app/widgets/UiImage.h"

namespace
{
// Six significant digits: 90 degrees becomes 1.570797 radians.
constexpr float kRadiansPerDegree = 0.0174533f;
}

UiImage::UiImage(GraphicsDevice* device, Material* material, float x, float y, float width, float height,
                 float u0, float v0, float u1, float v1, int anchor, unsigned virtualWidth,
                 unsigned virtualHeight)
    : material(material), anchor(anchor), virtualWidth(virtualWidth), virtualHeight(virtualHeight)
{
    // Reads the member `anchor`, so the initializer list has to set it first. A failure is not
    // reported here: without a buffer the draws return early and the edits change no vertices.
    CreateQuad(device, width, height, u0, v0, u1, v1);
    SetPositionInVirtualScreen(x, y, virtualWidth, virtualHeight);
}

bool UiImage::CreateQuad(GraphicsDevice* device, float newWidth, float newHeight, float u0, float v0,
                         float u1, float v1)
{
    width = newWidth;
    height = newHeight;
    return CreateWidgetQuad(device, vertexBuffer, width, height, anchor, {u0, v0, u1, v1});
}

void UiImage::SetPositionInVirtualScreen(float newX, float newY, unsigned newVirtualWidth,
                                         unsigned newVirtualHeight)
{
    x = newX;
    y = newY;
    virtualWidth = newVirtualWidth;
    virtualHeight = newVirtualHeight;
    // Cached for the draws, so a change to any of the four values above has to rebuild it.
    translation = VirtualScreenTranslation(x, y, virtualWidth, virtualHeight);
}

void UiImage::SetPosition(float newX, float newY)
{
    SetPositionInVirtualScreen(newX, newY, virtualWidth, virtualHeight);
}

void UiImage::SetSize(float newWidth, float newHeight)
{
    if (newWidth == width && newHeight == height)
        return;
    width = newWidth;
    height = newHeight;
    // Rewrites x and y only; z, colour and texture coordinates keep what the buffer holds.
    EditWidgetQuad(vertexBuffer.Get(), [&](WidgetVertex(&quad)[kQuadVertices])
                   { SetQuadPositions(quad, width, height, anchor); });
}

void UiImage::SetTextureRect(float u0, float v0, float u1, float v1)
{
    EditWidgetQuad(vertexBuffer.Get(),
                   [&](WidgetVertex(&quad)[kQuadVertices]) {
                       SetQuadTexture(quad, {u0, v0, u1, v1});
                   });
}

Matrix UiImage::PlacedMatrix() const
{
    // Turned in the local frame first, so a centred image spins about its centre and a top-left one about
    // its corner.
    if (rotation != 0.0f)
        return MatrixRotationZ(rotation * kRadiansPerDegree) * translation;
    return translation;
}

void UiImage::Render(GraphicsDevice* device) const
{
    DrawWidgetQuad(device, vertexBuffer.Get(), material, PlacedMatrix());
}

void UiImage::RenderWithBoundTexture(GraphicsDevice* device) const
{
    // The null material makes DrawWidgetQuad skip its texture binding.
    DrawWidgetQuad(device, vertexBuffer.Get(), nullptr, PlacedMatrix());
}

void UiImage::RenderWithTransform(GraphicsDevice* device, const Matrix& view) const
{
    // `view` replaces the whole placement: neither the stored position nor `rotation` enters.
    DrawWidgetQuad(device, vertexBuffer.Get(), material, view);
}

void UiImage::RenderUntextured(GraphicsDevice* device, const Matrix& view) const
{
    DrawWidgetQuad(device, vertexBuffer.Get(), nullptr, view);
}

void UiImage::RenderAt(GraphicsDevice* device, float atX, float atY, unsigned atVirtualWidth,
                       unsigned atVirtualHeight) const
{
    DrawWidgetQuad(device, vertexBuffer.Get(), material,
                   VirtualScreenTranslation(atX, atY, atVirtualWidth, atVirtualHeight));
}

void UiImage::RenderUntexturedAt(GraphicsDevice* device, float atX, float atY, unsigned atVirtualWidth,
                                 unsigned atVirtualHeight) const
{
    DrawWidgetQuad(device, vertexBuffer.Get(), nullptr,
                   VirtualScreenTranslation(atX, atY, atVirtualWidth, atVirtualHeight));
}
