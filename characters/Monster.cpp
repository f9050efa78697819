/*
 * Builds a monster from its template and makes it run whenever it talks or uses an object, leaving
 * the rest of those steps to Character.
 */
#include "characters/Monster.h"

#include "data/MonsterTemplate.h"

Monster::Monster(const GameServices& servicesIn, const MonsterTemplate& source) : Character(servicesIn)
{
    stats.maxStamina = -1;
    InitFromTemplate(source);
    identity.templateName = source.name;
    identity.ownTemplateName = source.name;
}

void Monster::UpdateTalk(float dt, Level& level)
{
    SetRunning(true);
    Character::UpdateTalk(dt, level);
}

void Monster::ActivateObject(float dt, Level& level)
{
    SetRunning(true);
    Character::ActivateObject(dt, level);
}
