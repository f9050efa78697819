#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace formats
{
// Writes block-structured text data files ("[ITEM]", "<NAME>:Short Sword", "[/ITEM]").
// It refuses what the game's reader could not give back as written: a value, key or
// block name holding a separator (colon, tab, line break) or a comment sign "#", an empty
// value (runs of separators collapse), and names the reader would skip or cut short.
// A refused line is not written and the writer reports !Ok() from then on.
class BlockTextWriter
{
  public:
    enum class LineEnd
    {
        CrLf,
        Lf
    };
    explicit BlockTextWriter(LineEnd lineEnd = LineEnd::CrLf) : lineEnd(lineEnd) {}

    BlockTextWriter& Open(std::string_view name);
    BlockTextWriter& Close();
    BlockTextWriter& Value(std::string_view key, const std::vector<std::string>& values);
    template <typename... Args> BlockTextWriter& Line(std::string_view key, const Args&... values)
    {
        return Value(key, std::vector<std::string>{Text(values)...});
    }
    BlockTextWriter& Comment(std::string_view text);
    // A line written as given, for tests of malformed input; refused only for line breaks.
    BlockTextWriter& Raw(std::string_view line);

    bool Ok() const { return ok; }
    int Depth() const { return static_cast<int>(open.size()); }
    // The file's text; without the final line end when lastLineEnd is false.
    std::string Str(bool lastLineEnd = true) const;
    bool Save(const std::string& path, bool lastLineEnd = true) const;

    static bool IsWritableValue(std::string_view value);
    static bool IsWritableName(std::string_view name);

    static std::string Text(const std::string& s) { return s; }
    static std::string Text(std::string_view s) { return std::string(s); }
    static std::string Text(const char* s) { return s; }
    static std::string Text(int v) { return std::to_string(v); }
    static std::string Text(unsigned v) { return std::to_string(v); }
    static std::string Text(long v) { return std::to_string(v); }
    // Shortest text that reads back to the same float.
    static std::string Text(float v);
    static std::string Text(double v) { return Text(static_cast<float>(v)); }

  private:
    void Emit(std::string_view line);

    LineEnd lineEnd;
    std::string text;
    std::vector<std::string> open;
    bool ok = true;
};
} // namespace formats
