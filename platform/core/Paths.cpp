#include "platform/core/Paths.h"

#include <cstddef>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace
{
// What one read of a folder found. Looked up by the folder's path as the walk spells it ("." for the
// working folder, else ending in "/"), so a name resolves from listings instead of a stat per component.
struct FolderListing
{
    bool read = false;
    // The folder's time when its entries were read (zero when it was missing then).
    timespec modified{};
    // When the entries were read; a folder changed well before that cannot hide an entry from them.
    timespec scanned{};
    std::unordered_set<std::string> names;
    // Lower-cased name -> spelling on disk; the first in sorted order wins a tie.
    std::unordered_map<std::string, std::string> byLowerName;
};

std::mutex g_mutex;
std::unordered_map<std::string, FolderListing> g_folders;
std::string g_programDirectoryOverride;

std::string ToLowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool Exists(const std::string& path, struct stat* info = nullptr)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (info)
        *info = st;
    return true;
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the folder last changed so close to the reading of its entries (or after it, by a clock that
// disagrees) that a change in the same tick may not have moved its time. File times move in coarse ticks;
// two seconds is far beyond any of them.
bool ChangedNearScan(const timespec& modified, const timespec& scanned)
{
    constexpr long long kMarginNs = 2'000'000'000LL;
    const long long gap = (static_cast<long long>(scanned.tv_sec) - modified.tv_sec) * 1'000'000'000LL +
                          (static_cast<long long>(scanned.tv_nsec) - modified.tv_nsec);
    return gap < kMarginNs;
}

std::vector<std::string> ScanFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void AddToListing(FolderListing& listing, const std::string& name)
{
    listing.names.insert(name);
    const auto [it, added] = listing.byLowerName.emplace(ToLowerAscii(name), name);
    if (!added && name < it->second)
        it->second = name;
}

void RemoveFromListing(FolderListing& listing, const std::string& name)
{
    if (listing.names.erase(name) == 0)
        return;
    const std::string lower = ToLowerAscii(name);
    const auto it = listing.byLowerName.find(lower);
    if (it == listing.byLowerName.end() || it->second != name)
        return;
    // Another spelling of the same name may still stand in the folder.
    listing.byLowerName.erase(it);
    for (const std::string& other : listing.names)
        if (ToLowerAscii(other) == lower)
            AddToListing(listing, other);
}

// The folder's time is taken before its entries, so a change made during the read leaves it older than
// the folder's and the next miss reads again.
void ReadListing(FolderListing& listing, const std::string& folder)
{
    listing = FolderListing{};
    listing.read = true;
    struct stat st;
    if (!Exists(folder, &st) || !S_ISDIR(st.st_mode))
        return;
    listing.modified = st.st_mtim;
    ::clock_gettime(CLOCK_REALTIME, &listing.scanned);
    for (const std::string& name : ScanFolder(folder))
        AddToListing(listing, name);
}

bool FindInListing(const FolderListing& listing, const std::string& component, std::string& spelling)
{
    if (listing.names.count(component) != 0)
    {
        spelling = component;
        return true;
    }
    const auto it = listing.byLowerName.find(ToLowerAscii(component));
    if (it == listing.byLowerName.end())
        return false;
    spelling = it->second;
    return true;
}

// Finds a folder entry whatever its case (its exact spelling first) from the folder's listing, read once.
// The game's own writes and removals keep the listing true; a miss is still asked of the disk, since
// another program (a test, the player) may have added the file since: the folder is read again when its
// time moved, or when it changed about the time of the last read, in a tick that may not have moved it.
bool LookUpInFolder(const std::string& folder, const std::string& component, std::string& spelling)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    FolderListing& listing = g_folders[folder];
    const bool fresh = !listing.read;
    if (fresh)
        ReadListing(listing, folder);
    if (FindInListing(listing, component, spelling))
        return true;
    if (fresh)
        return false;
    struct stat st;
    if (!Exists(folder, &st) || !S_ISDIR(st.st_mode))
    {
        listing = FolderListing{};
        listing.read = true;
        return false;
    }
    if (SameTime(listing.modified, st.st_mtim) && !ChangedNearScan(listing.modified, listing.scanned))
        return false;
    ReadListing(listing, folder);
    return FindInListing(listing, component, spelling);
}

// The components of a cleaned name, without "." and empty ones; false when one is "..".
bool SplitComponents(const std::string& cleaned, std::vector<std::string>& parts)
{
    size_t start = 0;
    while (start <= cleaned.size())
    {
        size_t slash = cleaned.find('/', start);
        if (slash == std::string::npos)
            slash = cleaned.size();
        const std::string part = cleaned.substr(start, slash - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    return true;
}

// The key of the folder that holds a path on disk, as the walk in Resolve spells it, and the entry's name.
bool ParentListingKey(const std::string& path, std::string& key, std::string& leaf)
{
    const std::string cleaned = CleanPathSeparators(path);
    std::vector<std::string> parts;
    if (cleaned.empty() || !SplitComponents(cleaned, parts) || parts.empty())
        return false;
    leaf = parts.back();
    key = cleaned[0] == '/' ? "/" : "";
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        key += parts[i] + "/";
    if (key.empty())
        key = ".";
    return true;
}

// The game wrote, made or removed an entry: the listing of its folder, when one is held, follows. A listing
// of the entry itself as a folder goes either way: one just made may have been listed as missing.
void NoteEntryChanged(const std::string& path, bool added)
{
    std::string key, leaf;
    if (!ParentListingKey(path, key, leaf))
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_folders.find(key);
    if (it != g_folders.end() && it->second.read)
    {
        if (added)
            AddToListing(it->second, leaf);
        else
            RemoveFromListing(it->second, leaf);
    }
    g_folders.erase(key == "." ? leaf + "/" : key + leaf + "/");
}

// One walk of the components through the listings; the folders it looked in are kept in `walked`.
bool WalkListings(const std::vector<std::string>& parts, bool absolute, bool allowMissingLast,
                  std::string& out, bool& missingLast, std::vector<std::string>& walked)
{
    missingLast = false;
    std::string path = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const bool last = i + 1 == parts.size();
        const std::string folder = path.empty() ? "." : path;
        walked.push_back(folder);
        std::string spelling;
        if (!LookUpInFolder(folder, parts[i], spelling))
        {
            if (!(last && allowMissingLast))
                return false;
            spelling = parts[i];
            missingLast = true;
        }
        path += spelling;
        if (!last)
            path += '/';
    }
    out = path;
    return true;
}

// Maps a game name to its spelling on disk. With allowMissingLast the final component
// may be absent (a file or folder about to be created) and keeps the given spelling. When the name
// exists, `found` (if given) receives what the disk said of it; its mode stays 0 else.
bool Resolve(const std::string& name, bool allowMissingLast, std::string& out, struct stat* found = nullptr)
{
    if (found)
        found->st_mode = 0;
    const std::string cleaned = CleanPathSeparators(name);
    if (cleaned.empty())
        return false;
    std::vector<std::string> parts;
    if (!SplitComponents(cleaned, parts))
        return false;
    if (Exists(cleaned, found))
    {
        out = cleaned;
        return true;
    }
    const bool absolute = cleaned[0] == '/';
    if (parts.empty())
    {
        out.assign(1, absolute ? '/' : '.');
        return true;
    }
    // Listings can hold entries another program took away since: what the walk found is looked at once
    // (the entry, or the folder a new entry goes in), and when it is not there, every listing on the way is
    // dropped and read again from the disk.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::vector<std::string> walked;
        bool missingLast = false;
        if (!WalkListings(parts, absolute, allowMissingLast, out, missingLast, walked))
            return false;
        struct stat st;
        if (!missingLast && Exists(out, &st))
        {
            if (found)
                *found = st;
            return true;
        }
        if (missingLast)
        {
            const size_t slash = out.rfind('/');
            const std::string folder = slash == std::string::npos ? "." : out.substr(0, slash + 1);
            if (Exists(folder, &st) && S_ISDIR(st.st_mode))
                return true;
        }
        std::lock_guard<std::mutex> lock(g_mutex);
        for (const std::string& folder : walked)
            g_folders.erase(folder);
    }
    return false;
}

bool ModeNeedsExistingFile(const char* mode)
{
    return mode && mode[0] == 'r';
}
} // namespace

