/*
 * Copies the vertices of images and labels into shared arrays, already moved to their places, and
 * draws them as indexed triangle lists. AddImage and AddLabel first check the widget's buffers,
 * then reserve vertices in the current run, then append vertices and indices; a widget that fails
 * the checks adds nothing. Indices count from the start of their run, so Draw hands the device
 * pointers offset to each run. The box functions below read the same vertices and placements to
 * tell which widgets may be drawn out of order.
 */
#include "app/widgets/WidgetBatch.h"

#include "app/Geometry.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>
#include <cstring>

namespace
{
// The widget quad's two triangles as its fan draws them.
constexpr uint16_t kFanIndices[] = {0, 1, 2, 0, 2, 3};
// Two triangles over a glyph's four vertices.
constexpr uint32_t kIndicesPerGlyph = 6;

const WidgetVertex* QuadsOf(const VertexBuffer* buffer, uint32_t count)
{
    // The division rounds down, so a partly held vertex does not count: a quad needs the full 96
    // bytes, and 95 give 3 vertices and null.
    if (buffer == nullptr || buffer->GetSize() / sizeof(WidgetVertex) < count)
        return nullptr;
    return reinterpret_cast<const WidgetVertex*>(buffer->GetData());
}

// The label's own indices when they stay inside its vertices, as the device checks them before its draw.
bool LabelIndices(const TextLabel& label, const uint16_t*& indices, uint32_t& indexCount,
                  uint32_t& vertexCount)
{
    const IndexBuffer* buffer = label.GetIndexBuffer();
    // The count is signed, so it is tested before the cast below, which would turn -1 into a huge
    // number.
    if (label.GetGlyphCount() < 1 || buffer == nullptr || label.GetVertexBuffer() == nullptr)
        return false;
    const auto glyphs = static_cast<uint32_t>(label.GetGlyphCount());
    vertexCount = glyphs * kQuadVertices;
    indexCount = glyphs * kIndicesPerGlyph;
    // Both sizes are checked before any index is read. Three glyphs need 18 indices (36 bytes) and
    // 12 vertices (288 bytes), and each index must then be 11 or less.
    if (buffer->GetSize() / sizeof(uint16_t) < indexCount ||
        label.GetVertexBuffer()->GetSize() / sizeof(WidgetVertex) < vertexCount)
        return false;
    indices = reinterpret_cast<const uint16_t*>(buffer->GetData());
    return std::all_of(indices, indices + indexCount, [&](uint16_t i) { return i < vertexCount; });
}

// The matrix's fourth column is not read and nothing is divided by w, so this suits rotations and
// translations but not a projection.
Vec3 Placed(const WidgetVertex& vertex, const Matrix& m)
{
    // Row vectors, as the device transforms them; under a translation each sum is the one exact addition
    // the device makes too.
    const float x = vertex.x;
    const float y = vertex.y;
    const float z = vertex.z;
    return {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]};
}

WidgetBox BoxOfVertices(const WidgetVertex* vertices, uint32_t count, const Matrix& placement)
{
    WidgetBox box;
    for (uint32_t i = 0; vertices != nullptr && i < count; ++i)
    {
        const Vec3 p = Placed(vertices[i], placement);
        // The first vertex seeds the box. Starting from the default zeros would stretch a widget
        // lying between x 100 and 200 back to 0.
        if (box.empty)
            box = {p.x, p.y, p.x, p.y, false};
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.bottom = std::min(box.bottom, p.y);
        box.top = std::max(box.top, p.y);
    }
    return box;
}

// Boxes that only touch meet too: the pixels along a shared edge go to one of them, the way the edge lies.
bool Overlap(const WidgetBox& a, const WidgetBox& b)
{
    // An empty box holds zeros, which would otherwise count as a point at the origin.
    return !a.empty && !b.empty &&
           BoxOverlaps({a.left, a.bottom, 0.0f}, {a.right, a.top, 0.0f}, {b.left, b.bottom, 0.0f},
                       {b.right, b.top, 0.0f});
}
} // namespace

// The caller must append exactly `count` vertices, and their indices, before the next call,
// because a new run takes its offsets from the array sizes. A run may hold exactly 65536 vertices,
// its last index being 65535; with 65534 in it, a quad would make 65538, so it opens a new run and
// gets 0. `count` itself must not pass the limit.
uint32_t WidgetBatch::Reserve(uint32_t count)
{
    if (runs.empty() || runs.back().vertexCount + count > kDrawVertexLimit)
        runs.push_back({static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(indices.size()), 0, 0});
    Run& run = runs.back();
    const uint32_t first = run.vertexCount;
    run.vertexCount += count;
    return first;
}

