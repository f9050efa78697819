#pragma once

#include <array>
#include <cstdint>
#include <string>

// The glyph metrics of the game's one bitmap font. Glyph indexes, not character codes: the
// text layout looks a character up at its code minus 32 (plus 128 in highlighted text).
// A plain record: owners set the three drawing values directly after loading.
struct BitmapFont
{
    std::array<uint32_t, 256> glyphWidths{};
    // Added to every glyph's advance.
    float spacing = 0.0f;
    // Added to every glyph's width.
    int32_t extraWidth = 0;
    // -1: the layout takes one sixteenth of the font image's width.
    float lineHeight = -1.0f;

    BitmapFont& LoadMetrics(std::string fileName);
};
