#pragma once

#include <cstdio>
#include <deque>
#include <string>

// The token queue every text reader fills: tokens are appended at the back in text order,
// taken from the front, and cleared by the caller before the next line.
using TokenQueue = std::deque<std::string>;

// Reads a text file line by line and cuts each line into tokens. The settings file, the
// block data files and the small text formats all go through it, so they share one set
// of separator and comment rules.
class TextFile
{
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens the name for binary reading (carriage returns stay in the lines).
    bool Open(const std::string& name);
    void Close();
    // True once a read has found nothing more to read; a TextFile without a file is at end.
    bool AtEnd();
    // One raw line without its terminator (line feed or zero byte).
    std::string ReadLine();
    // Appends the tokens of the next line that is not a comment line. separators is a
    // zero-ended set of characters; comment lines start with the comment character and
    // the rest of any other line is dropped from it on.
    void ReadTokens(TokenQueue& tokens, const char* separators, char comment);

    const std::string& Path() const { return path; }

private:
    bool atEnd = false;
    std::FILE* file = nullptr;
    std::string path;
};

void ClearTokens(TokenQueue& tokens);
// The tokenising of TextFile::ReadTokens applied to one string.
void SplitString(TokenQueue& tokens, std::string text, const char* separators, char comment);
