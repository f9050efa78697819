// The level music: one looping track at a time, drawn from the numbered town or dungeon tracks.
#include "world/client/Client.h"

#include "app/FileUtils.h"
#include "app/RandomUtils.h"
#include "app/SoundManager.h"
#include "app/StringUtils.h"
#include "platform/core/Paths.h"
#include "world/level/Level.h"

#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kTrackNumbers = 100;

// The level's tracks in track-number order, an Ogg Vorbis file before an MP3 file of the same number. The
// folder is read once for the hundred numbers: the frame update asks again every frame while nothing plays,
// and two hundred look-ups of names that are not there cost a good part of a frame.
std::vector<std::string> MusicCandidates(const Level& level)
{
    const std::string folder = GetExeDirectory() + "MUSIC/";
    std::map<std::string, std::string> files;
    for (const DirectoryEntry& entry : ListDirectory(folder))
        if (!entry.isDirectory)
            files.emplace(StringToUpper(entry.name), entry.name);
    const auto find = [&files](const std::string& name) -> const std::string*
    {
        const auto found = files.find(StringToUpper(name));
        return found == files.end() ? nullptr : &found->second;
    };
    std::vector<std::string> candidates;
    if (files.empty())
        return candidates;
    const std::string base = level.depth == 0 ? "town" : "dungeon";
    for (int32_t n = 1; n <= kTrackNumbers; ++n)
    {
        const std::string stem = base + std::to_string(n);
        const std::string* name = find(stem + ".ogg");
        if (!name)
            name = find(stem + ".mp3");
        if (name)
            candidates.push_back(folder + *name);
    }
    return candidates;
}
} // namespace

void Client::StartMusic()
{
    if (!level)
        return;
    const std::vector<std::string> candidates = MusicCandidates(*level);
    if (soundManager)
        soundManager->Update();
    if (candidates.empty())
        return;
    const int32_t count = static_cast<int32_t>(candidates.size());
    int32_t chosen = RandomInt(0, count);
    if (chosen == count)
        chosen = 0;
    if (soundManager)
        soundManager->PlayMusic(candidates[static_cast<size_t>(chosen)], true);
}
