/*
 * Turns a string into one quad per byte and draws them all with a single indexed call. The setters
 * pass their new value and the current rest to Layout, which wraps, cuts and measures the text
 * before it writes vertices, because alignment needs a line's width before its first glyph is
 * placed. Glyphs are stored relative to the label and the position goes into a translation matrix,
 * so a move touches no buffer. Layout can end with a buffer missing; Draw then draws nothing.
 */
#include "app/widgets/TextLabel.h"

#include "app/BitmapFont.h"
#include "app/Material.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr unsigned char kLineBreak = '\n';
constexpr unsigned char kHighlightToggle = 8;
// Distance from a plain glyph to its highlighted twin: 128 codes are 8 of the font texture's 16
// rows, so the column stays the same.
constexpr int kHighlightCodes = 128;
constexpr int kGrid = 16;
constexpr uint32_t kIndicesPerGlyph = 6;
constexpr uint32_t kVerticesPerGlyph = 4;

// A label without metrics measures every glyph as nothing.
const BitmapFont kNoMetrics;

// The glyph a byte is drawn from: the space is glyph 0 and the control bytes wrap round to the top.
int GlyphCode(unsigned char c)
{
    return (c + 256 - 32) % 256;
}

float Advance(const BitmapFont& font, int code)
{
    return static_cast<float>(font.glyphWidths[static_cast<size_t>(code)]) +
           static_cast<float>(font.extraWidth);
}

// What a byte adds to a measured width; a code past the font's last glyph weighs only the spacing.
float MeasuredWidth(const BitmapFont& font, int code, float scale)
{
    // Codes outside the table do occur: byte 232 is glyph 200, which the highlight offset lifts to
    // 328, and WrapText can pass negative codes.
    const float advance = code >= 0 && code <= 255 ? Advance(font, code) : 0.0f;
    return (advance + font.spacing) * scale;
}

std::vector<std::string> SplitAtSpaces(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text)
    {
        if (c != ' ')
        {
            word += c;
            continue;
        }
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

void Grow(Vec3& minimum, Vec3& maximum, float px, float py)
{
    minimum.x = std::min(minimum.x, px);
    minimum.y = std::min(minimum.y, py);
    maximum.x = std::max(maximum.x, px);
    maximum.y = std::max(maximum.y, py);
}
} // namespace

TextLabel::TextLabel(GraphicsDevice* device, const Material* fontTexture, const BitmapFont* font,
                     const std::string& initialText, float atX, float atY, float initialScale,
                     bool initialHighlighted, int initialAlignment, unsigned initialVirtualWidth,
                     unsigned initialVirtualHeight)
    : virtualWidth(initialVirtualWidth), virtualHeight(initialVirtualHeight), scale(initialScale),
      alignment(initialAlignment), highlighted(initialHighlighted), fontTexture(fontTexture), font(font)
{
    // Layout reads the style members before it sets them, so the initializer list has to fill them
    // first. With an empty text they stay as they are and serve a later SetText.
    Layout(device, initialText, atX, atY, initialScale, initialHighlighted, initialAlignment,
           initialVirtualWidth, initialVirtualHeight);
}

float TextLabel::CellSize() const
{
    const float textureWidth = fontTexture ? static_cast<float>(fontTexture->GetTextureWidth()) : 0.0f;
    return textureWidth / kGrid;
}

void TextLabel::SetPosition(float atX, float atY, unsigned newVirtualWidth, unsigned newVirtualHeight)
{
    x = atX;
    y = atY;
    virtualWidth = newVirtualWidth;
    virtualHeight = newVirtualHeight;
    // Turns virtual coordinates, with y down from the top left, into a centred frame with y up.
    // The half glyph height matches the first line's top in Layout: at 1024 x 768, position (100,
    // 50), scale 1 and a cell of 16 give (-412, 326), and the quad's top, 8 higher, lies at 334 =
    // 384 - 50.
    const float tx = x - static_cast<float>(virtualWidth / 2);
    const float ty = static_cast<float>(virtualHeight / 2) - y - 0.5f * scale * CellSize();
    translation = MatrixTranslation(tx, ty, 1.0f);
}

