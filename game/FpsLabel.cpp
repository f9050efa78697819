/*
 * Turns a string into textured quads that can be drawn many times without being rebuilt. Layout
 * walks the text with a pen, writing four vertices and six indices per character, and stores the
 * translation that places them; Render only submits the result. An empty vertex list means nothing
 * to draw. Render sets no blending or projection, so the caller's states must be in place.
 */
#include "game/FpsLabel.h"

#include "app/BitmapFont.h"
#include "app/Material.h"
#include "platform/core/Math.h"
#include "platform/core/VirtualScreen.h"
#include "platform/device/GraphicsDevice.h"

#include <cmath>

namespace
{
// Position, colour and one texture coordinate pair, in the field order of Vertex; the two must
// change together.
constexpr uint32_t kVertexFormat = Fvf::kXyz | Fvf::kDiffuse | Fvf::kTex1;
static_assert(sizeof(FpsLabel::Vertex) == 24, "the quad vertex format is 24 bytes");
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr unsigned char kLineBreak = '\n';
constexpr unsigned char kHighlightToggle = 8;
constexpr int kHighlightOffset = 128;
// 16-bit indices address 65536 vertices: four per glyph.
constexpr size_t kMaxGlyphs = 16384;
} // namespace

FpsLabel::FpsLabel(const Material* fontTexture, const BitmapFont* font, std::string initialText)
    : fontTexture(fontTexture), font(font), text(std::move(initialText))
{
    Layout();
}

// The same text is laid out again while there are no quads, so a label whose texture had no width
// earlier recovers by itself.
void FpsLabel::SetText(const std::string& newText)
{
    // The label is set every frame; only a new text costs a layout.
    if (newText == text && !vertices.empty())
        return;
    text = newText;
    Layout();
}

void FpsLabel::Layout()
{
    vertices.clear();
    indices.clear();
    const float textureWidth = fontTexture ? static_cast<float>(fontTexture->GetTextureWidth()) : 0.0f;
    const float cell = std::floor(textureWidth / 16.0f);
    tx = 0.0f - static_cast<float>(kVirtualScreenWidth / 2);
    // The half cell taken off here cancels the half cell that top starts with, so the first line
    // touches the upper screen edge.
    ty = static_cast<float>(kVirtualScreenHeight / 2) - 0.0f - 0.5f * cell;
    // Without a font picture (or its metrics) there is no glyph grid to cut the text from.
    if (!font || textureWidth <= 0.0f || text.empty())
        return;

    // A line height of -1 means one grid cell.
    const float lineHeight = font->lineHeight == -1.0f ? cell : font->lineHeight;
    float penX = 0.0f;
    float top = 0.5f * cell;
    bool highlight = false;
    for (size_t i = 0; i < text.size() && i < kMaxGlyphs; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool lineBreak = c == kLineBreak;
        if (c == kHighlightToggle)
            highlight = !highlight;
        // Breaks and highlight marks take no room; they still get a quad, of no width.
        const bool noRoom = lineBreak || c == kHighlightToggle;
        // The grid starts at the space character: 'A' (65) gives 33, which is row 2, column 1.
        // Adding 256 keeps codes below 32 from indexing the widths negatively.
        const int glyph = ((noRoom ? kLineBreak : c) - 32 + 256) % 256;
        const float advance =
            noRoom ? 0.0f
                   : static_cast<float>(font->glyphWidths[glyph]) + static_cast<float>(font->extraWidth);
        int code = glyph + (highlight ? kHighlightOffset : 0);
        if (noRoom)
            code = 0;
        const float row = static_cast<float>(code / 16);
        const float column = static_cast<float>(code % 16);

        const float left = penX;
        const float right = penX + advance;
        const float bottom = top - cell;
        // The glyph is centred in its cell, so the cut widens both ways from the middle. For 'A'
        // with advance 8 on a 256 texel texture, the middle is texel 24 and the cut runs from 20
        // to 28.
        const float uLeft = (column + 0.5f) / 16.0f - 0.5f * advance / textureWidth;
        const float uRight = (column + 0.5f) / 16.0f + 0.5f * advance / textureWidth;
        // One texel is left out at the top and bottom of the row, so filtering does not pick up
        // the neighbouring rows.
        const float vTop = (row * cell + 1.0f) / textureWidth;
        const float vBottom = (row + 1.0f) / 16.0f - 1.0f / textureWidth;
        const auto first = static_cast<uint16_t>(vertices.size());
        vertices.push_back({left, top, 0.0f, kWhite, uLeft, vTop});
        vertices.push_back({right, top, 0.0f, kWhite, uRight, vTop});
        vertices.push_back({right, bottom, 0.0f, kWhite, uRight, vBottom});
        vertices.push_back({left, bottom, 0.0f, kWhite, uLeft, vBottom});
        for (const uint16_t corner : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<uint16_t>(first + corner));

        if (!noRoom)
            penX += font->spacing + advance;
        // The highlight is not reset here and carries on into the next line.
        if (lineBreak)
        {
            penX = 0.0f;
            top -= lineHeight;
        }
    }
}

void FpsLabel::Render(GraphicsDevice* device) const
{
    if (!device || vertices.empty())
        return;
    device->SetVertexFormat(kVertexFormat);
    if (fontTexture && fontTexture->hasTexture)
        device->SetTexture(0, fontTexture->GetTexture());
    device->SetTransform(TransformType::View, MatrixTranslation(tx, ty, 1.0f));
    const auto vertexCount = static_cast<uint32_t>(vertices.size());
    // Four vertices make two triangles, hence half the vertex count.
    device->DrawIndexedPrimitiveUser(PrimitiveType::TriangleList, 0, vertexCount, vertexCount / 2,
                                     indices.data(), PixelFormat::Index16, vertices.data(), sizeof(Vertex));
}
