/*
 * Works out which DirectX version to report and packs it into one number and a short text.
 * GetDirectXVersion asks the source's diagnostics first and, when that answer is absent or
 * incomplete, walks a table of system files whose versions imply a release. Both steps go through
 * GraphicsVersionSource. The running program's source answers 9, 0 and "c" from constants, which
 * gives 0x00090003 and "9.0c" without reaching the table.
 */
#include "app/DirectXVersion.h"

#include <cctype>
#include <cstdio>

namespace
{

// Our renderer gives everything the newest runtime the start-up checks know about, and there
// are no runtime files to look at.
class RendererVersionSource : public GraphicsVersionSource
{
  public:
    bool QueryDiagnostics(Diagnostics& answer) override
    {
        // All three flags must be set, because GetDxDiagVersion rejects an answer that lacks one
        // of them.
        answer.hasMajor = answer.hasMinor = answer.hasLetter = true;
        answer.major = 9;
        answer.minor = 0;
        answer.letter = "c";
        return true;
    }
    std::string SystemFolder() override { return {}; }
    HResult ReadFileVersion(const std::string&, uint64_t&) override { return kResultFail; }
};

struct FileRow
{
    const char* file;
    uint64_t minimum;       // the only minimum, or the one for files of major version 4
    uint64_t minimumMajor5; // 0 for rows with a single minimum
    uint32_t major;
    uint32_t minor;
    char letter;
};

// Zero accepts every version that can be read. A missing file still does not match, since its read
// fails before RowMatches is called.
constexpr uint64_t kAnyVersion = 0;

// Later rows win, so the list runs from the oldest release to the newest.
const FileRow kFileRows[] = {
    {"ddraw.dll", MakeFileVersion(4, 2, 0, 95), 0, 1, 0, ' '},
    {"ddraw.dll", MakeFileVersion(4, 3, 0, 1096), 0, 2, 0, ' '},
    {"ddraw.dll", MakeFileVersion(4, 4, 0, 68), 0, 3, 0, ' '},
    {"d3drg8x.dll", MakeFileVersion(4, 4, 0, 70), 0, 3, 0, 'a'},
    {"ddraw.dll", MakeFileVersion(4, 5, 0, 155), 0, 5, 0, ' '},
    {"ddraw.dll", MakeFileVersion(4, 6, 0, 318), 0, 6, 0, ' '},
    {"ddraw.dll", MakeFileVersion(4, 6, 0, 436), 0, 6, 1, ' '},
    {"dplayx.dll", MakeFileVersion(4, 6, 3, 518), 0, 6, 1, 'a'},
    {"ddraw.dll", MakeFileVersion(4, 7, 0, 700), 0, 7, 0, ' '},
    {"dinput.dll", MakeFileVersion(4, 7, 0, 716), 0, 7, 0, 'a'},
    {"ddraw.dll", MakeFileVersion(4, 8, 0, 400), MakeFileVersion(5, 1, 2258, 400), 8, 0, ' '},
    {"d3d8.dll", MakeFileVersion(4, 8, 1, 881), MakeFileVersion(5, 1, 2600, 881), 8, 1, ' '},
    {"d3d8.dll", MakeFileVersion(4, 8, 1, 901), MakeFileVersion(5, 1, 2600, 901), 8, 1, 'a'},
    {"mpg2splt.ax", MakeFileVersion(6, 3, 1, 885), 0, 8, 1, 'b'},
    {"dpnet.dll", MakeFileVersion(4, 9, 0, 134), MakeFileVersion(5, 2, 3677, 134), 8, 2, ' '},
    {"d3d9.dll", kAnyVersion, 0, 9, 0, ' '},
};

// For d3d8.dll at 5.1.2600.881 the major version 5 minimum applies: the 8.1 row matches, while the
// 8.1a row does not, as 881 is below 901.
bool RowMatches(const FileRow& row, uint64_t version)
{
    if (row.minimumMajor5 == 0)
        return CompareVersions(version, row.minimum) >= 0;
    // Both release lines carry their own numbering; any other line is not one we know.
    switch (version >> 48)
    {
    case 4:
        return CompareVersions(version, row.minimum) >= 0;
    case 5:
        return CompareVersions(version, row.minimumMajor5) >= 0;
    default:
        return false;
    }
}

} // namespace

