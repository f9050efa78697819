#pragma once

#include "platform/core/Math.h"
#include "platform/core/VirtualScreen.h"
#include "platform/device/DeviceHandle.h"
#include "platform/device/DeviceResources.h"
#include "platform/device/GraphicsTypes.h"

#include <cstdint>

class GraphicsDevice;
class Material;

// What every 2D widget shares: the virtual screen its positions live on, the textured quad it draws and the
// way it is placed. A widget builds its quad in a local frame (x right, y up) around its anchor point and is
// moved by the view transform alone, so moving one never touches its vertices.
//
// Widgets never own their materials or fonts: they keep the cache's handles and leave the release to their
// owner. A widget whose vertex buffer could not be made draws nothing.

// Anchor 1 puts the position at the quad's centre; any other value at its top-left corner.
inline constexpr int kAnchorTopLeft = 0;
inline constexpr int kAnchorCentre = 1;

struct WidgetVertex
{
    float x, y, z;
    Color colour;
    float u, v;
};
static_assert(sizeof(WidgetVertex) == 24, "the widget vertex is 24 bytes");
inline constexpr uint32_t kWidgetVertexFormat = Fvf::kXyz | Fvf::kDiffuse | Fvf::kTex1;
static_assert(kWidgetVertexFormat == 0x142);
inline constexpr uint32_t kQuadVertices = 4;
inline constexpr uint32_t kQuadBytes = kQuadVertices * sizeof(WidgetVertex);

// Pre-transformed, in back-buffer pixels.
struct ScreenVertex
{
    float x, y, z, rhw;
    Color colour;
};
static_assert(sizeof(ScreenVertex) == 20, "the screen vertex is 20 bytes");
inline constexpr uint32_t kScreenVertexFormat = Fvf::kXyzRhw | Fvf::kDiffuse;
static_assert(kScreenVertexFormat == 0x44);

inline constexpr Color kWidgetWhite = 0xFFFFFFFFu;

// A rectangle of a texture in fractions of its size: (u0, v0) top-left, (u1, v1) bottom-right.
struct TextureRect
{
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
    bool operator==(const TextureRect&) const = default;
};

// A rectangle given in texels of a material's texture, as a fraction of its size; all zero when the material
// has no texture to measure.
TextureRect TexelRect(const Material* texture, float left, float top, float right, float bottom);

// A float channel as a byte: 255 from 1 up, 0 at 0 and below, rounded in between.
uint8_t ColorChannelToByte(float channel);
Color PackColor(float red, float green, float blue, float alpha);

// The view translation that puts a widget's local origin at (x, y) of a virtual screen of the given size.
float VirtualTranslationX(float x, unsigned virtualWidth);
float VirtualTranslationY(float y, unsigned virtualHeight);
Matrix VirtualScreenTranslation(float x, float y, unsigned virtualWidth, unsigned virtualHeight);

// The corners in drawing order: top-left, top-right, bottom-right, bottom-left (a triangle fan).
void SetQuadPositions(WidgetVertex (&quad)[kQuadVertices], float width, float height, int anchor);
void SetQuadTexture(WidgetVertex (&quad)[kQuadVertices], const TextureRect& rect);

// Makes the write-only managed buffer of one quad and writes it; false when it could not be made or
// written (the handle is then empty or holds the unwritten buffer).
bool CreateWidgetQuad(GraphicsDevice* device, DeviceHandle<VertexBuffer>& buffer, float width, float height,
                      int anchor, const TextureRect& rect);

// Locks the quad's four vertices for the editor; false (and nothing edited) when there is no buffer or the
// lock fails.
template <class Edit> bool EditWidgetQuad(VertexBuffer* buffer, Edit edit);

// One triangle fan of the quad under the view matrix. With a texture that has a usable picture, that
// picture goes on stage 0; otherwise stage 0 keeps whatever was bound before.
void DrawWidgetQuad(GraphicsDevice* device, VertexBuffer* buffer, const Material* texture,
                    const Matrix& view);

// Puts a material's texture on stage 0 when it has a usable one.
void BindWidgetTexture(GraphicsDevice* device, const Material* texture);

template <class Edit> bool EditWidgetQuad(VertexBuffer* buffer, Edit edit)
{
    uint8_t* bytes = nullptr;
    if (buffer == nullptr || Failed(buffer->Lock(0, kQuadBytes, &bytes, LockFlag::kNone)) || bytes == nullptr)
        return false;
    auto* quad = reinterpret_cast<WidgetVertex(*)[kQuadVertices]>(bytes);
    edit(*quad);
    buffer->Unlock();
    return true;
}
