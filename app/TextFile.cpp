#include "app/TextFile.h"

#include "platform/core/Paths.h"

#include <cstddef>
#include <cstring>

TextFile::~TextFile() { Close(); }

bool TextFile::Open(const std::string& name)
{
    Close();
    file = OpenGameFile(name, "rb");
    if (!file)
        return false;
    path = name;
    atEnd = false;
    return true;
}

void TextFile::Close()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

bool TextFile::AtEnd()
{
    if (!file)
        atEnd = true;
    return atEnd;
}

std::string TextFile::ReadLine()
{
    std::string line;
    if (!file || std::feof(file))
    {
        atEnd = true;
        return line;
    }
    for (;;)
    {
        const int c = getc_unlocked(file);
        if (c == EOF)
        {
            // A last line that lacks its line feed is still a line (hand-edited files often
            // end that way); only a read that finds nothing at all means the end.
            if (line.empty())
                atEnd = true;
            break;
        }
        if (c == 0 || c == '\n')
            break;
        line += static_cast<char>(c);
    }
    return line;
}

void TextFile::ReadTokens(TokenQueue& tokens, const char* separators, char comment)
{
    if (!file || atEnd || std::feof(file))
    {
        atEnd = true;
        return;
    }
    std::string line = ReadLine();
    while (!line.empty() && line[0] == comment)
        line = ReadLine();
    if (atEnd)
        return;
    SplitString(tokens, std::move(line), separators, comment);
}

void ClearTokens(TokenQueue& tokens) { tokens.clear(); }

void SplitString(TokenQueue& tokens, std::string text, const char* separators, char comment)
{
    const size_t cut = text.find(comment);
    if (cut != std::string::npos)
        text.resize(cut);
    bool isSeparator[256] = {};
    if (separators)
        for (const char* s = separators; *s; ++s)
            isSeparator[static_cast<unsigned char>(*s)] = true;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        while (i < n && isSeparator[static_cast<unsigned char>(text[i])])
            ++i;
        const size_t start = i;
        while (i < n && !isSeparator[static_cast<unsigned char>(text[i])])
            ++i;
        if (i > start)
            tokens.emplace_back(text, start, i - start);
    }
}
