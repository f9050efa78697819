/*
 * Helpers that check names, build paths, and write files or start programs through the platform's
 * path and process services. ResolveDataPath is the gate for data names: it returns a name to open
 * or an empty string for a refusal, so callers must test for empty. The small comparison helpers
 * fold case for ASCII letters only, independent of the locale.
 */
#include "app/FileUtils.h"

#include "platform/core/Paths.h"
#include "platform/core/Process.h"

#include <cstddef>
#include <cstdio>

namespace
{
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    // An empty prefix matches nothing. Otherwise an empty folder would count as containing every
    // path in ResolveDataPath.
    if (prefix.empty() || text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Only a leading forward slash counts, so separators must be cleaned before the call.
bool IsAbsolute(const std::string& cleaned)
{
    return !cleaned.empty() && cleaned[0] == '/';
}

std::string WithTrailingSlash(std::string s)
{
    // An empty string stays empty, as adding a slash would turn it into the root.
    if (!s.empty() && s.back() != '/')
        s += '/';
    return s;
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix)
{
    // The size test comes first because the unsigned subtraction would wrap for a shorter text.
    return text.size() >= suffix.size() &&
           StartsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}
} // namespace

bool FileExists(const std::string& name)
{
    // A probe: a name that is not there is no file the game failed to find.
    if (!GameFileExists(name))
        return false;
    std::FILE* f = OpenGameFile(name, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

std::string GetExeDirectory()
{
    return ProgramDirectory();
}

void CreateDirectoryChain(const std::string& path)
{
    // Either separator splits; the search starts at the second character so a leading
    // separator (the file system root) is never created on its own.
    for (size_t i = 1; i + 1 < path.size(); ++i)
    {
        if (path[i] != '\\' && path[i] != '/')
            continue;
        if (MakeDirectory(path.substr(0, i)) == MakeDirectoryResult::Failed)
            return;
    }
    MakeDirectory(path);
}

bool WriteFileReplacing(const std::string& name, const void* data, std::size_t size)
{
    const std::string temporary = name + ".tmp";
    std::FILE* file = OpenGameFile(temporary, "wb");
    if (!file)
        return false;
    // Size 0 skips fwrite, so data may be null for an empty file. Each result is stored separately
    // so that the file is closed even when writing or flushing failed.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    // The rename is tried only after the other three steps succeeded, so an incomplete file never
    // replaces the target.
    if (!written || !flushed || !closed || !RenameGameFile(temporary, name))
    {
        RemoveGameFile(temporary);
        return false;
    }
    return true;
}

std::string ResolveDataPath(const std::string& base, const std::string& name)
{
    if (name.empty())
        return name;
    const std::string cleaned = CleanPathSeparators(name);
    if (IsAbsolute(cleaned))
    {
        // Names this program built itself (already resolved against its folder) pass;
        // anything else absolute is refused.
        const std::string cleanBase = WithTrailingSlash(CleanPathSeparators(base));
        // The slash added to the base keeps "/games/app2/x" from passing as inside "/games/app".
        const bool inside = StartsWithIgnoringCase(cleaned, ProgramDirectory()) ||
                            (IsAbsolute(cleanBase) && StartsWithIgnoringCase(cleaned, cleanBase));
        // The leading slash is cut off so the rest is checked as a relative name.
        if (!inside || !IsSafeDataName(cleaned.substr(1)))
            return std::string();
        return name;
    }
    if (!IsSafeDataName(name))
        return std::string();
    // A name that opens as it stands wins over the same name below base.
    if (FileExists(name))
        return name;
    return base + name;
}

std::string GetPathDirectory(const std::string& path)
{
    std::string result = path;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        result = path.substr(0, slash + 1);
    // Equal sizes mean that no forward slash shortened the path, so the backslash is tried:
    // "maps\town.x" gives "maps\".
    if (result.size() == path.size())
    {
        const size_t backslash = path.rfind('\\');
        if (backslash != std::string::npos)
            result = path.substr(0, backslash + 1);
    }
    return result;
}

std::string NormalizePath(const std::string& path)
{
    return CleanPathSeparators(path);
}

bool IsTextureCacheFile(const std::string& folder, const std::string& name)
{
    // A separator would let the name point outside the given folder.
    if (ClimbsWithDotDot(name) || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    for (const char* suffix : {"_colorkey.DDS", "_merged.DDS"})
    {
        // The name must be longer than the suffix, so a bare "_merged.DDS" is no cache. These two
        // suffixes need no source picture beside them.
        if (name.size() > std::string(suffix).size() && EndsWithIgnoringCase(name, suffix))
            return true;
    }
    const std::string extension = ".DDS";
    if (name.size() <= extension.size() || !EndsWithIgnoringCase(name, extension))
        return false;
    const std::string stem = name.substr(0, name.size() - extension.size());
    const std::string base = WithTrailingSlash(folder);
    for (const char* source : {".png", ".jpg", ".jpeg", ".bmp", ".tga"})
    {
        if (!FindOnDisk(base + stem + source).empty())
            return true;
    }
    return false;
}

int64_t RunProgram(const std::string& file, const std::vector<std::string>& parameters, bool wait)
{
    const std::string onDisk = FindOnDisk(file);
    if (onDisk.empty())
        return 0;
    const int64_t process = StartProcess(onDisk, parameters);
    // Zero is ambiguous when waiting: it means a failed start as well as a program that ran and
    // ended.
    if (process == 0 || !wait)
        return process;
    WaitForProcess(process);
    return 0;
}
