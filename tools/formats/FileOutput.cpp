/*
 * Writes a whole buffer to disk, replacing a file of the same name.
 */
#include "tools/formats/FileOutput.h"

#include <cstdio>
#include <filesystem>

namespace formats
{
namespace
{
bool SaveRaw(const std::string& path, const void* data, std::size_t size)
{
    std::error_code error;
    const std::filesystem::path target(path);
    // The folder result is not checked; if the folder is still missing, fopen fails and reports
    // it.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // An empty buffer may have a null pointer, so fwrite is skipped.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // Closing comes first so that it also happens after a short write.
    return std::fclose(file) == 0 && written;
}
} // namespace

bool SaveBytes(const std::string& path, const std::vector<std::uint8_t>& data)
{
    return SaveRaw(path, data.data(), data.size());
}

bool SaveText(const std::string& path, std::string_view text)
{
    return SaveRaw(path, text.data(), text.size());
}
} // namespace formats
