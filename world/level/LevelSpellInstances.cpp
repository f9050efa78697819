#include "characters/Character.h"
#include "world/level/Level.h"
#include "world/level/SpellInstance.h"

void Level::AddHealingLight(Character& character)
{
    const SpellSfx heal(static_cast<int32_t>(SfxMotion::FollowTarget), "SPELLS\\EFFECTS\\HEAL\\heal.ams",
                        -1.0f, false, 0.0f, 0.0f, false, false);
    const Vec3 at = character.placement.position;
    AddSpellInstance(heal, &character, &character, at, at, 0.0f, nullptr);
}

SpellInstance* Level::AddSpellInstance(const SpellSfx& visual, Character* caster, Character* target,
                                       const Vec3& from, const Vec3& to, float durationBonus,
                                       const SpellTemplate* spell)
{
    if (visual.exclusive)
        for (auto* node = contents.spellInstances.Head(); node; node = node->next)
        {
            SpellInstance* running = node->element;
            if (running->motionKind == visual.motion && running->target == target &&
                running->modelPath == visual.model)
                running->remainingTime = 0.0f;
        }
    auto* instance = new SpellInstance(visual, services, caster, target, from, to, spell);
    contents.spellInstances.AddToFront(instance);
    if (visual.lasting && visual.extendsDuration)
        instance->remainingTime = visual.duration + durationBonus;
    return instance;
}

void Level::AddSpellInstance(const SpellSfx& visual, CharacterServices* caster, CharacterServices* target,
                             const Vec3& from, const Vec3& to, float durationBonus)
{
    // Characters are the only implementers of the game data's character seam that live in a level.
    AddSpellInstance(visual, static_cast<Character*>(caster), static_cast<Character*>(target), from, to,
                     durationBonus, nullptr);
}

void Level::UpdateSpellInstances(float dt)
{
    if (dt == 0.0f)
        return;
    // A payload may end characters the instances and their victims' lists still hold: as in every pass, a
    // character deleted now is destroyed when the pass ends. Instances started during the pass go to the
    // head, behind the walk: they first move next frame.
    ++passDepth_;
    walkingSpellInstances_ = true;
    for (auto* node = contents.spellInstances.Head(); node;)
    {
        auto* next = node->next;
        SpellInstance* instance = node->element;
        instance->Update(*this, dt);
        if (instance->remainingTime == 0.0f || instance->finished)
            contents.spellInstances.Remove(node);
        node = next;
    }
    walkingSpellInstances_ = false;
    if (--passDepth_ == 0)
        DestroyDeferred();
}

void Level::ErasePortalEffects()
{
    for (auto* node = contents.spellInstances.Head(); node;)
    {
        auto* next = node->next;
        SpellInstance* instance = node->element;
        if (instance->motionKind == static_cast<int32_t>(SfxMotion::StationaryPortal))
        {
            // A portal opened by a payload ends inside the walk, which takes the ended instance out.
            instance->remainingTime = 0.0f;
            instance->finished = true;
            if (!walkingSpellInstances_)
                contents.spellInstances.Remove(node);
        }
        node = next;
    }
}

void Level::ClearSpellInstances()
{
    contents.spellInstances.DeleteAll();
}

void Level::ForgetCharacterInSpellInstances(const Character* character)
{
    for (auto* node = contents.spellInstances.Head(); node; node = node->next)
    {
        SpellInstance* instance = node->element;
        if (instance->caster == character)
            instance->caster = nullptr;
        if (instance->target == character)
            instance->target = nullptr;
    }
}

void Level::CharactersInRadius(const Vec3& point, float radius, std::vector<Character*>& found)
{
    for (auto* node = contents.characters.Head(); node; node = node->next)
        if (HorizontalDistance(node->element->placement.position, point) <= radius)
            found.push_back(node->element);
}

std::vector<CharacterServices*> Level::CharactersInRadius(const Vec3& point, float radius)
{
    std::vector<Character*> found;
    CharactersInRadius(point, radius, found);
    return {found.begin(), found.end()};
}