void TextLabel::SetText(GraphicsDevice* device, const std::string& newText)
{
    Layout(device, newText, x, y, scale, highlighted, alignment, virtualWidth, virtualHeight);
}

void TextLabel::SetScale(GraphicsDevice* device, float newScale)
{
    // The new scale goes in as an argument and is not stored here: Layout compares it with the
    // member to decide whether to rebuild.
    Layout(device, text, x, y, newScale, highlighted, alignment, virtualWidth, virtualHeight);
}

void TextLabel::SetHighlighted(GraphicsDevice* device, bool newHighlighted)
{
    Layout(device, text, x, y, scale, newHighlighted, alignment, virtualWidth, virtualHeight);
}

void TextLabel::SetWrapWidth(GraphicsDevice* device, float width)
{
    wrapWidth = width;
    wrapEnabled = true;
    Layout(device, text, x, y, scale, highlighted, alignment, virtualWidth, virtualHeight);
}

void TextLabel::Layout(GraphicsDevice* device, const std::string& newText, float atX, float atY,
                       float newScale, bool newHighlighted, int newAlignment, unsigned newVirtualWidth,
                       unsigned newVirtualHeight)
{
    // Comes before both early returns so that an empty or unchanged text still moves.
    SetPosition(atX, atY, newVirtualWidth, newVirtualHeight);
    if (newText.empty())
    {
        // The buffers stay allocated, and a later text with the same glyph count is written into
        // them again.
        glyphCount = 0;
        text.clear();
        return;
    }
    if (newText == text && newScale == scale && newAlignment == alignment && newHighlighted == highlighted &&
        wrapEnabledAtLayout == wrapEnabled && vertexBuffer)
        return;

    wrapEnabledAtLayout = wrapEnabled;
    // Has to be stored before WrapText runs, which reads this member to choose the glyph widths it
    // measures.
    highlighted = newHighlighted;
    scale = newScale;
    alignment = newAlignment;
    // The first line's top follows the new scale at once, not only after the next move.
    SetPosition(atX, atY, newVirtualWidth, newVirtualHeight);
    const BitmapFont& metrics = font ? *font : kNoMetrics;
    const float textureWidth = fontTexture ? static_cast<float>(fontTexture->GetTextureWidth()) : 0.0f;
    const float perTexel = textureWidth > 0.0f ? 1.0f / textureWidth : 0.0f;
    const float cell = textureWidth / kGrid;
    const float lineHeight = metrics.lineHeight == -1.0f ? cell : metrics.lineHeight;
    text = newText;

    std::string laidOut = wrapEnabled ? WrapText(text, scale, wrapWidth) : text;
    // Cut after wrapping, so inserted breaks count too. 16384 glyphs have 65536 vertices, and the
    // last index, 65535, just fits 16 bits.
    if (laidOut.size() > static_cast<size_t>(kMaxGlyphs))
        laidOut.resize(kMaxGlyphs);
    glyphCount = static_cast<int>(laidOut.size());
    const auto glyphs = static_cast<uint32_t>(glyphCount);

    // The buffers fit the count exactly, so a shorter text replaces them too. Both are dropped
    // together because the index buffer is rebuilt below only when it is missing.
    if (glyphCount != bufferGlyphCapacity || !buffersAllocated)
    {
        vertexBuffer.Drop();
        indexBuffer.Drop();
        bufferGlyphCapacity = glyphCount;
        // The count can be 0 for a non-empty text: wrapping reduces "#abc" or a run of spaces to
        // nothing. The layout then ends without buffers.
        buffersAllocated = glyphs > 0 && device != nullptr &&
                           Succeeded(device->CreateVertexBuffer(
                               glyphs * kVerticesPerGlyph * sizeof(WidgetVertex), Usage::kWriteOnly,
                               kWidgetVertexFormat, MemoryPool::Managed, vertexBuffer.Receive()));
        if (!buffersAllocated)
            return;
    }

    const int codeOffset = highlighted ? kHighlightCodes : 0;
    std::vector<float> lineWidths;
    float width = 0.0f;
    const auto endLine = [&]
    {
        // Each glyph added its spacing, but none belongs after the last one: at scale 1, two
        // glyphs of 10 with spacing 2 sum to 24 and make a line of 22.
        if (width != 0.0f)
            width -= metrics.spacing * scale;
        lineWidths.push_back(width);
        width = 0.0f;
    };
    for (const char ch : laidOut)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (c == kLineBreak)
            endLine();
        else if (c != kHighlightToggle)
            width += MeasuredWidth(metrics, GlyphCode(c) + codeOffset, scale);
    }
    // The last line has no break to close it. This leaves one more width than there are breaks, so
    // lineStart finds an entry even after a break that ends the text.
    endLine();
    const auto lineStart = [&](size_t line)
    {
        if (alignment == kAlignRight)
            return -lineWidths[line];
        if (alignment == kAlignCentre)
            return -0.5f * lineWidths[line];
        return 0.0f;
    };

    uint8_t* bytes = nullptr;
    if (Failed(vertexBuffer->Lock(0, 0, &bytes, LockFlag::kNone)) || bytes == nullptr)
        return;
    auto* vertex = reinterpret_cast<WidgetVertex*>(bytes);
    const float glyphHeight = cell * scale;
    size_t line = 0;
    float penX = lineStart(0);
    float top = 0.5f * glyphHeight;
    boundsMin = boundsMax = {penX, top, 0.0f};
    bool inSpan = false;
    for (const char ch : laidOut)
    {
        const auto c = static_cast<unsigned char>(ch);
        const bool lineBreak = c == kLineBreak;
        if (c == kHighlightToggle)
            inSpan = !inSpan;
        // Breaks and span marks still get a quad, of no width, so the glyph count is the byte count.
        const bool noRoom = lineBreak || c == kHighlightToggle;
        const int glyph = GlyphCode(noRoom ? kLineBreak : c);
        const float advance = noRoom ? 0.0f : Advance(metrics, glyph);
        // 'A' is glyph 33, in row 2 and column 1; inside a highlighted span of a plain label it
        // becomes 161, in row 10 and the same column.
        const int code = noRoom ? 0 : glyph + codeOffset + (inSpan ? kHighlightCodes : 0);
        const auto row = static_cast<float>(code / kGrid);
        const auto column = static_cast<float>(code % kGrid);

        const float left = penX;
        const float right = penX + advance * scale;
        const float bottom = top - glyphHeight;
        // The texture span is as wide as the advance and centred in the cell. In a texture 256
        // wide, column 1 has its middle at texel 24, so an advance of 10 covers texels 19 to 29.
        const float middle = (column + 0.5f) / kGrid;
        const float uLeft = middle - 0.5f * advance * perTexel;
        const float uRight = middle + 0.5f * advance * perTexel;
        // One texel is left out at top and bottom so that filtering does not pick up neighbouring
        // rows: with cells of 16, row 2 spans texels 33 to 47, not 32 to 48.
        const float vTop = (row * cell + 1.0f) * perTexel;
        const float vBottom = (row + 1.0f) / kGrid - perTexel;
        vertex[0] = {left, top, 0.0f, kWidgetWhite, uLeft, vTop};
        vertex[1] = {right, top, 0.0f, kWidgetWhite, uRight, vTop};
        vertex[2] = {right, bottom, 0.0f, kWidgetWhite, uRight, vBottom};
        vertex[3] = {left, bottom, 0.0f, kWidgetWhite, uLeft, vBottom};
        for (uint32_t corner = 0; corner < kVerticesPerGlyph; ++corner)
            Grow(boundsMin, boundsMax, vertex[corner].x, vertex[corner].y);
        vertex += kVerticesPerGlyph;

        if (!noRoom)
            penX += (metrics.spacing + advance) * scale;
        if (lineBreak)
        {
            ++line;
            penX = lineStart(line);
            top -= lineHeight * scale;
        }
    }
    vertexBuffer->Unlock();

    // A buffer that was kept keeps its indices; they depend on the glyph count alone.
    if (indexBuffer || device == nullptr)
        return;
    if (Failed(device->CreateIndexBuffer(glyphs * kIndicesPerGlyph * sizeof(uint16_t), Usage::kWriteOnly,
                                         PixelFormat::Index16, MemoryPool::Managed, indexBuffer.Receive())))
        return;
    if (Failed(indexBuffer->Lock(0, 0, &bytes, LockFlag::kNone)) || bytes == nullptr)
        return;
    auto* index = reinterpret_cast<uint16_t*>(bytes);
    // Two triangles share the diagonal from corner 0 to corner 2: glyph 1 gets 4, 5, 6 and 4, 6,
    // 7.
    for (uint32_t k = 0; k < glyphs; ++k)
        for (const uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
            *index++ = static_cast<uint16_t>(kVerticesPerGlyph * k + corner);
    indexBuffer->Unlock();
}

