/*
 * Speaks the hero's lines one at a time and turns the sound effects down meanwhile. Say filters a
 * request, queues it and calls UpdateNarrator with no time passed, so an idle narrator starts at
 * once. UpdateNarrator needs calling every frame: it runs the timer down, starts the next line
 * when that is spent, and brings the effects back once the queue is empty.
 */
#include "characters/Character.h"

#include "app/Settings.h"
#include "app/SoundManager.h"
#include "data/SoundSet.h"
#include "platform/media/SoundLibrary.h"

#include <algorithm>

namespace
{
// Every line takes this long, however long its recording; the next one waits.
constexpr float kLineSeconds = 2.5f;
// The line is heard everywhere, louder than the effects it talks over, while those drop.
constexpr float kLineRadius = 10000.0f;
constexpr int kLineBoost = 75;
constexpr int kEffectsDucking = 60;
// The sound manager's built-in levels, for a game that runs without settings.
constexpr int kDefaultEffectsVolume = 100;
constexpr int kDefaultMasterVolume = 60;
} // namespace

void Character::Say(int32_t event, bool force)
{
    if (!IsHero())
        return;
    std::deque<int32_t>& queue = narrator.narratorQueue;
    // An unforced line is dropped, not delayed, when another is running or waiting.
    if (!force && (!queue.empty() || narrator.narratorTimer > 0.0f))
        return;
    // Even a forced event is refused while the same one is being spoken or queued.
    if (event == narrator.lastNarratorEvent || std::find(queue.begin(), queue.end(), event) != queue.end())
        return;
    queue.push_back(event);
    UpdateNarrator(0.0f);
}

void Character::UpdateNarrator(float dt)
{
    const int volume = std::clamp(SettingOr(IntSetting::SfxVolume, kDefaultEffectsVolume), 0, 100);
    const int master = SettingOr(IntSetting::MasterVolume, kDefaultMasterVolume);
    // A setting of 100 asks for 175, limited to the loudest the sound code takes.
    const int lineVolume = std::min(volume + kLineBoost, kMaxSoundVolume);
    SoundLibrary* library = services.sound;
    const auto setLineVolume = [&]
    {
        if (library && narrator.narratorChannel != -1)
            library->SetChannelVolumeAbsolute(narrator.narratorChannel, lineVolume);
    };
    const auto setEffectsVolume = [&](int effects)
    {
        if (library)
            library->SetEffectsMasterVolume(EffectsMasterVolume(effects, master));
    };

    if (narrator.narratorTimer > 0.0f)
        narrator.narratorTimer -= dt;
    if (narrator.narratorTimer > 0.0f)
    {
        // Repeated on every call, so a changed setting is heard in the middle of a line.
        setLineVolume();
        return;
    }

    std::deque<int32_t>& queue = narrator.narratorQueue;
    if (queue.empty())
    {
        // Restored only if a line lowered it, so an idle narrator leaves the effects volume alone.
        if (narrator.narratorDucked)
            setEffectsVolume(volume);
        narrator.narratorDucked = false;
        narrator.narratorChannel = -1;
        narrator.lastNarratorEvent = kNoNarratorEvent;
        return;
    }

    narrator.narratorTimer = kLineSeconds;
    setEffectsVolume(std::max(volume - kEffectsDucking, 0));
    narrator.narratorDucked = true;
    narrator.narratorChannel = -1;
    // With the effects muted the line stays silent but still uses up its time and leaves the
    // queue.
    if (volume > 0)
    {
        narrator.lastNarratorEvent = queue.front();
        narrator.narratorChannel =
            soundBank->PlayRandom(queue.front(), placement.position, kMaxSoundVolume, kLineRadius);
        setLineVolume();
    }
    queue.pop_front();
}
