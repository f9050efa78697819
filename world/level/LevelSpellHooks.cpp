// Stand-ins for the spell instances of the level: a request is kept as it was asked and starts nothing, no
// instance is ever made, and no character is reached by an effect's radius.
#include "world/level/Level.h"

void Level::AddSpellInstance(const SpellSfx& visual, CharacterServices* caster, CharacterServices* target,
                             const Vec3& from, const Vec3& to, float durationBonus)
{
    spellRequests.push_back({visual, caster, target, from, to, durationBonus});
}

void Level::UpdateSpellInstances(float) {}

void Level::ClearSpellInstances()
{
    spellInstances.UnlinkAll();
}

void Level::ForgetCharacterInSpellInstances(const Character*) {}

std::vector<CharacterServices*> Level::CharactersInRadius(const Vec3&, float)
{
    return {};
}

// No instance runs yet, so the portal effects are the requests that asked for one.
void Level::ErasePortalEffects()
{
    std::erase_if(spellRequests, [](const SpellInstanceRequest& request)
                  { return request.visual.motion == static_cast<int32_t>(SfxMotion::StationaryPortal); });
}
