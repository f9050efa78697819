#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The token queue every text reader fills: tokens are appended at the back in text order,
// taken from the front, and cleared by the caller before the next line.
using TokenQueue = std::deque<std::string>;

// Reads a text file line by line and cuts each line into tokens. The settings file, the
// block data files and the small text formats all go through it, so they share one set
// of separator and comment rules. The file is read whole when opened; lines and tokens
// can be had as views into it, for readers that only look at most of what they read.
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
    // The same line as a view into the file's text, valid while the file stays open.
    std::string_view ReadLineView();
    // Appends the tokens of the next line that is not a comment line. separators is a
    // zero-ended set of characters; comment lines start with the comment character and
    // the rest of any other line is dropped from it on.
    void ReadTokens(TokenQueue& tokens, const char* separators, char comment);
    // The same tokens as views into the file's text (cleared first).
    void ReadTokenViews(std::vector<std::string_view>& tokens, const char* separators, char comment);

    const std::string& Path() const { return path; }

  private:
    // The next line that is not a comment line; false at the end.
    bool NextContentLine(std::string_view& line, char comment);

    bool atEnd = false;
    bool isOpen = false;
    bool readPastEnd = false; // a read has run into the end of the text
    std::string text;
    size_t position = 0;
    std::string path;
    // The separator table of the last ReadTokenViews, kept while the set stays the same.
    std::string tableSeparators;
    bool separatorTable[256] = {};
};

void ClearTokens(TokenQueue& tokens);
// The tokenising of TextFile::ReadTokens applied to one string.
void SplitString(TokenQueue& tokens, std::string text, const char* separators, char comment);
// The same cut as views into text (appended).
void SplitStringViews(std::vector<std::string_view>& tokens, std::string_view text, const char* separators,
                      char comment);