const std::string& ProgramDirectory()
{
    static const std::string exeDirectory = []
    {
        char buffer[4096];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n <= 0)
            return std::string("./");
        std::string path(buffer, static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    }();
    if (!g_programDirectoryOverride.empty())
        return g_programDirectoryOverride;
    return exeDirectory;
}

void SetProgramDirectoryForTesting(const std::string& directory)
{
    g_programDirectoryOverride = directory;
    if (!g_programDirectoryOverride.empty() && g_programDirectoryOverride.back() != '/')
        g_programDirectoryOverride += '/';
}

std::string CleanPathSeparators(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name)
    {
        if (c == '\\')
            c = '/';
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    return out;
}

std::string FindOnDisk(const std::string& name)
{
    std::string path;
    return Resolve(name, false, path) ? path : std::string();
}

namespace
{
MissingFileHook g_missingFileHook = nullptr;

// The spelling on disk of a file (never a folder) the mode may open; false when there is none.
bool ResolveFile(const std::string& name, const char* mode, std::string& path)
{
    struct stat st;
    if (!Resolve(name, !ModeNeedsExistingFile(mode), path, &st))
        return false;
    // The C runtime here happily opens a folder for reading; to the game a folder is never
    // a file, so FileExists and the readers must not see one. A name found as written was
    // looked at already: every model and picture of a level asks, so once is enough.
    if (st.st_mode != 0)
        return !S_ISDIR(st.st_mode);
    return !(Exists(path, &st) && S_ISDIR(st.st_mode));
}
} // namespace

