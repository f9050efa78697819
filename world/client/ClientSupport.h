#pragma once

// Small helpers the client's conversation and answer steps share.

#include "characters/Character.h"
#include "platform/media/SoundLibrary.h"

// A one-shot sample on the first free channel, not placed in the world; nothing for a sample that failed to
// load.
inline void PlayOnFreeChannel(ResourceId sample)
{
    if (sample != 0)
        GetSoundLibrary().PlaySample(FromId<SoundSample>(sample));
}

// The hero's pet is its first minion; null when it has none.
inline Character* PetOf(const Character& hero)
{
    return hero.party.minions.empty() ? nullptr : hero.party.minions.front();
}
