// The quests a character carries: taking and dropping them, counting kills and finds toward them, and paying
// a finished one.
#include "app/RandomUtils.h"
#include "app/StringUtils.h"
#include "characters/Character.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/QuestTextTable.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cstddef>

namespace
{
// The master quest is held apart and takes none of these places.
constexpr size_t kMaxCarriedQuests = 3;

bool IsKind(const Quest& quest, QuestKind kind)
{
    return quest.kind == static_cast<uint32_t>(kind);
}

// Of the counters, 0 holds kills of the target, 1 kills of the second target and 2 items found. A
// requirement of zero is met from the start, so a quest need not use them all.
bool CountsMet(const Quest& quest)
{
    for (size_t i = 0; i < quest.required.size(); ++i)
        if (quest.progress[i] < quest.required[i])
            return false;
    return true;
}

// The master quest is left out because CountQuestKill counts it separately, from its own place.
bool CountsKills(const Quest& quest)
{
    return !IsKind(quest, QuestKind::FindItem) && !IsKind(quest, QuestKind::MasterQuest);
}

// A kill of the quest's target, or of its second target, at the quest's depth.
void CountKill(Quest& quest, const std::string& victimName, int32_t depth)
{
    // Widened to 64 bits so that the depths compare by value even if one is unsigned. A finished
    // quest is left alone.
    if (quest.objectiveMet || static_cast<int64_t>(quest.depth) != depth)
        return;
    // victimName must already be in upper case; CountQuestKill converts it once for all the
    // quests.
    if (victimName == StringToUpper(quest.targetName))
    {
        ++quest.progress[0];
        // With 3 kills and 1 item required, the third kill fills this counter but leaves the quest
        // open until MatchQuestItem counts the item. A fourth kill makes it 4 and is set back to
        // 3.
        if (quest.progress[0] >= quest.required[0])
        {
            if (quest.progress[1] >= quest.required[1] && quest.progress[2] >= quest.required[2])
                quest.objectiveMet = true;
            quest.progress[0] = quest.required[0];
        }
    }
    // Not an else: when both targets bear the same name, one kill counts for both, unless the
    // first count has just finished the quest.
    if (!quest.objectiveMet && victimName == StringToUpper(quest.secondTargetName))
    {
        ++quest.progress[1];
        if (CountsMet(quest))
            quest.objectiveMet = true;
        if (quest.progress[1] > quest.required[1])
            quest.progress[1] = quest.required[1];
    }
}
} // namespace

void Character::AddQuest(const Quest& quest)
{
    // With three quests carried the new one is dropped without a word, so a caller that needs to
    // know must look at the list first.
    if (journey.quests.size() >= kMaxCarriedQuests)
        return;
    Say(NarratorEvents::kNewQuest, true);
    journey.quests.push_back(std::make_unique<Quest>(quest));
}

void Character::RemoveQuest(int32_t index)
{
    std::vector<std::unique_ptr<Quest>>& quests = journey.quests;
    if (index < 0 || static_cast<size_t>(index) >= quests.size())
        return;
    // The last quest fills the gap, so the order is not kept: removing index 0 from A, B, C leaves
    // C, B. An index held from before may then name another quest or none.
    quests[static_cast<size_t>(index)] = std::move(quests.back());
    quests.pop_back();
}

void Character::ClearQuests()
{
    journey.quests.clear();
}

void Character::SetMasterQuest(const Quest& quest)
{
    journey.masterQuest = std::make_unique<Quest>(quest);
}

void Character::ClearMasterQuest()
{
    journey.masterQuest.reset();
}

bool Character::HasQuestFrom(const std::string& giverName) const
{
    // Names are compared without regard to case, and the master quest's giver is not looked at.
    const std::string wanted = StringToUpper(giverName);
    for (const std::unique_ptr<Quest>& quest : journey.quests)
        if (StringToUpper(quest->giverName) == wanted)
            return true;
    return false;
}

