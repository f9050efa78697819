#pragma once

#include "characters/Character.h"

#include <string>

// The hero: a body of lower body, upper body, head and hair chosen on the hero screen, a fishing pole and a
// fish, bare-handed punching as its natural attack, the narrator's voice and a life formula of its own.
// Missing model or sound files leave that part out; the hero is still built.
class Player : public Character
{
  public:
    // headIndex is never -1: the hero test of the whole game reads it, and Init looks PUNCH up on the body.
    Player(const GameServices& services, int32_t gender, int32_t headIndex, int32_t hairIndex);

    void Init();
    // The body, head and hair by gender and number, and the collision mesh.
    void LoadModels();

    // A fresh state never waits for the re-path delay.
    void SetState(int32_t state) override;
    void RecomputeMaxLife() override;
    int32_t BaseMaxLife() override;

    int32_t baseLife = 18;
};
