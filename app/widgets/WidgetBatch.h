#pragma once

#include "app/widgets/WidgetQuad.h"

#include <cstdint>
#include <vector>

class GraphicsDevice;
class TextLabel;
class UiImage;

// The quads of many widgets that share one texture and one set of states, gathered where each widget's own
// draw would put them and drawn in one draw. On a software renderer every draw costs as much again as a
// small quad's pixels, so a hundred name plates drawn one by one cost more than their picture.
//
// The quads are moved on the processor by the widget's placement and drawn under an identity view. For the
// translations widgets are placed by, that gives the same numbers the device's own transform gives, so the
// picture is the one the widgets draw themselves. Vertices are copied when a widget is added: changing the
// widget afterwards does not change what the batch draws.
class WidgetBatch
{
  public:
    // The image's quad, where Render would draw it.
    void AddImage(const UiImage& image);
    // The label's glyphs, where Render would draw them, drawn by the label's own indices.
    void AddLabel(const TextLabel& label);
    void Clear();
    bool Empty() const { return indices.empty(); }

    // Everything added, in the order it was added, with whatever texture stage 0 holds. Leaves the view
    // transform at identity.
    void Draw(GraphicsDevice* device) const;

  private:
    // Vertices an indexed draw of 16-bit indices can reach: a widget that would pass it starts the next draw.
    static constexpr uint32_t kDrawVertexLimit = 65536;
    struct Run
    {
        uint32_t firstVertex = 0;
        uint32_t firstIndex = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
    };
    // Makes room for a widget of `count` vertices and gives the index of its first vertex inside its run.
    uint32_t Reserve(uint32_t count);
    void AddPlaced(const WidgetVertex* source, uint32_t count, const Matrix& placement);

    std::vector<WidgetVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Run> runs;
};

// A rectangle on a widget's local frame (x right, y up) after its placement.
struct WidgetBox
{
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    bool empty = true;
};

// What the widget covers once placed; empty for a widget without vertices.
WidgetBox BoxOf(const UiImage& image);
WidgetBox BoxOf(const TextLabel& label);
WidgetBox Union(const WidgetBox& a, const WidgetBox& b);

// For pictures that are drawn in the given order and may cover one another: a layer for each such that two
// that overlap (or touch) lie in layers in their order, and two in one layer never share a pixel. Drawing
// the layers one after another, each in any order, then gives the same picture as drawing them in order.
std::vector<uint32_t> OverlapLayers(const std::vector<WidgetBox>& boxes);
