/*
 * Builds two small text tables in memory. The list writer's calls turn their arguments into text
 * fields and hand them to Emit, which checks each one, joins them with colons and appends a
 * finished line. A refusal leaves the text as it was and clears a flag that nothing here sets
 * again, so a chain of calls can be checked once at its end. The font metrics function stands
 * apart and keeps no state.
 */
#include "tools/formats/AnimationList.h"

#include "tools/formats/BlockTextWriter.h"

namespace formats
{
bool AnimationListWriter::IsWritableField(std::string_view field)
{
    return !field.empty() && field.find_first_of(":\t\r\n#") == std::string_view::npos;
}

void AnimationListWriter::Emit(const std::vector<std::string>& fields)
{
    // Built in a local string, so a bad field part way through leaves nothing half-written in the
    // text.
    std::string line;
    for (const std::string& field : fields)
    {
        if (!IsWritableField(field))
        {
            ok = false;
            return;
        }
        // Accepted fields are never empty, so an empty line means this is the first field: "Walk",
        // "0", "10", "1" become Walk:0:10:1.
        if (!line.empty())
            line += ':';
        line += field;
    }
    text += line + "\r\n";
}

AnimationListWriter& AnimationListWriter::Skinned(std::string_view name, std::string_view clipFile,
                                                  float speed)
{
    Emit({std::string(name), std::string(clipFile), BlockTextWriter::Text(speed)});
    return *this;
}

AnimationListWriter& AnimationListWriter::Animated(std::string_view name, int first, int last, float speed)
{
    Emit({std::string(name), std::to_string(first), std::to_string(last), BlockTextWriter::Text(speed)});
    return *this;
}

AnimationListWriter& AnimationListWriter::Key(std::string_view animation, float frame,
                                              std::string_view keyName)
{
    // The literal marker itself holds no separator, so it passes the field check.
    Emit({"<KEY>", std::string(animation), BlockTextWriter::Text(frame), std::string(keyName)});
    return *this;
}

AnimationListWriter& AnimationListWriter::Comment(std::string_view text_)
{
    // A line break would end the comment and leave its rest standing as a line of its own.
    if (text_.find_first_of("\r\n") != std::string_view::npos)
    {
        ok = false;
        return *this;
    }
    text += "#" + std::string(text_) + "\r\n";
    return *this;
}

std::string WriteFontMetrics(const std::vector<unsigned>& glyphWidths)
{
    std::string text;
    // Widths past index 255 are ignored, and {0, 7} yields only "[Char 1]" and "1=7".
    for (std::size_t i = 0; i < glyphWidths.size() && i < 256; ++i)
    {
        if (glyphWidths[i] == 0)
            continue;
        text += "[Char " + std::to_string(i) + "]\r\n";
        text += std::to_string(i) + "=" + std::to_string(glyphWidths[i]) + "\r\n";
    }
    return text;
}
} // namespace formats
