// Loading the game's pictures: 100 pictures of 256 x 256 straight from PNG (decoded,
// mip-mapped and compressed to DXT1, writing each cache) against the same pictures from
// the .dds caches the first run left behind, and against the same job done plainly in one
// run (the libraries' own PNG decode, a box-filtered mip chain, the compression library
// called block by block, one file written per picture).

#include "app/Texture.h"
#include "platform/core/Paths.h"
#include "platform/image/Image.h"
#include "tests/support/NullDevice.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>
#include <squish.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Each iteration prepares untimed, then runs the game's way and the plain way one after the
// other; the iteration's time is the game's, and the counters give the plain time and the
// ratio game / plain of the same run.
template <typename Prepare, typename Game, typename Plain>
void RunAgainstPlain(benchmark::State& state, Prepare prepare, Game game, Plain plain)
{
    using Clock = std::chrono::steady_clock;
    double projectSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state)
    {
        prepare();
        const auto t0 = Clock::now();
        game();
        const auto t1 = Clock::now();
        plain();
        const auto t2 = Clock::now();
        projectSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["plain_ms"] = plainSeconds / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio"] = plainSeconds > 0.0 ? projectSeconds / plainSeconds : 0.0;
}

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
// The plain job for one picture: what the cached load does, written without the game's
// layers. Returns the bytes written.
size_t PlainPngToDxt1Cache(const std::string& name)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, name.c_str()))
        return 0;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> level(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, level.data(), 0, nullptr))
        return 0;
    uint32_t width = png.width, height = png.height;
    std::vector<uint8_t> file(128, 0); // the header's bytes; its fields do not change the cost
    for (;;)
    {
        for (uint32_t by = 0; by < height; by += 4)
            for (uint32_t bx = 0; bx < width; bx += 4)
            {
                uint8_t block[64] = {};
                int mask = 0;
                for (uint32_t py = 0; py < 4; ++py)
                    for (uint32_t px = 0; px < 4; ++px)
                        if (bx + px < width && by + py < height)
                        {
                            std::memcpy(block + (py * 4 + px) * 4, &level[((by + py) * width + bx + px) * 4],
                                        4);
                            mask |= 1 << (py * 4 + px);
                        }
                uint8_t out[8];
                squish::CompressMasked(block, mask, out, squish::kDxt1 | squish::kColourRangeFit);
                file.insert(file.end(), out, out + 8);
            }
        if (width == 1 && height == 1)
            break;
        const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
        std::vector<uint8_t> next(size_t(w) * h * 4);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (uint32_t c = 0; c < 4; ++c)
                {
                    const uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                    const uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
                    const uint32_t sum = level[(y0 * width + x0) * 4 + c] + level[(y0 * width + x1) * 4 + c] +
                                         level[(y1 * width + x0) * 4 + c] + level[(y1 * width + x1) * 4 + c];
                    next[(y * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
        level = std::move(next);
        width = w;
        height = h;
    }
    const std::string cache = name.substr(0, name.size() - 4) + "_plain.dds";
    std::FILE* out = std::fopen(cache.c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    std::remove(cache.c_str());
    return file.size();
}

// The cached load from PNG against the plain job in one run; ratio = game / plain.
void LoadPngsWithoutCachesAgainstThePlainJob(benchmark::State& state)
{
    PictureFolder folder;
    RunAgainstPlain(
        state, [&] { folder.DeleteCaches(); }, [&] { benchmark::DoNotOptimize(folder.LoadAll(true)); },
        [&]
        {
            for (const std::string& name : folder.names)
                benchmark::DoNotOptimize(PlainPngToDxt1Cache(name));
        });
}

// 20 pictures of 512 x 512 as JPEG, made with the library at quality 90.
std::vector<std::vector<uint8_t>> MakeJpegs()
{
    std::vector<std::vector<uint8_t>> files;
    constexpr uint32_t side = 512;
    std::vector<uint8_t> rgb(side * side * 3);
    for (int n = 0; n < 20; ++n)
    {
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
            {
                uint8_t* p = &rgb[(y * side + x) * 3];
                p[0] = static_cast<uint8_t>(x + uint32_t(n) * 9);
                p[1] = static_cast<uint8_t>((x ^ y) + uint32_t(n));
                p[2] = static_cast<uint8_t>(y * 2);
            }
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        jpeg_mem_dest(&info, &out, &outSize);
        info.image_width = side;
        info.image_height = side;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
        {
            JSAMPROW row = &rgb[info.next_scanline * side * 3];
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        files.emplace_back(out, out + outSize);
        jpeg_destroy_compress(&info);
        std::free(out);
    }
    return files;
}

// The plain library decode of one picture to its own RGB rows in fresh memory, as a
// loader with no pixel layout of its own would do it.
size_t PlainJpegDecode(const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> rgb;
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t pitch = static_cast<size_t>(info.output_width) * 3;
    rgb.resize(pitch * info.output_height);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW rows[16];
        const uint32_t y = info.output_scanline;
        const uint32_t wanted = std::min<uint32_t>(16u, info.output_height - y);
        for (uint32_t i = 0; i < wanted; ++i)
            rows[i] = &rgb[(y + i) * pitch];
        jpeg_read_scanlines(&info, rows, wanted);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb.size();
}

// DecodeJpeg (to the game's 32-bit pixels) against the plain library decode of the same
// pictures in one run; ratio = DecodeJpeg / plain.
void DecodeJpegsAgainstTheLibrary(benchmark::State& state)
{
    const std::vector<std::vector<uint8_t>> files = MakeJpegs();
    RunAgainstPlain(
        state, [] {},
        [&]
        {
            for (const auto& file : files)
            {
                Image image;
                benchmark::DoNotOptimize(DecodeJpeg(file.data(), file.size(), image));
            }
        },
        [&]
        {
            for (const auto& file : files)
                benchmark::DoNotOptimize(PlainJpegDecode(file));
        });
}
} // namespace

BENCHMARK(DecodeJpegsAgainstTheLibrary)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(LoadPngsWithoutCaches)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadPngsWithoutCachesAgainstThePlainJob)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(LoadPngsFromCaches)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPngsUncompressed)->Unit(benchmark::kMillisecond);
