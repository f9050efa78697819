/*
 * Loads a whole file into memory and hands it out line by line, either as text or cut into tokens.
 * After Open, each read moves position past one line, and the end shows only once a read finds
 * nothing, so callers check AtEnd after reading. The view-returning methods point into the loaded
 * text, so their results die with the next Open or Close. All splitting, including the free
 * functions for loose strings, ends up in SplitBy.
 */
#include "app/TextFile.h"

#include "platform/core/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
// Cuts text at the characters the 256-entry table marks.
void SplitWith(std::vector<std::string_view>& tokens, std::string_view text, const bool* isSeparator,
               char comment);
} // namespace

TextFile::~TextFile()
{
    Close();
}

bool TextFile::Open(const std::string& name)
{
    // Empties the old text first, since the loop below appends. If the open then fails, the object
    // stays closed and AtEnd reports true.
    Close();
    std::FILE* file = OpenGameFile(name, "rb");
    if (!file)
        return false;
    // One read of the whole text: the lines are then cut in memory.
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    path = name;
    isOpen = true;
    atEnd = false;
    readPastEnd = false;
    position = 0;
    return true;
}

void TextFile::Close()
{
    isOpen = false;
    text.clear();
    // clear alone usually keeps the capacity, so this asks for the memory back.
    text.shrink_to_fit();
    position = 0;
}

bool TextFile::AtEnd()
{
    if (!isOpen)
        atEnd = true;
    return atEnd;
}

// The file is opened as binary, so a carriage return before the line feed stays at the end of the
// line unless the caller splits on it.
std::string_view TextFile::ReadLineView()
{
    if (!isOpen || readPastEnd)
    {
        atEnd = true;
        return {};
    }
    const char* begin = text.data() + position;
    const size_t left = text.size() - position;
    const char* feed = static_cast<const char*>(std::memchr(begin, '\n', left));
    const size_t span = feed ? static_cast<size_t>(feed - begin) : left;
    // A zero byte ends a line too.
    const char* zero = static_cast<const char*>(std::memchr(begin, '\0', span));
    // The zero is sought only before the line feed, so the earlier of the two wins: "ab", zero,
    // "cd", line feed reads as "ab" and then "cd".
    if (zero || feed)
    {
        const size_t length = zero ? static_cast<size_t>(zero - begin) : span;
        position += length + 1;
        return std::string_view(begin, length);
    }
    // A last line that lacks its line feed is still a line (hand-edited files often end
    // that way); only a read that finds nothing at all means the end.
    position = text.size();
    // Kept apart from atEnd so that the last line still counts. For "a\nb" the second read returns
    // "b" with atEnd false, and the third sets it.
    readPastEnd = true;
    if (left == 0)
        atEnd = true;
    return std::string_view(begin, left);
}

std::string TextFile::ReadLine()
{
    return std::string(ReadLineView());
}

bool TextFile::NextContentLine(std::string_view& line, char comment)
{
    if (!isOpen || atEnd || readPastEnd)
    {
        atEnd = true;
        return false;
    }
    line = ReadLineView();
    // Skips a line only when the comment character is its very first. A blank line ends the loop
    // and is returned as content with no tokens; the empty view at the end of the file stops it
    // too.
    while (!line.empty() && line[0] == comment)
        line = ReadLineView();
    return !atEnd;
}

// Appends to the queue without clearing it, and adds nothing at the end of the file.
void TextFile::ReadTokens(TokenQueue& tokens, const char* separators, char comment)
{
    std::string_view line;
    if (!NextContentLine(line, comment))
        return;
    SplitString(tokens, std::string(line), separators, comment);
}

void TextFile::ReadTokenViews(std::vector<std::string_view>& tokens, const char* separators, char comment)
{
    // Cleared even at the end of the file, so an empty result may also be a blank line; AtEnd
    // tells them apart.
    tokens.clear();
    std::string_view line;
    if (!NextContentLine(line, comment))
        return;
    const std::string_view wanted = separators ? std::string_view(separators) : std::string_view();
    // The table is kept between calls and rebuilt only when the separator text differs, compared
    // by content and not by pointer.
    if (wanted != tableSeparators)
    {
        tableSeparators.assign(wanted);
        // Old marks must go first, or the previous separators would go on cutting.
        std::fill(std::begin(separatorTable), std::end(separatorTable), false);
        for (const char c : wanted)
            separatorTable[static_cast<unsigned char>(c)] = true;
    }
    SplitWith(tokens, line, separatorTable, comment);
}

void ClearTokens(TokenQueue& tokens)
{
    tokens.clear();
}

namespace
{

struct SeparatorSet
{
    // Null or empty separators mark nothing, so the text up to the comment becomes a single token.
    explicit SeparatorSet(const char* separators)
    {
        if (separators)
            for (const char* s = separators; *s; ++s)
                is[static_cast<unsigned char>(*s)] = true;
    }
    bool is[256] = {};
};

template <class Emit> void SplitBy(std::string_view text, const bool* isSeparator, char comment, Emit emit)
{
    // Here the comment character cuts anywhere in the text. With comma and space as separators and
    // ';' as comment, "a, b;c" shrinks to "a, b" and yields "a" and "b".
    const size_t cut = text.find(comment);
    if (cut != std::string_view::npos)
        text = text.substr(0, cut);
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        // A run of separators is skipped as one, so no empty tokens arise between them.
        while (i < n && isSeparator[static_cast<unsigned char>(text[i])])
            ++i;
        const size_t start = i;
        while (i < n && !isSeparator[static_cast<unsigned char>(text[i])])
            ++i;
        // Trailing separators leave i equal to start, and nothing is emitted.
        if (i > start)
            emit(text.substr(start, i - start));
    }
}

template <class Emit> void Split(std::string_view text, const char* separators, char comment, Emit emit)
{
    // Builds a fresh table on every call; SplitWith takes a ready one instead.
    const SeparatorSet set(separators);
    SplitBy(text, set.is, comment, emit);
}

void SplitWith(std::vector<std::string_view>& tokens, std::string_view text, const bool* isSeparator,
               char comment)
{
    SplitBy(text, isSeparator, comment, [&](std::string_view token) { tokens.push_back(token); });
}

} // namespace

void SplitString(TokenQueue& tokens, std::string text, const char* separators, char comment)
{
    Split(text, separators, comment, [&](std::string_view token) { tokens.emplace_back(token); });
}

// The views point into the caller's characters, which must outlive them. Tokens are appended to
// what the vector already holds.
void SplitStringViews(std::vector<std::string_view>& tokens, std::string_view text, const char* separators,
                      char comment)
{
    Split(text, separators, comment, [&](std::string_view token) { tokens.push_back(token); });
}
