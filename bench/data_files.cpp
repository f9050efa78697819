// How fast a block data file of game-table size is read into its tree.
#include "app/DataFile.h"
#include "app/TextFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// About 1 MB of item-table-like text: blocks with keyed values, a nested block each,
// comments and blank lines.
std::string GenerateTable(size_t targetBytes)
{
    std::string text = "# generated item table\n<VERSION>:1\n\n";
    for (int i = 0; text.size() < targetBytes; ++i)
    {
        const std::string n = std::to_string(i);
        text += "[ITEM]\n";
        text += "\t<NAME>:Item number " + n + "\n";
        text += "\t<TYPE>:SWORD\n";
        text += "\t<DAMAGE>:" + std::to_string(i % 17) + ":" + std::to_string(i % 23 + 5) + "\n";
        text += "\t<MODEL>:ITEMS\\sword" + n + ".mdl\n";
        text += "\t<ICON>:ICONS/sword" + n + ".png\n";
        text += "\t# tuning note\n";
        text += "\t<EFFECT>:FIRE:3:0:10\n\t<EFFECT>:STRENGTH:2:0:0\n";
        text += "\t[REQUIREMENTS]\n\t\t<LEVEL>:" + std::to_string(i % 50) + "\n\t\t<STRENGTH>:12\n\t[/REQUIREMENTS]\n";
        text += "[/ITEM]\n\n";
    }
    return text;
}

struct GeneratedFile
{
    explicit GeneratedFile(size_t bytes)
    {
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
    static const GeneratedFile file(1 << 20);
    int blocks = 0;
    for (auto _ : state)
    {
        const DataFile data(file.path);
        blocks = data.CountBlocks("ITEM");
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
    state.counters["items"] = blocks;
}
BENCHMARK(BM_ParseOneMegabyteDataFile)->Unit(benchmark::kMillisecond);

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
            count += tokens.size();
            ClearTokens(tokens);
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}
BENCHMARK(BM_TokenizeOneMegabyte)->Unit(benchmark::kMillisecond);
} // namespace
