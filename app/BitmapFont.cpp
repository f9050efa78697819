/*
 * Resets a font's metrics to their defaults, then fills its glyph widths from index and width
 * pairs in a text file, so drawing values set before LoadMetrics are lost even when the file is
 * missing.
 */
#include "app/BitmapFont.h"

#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "app/TextFile.h"

BitmapFont& BitmapFont::LoadMetrics(std::string fileName)
{
    spacing = 0.0f;
    extraWidth = 0;
    lineHeight = -1.0f;
    glyphWidths.fill(0);
    if (!FileExists(fileName))
        return *this;

    TextFile file;
    if (!file.Open(fileName))
        return *this;
    TokenQueue tokens;
    for (;;)
    {
        file.ReadTokens(tokens, " \t\n\r:=", '#');
        if (file.AtEnd())
            break;
        if (!tokens.empty() && tokens.front() != "[Char")
        {
            const int32_t index = StringToInt(tokens[0]);
            // Tokens 65 and 12 set glyphWidths[65] to 12; if an index is repeated, the last width
            // stays.
            if (tokens.size() >= 2 && index >= 0 && index <= 255)
            {
                // A negative width would wrap to a huge advance; no glyph is narrower than nothing.
                const int32_t glyphWidth = StringToInt(tokens[1]);
                glyphWidths[static_cast<size_t>(index)] =
                    glyphWidth < 0 ? 0u : static_cast<uint32_t>(glyphWidth);
            }
        }
        ClearTokens(tokens);
    }
    file.Close();
    return *this;
}
