#pragma once

#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DataBlock;

// How every template reader of the game data takes values off its key lines.
//
// A line that has fewer values than its key reads (or a block where a key line was expected) is skipped as if
// it were not there: nothing is ever read past the end of a line, and a key read once takes its first line
// that is whole. Skipped lines, and names the tables do not know where the reader has no fixed default for
// them, are noted in the file's DataReadLog, which says so once when the file is done.

// The notes of one data file. It writes a single line to the error stream when it is destroyed, if anything
// was noted, so a file full of bad lines is one complaint, not hundreds.
class DataReadLog
{
  public:
    explicit DataReadLog(std::string fileName) : fileName(std::move(fileName)) {}
    ~DataReadLog();
    DataReadLog(const DataReadLog&) = delete;
    DataReadLog& operator=(const DataReadLog&) = delete;

    void ShortLine(const DataBlock& line, std::size_t valuesNeeded);
    void UnknownName(const std::string& key, const std::string& word);
    // A file name that is absolute or climbs with "..": it could only reach outside the program folder.
    void UnsafePath(const std::string& key, const std::string& name);
    void OutOfRange(const std::string& key, const std::string& value);

    int Count() const { return count; }
    // The first note, for the one line written at the end; empty when nothing was noted.
    const std::string& FirstNote() const { return firstNote; }
    // The line the destructor writes; empty when nothing was noted.
    std::string Summary() const;

  private:
    void Note(std::string text);

    std::string fileName;
    std::string firstNote;
    int count = 0;
};

// The first key line of that name that has at least `valuesNeeded` values; shorter ones are noted in the log
// (which may be null) and passed over. Null when there is none.
const DataBlock* FindKeyLine(const DataBlock& block, const std::string& key, std::size_t valuesNeeded,
                             DataReadLog* log);
// Every whole key line of that name, in file order; short ones are noted and left out.
std::vector<const DataBlock*> KeyLines(const DataBlock& block, const std::string& key,
                                       std::size_t valuesNeeded, DataReadLog* log);

// The C library's readings: leading blanks and a sign allowed, reading stops at the first character that does
// not fit, text without a number gives 0.
int32_t ReadInt(const std::string& text);
float ReadFloat(const std::string& text);
// A flag is set exactly when its integer is 1.
bool ReadFlag(const std::string& text);

// A float truncated toward zero, as the readers scale their numbers; a value beyond the int32 range saturates
// and NaN gives 0, so no file can make a conversion undefined.
int32_t TruncateToInt(float value);
// The integer as a float times the factor, truncated toward zero (saturating).
inline int32_t ScaleInt(int32_t value, float factor)
{
    return TruncateToInt(static_cast<float>(value) * factor);
}
// a + b, held to the int32 range.
int32_t AddClamped(int32_t a, int32_t b);

// A file name read from a data file (model, icon, sound, particle), through the one path service: the name
// as written when it is safe, "" (as if the key were missing) when it is absolute or climbs with "..", which
// is noted in the log.
std::string DataPathValue(const std::string& key, const std::string& name, DataReadLog* log);
// The same test as a yes or no, noting a refused name.
bool IsUsableDataPath(const std::string& key, const std::string& name, DataReadLog* log);

// The index of the word in a keyword table after upper-casing the word (and the table's entry, for tables not
// written in capitals); -1 when it matches none. No trimming, no abbreviations.
int32_t MatchKeyword(const std::string& word, const std::string_view* table, std::size_t count);
template <std::size_t N> int32_t MatchKeyword(const std::string& word, const std::string_view (&table)[N])
{
    return MatchKeyword(word, table, N);
}

// The key readers every reader of a data file uses on top of the rule above.

// The first value of the first whole line of the key, or null.
const std::string* FirstValue(const DataBlock& block, const std::string& key, DataReadLog* log);

// Each sets the field from the first whole line of the key and leaves it alone when there is none.
void ReadIntKey(const DataBlock& block, const std::string& key, DataReadLog* log, int32_t& field);
void ReadFloatKey(const DataBlock& block, const std::string& key, DataReadLog* log, float& field);
// As ReadFloatKey; a value outside low to high (or no number at all) is skipped and noted, and the field
// keeps what it had.
void ReadFloatKeyWithin(const DataBlock& block, const std::string& key, float low, float high,
                        DataReadLog* log, float& field);
void ReadFlagKey(const DataBlock& block, const std::string& key, DataReadLog* log, bool& field);
void ReadTextKey(const DataBlock& block, const std::string& key, DataReadLog* log, std::string& field);
// A file name: an unsafe one leaves the field as if the key were missing.
void ReadPathKey(const DataBlock& block, const std::string& key, DataReadLog* log, std::string& field);
// A keyword: a word the table does not know leaves the field.
void ReadKeywordKey(const DataBlock& block, const std::string& key, const std::string_view* table,
                    std::size_t count, DataReadLog* log, int32_t& field);

// The first value of every whole line of the key, in file order; with `paths`, unsafe names are left out.
std::vector<std::string> EveryValue(const DataBlock& block, const std::string& key, bool paths,
                                    DataReadLog* log);

// Three numbers of a line from `first` on as a vector; the caller has checked the line holds them.
Vec3 ReadVector(const std::vector<std::string>& values, std::size_t first);