void SetMissingFileHook(MissingFileHook hook)
{
    g_missingFileHook = hook;
}

bool GameFileExists(const std::string& name)
{
    std::string path;
    return ResolveFile(name, "rb", path);
}

std::FILE* OpenGameFile(const std::string& name, const char* mode)
{
    if (!mode)
        return nullptr;
    std::string path;
    if (!ResolveFile(name, mode, path))
    {
        if (ModeNeedsExistingFile(mode) && g_missingFileHook)
            g_missingFileHook(name);
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file && !ModeNeedsExistingFile(mode))
        NoteEntryChanged(path, true);
    return file;
}

bool IsSafeDataName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    return !ClimbsWithDotDot(name);
}

bool ClimbsWithDotDot(const std::string& name)
{
    const std::string cleaned = CleanPathSeparators(name);
    size_t start = 0;
    while (start <= cleaned.size())
    {
        size_t slash = cleaned.find('/', start);
        if (slash == std::string::npos)
            slash = cleaned.size();
        if (cleaned.compare(start, slash - start, "..") == 0)
            return true;
        start = slash + 1;
    }
    return false;
}

std::FILE* OpenDataFile(const std::string& name, const char* mode)
{
    if (!IsSafeDataName(name))
        return nullptr;
    return OpenGameFile(ProgramDirectory() + name, mode);
}

MakeDirectoryResult MakeDirectory(const std::string& name)
{
    std::string path;
    if (!Resolve(name, true, path))
        return MakeDirectoryResult::Failed;
    if (::mkdir(path.c_str(), 0755) == 0)
    {
        NoteEntryChanged(path, true);
        return MakeDirectoryResult::Created;
    }
    return errno == EEXIST ? MakeDirectoryResult::AlreadyExists : MakeDirectoryResult::Failed;
}

bool RemoveGameFile(const std::string& name)
{
    std::string path;
    if (!Resolve(name, false, path) || std::remove(path.c_str()) != 0)
        return false;
    NoteEntryChanged(path, false);
    return true;
}

bool RemoveFileExactly(const std::string& folder, const std::string& fileName)
{
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of("/\\") != std::string::npos)
        return false;
    std::string path;
    if (!Resolve(folder, false, path))
        return false;
    // unlink never takes a folder.
    if (::unlink((path + "/" + fileName).c_str()) != 0)
        return false;
    NoteEntryChanged(path + "/" + fileName, false);
    return true;
}

bool RenameGameFile(const std::string& from, const std::string& to)
{
    std::string source, target;
    if (!Resolve(from, false, source) || !Resolve(to, true, target))
        return false;
    if (std::rename(source.c_str(), target.c_str()) != 0)
        return false;
    NoteEntryChanged(source, false);
    NoteEntryChanged(target, true);
    return true;
}

std::vector<DirectoryEntry> ListDirectory(const std::string& name)
{
    std::vector<DirectoryEntry> entries;
    std::string path;
    if (!Resolve(name, false, path))
        return entries;
    for (const std::string& entry : ScanFolder(path))
    {
        struct stat st;
        const bool found = Exists(path + "/" + entry, &st);
        const int64_t written =
            found ? static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
        entries.push_back({entry, found && S_ISDIR(st.st_mode), written});
    }
    return entries;
}

bool SetWorkingDirectory(const std::string& name)
{
    std::string path;
    if (!Resolve(name, false, path) || ::chdir(path.c_str()) != 0)
        return false;
    // Relative folders in the index were keyed by the old working folder.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folders.clear();
    return true;
}
