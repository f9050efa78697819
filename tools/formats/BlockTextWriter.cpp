/*
 * Builds an indented text of nested blocks line by line and can save it. The stack of open names
 * drives both the tabs before a line and the name that Close writes, so callers never repeat a
 * name. Calls return the writer for chaining; after a refused call later good ones still add their
 * lines, but Save no longer writes a file.
 */
#include "tools/formats/BlockTextWriter.h"

#include "tools/formats/FileOutput.h"

#include <charconv>
#include <system_error>

namespace formats
{
namespace
{
bool HasReservedCharacter(std::string_view s)
{
    return s.find_first_of(":\t\r\n#") != std::string_view::npos;
}
} // namespace

bool BlockTextWriter::IsWritableValue(std::string_view value)
{
    // Brackets are allowed in values and barred only from names.
    return !value.empty() && !HasReservedCharacter(value);
}

bool BlockTextWriter::IsWritableName(std::string_view name)
{
    // The reader needs a first token longer than two characters, so "<>" and "[]" would vanish;
    // a bracket inside a name would end it early.
    return !name.empty() && !HasReservedCharacter(name) &&
           name.find_first_of("<>[]") == std::string_view::npos && name.front() != ' ' && name.front() != '/';
}

std::string BlockTextWriter::Text(float v)
{
    char buffer[32];
    // to_chars ignores the locale, so the decimal sign is a point everywhere: 1.5f gives "1.5" and
    // 2.0f gives "2". It adds no terminating zero, hence the end pointer below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

void BlockTextWriter::Emit(std::string_view line)
{
    text.append(open.size(), '\t');
    text.append(line);
    text.append(lineEnd == LineEnd::CrLf ? "\r\n" : "\n");
}

BlockTextWriter& BlockTextWriter::Open(std::string_view name)
{
    if (!IsWritableName(name))
    {
        ok = false;
        return *this;
    }
    Emit("[" + std::string(name) + "]");
    // Pushed after the heading is written, so the heading keeps the parent's depth and the
    // contents sit one tab deeper.
    open.emplace_back(name);
    return *this;
}

BlockTextWriter& BlockTextWriter::Close()
{
    if (open.empty())
    {
        ok = false;
        return *this;
    }
    // Copied because the pop destroys the stored name. Popping before Emit puts the closing line
    // at the depth of its heading.
    const std::string name = open.back();
    open.pop_back();
    Emit("[/" + name + "]");
    return *this;
}

BlockTextWriter& BlockTextWriter::Value(std::string_view key, const std::vector<std::string>& values)
{
    if (!IsWritableName(key))
    {
        ok = false;
        return *this;
    }
    // With no values the line is the bracketed key alone; SIZE with "1" and "2" gives <SIZE>:1:2.
    std::string line = "<" + std::string(key) + ">";
    for (const std::string& value : values)
    {
        if (!IsWritableValue(value))
        {
            ok = false;
            return *this;
        }
        line += ':';
        line += value;
    }
    Emit(line);
    return *this;
}

BlockTextWriter& BlockTextWriter::Comment(std::string_view comment)
{
    if (comment.find_first_of("\r\n") != std::string_view::npos)
    {
        ok = false;
        return *this;
    }
    // Goes around Emit, so a comment starts at column zero at any depth, as a raw line does.
    text.append("#");
    text.append(comment);
    text.append(lineEnd == LineEnd::CrLf ? "\r\n" : "\n");
    return *this;
}

BlockTextWriter& BlockTextWriter::Raw(std::string_view line)
{
    if (line.find_first_of("\r\n") != std::string_view::npos)
    {
        ok = false;
        return *this;
    }
    text.append(line);
    text.append(lineEnd == LineEnd::CrLf ? "\r\n" : "\n");
    return *this;
}

std::string BlockTextWriter::Str(bool lastLineEnd) const
{
    if (lastLineEnd || text.empty())
        return text;
    // Whatever is appended finishes with a line end, so text that is not empty has one to cut.
    std::string cut = text;
    cut.pop_back();
    if (!cut.empty() && cut.back() == '\r' && lineEnd == LineEnd::CrLf)
        cut.pop_back();
    return cut;
}

bool BlockTextWriter::Save(const std::string& path, bool lastLineEnd) const
{
    // ok is tested first, so a writer that refused something leaves an existing file untouched.
    return ok && SaveText(path, Str(lastLineEnd));
}
} // namespace formats