void Character::CountQuestKill(Level& level, Character* victim)
{
    if (!victim)
        return;
    const std::string victimName = StringToUpper(victim->identity.name);
    for (const std::unique_ptr<Quest>& quest : journey.quests)
        if (CountsKills(*quest))
            CountKill(*quest, victimName, level.depth);
    if (journey.masterQuest && IsKind(*journey.masterQuest, QuestKind::MasterQuest))
        CountKill(*journey.masterQuest, victimName, level.depth);
}

// Depth plays no part here, unlike for kills. MonsterItem and ArmyItem quests also count kills, so
// the find may come before or after the last of them; whichever completes the counts sets
// objectiveMet.
void Character::MatchQuestItem(Quest& quest, const Item& item)
{
    const bool findsItems = IsKind(quest, QuestKind::MonsterItem) || IsKind(quest, QuestKind::FindItem) ||
                            IsKind(quest, QuestKind::ArmyItem);
    if (quest.objectiveMet || !findsItems || !quest.requiredItem || !Matches(item, *quest.requiredItem))
        return;
    ++quest.progress[2];
    if (CountsMet(quest))
        quest.objectiveMet = true;
}

void Character::OnItemPickedUp(Item& item, LevelServices& level)
{
    // The find climbs the whole chain of masters, so what a pet picks up counts for the hero's
    // quests as well as its own. This ends only because AddMinion lets no ring form.
    if (party.master)
        party.master->OnItemPickedUp(item, level);
    for (const std::unique_ptr<Quest>& quest : journey.quests)
        MatchQuestItem(*quest, item);
    // Tips need a Level, and the parameter is only a LevelServices. A hero that is in no level
    // still has his quests counted, but gets no tip.
    Level* tipLevel = placement.currentLevel;
    if (!IsHero() || !tipLevel)
        return;
    // One tip at most per item: an unidentified item with effects gets the Identify tip even if it
    // is also a gem or a spell.
    if (item.GetEffectCount(Activations::kPassive) + item.GetEffectCount(Activations::kUsage) > 0 &&
        !item.identified)
        ShowContextTip(*tipLevel, TipContext::Identify);
    else if (item.type == static_cast<int32_t>(ItemType::Spell))
        ShowContextTip(*tipLevel, TipContext::Spell);
    else if (item.type == static_cast<int32_t>(ItemType::Gem))
        ShowContextTip(*tipLevel, TipContext::Gem);
    else if (item.type == static_cast<int32_t>(ItemType::FishingPole))
        ShowContextTip(*tipLevel, TipContext::Fish);
}

void Character::GrantQuestReward(const Quest& quest, Level& level)
{
    const ItemDatabase* database = services.itemTemplates;
    // If the template is not found the item is left out, but gold, experience and fame are still
    // paid.
    if (quest.rewardItem && database)
        if (const ItemTemplate* source = database->FindByName(quest.rewardItem->name))
        {
            std::unique_ptr<Item> item = Item::CreateFromTemplate(services, *source);
            item->ApplyRecord(*quest.rewardItem, *database);
            // A full pack does not lose the reward: PickUpItem then lays it at the character's
            // feet.
            PickUpItem(std::move(item), level);
        }
    // Held at zero before the cast, since -1 would become 4294967295 gold.
    inventory->AddGold(static_cast<uint32_t>(std::max(quest.rewardGold, 0)));
    AwardExperience(level, nullptr, quest.rewardExperience, false);
    AwardFame(level, nullptr, quest.rewardFame, false);
}

std::string Character::GetRandomGreeting() const
{
    const std::vector<std::string>& greetings = identity.greetings;
    // Without this the range below would run from 0 to -1. With three greetings it runs from 0 to
    // 2.
    if (greetings.empty())
        return {};
    return greetings[static_cast<size_t>(RandomInt(0, static_cast<int32_t>(greetings.size()) - 1))];
}