void WidgetBatch::AddPlaced(const WidgetVertex* source, uint32_t count, const Matrix& placement)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        WidgetVertex vertex = source[i];
        const Vec3 p = Placed(vertex, placement);
        vertex.x = p.x;
        vertex.y = p.y;
        vertex.z = p.z;
        vertices.push_back(vertex);
    }
}

void WidgetBatch::AddImage(const UiImage& image)
{
    static_assert(kQuadVertices <= kDrawVertexLimit);
    const WidgetVertex* quad = QuadsOf(image.GetVertexBuffer(), kQuadVertices);
    if (quad == nullptr)
        return;
    const uint32_t first = Reserve(kQuadVertices);
    AddPlaced(quad, kQuadVertices, image.PlacedMatrix());
    // With 8 vertices already in the run, the quad's indices become 8, 9, 10, 8, 10, 11.
    for (const uint16_t i : kFanIndices)
        indices.push_back(static_cast<uint16_t>(first + i));
    runs.back().indexCount += static_cast<uint32_t>(std::size(kFanIndices));
}

void WidgetBatch::AddLabel(const TextLabel& label)
{
    const uint16_t* labelIndices = nullptr;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    // A label has to fit in one run, which holds up to 16384 glyphs; a longer one is left out
    // whole.
    if (!LabelIndices(label, labelIndices, indexCount, vertexCount) || vertexCount > kDrawVertexLimit)
        return;
    const uint32_t first = Reserve(vertexCount);
    AddPlaced(QuadsOf(label.GetVertexBuffer(), vertexCount), vertexCount, label.GetTranslation());
    // Each label index is below `vertexCount`, so the sum stays inside the run and fits 16 bits.
    for (uint32_t i = 0; i < indexCount; ++i)
        indices.push_back(static_cast<uint16_t>(first + labelIndices[i]));
    runs.back().indexCount += indexCount;
}

void WidgetBatch::Clear()
{
    // The runs hold offsets into the other two arrays, so all three are emptied together.
    vertices.clear();
    indices.clear();
    runs.clear();
}

void WidgetBatch::Draw(GraphicsDevice* device) const
{
    if (device == nullptr || Empty())
        return;
    device->SetVertexFormat(kWidgetVertexFormat);
    // The vertices already carry their placement; another view would move them twice.
    device->SetTransform(TransformType::View, MatrixIdentity());
    for (const Run& run : runs)
        if (run.indexCount > 0)
            device->DrawIndexedPrimitiveUser(PrimitiveType::TriangleList, 0, run.vertexCount,
                                             run.indexCount / 3, indices.data() + run.firstIndex,
                                             PixelFormat::Index16, vertices.data() + run.firstVertex,
                                             sizeof(WidgetVertex));
}

// The box is upright even for a turned image: a centred 100 by 100 quad at 45 degrees gives one
// about 141 wide and high.
WidgetBox BoxOf(const UiImage& image)
{
    return BoxOfVertices(QuadsOf(image.GetVertexBuffer(), kQuadVertices), kQuadVertices,
                         image.PlacedMatrix());
}

WidgetBox BoxOf(const TextLabel& label)
{
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    if (!LabelIndices(label, indices, indexCount, vertexCount))
        return {};
    return BoxOfVertices(QuadsOf(label.GetVertexBuffer(), vertexCount), vertexCount, label.GetTranslation());
}

// An empty box adds nothing, so a union can be built up from a default WidgetBox; two empty ones
// give an empty one.
WidgetBox Union(const WidgetBox& a, const WidgetBox& b)
{
    if (a.empty)
        return b;
    if (b.empty)
        return a;
    return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
            std::max(a.top, b.top), false};
}

// Each box goes one layer above the highest earlier box it meets, or to layer 0 when it meets
// none. If A meets B and B meets C, the layers are 0, 1, 2, even when A and C are apart. The layer
// comparison comes first to spare overlap tests that could not raise the result. The work grows
// with the square of the number of boxes.
std::vector<uint32_t> OverlapLayers(const std::vector<WidgetBox>& boxes)
{
    std::vector<uint32_t> layers(boxes.size(), 0);
    for (size_t j = 0; j < boxes.size(); ++j)
        for (size_t i = 0; i < j; ++i)
            if (layers[i] + 1 > layers[j] && Overlap(boxes[i], boxes[j]))
                layers[j] = layers[i] + 1;
    return layers;
}
