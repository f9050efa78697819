#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The one path service. Game names use either "\" or "/" and upper-case folder names
// ("MENUS\BLACK.PNG") while the files on disk are whatever case the content tools wrote,
// so every file the game opens goes through here:
// - both separators work and doubled separators collapse;
// - each component is matched without regard to case (exact spelling first), from a
//   listing of each folder read once, so a look-up costs no more than a stat or two;
// - what the game writes, renames, makes or removes through here updates those listings;
//   a name the listings miss is still asked of the disk (its folder read again when it
//   changed), and an entry they name that has gone sends the look-up back to the disk,
//   so files another program adds or takes away are seen;
// - no path with a ".." component is ever opened.
// Names that come from data files additionally go through IsSafeDataName / OpenDataFile,
// which refuse absolute names so a data file cannot reach outside the program folder.

// The executable's folder, ending in "/".
const std::string& ProgramDirectory();
// Tests point the program folder at their own temporary folder; empty restores the real one.
void SetProgramDirectoryForTesting(const std::string& directory);

// Both separators become "/", runs of them collapse to one. Case is kept.
std::string CleanPathSeparators(const std::string& name);

// The spelling on disk of an existing file or folder, or "" when there is none (or the
// name is refused). Relative names start from the working folder.
std::string FindOnDisk(const std::string& name);

// fopen through the service. Reading modes need the file to exist (in any case); writing
// modes need its folder to exist and reuse an existing file of the same name in any case.
// nullptr when missing, refused, a folder or unopenable. A file asked for reading that is
// missing, refused or a folder is told to the missing-file hook, when one is set.
std::FILE* OpenGameFile(const std::string& name, const char* mode);
// Whether a file of that name exists for OpenGameFile to open (never a folder); a probe, so a
// missing one is not told to the missing-file hook.
bool GameFileExists(const std::string& name);

// While a hook is set, every file the game asks to read and does not find is named to it, as
// the name was asked for; nullptr stops it. The program logs them, and a test of a whole
// session keeps the list empty.
using MissingFileHook = void (*)(const std::string& name);
void SetMissingFileHook(MissingFileHook hook);

// False for names that are empty, absolute ("/x", "\x"), drive-qualified ("C:x") or that
// climb with "..".
bool IsSafeDataName(const std::string& name);
// True when any component of the name (either separator) is "..".
bool ClimbsWithDotDot(const std::string& name);
// A data-file name opened relative to the program folder; unsafe names count as missing.
std::FILE* OpenDataFile(const std::string& name, const char* mode);

enum class MakeDirectoryResult
{
    Created,
    AlreadyExists,
    Failed
};
MakeDirectoryResult MakeDirectory(const std::string& name);
bool RemoveGameFile(const std::string& name);
// Removes the file spelled exactly fileName (one component, never a folder) from the folder, which is found
// as any game name is; no other spelling of the file name is tried, so only the file a listing named can go.
bool RemoveFileExactly(const std::string& folder, const std::string& fileName);
// Replaces an existing target (used for write-to-temporary-then-rename saves).
bool RenameGameFile(const std::string& from, const std::string& to);

struct DirectoryEntry
{
    std::string name;
    bool isDirectory = false;
    // When the entry was last written, in nanoseconds since the epoch.
    int64_t writeTime = 0;
};
// The entries of a folder (without "." and ".."), sorted by name; empty when it is missing.
std::vector<DirectoryEntry> ListDirectory(const std::string& name);

bool SetWorkingDirectory(const std::string& name);
