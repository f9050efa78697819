// Loading the game's pictures: 100 pictures of 256 x 256 straight from PNG (decoded,
// mip-mapped and compressed to DXT1, writing each cache) against the same pictures from
// the .dds caches the first run left behind.

#include "app/Texture.h"
#include "platform/image/Image.h"
#include "tests/support/NullDevice.h"
#include "platform/core/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kPictureCount = 100;
constexpr uint32_t kSide = 256;

class PictureFolder
{
  public:
    PictureFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "texturebench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        path = pattern + "/";
        SetProgramDirectoryForTesting(path);
        for (int i = 0; i < kPictureCount; ++i)
        {
            Image image;
            ResizeImageStorage(image, kSide, kSide);
            for (uint32_t y = 0; y < kSide; ++y)
                for (uint32_t x = 0; x < kSide; ++x)
                    image.At(x, y) = 0xFF000000u | (((x + uint32_t(i) * 7) & 0xFF) << 16) |
                                     (((y * 3 + uint32_t(i)) & 0xFF) << 8) | ((x ^ y) & 0xFF);
            std::vector<uint8_t> bytes;
            EncodePng(image, bytes);
            const std::string name = path + "PIC" + std::to_string(i) + ".PNG";
            std::FILE* file = std::fopen(name.c_str(), "wb");
            if (file == nullptr)
                continue;
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
            names.push_back(name);
        }
        system = std::make_unique<NullGraphicsSystem>();
        PresentParameters params;
        system->CreateDevice(0, DeviceType::Hardware, nullptr, 0, params, &device);
    }

    ~PictureFolder()
    {
        if (device != nullptr)
            device->Release();
        SetProgramDirectoryForTesting("");
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }

    void DeleteCaches() const
    {
        for (const std::string& name : names)
            std::remove((name.substr(0, name.size() - 3) + "DDS").c_str());
    }

    int LoadAll(bool compress) const
    {
        int loaded = 0;
        for (const std::string& name : names)
        {
            Texture texture(compress);
            loaded += Succeeded(texture.Load(device, name, false, 0xFFFF00FF)) ? 1 : 0;
        }
        return loaded;
    }

    std::string path;
    std::vector<std::string> names;
    std::unique_ptr<NullGraphicsSystem> system;
    GraphicsDevice* device = nullptr;
};

void LoadPngsWithoutCaches(benchmark::State& state)
{
    PictureFolder folder;
    for (auto _ : state)
    {
        state.PauseTiming();
        folder.DeleteCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(folder.LoadAll(true));
    }
    state.SetItemsProcessed(state.iterations() * kPictureCount);
}

void LoadPngsFromCaches(benchmark::State& state)
{
    PictureFolder folder;
    folder.LoadAll(true); // the first run writes the caches
    int loaded = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded = folder.LoadAll(true));
    state.counters["loaded"] = loaded;
    state.SetItemsProcessed(state.iterations() * kPictureCount);
}

void LoadPngsUncompressed(benchmark::State& state)
{
    PictureFolder folder;
    for (auto _ : state)
        benchmark::DoNotOptimize(folder.LoadAll(false));
    state.SetItemsProcessed(state.iterations() * kPictureCount);
}
} // namespace

BENCHMARK(LoadPngsWithoutCaches)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadPngsFromCaches)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPngsUncompressed)->Unit(benchmark::kMillisecond);
