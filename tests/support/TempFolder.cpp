/*
 * Ties a uniquely named folder on disk to the life of an object: the constructor makes it, Write
 * fills it and the destructor removes the whole tree.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/gametest-XXXXXX";
    // mkdtemp replaces the X's in the pattern's own buffer. If it fails, path stays empty, which
    // the destructor takes as nothing to remove.
    if (::mkdtemp(pattern.data()))
        path = pattern + "/";
}

TempFolder::~TempFolder()
{
    if (!path.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

std::string TempFolder::Write(const std::string& relativeName, const std::string& bytes) const
{
    const std::filesystem::path full = std::filesystem::path(path) / relativeName;
    std::error_code ignored;
    std::filesystem::create_directories(full.parent_path(), ignored);
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}
