// The targets of a quest in the level of its depth: the monsters to kill, the army with its leader, and the
// item to find, on the floor, in a container or carried by a monster.
#include "world/level/QuestTargets.h"

#include "app/RandomUtils.h"
#include "characters/Character.h"
#include "characters/Quest.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "world/level/Difficulty.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace
{
// Measured in three dimensions against an entry point lowered to height zero, so a spot's own
// height counts toward the distance.
constexpr float kLeastEntryDistance = 42.0f;
// Bounds the search, so a level with no point far enough from the entry still gets one: with the
// first draw, at most 101 points are tried.
constexpr int32_t kMaxSpotRedraws = 100;
constexpr float kFollowerRadius = 20.0f;

// One run of placing one quest's targets in one level. It holds both by reference and is used as a
// temporary, so neither is kept past the call.
class TargetPlacer
{
  public:
    // The unsigned depth is capped before the cast: a depth of 3000000000 would otherwise turn
    // negative as an int32_t and give ObjectLevel a nonsense depth.
    TargetPlacer(Quest& quest, Level& level)
        : quest(quest), level(level), monsters(level.services.monsterTemplates),
          items(level.services.itemTemplates),
          questLevel(
              ObjectLevel(static_cast<int32_t>(std::min<uint32_t>(quest.depth, INT32_MAX)), level.difficulty))
    {
    }

    void Place()
    {
        // Drawn for all kinds alike, even for KillMonsters, which scatters its crowd and leaves
        // this spot unused. Moving it into the cases would change the sequence of random draws.
        const Vec3 spot = Spot();
        switch (static_cast<QuestKind>(quest.kind))
        {
        case QuestKind::KillMonster:
            Named(spot);
            break;
        case QuestKind::KillMonsters:
            Crowd();
            break;
        case QuestKind::MonsterItem:
            GiveItem(Named(spot));
            break;
        case QuestKind::FindItem:
            LayItem(spot);
            break;
        case QuestKind::KillArmy:
            Followers(Named(spot), spot, false);
            break;
        case QuestKind::ArmyItem:
        {
            // The leader may be null when its template is unknown; GiveItem and Followers both
            // accept that and do nothing, so neither an item nor an army appears without its
            // bearer.
            Character* leader = Named(spot);
            GiveItem(leader);
            Followers(leader, spot, true);
            break;
        }
        case QuestKind::MasterQuest:
            MasterArmy(spot);
            break;
        }
    }

  private:
    // Null both when the level has no monster templates and when the name is not among them;
    // callers treat the two alike and skip the creature.
    const MonsterTemplate* Template(const std::string& name) const
    {
        return monsters ? monsters->FindByName(name) : nullptr;
    }

    // Keeps a quest record with a huge count from flooding the level; a count of zero stays zero
    // and places nobody.
    static uint32_t Capped(uint32_t count) { return std::min(count, kMaxQuestCreatures); }

    // A free point away from the entry; after the last redraw the point drawn then is taken as it is.
    Vec3 Spot()
    {
        Vec3 entry = level.EntryPosition();
        entry.y = 0.0f;
        Vec3 spot = level.FindRandomFreePosition();
        // With the entry at the origin, a point at (30, 0, 20) is about 36 away and is redrawn,
        // while (30, 0, 30) is about 42.4 away and is kept.
        for (int32_t redraws = 0; Vec3Length(spot - entry) < kLeastEntryDistance && redraws < kMaxSpotRedraws;
             ++redraws)
            spot = level.FindRandomFreePosition();
        return spot;
    }

    Character* Monster(const MonsterTemplate& source, const Vec3& at)
    {
        Character* monster = level.CreateCharacter(source, at);
        level.ScaleMonster(source, *monster, false);
        return monster;
    }

    // Null when the quest's template is unknown. Otherwise the monster is scaled to the level
    // first by Monster, then raised under the quest's own target name above the quest level.
    Character* Named(const Vec3& spot)
    {
        const MonsterTemplate* source = Template(quest.targetTemplate);
        if (!source)
            return nullptr;
        Character* target = Monster(*source, spot);
        target->RaiseToLevel(quest.targetName, questLevel + kNamedTargetLevelBonus, false);
        return target;
    }

    void Crowd()
    {
        const MonsterTemplate* source = Template(quest.targetTemplate);
        if (!source)
            return;
        // These points skip the distance test of Spot, so a member of the crowd may stand close to
        // the entry.
        for (uint32_t n = 0; n < Capped(quest.required[0]); ++n)
            Monster(*source, level.FindRandomFreePosition());
    }

    // The wanted item, made at the point from its record; null when the item templates do not hold it.
    Item* WantedItem(const Vec3& at)
    {
        // The record's name serves to find the template; the wanted item's own properties come
        // afterwards from ApplyRecord.
        const ItemTemplate* source =
            items && quest.requiredItem ? items->FindByName(quest.requiredItem->name) : nullptr;
        if (!source)
            return nullptr;
        Item* item = level.CreateItem(*source, at);
        item->ApplyRecord(*quest.requiredItem, *items);
        item->SetPosition(level, at);
        // The item now lies in the level. A caller that wants it carried or hidden has to take it
        // out with RemoveItem first, or it would be in two places.
        item->PlaceOnGround(level);
        return item;
    }

    void GiveItem(Character* carrier)
    {
        // Tested before the item is made, so a quest without its carrier does not leave the item
        // lying at a random point.
        if (!carrier)
            return;
        if (Item* item = WantedItem(level.FindRandomFreePosition()))
            carrier->PickUpItem(level.RemoveItem(item), level);
    }

    void LayItem(const Vec3& spot)
    {
        Item* item = WantedItem(spot);
        // A draw of 0 leaves the item in the open at the spot; any other draw moves it from the
        // ground into a container.
        if (item && RandomInt(0, 50) != 0)
            level.HideItemInContainer(level.RemoveItem(item));
    }

    // A leader's followers; an army without its leader has none.
    void Followers(Character* leader, const Vec3& spot, bool raisedFirst)
    {
        const MonsterTemplate* source = Template(quest.secondTargetName);
        if (!leader || !source)
            return;
        for (uint32_t n = 0; n < Capped(quest.required[1]); ++n)
        {
            Character* follower = Monster(*source, level.FindFreePositionNear(spot, kFollowerRadius));
            // A follower is scaled once either way, to the same level as its leader. The flag
            // decides whether AddMinion sees it before or after: ArmyItem scales first, KillArmy
            // joins first.
            if (raisedFirst)
                follower->ScaleStatsToLevel(questLevel + kNamedTargetLevelBonus);
            leader->AddMinion(follower);
            if (!raisedFirst)
                follower->ScaleStatsToLevel(questLevel + kNamedTargetLevelBonus);
        }
    }

    // The boss and its named guard; afterwards the quest asks only for the boss.
    void MasterArmy(const Vec3& spot)
    {
        Character* boss = nullptr;
        if (const MonsterTemplate* source = Template(quest.targetTemplate))
        {
            // Not made through Named, because the master boss takes its own level bonus and a
            // different last argument to RaiseToLevel.
            boss = Monster(*source, spot);
            boss->RaiseToLevel(quest.targetName, questLevel + kMasterBossLevelBonus, true);
        }
        const MonsterTemplate* guard = Template(quest.secondTargetName);
        if (boss && guard)
            for (uint32_t n = 0; n < Capped(quest.required[1]); ++n)
            {
                Character* follower = Monster(*guard, level.FindFreePositionNear(spot, kFollowerRadius));
                boss->AddMinion(follower);
                // Guards are raised to the plain quest level, below the boss by its bonus. Without
                // a name generator a guard keeps the name it already has.
                if (level.services.names)
                    follower->RaiseToLevelWithRandomName(*level.services.names, questLevel, false);
                else
                    follower->RaiseToLevel(follower->identity.name, questLevel, false);
            }
        // Has to stay below the loop, which reads this count. It is cleared even when the boss or
        // the guard has no template.
        quest.required[1] = 0;
    }

    Quest& quest;
    Level& level;
    // This and the item database may be null; Template and WantedItem then find nothing.
    const MonsterTemplateSet* monsters;
    const ItemDatabase* items;
    const int32_t questLevel;
};

bool BelongsHere(const Quest& quest, const Level& level, bool restored)
{
    // Widening keeps the comparison exact: an unsigned depth of 4294967295 does not match a level
    // depth of -1. A restored level already holds targets placed earlier, so targetPlaced blocks a
    // second set there; a freshly built level has none, and they are placed again.
    return static_cast<int64_t>(quest.depth) == level.depth && !quest.objectiveMet &&
           (!quest.targetPlaced || !restored);
}
} // namespace

void Quest::PlaceTargets(Level& level)
{
    // Set before the kind is checked, so a quest of an unknown kind also counts as placed and is
    // not tried again when the level is restored.
    targetPlaced = true;
    if (kind >= static_cast<uint32_t>(kQuestKindCount))
        return;
    TargetPlacer(*this, level).Place();
}

void PlaceQuestTargets(Character& hero, Level& level, bool restored)
{
    bool placed = false;
    const auto place = [&](Quest& quest)
    {
        if (!BelongsHere(quest, level, restored))
            return;
        quest.PlaceTargets(level);
        placed = true;
    };
    for (const std::unique_ptr<Quest>& quest : hero.journey.quests)
        place(*quest);
    if (hero.journey.masterQuest)
        place(*hero.journey.masterQuest);
    // Visitors come when at least one quest was handled above and the hero has been at this depth
    // before; `placed` does not tell whether a creature or item was really made.
    if (placed && hero.HasVisitedLevel(level.depth))
        level.AddVisitors();
}
