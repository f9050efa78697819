// The level music: one looping track at a time, drawn from the numbered town or dungeon tracks.
#include "world/client/Client.h"

#include "app/FileUtils.h"
#include "app/RandomUtils.h"
#include "app/SoundManager.h"
#include "world/level/Level.h"

namespace
{
constexpr int32_t kTrackNumbers = 100;
} // namespace

void Client::GatherMusicCandidates()
{
    musicCandidates.clear();
    if (!level)
        return;
    const std::string base = level->depth == 0 ? "MUSIC\\town" : "MUSIC\\dungeon";
    const std::string exe = GetExeDirectory();
    for (int32_t n = 1; n <= kTrackNumbers; ++n)
    {
        for (const char* extension : {".ogg", ".mp3"})
        {
            const std::string path = ResolveDataPath(exe, base + std::to_string(n) + extension);
            if (!path.empty() && FileExists(path))
            {
                musicCandidates.push_back(path);
                break;
            }
        }
    }
}

void Client::StartMusic()
{
    if (!level)
        return;
    musicRetryTimer = 0.0f;
    if (soundManager)
        soundManager->Update();
    if (musicCandidates.empty())
        return;
    const int32_t count = static_cast<int32_t>(musicCandidates.size());
    int32_t chosen = RandomInt(0, count);
    if (chosen == count)
        chosen = 0;
    if (soundManager)
        soundManager->PlayMusic(musicCandidates[static_cast<size_t>(chosen)], true);
}

void Client::RetryMusic(float dt)
{
    if (!level || (soundManager && soundManager->IsMusicPlaying()))
        return;
    musicRetryTimer += dt;
    if (musicRetryTimer >= kMusicRetrySeconds)
        StartMusic();
}
