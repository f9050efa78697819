// Do-nothing bodies of a monster's set-up from its template and of ending the effects its models carry.
#include "characters/Character.h"

void Character::InitFromTemplate(const MonsterTemplate&) {}

void Character::ClearParticlesAndGlows() {}
