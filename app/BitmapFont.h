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

// What the game's screens and windows lay their texts out with. Every user of "FONT/font.ini" shares one
// font entry, so the metrics one of them sets hold for all: every screen sets the line height, the menus'
// manager, the loading screen and the in-game interface the spacing and extra width as well.
inline constexpr float kInterfaceLineHeight = 24.0f;
inline constexpr float kInterfaceSpacing = -4.0f;
inline constexpr int32_t kInterfaceExtraWidth = 4;

// All three of them, as the menus' manager, the loading screen and the in-game interface set them.
inline void SetInterfaceMetrics(BitmapFont& font)
{
    font.lineHeight = kInterfaceLineHeight;
    font.spacing = kInterfaceSpacing;
    font.extraWidth = kInterfaceExtraWidth;
}
