#pragma once

#include "characters/Character.h"

#include <string>

// The faces and hairstyles the hero screen offers, by gender (0 male, 1 female): the head and hair model
// numbers a hero has.
inline constexpr int32_t kGenderCount = 2;
inline constexpr int32_t kFaceCounts[kGenderCount] = {8, 8};
inline constexpr int32_t kHairstyleCounts[kGenderCount] = {13, 19};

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

  private:
    // The base life with every level and point of the vitality given.
    int32_t LifeOf(int32_t vitality) const;
};
