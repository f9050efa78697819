#pragma once

#include "platform/device/GraphicsTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Where the graphics-runtime version is read from: the diagnostics query first, then the
// versions of known system files. Tests answer with their own.
class GraphicsVersionSource
{
  public:
    struct Diagnostics
    {
        bool hasMajor = false;
        bool hasMinor = false;
        bool hasLetter = false;
        uint32_t major = 0;
        uint32_t minor = 0;
        std::string letter;
    };

    virtual ~GraphicsVersionSource() = default;

    // False when the diagnostics cannot be asked at all; otherwise fills what it found.
    virtual bool QueryDiagnostics(Diagnostics& answer) = 0;
    virtual std::string SystemFolder() = 0;
    // kResultOk with the file version (the high 32 bits are the most significant pair),
    // kResultFail when the file is missing or has no version.
    virtual HResult ReadFileVersion(const std::string& path, uint64_t& version) = 0;
};

// The source of the running program.
GraphicsVersionSource& SystemGraphicsVersionSource();

// A four-part file version as one 64-bit number, most significant part first.
constexpr uint64_t MakeFileVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (uint64_t(a & 0xFFFF) << 48) | (uint64_t(b & 0xFFFF) << 32) | (uint64_t(c & 0xFFFF) << 16) |
           (d & 0xFFFF);
}

// The installed version as (major << 16) + (minor << 8) + letter number (a = 1), and as text
// such as "9.0c"; either output may be null. Fails only when no method gives an answer.
HResult GetDirectXVersion(uint32_t* version, char* text, size_t textLength);
HResult GetDirectXVersion(GraphicsVersionSource& source, uint32_t* version, char* text, size_t textLength);

HResult GetDxDiagVersion(GraphicsVersionSource& source, uint32_t* major, uint32_t* minor, char* letter);
HResult GetDirectXVersionFromFiles(GraphicsVersionSource& source, uint32_t* major, uint32_t* minor,
                                   char* letter);
HResult GetFileVersion(GraphicsVersionSource& source, const char* path, uint64_t* version);

// 1 when a is newer, -1 when older, 0 when equal.
int CompareVersions(uint64_t a, uint64_t b);
