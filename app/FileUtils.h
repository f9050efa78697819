#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File and path helpers over the platform path service. Names may use either separator
// and any case; see platform/core/Paths.h.

// True when the name opens for binary reading.
bool FileExists(const std::string& name);
// The program's folder, ending in a separator.
std::string GetExeDirectory();
// Creates every missing folder of a path ("a\b\c\" or "a/b/c"); stops at the first folder
// that cannot be created. Reports nothing.
void CreateDirectoryChain(const std::string& path);
// Writes the bytes to a temporary file beside the target ("name.tmp"), flushes and closes it, then renames it
// over the target, so a crash or a full disk mid-write never leaves half a file: on any failure the target is
// as it was and the temporary file is gone.
bool WriteFileReplacing(const std::string& name, const void* data, std::size_t size);
// A data-file name turned into the name to open: the name itself when it opens as is,
// else base followed directly by the name (base carries its own separator). A name that
// would reach outside the program folder (absolute elsewhere, drive-qualified, or with
// "..") gives "", which opens nothing.
std::string ResolveDataPath(const std::string& base, const std::string& name);
// The folder part of a path, with its final separator; the whole path when it has none.
std::string GetPathDirectory(const std::string& path);
// The one form the resource cache compares: forward slashes, no doubled separators, case kept.
std::string NormalizePath(const std::string& path);
// True for a compressed-picture cache the program wrote itself in that folder: "X.DDS" with
// a source picture "X.png", "X.jpg", "X.jpeg", "X.bmp" or "X.tga" beside it, or a
// "_colorkey.DDS" or "_merged.DDS" cache. Shipped DDS pictures have no source beside them
// and are never taken for caches. Any case.
bool IsTextureCacheFile(const std::string& folder, const std::string& name);
// Starts a program with its own arguments, never through a shell, so no parameter can
// become a command. With wait set, returns once the program has ended, giving 0; else the
// running program's process id. 0 when it cannot be started.
int64_t RunProgram(const std::string& file, const std::vector<std::string>& parameters, bool wait);