std::string TextLabel::WrapText(const std::string& source, float wrapScale, float width) const
{
    const BitmapFont& metrics = font ? *font : kNoMetrics;
    const int codeOffset = highlighted ? kHighlightCodes : 0;
    const float spaceWidth = MeasuredWidth(metrics, 0, wrapScale);
    std::string cut = source.substr(0, source.find('#'));
    // A carriage return would otherwise glue a line break to its neighbours; line endings count once.
    std::erase(cut, '\r');
    const std::vector<std::string> tokens = SplitAtSpaces(cut);

    std::string result;
    float lineWidth = 0.0f;
    for (size_t k = 0; k < tokens.size(); ++k)
    {
        // Every line break stands as a word of its own.
        std::string spaced;
        for (const char c : tokens[k])
            spaced += c == '\n' ? std::string(" \n ") : std::string(1, c);
        for (const std::string& word : SplitAtSpaces(spaced))
        {
            if (word == "\n")
            {
                result += '\n';
                lineWidth = 0.0f;
                continue;
            }
            float wordWidth = k != 0 ? spaceWidth : 0.0f;
            for (const char c : word)
                if (static_cast<unsigned char>(c) != kHighlightToggle)
                    // Measured as signed bytes: outside the printable range only the spacing counts.
                    wordWidth +=
                        MeasuredWidth(metrics, static_cast<signed char>(c) - 32 + codeOffset, wrapScale);
            // From the second token on, a word's width includes a space, and lineWidth holds the
            // one written before it: two words of 30 with a space of 5 share a line from width 70
            // on.
            if (lineWidth + wordWidth <= width)
            {
                result += word;
                lineWidth += wordWidth;
            }
            else if (k != 0)
            {
                result += '\n' + word;
                lineWidth = wordWidth;
            }
            else
            {
                // Words of the first token get no break in front, so a first word that is too wide
                // overflows instead of leaving an empty line at the top.
                result += word;
                lineWidth += wordWidth;
            }
        }
        if (k + 1 < tokens.size())
        {
            result += ' ';
            lineWidth += spaceWidth;
        }
    }
    return result;
}

void TextLabel::Draw(GraphicsDevice* device, bool bindTexture) const
{
    if (device == nullptr || glyphCount < 1 || !vertexBuffer || !indexBuffer)
        return;
    const auto glyphs = static_cast<uint32_t>(glyphCount);
    device->SetVertexFormat(kWidgetVertexFormat);
    if (bindTexture)
        BindWidgetTexture(device, fontTexture);
    // The position goes in as the view matrix, which stays set on the device after the call.
    device->SetTransform(TransformType::View, translation);
    device->SetStreamSource(0, vertexBuffer.Get(), sizeof(WidgetVertex));
    device->SetIndices(indexBuffer.Get(), 0);
    device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, kVerticesPerGlyph * glyphs, 0, 2 * glyphs);
}

void TextLabel::Render(GraphicsDevice* device) const
{
    Draw(device, true);
}

void TextLabel::RenderWithBoundTexture(GraphicsDevice* device) const
{
    Draw(device, false);
}
