/*
 * Turns the named lines of a parsed data block into typed fields, lists and vectors. The
 * single-value readers go through FirstValue and FindKeyLine to the first line with enough values,
 * convert its text and write the field; if no such line exists the field keeps what the caller put
 * there, so defaults must be set beforehand. Lines that are too short, out of range or name a
 * refused path are noted in an optional DataReadLog, which reports them together when it is
 * destroyed.
 */
#include "data/KeyLines.h"

#include "app/DataFile.h"
#include "app/StringUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <cmath>
#include <limits>

#include <cstdlib>

DataReadLog::~DataReadLog()
{
    if (count > 0)
        LogLine(Summary());
}

// Only the first text is kept, while every call is counted, so a badly broken file still gives one
// log line.
void DataReadLog::Note(std::string text)
{
    if (count++ == 0)
        firstNote = std::move(text);
}

void DataReadLog::ShortLine(const DataBlock& line, std::size_t valuesNeeded)
{
    Note("<" + line.name + "> has " + std::to_string(line.values.size()) + " values, needs " +
         std::to_string(valuesNeeded));
}

void DataReadLog::UnknownName(const std::string& key, const std::string& word)
{
    Note("<" + key + "> names no known \"" + word + "\"");
}

void DataReadLog::UnsafePath(const std::string& key, const std::string& name)
{
    Note("<" + key + "> names \"" + name + "\" outside the program folder");
}

void DataReadLog::OutOfRange(const std::string& key, const std::string& value)
{
    Note("<" + key + "> " + value + " is out of range");
}

std::string DataReadLog::Summary() const
{
    if (count == 0)
        return {};
    return fileName + ": " + std::to_string(count) + " line(s) skipped, the first: " + firstNote;
}

// The pointers lead into the block's own children, so they last only as long as the block is
// neither changed nor destroyed.
std::vector<const DataBlock*> KeyLines(const DataBlock& block, const std::string& key,
                                       std::size_t valuesNeeded, DataReadLog* log)
{
    std::vector<const DataBlock*> lines;
    for (const DataBlock& child : block.children)
    {
        if (child.name != key)
            continue;
        if (child.values.size() < valuesNeeded)
        {
            if (log)
                log->ShortLine(child, valuesNeeded);
            continue;
        }
        lines.push_back(&child);
    }
    return lines;
}

// Short lines before the match are logged and passed over; lines after it are not looked at, so
// the first usable duplicate wins.
const DataBlock* FindKeyLine(const DataBlock& block, const std::string& key, std::size_t valuesNeeded,
                             DataReadLog* log)
{
    for (const DataBlock& child : block.children)
    {
        if (child.name != key)
            continue;
        if (child.values.size() >= valuesNeeded)
            return &child;
        if (log)
            log->ShortLine(child, valuesNeeded);
    }
    return nullptr;
}

int32_t ReadInt(const std::string& text)
{
    return StringToInt(text);
}

// strtof rather than atof: out-of-range text saturates instead of narrowing a double past what a float holds.
float ReadFloat(const std::string& text)
{
    // Text that does not start with a number gives 0.
    return std::strtof(text.c_str(), nullptr);
}

// Only the number 1 counts as true; 2 or the word "true" does not.
bool ReadFlag(const std::string& text)
{
    return ReadInt(text) == 1;
}

// Compares without regard to case and returns the first matching index, or -1 if there is none.
int32_t MatchKeyword(const std::string& word, const std::string_view* table, std::size_t count)
{
    const std::string upper = StringToUpper(word);
    for (std::size_t i = 0; i < count; ++i)
        if (StringToUpper(std::string(table[i])) == upper)
            return static_cast<int32_t>(i);
    return -1;
}

// Casting a float outside the integer range is undefined, so those cases are settled first; within
// it -2.9 becomes -2.
int32_t TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // 2^31 is the first float past the range; every float below it truncates into range.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t AddClamped(int32_t a, int32_t b)
{
    // Summed in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 is then cut back
    // to 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

bool IsUsableDataPath(const std::string& key, const std::string& name, DataReadLog* log)
{
    if (IsSafeDataName(name))
        return true;
    // An empty name is not logged, as it names no file to complain about.
    if (log && !name.empty())
        log->UnsafePath(key, name);
    return false;
}

// A refused name comes back as an empty string, so callers can treat it like a path that was not
// given.
std::string DataPathValue(const std::string& key, const std::string& name, DataReadLog* log)
{
    return IsUsableDataPath(key, name, log) ? name : std::string();
}

// The result points into the block and is null when no line has a value.
const std::string* FirstValue(const DataBlock& block, const std::string& key, DataReadLog* log)
{
    const DataBlock* line = FindKeyLine(block, key, 1, log);
    return line ? &line->values[0] : nullptr;
}

void ReadIntKey(const DataBlock& block, const std::string& key, DataReadLog* log, int32_t& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = ReadInt(*v);
}

void ReadFloatKey(const DataBlock& block, const std::string& key, DataReadLog* log, float& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = ReadFloat(*v);
}

void ReadFloatKeyWithin(const DataBlock& block, const std::string& key, float low, float high,
                        DataReadLog* log, float& field)
{
    const std::string* v = FirstValue(block, key, log);
    if (!v)
        return;
    const float value = ReadFloat(*v);
    // Both ends are allowed. A value that is not a number fails both comparisons and is logged
    // like 1.5 for a range of 0 to 1, leaving the field alone.
    if (value >= low && value <= high)
        field = value;
    else if (log)
        log->OutOfRange(key, *v);
}

void ReadFlagKey(const DataBlock& block, const std::string& key, DataReadLog* log, bool& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = ReadFlag(*v);
}

void ReadTextKey(const DataBlock& block, const std::string& key, DataReadLog* log, std::string& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = *v;
}

void ReadPathKey(const DataBlock& block, const std::string& key, DataReadLog* log, std::string& field)
{
    // If the first line's path is refused, later lines with the same key are not tried.
    if (const std::string* v = FirstValue(block, key, log))
        if (IsUsableDataPath(key, *v, log))
            field = *v;
}

void ReadKeywordKey(const DataBlock& block, const std::string& key, const std::string_view* table,
                    std::size_t count, DataReadLog* log, int32_t& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        if (const int32_t match = MatchKeyword(*v, table, count); match >= 0)
            field = match;
}

std::vector<std::string> EveryValue(const DataBlock& block, const std::string& key, bool paths,
                                    DataReadLog* log)
{
    std::vector<std::string> values;
    for (const DataBlock* line : KeyLines(block, key, 1, log))
        if (!paths || IsUsableDataPath(key, line->values[0], log))
            values.push_back(line->values[0]);
    return values;
}

// The caller must make sure that three values exist from first on, for instance through
// valuesNeeded; nothing is checked here.
Vec3 ReadVector(const std::vector<std::string>& values, std::size_t first)
{
    return Vec3(ReadFloat(values[first]), ReadFloat(values[first + 1]), ReadFloat(values[first + 2]));
}
