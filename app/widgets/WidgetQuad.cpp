/*
 * Builds, edits, places and draws the four-vertex quad that widgets share. CreateWidgetQuad makes
 * the buffer and fills every vertex field; later edits can then rewrite positions or texture
 * coordinates alone, since SetQuadPositions and SetQuadTexture touch separate fields. Both list
 * the corners in the same order, which the fan in DrawWidgetQuad relies on. Placement stays out of
 * the vertices: VirtualScreenTranslation turns a virtual-screen position into the view matrix for
 * the draw.
 */
#include "app/widgets/WidgetQuad.h"

#include "app/Material.h"
#include "platform/device/GraphicsDevice.h"

TextureRect TexelRect(const Material* texture, float left, float top, float right, float bottom)
{
    const float width = texture ? static_cast<float>(texture->GetTextureWidth()) : 0.0f;
    const float height = texture ? static_cast<float>(texture->GetTextureHeight()) : 0.0f;
    // Keeps the divisions below from dividing by zero. In a 256 by 128 texture, texels (64, 32) to
    // (128, 64) become (0.25, 0.25) to (0.5, 0.5).
    if (width <= 0.0f || height <= 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return {left / width, top / height, right / width, bottom / height};
}

uint8_t ColorChannelToByte(float channel)
{
    // Written so that a channel that is not a number comes out full rather than reaching the conversion.
    if (!(channel < 1.0f))
        return 255;
    if (channel <= 0.0f)
        return 0;
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 128. A channel just under 1
    // stays below 256, so it fits the byte.
    return static_cast<uint8_t>(channel * 255.0f + 0.5f);
}

Color PackColor(float red, float green, float blue, float alpha)
{
    // Alpha goes first here, though it is this function's last parameter.
    return MakeColorArgb(ColorChannelToByte(alpha), ColorChannelToByte(red), ColorChannelToByte(green),
                         ColorChannelToByte(blue));
}

// Moves the origin from the left edge to the middle: on a width of 800, x 0 gives -400 and x 400
// gives 0.
float VirtualTranslationX(float x, unsigned virtualWidth)
{
    return x - static_cast<float>(virtualWidth) * 0.5f;
}

// Also flips the sign, as virtual y grows downward and the view's y upward: on a height of 600, y
// 0 gives 300 and y 600 gives -300.
float VirtualTranslationY(float y, unsigned virtualHeight)
{
    return -(y - static_cast<float>(virtualHeight) * 0.5f);
}

Matrix VirtualScreenTranslation(float x, float y, unsigned virtualWidth, unsigned virtualHeight)
{
    return MatrixTranslation(VirtualTranslationX(x, virtualWidth), VirtualTranslationY(y, virtualHeight),
                             1.0f);
}

void SetQuadPositions(WidgetVertex (&quad)[kQuadVertices], float width, float height, int anchor)
{
    // A 100 by 40 quad spans x -50 to 50 and y -20 to 20 when centred, otherwise x 0 to 100 and y
    // -40 to 0, hanging below its anchor point.
    const float x0 = anchor == kAnchorCentre ? -width * 0.5f : 0.0f;
    const float y0 = anchor == kAnchorCentre ? -height * 0.5f : -height;
    const float corners[kQuadVertices][2] = {
        {x0, y0 + height}, {x0 + width, y0 + height}, {x0 + width, y0}, {x0, y0}};
    for (uint32_t i = 0; i < kQuadVertices; ++i)
    {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
    }
}

void SetQuadTexture(WidgetVertex (&quad)[kQuadVertices], const TextureRect& rect)
{
    // v0 belongs to the two upper corners, so v grows down the quad while the local y grows up.
    const float uv[kQuadVertices][2] = {
        {rect.u0, rect.v0}, {rect.u1, rect.v0}, {rect.u1, rect.v1}, {rect.u0, rect.v1}};
    for (uint32_t i = 0; i < kQuadVertices; ++i)
    {
        quad[i].u = uv[i][0];
        quad[i].v = uv[i][1];
    }
}

bool CreateWidgetQuad(GraphicsDevice* device, DeviceHandle<VertexBuffer>& buffer, float width, float height,
                      int anchor, const TextureRect& rect)
{
    // Dropped first, so a failed creation does not leave the previous quad to be drawn.
    buffer.Drop();
    if (device == nullptr ||
        Failed(device->CreateVertexBuffer(kQuadBytes, Usage::kWriteOnly, kWidgetVertexFormat,
                                          MemoryPool::Managed, buffer.Receive())))
        return false;
    return EditWidgetQuad(buffer.Get(),
                          [&](WidgetVertex(&quad)[kQuadVertices])
                          {
                              // Later edits leave z and colour alone, so this is where they get
                              // their values.
                              for (WidgetVertex& vertex : quad)
                              {
                                  vertex.z = 0.0f;
                                  vertex.colour = kWidgetWhite;
                              }
                              SetQuadPositions(quad, width, height, anchor);
                              SetQuadTexture(quad, rect);
                          });
}

void BindWidgetTexture(GraphicsDevice* device, const Material* texture)
{
    // The flag is tested before the texture is asked for; when it is unset, stage 0 is not
    // cleared.
    if (texture != nullptr && texture->hasTexture)
        device->SetTexture(0, texture->GetTexture());
}

void DrawWidgetQuad(GraphicsDevice* device, VertexBuffer* buffer, const Material* texture, const Matrix& view)
{
    if (device == nullptr || buffer == nullptr)
        return;
    device->SetVertexFormat(kWidgetVertexFormat);
    BindWidgetTexture(device, texture);
    device->SetTransform(TransformType::View, view);
    device->SetStreamSource(0, buffer, sizeof(WidgetVertex));
    // Two triangles from four vertices: corners 0, 1, 2 and 0, 2, 3.
    device->DrawPrimitive(PrimitiveType::TriangleFan, 0, 2);
}
