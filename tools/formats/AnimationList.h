#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace formats
{
// "animation.dat": one animation per line, skinned (NAME:CLIP:SPEED) or animated
// (NAME:FIRST:LAST:SPEED), and key lines ("<KEY>":ANIMATION:FRAME:KEY NAME). Every line
// ends with a line break, since the reader drops a last line without one. A field the
// reader would split or cut (a colon, tab, line break or "#", or an empty field) is
// refused: the line is not written and Ok() is false from then on.
class AnimationListWriter
{
  public:
    AnimationListWriter& Skinned(std::string_view name, std::string_view clipFile, float speed);
    AnimationListWriter& Animated(std::string_view name, int first, int last, float speed);
    AnimationListWriter& Key(std::string_view animation, float frame, std::string_view keyName);
    AnimationListWriter& Comment(std::string_view text);

    bool Ok() const { return ok; }
    const std::string& Str() const { return text; }

    static bool IsWritableField(std::string_view field);

  private:
    void Emit(const std::vector<std::string>& fields);

    std::string text;
    bool ok = true;
};

// "FONT/font.ini": one "index=width" line per glyph index that has a width, under a
// "[Char" heading per entry the way the metrics reader skips them.
std::string WriteFontMetrics(const std::vector<unsigned>& glyphWidths);
} // namespace formats
