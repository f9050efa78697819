/*
 * Hands callers the installed sound library or a fallback mixer, and clamps volumes and pans to
 * their limits.
 */
#include "platform/media/SoundLibrary.h"

#include "platform/media/MixerSoundLibrary.h"

#include <algorithm>

namespace
{
// Borrowed, never deleted here, so an installed library must outlive its installation.
SoundLibrary* installedLibrary = nullptr;

SoundLibrary& RealLibrary()
{
    // Constructed on the first call that finds nothing installed.
    static MixerSoundLibrary library;
    return library;
}
} // namespace

SoundLibrary& GetSoundLibrary()
{
    return installedLibrary != nullptr ? *installedLibrary : RealLibrary();
}

SoundLibrary* SetSoundLibrary(SoundLibrary* library)
{
    SoundLibrary* previous = installedLibrary;
    installedLibrary = library;
    return previous;
}

int ClampSoundVolume(int volume)
{
    return std::clamp(volume, 0, kMaxSoundVolume);
}

int ClampSoundPan(int pan)
{
    return std::clamp(pan, kPanLeft, kPanRight);
}
