#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BitmapFont;
class GraphicsDevice;
class Material;

// The frame-rate text in the top left corner of the virtual screen: left-aligned, scale 1,
// one quad per character from the 16 x 16 glyph grid of the font texture, laid out again only when the
// text changes and drawn with one indexed call inside the overlay pass. The font texture and the metrics
// are not owned and must outlive the label.
class FpsLabel
{
  public:
    FpsLabel(const Material* fontTexture, const BitmapFont* font, std::string text);

    void SetText(const std::string& newText);
    void Render(GraphicsDevice* device) const;

    const std::string& GetText() const { return text; }
    int GetGlyphCount() const { return static_cast<int>(vertices.size() / 4); }
    float GetTranslationX() const { return tx; }
    float GetTranslationY() const { return ty; }

    struct Vertex
    {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const std::vector<Vertex>& GetVertices() const { return vertices; }

  private:
    void Layout();

    const Material* fontTexture;
    const BitmapFont* font;
    std::string text;
    float tx = 0.0f;
    float ty = 0.0f;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};