GraphicsVersionSource& SystemGraphicsVersionSource()
{
    static RendererVersionSource source;
    return source;
}

int CompareVersions(uint64_t a, uint64_t b)
{
    // Compared rather than subtracted, because a 64-bit unsigned difference would not fit the int
    // result.
    return a > b ? 1 : a < b ? -1 : 0;
}

HResult GetFileVersion(GraphicsVersionSource& source, const char* path, uint64_t* version)
{
    if (!path || !version)
        return kResultInvalidArgument;
    uint64_t found = 0;
    const HResult result = source.ReadFileVersion(path, found);
    if (Failed(result))
        return result;
    *version = found;
    return kResultOk;
}

HResult GetDxDiagVersion(GraphicsVersionSource& source, uint32_t* major, uint32_t* minor, char* letter)
{
    GraphicsVersionSource::Diagnostics answer;
    // A partial answer counts as none and is refused before any output is written, so a version is
    // never mixed from two methods.
    if (!source.QueryDiagnostics(answer) || !answer.hasMajor || !answer.hasMinor || !answer.hasLetter)
        return kResultFail;
    if (major)
        *major = answer.major;
    if (minor)
        *minor = answer.minor;
    // A blank stands for "no letter" here, in the table and in the text formatting.
    if (letter)
        *letter = answer.letter.empty() ? ' ' : answer.letter[0];
    return kResultOk;
}

HResult GetDirectXVersionFromFiles(GraphicsVersionSource& source, uint32_t* major, uint32_t* minor,
                                   char* letter)
{
    uint32_t foundMajor = 0;
    uint32_t foundMinor = 0;
    char foundLetter = ' ';
    const std::string folder = source.SystemFolder();
    for (const FileRow& row : kFileRows)
    {
        const std::string path = folder.empty() ? row.file : folder + "/" + row.file;
        uint64_t version = 0;
        // A file that cannot be read only skips its row. The walk does not stop at a match, so a
        // later row replaces the result of an earlier one. With no match the outputs are 0, 0 and
        // a blank, and the call still succeeds.
        if (Succeeded(GetFileVersion(source, path.c_str(), &version)) && RowMatches(row, version))
        {
            foundMajor = row.major;
            foundMinor = row.minor;
            foundLetter = row.letter;
        }
    }
    if (major)
        *major = foundMajor;
    if (minor)
        *minor = foundMinor;
    if (letter)
        *letter = foundLetter;
    return kResultOk;
}

HResult GetDirectXVersion(GraphicsVersionSource& source, uint32_t* version, char* text, size_t textLength)
{
    // Cleared first, so a failed call leaves 0 and an empty text.
    if (version)
        *version = 0;
    if (text && textLength > 0)
        text[0] = '\0';

    uint32_t major = 0;
    uint32_t minor = 0;
    char letter = ' ';
    if (Failed(GetDxDiagVersion(source, &major, &minor, &letter)) &&
        Failed(GetDirectXVersionFromFiles(source, &major, &minor, &letter)))
        return kResultFail;

    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (version)
    {
        *version = (major << 16) + (minor << 8);
        // A blank or any other non-letter adds nothing, so 8.1 gives 0x00080100 and 8.1b gives
        // 0x00080102.
        if (lower >= 'a' && lower <= 'z')
            *version += static_cast<uint32_t>(lower - 'a' + 1);
    }
    if (text && textLength > 0)
    {
        if (letter == ' ')
            std::snprintf(text, textLength, "%u.%u", major, minor);
        else
            std::snprintf(text, textLength, "%u.%u%c", major, minor, lower);
    }
    return kResultOk;
}

HResult GetDirectXVersion(uint32_t* version, char* text, size_t textLength)
{
    return GetDirectXVersion(SystemGraphicsVersionSource(), version, text, textLength);
}
