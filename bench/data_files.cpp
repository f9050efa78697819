// How fast a block data file of game-table size is read into its tree.
#include "app/DataFile.h"
#include "app/TextFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace
{
// About 1 MB of item-table-like text: blocks with keyed values, a nested block each,
// comments and blank lines.
std::string GenerateTable(size_t targetBytes)
{
    std::string text = "# generated item table\n<VERSION>:1\n\n";
    // The size is tested only between items, so the last item is written whole and the text ends
    // up to one item past the target.
    for (int i = 0; text.size() < targetBytes; ++i)
    {
        const std::string n = std::to_string(i);
        text += "[ITEM]\n";
        text += "\t<NAME>:Item number " + n + "\n";
        text += "\t<TYPE>:SWORD\n";
        // The remainders vary the numbers from item to item while keeping the text the same on
        // each run: item 40 gets 6:22.
        text += "\t<DAMAGE>:" + std::to_string(i % 17) + ":" + std::to_string(i % 23 + 5) + "\n";
        text += "\t<MODEL>:ITEMS\\sword" + n + ".mdl\n";
        text += "\t<ICON>:ICONS/sword" + n + ".png\n";
        text += "\t# tuning note\n";
        text += "\t<EFFECT>:FIRE:3:0:10\n\t<EFFECT>:STRENGTH:2:0:0\n";
        text += "\t[REQUIREMENTS]\n\t\t<LEVEL>:" + std::to_string(i % 50) +
                "\n\t\t<STRENGTH>:12\n\t[/REQUIREMENTS]\n";
        text += "[/ITEM]\n\n";
    }
    return text;
}

// A generated table in a temporary file that lives as long as this object. The benchmarks hold it
// in a static, so the file is written once and removed at program exit.
struct GeneratedFile
{
    explicit GeneratedFile(size_t bytes)
    {
        // A writable array, because mkstemp replaces the X's in place; the path is therefore
        // copied only after the call.
        char name[] = "/tmp/datafile-bench-XXXXXX";
        const int fd = ::mkstemp(name);
        path = name;
        const std::string text = GenerateTable(bytes);
        size = text.size();
        if (fd >= 0)
        {
            const ssize_t written = ::write(fd, text.data(), text.size());
            (void)written;
            ::close(fd);
        }
    }
    ~GeneratedFile() { std::remove(path.c_str()); }
    std::string path;
    size_t size = 0;
};

void BM_ParseOneMegabyteDataFile(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the file is made on the first call only, before the timed loop.
    static const GeneratedFile file(1 << 20);
    int blocks = 0;
    for (auto _ : state)
    {
        // Built and destroyed inside the iteration, so the time covers freeing the tree as well as
        // reading it.
        const DataFile data(file.path);
        blocks = data.CountBlocks("ITEM");
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
    state.counters["items"] = blocks;
}
BENCHMARK(BM_ParseOneMegabyteDataFile)->Unit(benchmark::kMillisecond);

// Reads the same kind of file through TextFile alone, without building a tree, so the difference
// from the parse benchmark shows roughly what the tree costs.
void BM_TokenizeOneMegabyte(benchmark::State& state)
{
    static const GeneratedFile file(1 << 20);
    for (auto _ : state)
    {
        TextFile text;
        text.Open(file.path);
        TokenQueue tokens;
        size_t count = 0;
        while (!text.AtEnd())
        {
            text.ReadTokens(tokens, ":\n\t\r", '#');
            // The tokens are counted before the queue is cleared for the next read.
            count += tokens.size();
            ClearTokens(tokens);
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}
BENCHMARK(BM_TokenizeOneMegabyte)->Unit(benchmark::kMillisecond);

// The plain baseline: the whole file read in one go, lines found with memchr, cut at the
// same separators and built into the same tree by the same rules.
std::vector<DataBlock> PlainParse(const std::string& path)
{
    // Stays empty if the file cannot be opened.
    std::vector<DataBlock> blocks;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return blocks;
    // The tokens below are views into this text, so it must not change once parsing starts.
    std::string text;
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, got);
    std::fclose(f);
    // One flag for each byte value, so testing a character is a single lookup. The casts to
    // unsigned char keep bytes above 127 from becoming negative indexes.
    bool separator[256] = {};
    for (const char* c = ":\n\t\r"; *c; ++c)
        separator[static_cast<unsigned char>(*c)] = true;
    // The chain of blocks not yet closed, innermost last. The pointers stay valid although the
    // vectors grow: new entries go only into the children of the innermost block, so a vector
    // holding an open block gets no more entries until that block is closed.
    std::vector<DataBlock*> open;
    std::vector<std::string_view> tokens;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end)
    {
        // A last line without a newline runs to the end of the text, and p then lands on end and
        // stops the loop.
        const char* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* lineEnd = feed ? feed : end;
        std::string_view line(p, static_cast<size_t>(lineEnd - p));
        p = feed ? feed + 1 : end;
        if (!line.empty() && line[0] == '#')
            continue;
        // A comment after some content cuts the line there; what stands before it is still parsed.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos)
            line = line.substr(0, hash);
        tokens.clear();
        size_t i = 0;
        // Runs of separators are skipped together, so no token is empty. A space is no separator:
        // a tab followed by <NAME>:Item number 7 gives the two tokens <NAME> and Item number 7.
        while (i < line.size())
        {
            while (i < line.size() && separator[static_cast<unsigned char>(line[i])])
                ++i;
            const size_t start = i;
            while (i < line.size() && !separator[static_cast<unsigned char>(line[i])])
                ++i;
            if (i > start)
                tokens.push_back(line.substr(start, i - start));
        }
        // At least three characters are needed, which makes the look at first[1] below valid and
        // leaves a name once both brackets are cut off.
        if (tokens.empty() || tokens[0].size() <= 2)
            continue;
        const std::string_view first = tokens[0];
        std::vector<DataBlock>& target = open.empty() ? blocks : open.back()->children;
        if (first.front() == '<' && first.back() == '>')
        {
            // A keyed value becomes a leaf: the name without its brackets, then the remaining
            // tokens as values. <DAMAGE>:6:22 gives DAMAGE with 6 and 22.
            DataBlock& record = target.emplace_back();
            record.name.assign(first.substr(1, first.size() - 2));
            record.values.reserve(tokens.size() - 1);
            for (size_t t = 1; t < tokens.size(); ++t)
                record.values.emplace_back(tokens[t]);
        }
        else if (!open.empty() && first[1] == '/' && first[0] == '[' && first.back() == ']')
            open.pop_back();
        else if (first.front() == '[' && first.back() == ']')
        {
            // The closing test has to come before this one, because [/ITEM] also begins and ends
            // with square brackets.
            DataBlock& block = target.emplace_back();
            block.name.assign(first.substr(1, first.size() - 2));
            // From here until its closing tag, entries go into this block's children.
            open.push_back(&block);
        }
    }
    return blocks;
}

// DataFile against the plain baseline in one run; ratio = DataFile / plain.
void BM_ParseAgainstPlainBaseline(benchmark::State& state)
{
    static const GeneratedFile file(1 << 20);
    using Clock = std::chrono::steady_clock;
    double projectSeconds = 0.0;
    double plainSeconds = 0.0;
    size_t plainItems = 0;
    int items = 0;
    for (auto _ : state)
    {
        // The inner scopes make each parser's tree die before the next clock reading, so both
        // times include the freeing.
        const auto t0 = Clock::now();
        {
            const DataFile data(file.path);
            items = data.CountBlocks("ITEM");
            benchmark::DoNotOptimize(items);
        }
        const auto t1 = Clock::now();
        {
            const std::vector<DataBlock> blocks = PlainParse(file.path);
            // Counts all top-level entries, the <VERSION> record included. It only keeps the parse
            // from being optimised away and is not reported.
            plainItems = blocks.size();
            benchmark::DoNotOptimize(plainItems);
        }
        const auto t2 = Clock::now();
        projectSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the DataFile part counts as the iteration's time; the plain parse appears in the
        // counters alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["items"] = items;
    state.counters["plain_ms"] = plainSeconds / static_cast<double>(state.iterations()) * 1e3;
    // Both totals cover the same iterations, so they divide directly: 12 ms against 8 ms gives
    // 1.5, and above 1 DataFile is the slower.
    state.counters["ratio"] = plainSeconds > 0.0 ? projectSeconds / plainSeconds : 0.0;
}
// Without UseManualTime the library would time the whole loop body, the plain parse included, and
// ignore the time set in it.
BENCHMARK(BM_ParseAgainstPlainBaseline)->Unit(benchmark::kMillisecond)->UseManualTime();
} // namespace
