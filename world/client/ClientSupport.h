#pragma once

// Small helpers the client's conversation and answer steps share.

#include "app/SoundEmitterList.h"
#include "characters/Character.h"

// The hero's pet is its first minion; null when it has none.
inline Character* PetOf(const Character& hero)
{
    return hero.party.minions.empty() ? nullptr : hero.party.minions.front();
}
