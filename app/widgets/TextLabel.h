#pragma once

#include "app/widgets/WidgetQuad.h"

#include <string>

struct BitmapFont;
class GraphicsDevice;
class Material;

// A text drawn with the bitmap font: one quad per byte, laid out into lines, optionally wrapped to a width,
// aligned per line and scaled, from the plain or the highlight half of the font. Byte 10 breaks the line and
// byte 8 toggles a highlighted span; neither takes room. The layout runs only when the text or its style
// changes, into buffers the label owns, and drawing is one indexed call. Font texture and metrics are the
// owner's cache handles, never released here.
//
// (x, y) is the top of the first line: its left end, right end or middle by the alignment. A label lays out
// at most kMaxGlyphs bytes (its 16-bit indices address no more vertices); the rest of a longer text is cut.
class TextLabel
{
  public:
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignRight = 1;
    static constexpr int kAlignCentre = 2;
    static constexpr int kMaxGlyphs = 16384;

    TextLabel(GraphicsDevice* device, const Material* fontTexture, const BitmapFont* font,
              const std::string& text, float x, float y, float scale, bool highlighted, int alignment,
              unsigned virtualWidth, unsigned virtualHeight);
    TextLabel(const TextLabel&) = delete;
    TextLabel& operator=(const TextLabel&) = delete;

    // Places the label and rebuilds its glyphs when the text or anything that shapes them changed. An
    // empty text lays out nothing and keeps the style and bounds of the last text.
    void Layout(GraphicsDevice* device, const std::string& newText, float x, float y, float newScale,
                bool newHighlighted, int newAlignment, unsigned virtualWidth, unsigned virtualHeight);
    // Moves the label; the glyphs stay as they are.
    void SetPosition(float x, float y, unsigned virtualWidth, unsigned virtualHeight);
    void SetText(GraphicsDevice* device, const std::string& newText);
    void SetScale(GraphicsDevice* device, float newScale);
    void SetHighlighted(GraphicsDevice* device, bool newHighlighted);
    // Turns wrapping on for good. A new width on a label already wrapped waits for the next layout that
    // something else sets off.
    void SetWrapWidth(GraphicsDevice* device, float width);
    // The text with line breaks where the words no longer fit the width, measured with this label's font
    // and highlight. "#" ends the text; runs of spaces count as one.
    std::string WrapText(const std::string& source, float wrapScale, float width) const;

    void Render(GraphicsDevice* device) const;
    // As Render, with the font texture already bound by the caller.
    void RenderWithBoundTexture(GraphicsDevice* device) const;

    const std::string& GetText() const { return text; }
    // -1 before the first layout.
    int GetGlyphCount() const { return glyphCount; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetScale() const { return scale; }
    int GetAlignment() const { return alignment; }
    bool IsHighlighted() const { return highlighted; }
    const Material* GetFontTexture() const { return fontTexture; }
    // The box around every glyph quad of the last non-empty layout, in the label's own frame (y up, origin
    // at its translation); zero before the first one.
    const Vec3& GetBoundsMin() const { return boundsMin; }
    const Vec3& GetBoundsMax() const { return boundsMax; }
    // Size of the laid-out text in virtual units.
    float GetTextWidth() const { return boundsMax.x - boundsMin.x; }
    float GetTextHeight() const { return boundsMax.y - boundsMin.y; }
    const Matrix& GetTranslation() const { return translation; }
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer.Get(); }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer.Get(); }

  private:
    void Draw(GraphicsDevice* device, bool bindTexture) const;
    float CellSize() const;

    std::string text;
    int glyphCount = -1;
    unsigned virtualWidth;
    unsigned virtualHeight;
    float x = 0.0f;
    float y = 0.0f;
    float scale;
    int alignment;
    bool highlighted;
    bool wrapEnabled = false;
    bool buffersAllocated = false;
    bool wrapEnabledAtLayout = false;
    float wrapWidth = 0.0f;
    int bufferGlyphCapacity = -1;
    const Material* fontTexture;
    const BitmapFont* font;
    DeviceHandle<VertexBuffer> vertexBuffer;
    DeviceHandle<IndexBuffer> indexBuffer;
    Vec3 boundsMin;
    Vec3 boundsMax;
    Matrix translation;
};
