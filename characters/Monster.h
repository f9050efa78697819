#pragma once

#include "characters/Character.h"

#include <string>

class MonsterTemplate;

// A creature built from a monster template: dungeon monsters, summoned creatures, the pet and the town folk.
class Monster : public Character
{
  public:
    // The template is read, not kept.
    Monster(const GameServices& services, const MonsterTemplate& source);

    void Think(float dt, Level& level) override;
    void UpdateApproach(float dt, Level& level) override;
    // A monster runs to whom it talks to and to the object it uses.
    void UpdateTalk(float dt, Level& level) override;
    void ActivateObject(float dt, Level& level) override;
    void UpdateEngage(float dt, Level& level) override;
    void OnAttackedBy(Character* attacker) override;

    // The unique idle animation being played.
    std::string currentIdleAnimation;
};
