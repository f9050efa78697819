#pragma once

#include "characters/Character.h"

#include "data/SpellTables.h"

#include <string>

class MonsterTemplate;
class SpellTemplate;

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
    // Flees when hurt past its bravery; otherwise turns on an attacker of another side.
    void OnAttackedBy(Character* attacker) override;

    // The handlers of the wandering, idle-animation, backing-off and fleeing states.
    void UpdateWander(float dt, Level& level);
    void UpdateIdleAnimation(float dt, Level& level);
    void UpdateRecover(float dt, Level& level);
    void UpdateFlee(float dt, Level& level);

    // Each clears the active spell, then rolls for the fitting spells of one school in slot order; the first
    // success becomes the active spell.
    bool PickAttackSpell();
    bool PickBuffSpell();
    bool PickHealSpell();
    bool PickHealOtherSpell();
    bool PickSummonSpell();
    bool PickBanishSpell();

    // The unique idle animation being played.
    std::string currentIdleAnimation;

  private:
    bool PickSpell(SpellSphere sphere, bool (*fits)(const SpellTemplate&), int chancePerMille);
    // Only while the mana, taken as a whole number, pays for the active spell.
    bool CastActiveSpellAt(Level& level, Character* target);
    // Heal self, heal minions (when asked), attack, buff, summon, banish: true once something was cast or
    // the target was lost.
    bool TrySpells(Level& level, bool healMinions);
    bool NoticeFoe(Level& level);
    void FollowMaster(Level& level);
    void StartUniqueIdle();
    void DropTarget(int32_t state);
};
