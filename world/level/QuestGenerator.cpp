// The quest generator: the quest a town quest giver offers, with its reward and quest items, and the quest
// record itself (targets, counts, rewards and the four texts), which the front end also uses for the master
// quest before any level exists.
#include "characters/Quest.h"

#include "app/RandomUtils.h"
#include "data/CharacterTypes.h"
#include "data/GameServices.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "world/level/Difficulty.h"
#include "world/level/Level.h"
#include "world/level/LevelStock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Caps the depth the creature windows are tested against. At 97 a target still needs a
// maximumDepth of at least 100, because TargetFits looks three levels further down.
constexpr int32_t kMaxQuestMonsterDepth = 97;
// The master quest's boss must be a creature grown for the end of the game.
constexpr int32_t kMasterQuestBaseLevel = 26;
// The creature draws take a template at random until one fits; data without a fitting creature (the sample
// monsters set no BASE_LEVEL, so none is fit for the master quest) must still end them.
constexpr int32_t kMaxTemplateDraws = 10000;

constexpr const char* kDungeonEntranceHint =
    "\n\nYou can find the \bDungeon Entrance\b on the \beast\b side of town...";

// The rules share one signature so that DrawTemplate can serve both draws: the target rules ignore
// the second parameter, while the minion rules read the target through it.
struct Pick
{
    // The whole rule, and the rule without its depth window for the fallback.
    bool (*fits)(const MonsterTemplate&, const MonsterTemplate*, int32_t, bool);
    bool (*fitsButDepth)(const MonsterTemplate&, const MonsterTemplate*, bool);
};

bool IsEvilWalker(const MonsterTemplate& t)
{
    return t.alignment == static_cast<int32_t>(Alignment::Evil) && t.walkingSpeed > 0.0f;
}

// The base level counts for the master quest only; other quests take an evil walker of whatever
// level.
bool TargetFitsButDepth(const MonsterTemplate& t, const MonsterTemplate*, bool master)
{
    return IsEvilWalker(t) && (!master || t.baseLevel >= kMasterQuestBaseLevel);
}

// The creature's range must reach past the quest's depth: at monsterDepth 10 it needs a
// minimumDepth of 12 or less and a maximumDepth of 13 or more.
bool TargetFits(const MonsterTemplate& t, const MonsterTemplate* target, int32_t monsterDepth, bool master)
{
    return TargetFitsButDepth(t, target, master) && t.minimumDepth <= monsterDepth + 2 &&
           t.maximumDepth >= monsterDepth + 3;
}

// Needs a non-null target. A follower leads no minions of its own and is worth no more experience
// than the target; a target without minions passes this test against itself.
bool MinionFitsButDepth(const MonsterTemplate& t, const MonsterTemplate* target, bool)
{
    return IsEvilWalker(t) && t.minionNames.empty() && t.experience <= target->experience;
}

// A tighter window than the target's: at monsterDepth 10 the follower needs a minimumDepth of 10
// or less and a maximumDepth of 11 or more.
bool MinionFits(const MonsterTemplate& t, const MonsterTemplate* target, int32_t monsterDepth, bool master)
{
    return MinionFitsButDepth(t, target, master) && t.minimumDepth <= monsterDepth &&
           t.maximumDepth >= monsterDepth + 1;
}

// Uniform draws until a template fits; after kMaxTemplateDraws the first in list order that fits all but
// the depth window, else the first evil one; null when there is none.
const MonsterTemplate* DrawTemplate(const std::vector<MonsterTemplate*>& list, const Pick& rule,
                                    const MonsterTemplate* target, int32_t monsterDepth, bool master)
{
    // Without this, last would be -1 and the draws would index an empty list.
    if (list.empty())
        return nullptr;
    const int last = static_cast<int>(list.size()) - 1;
    for (int32_t draw = 0; draw < kMaxTemplateDraws; ++draw)
    {
        const MonsterTemplate* t = list[static_cast<size_t>(RandomInt(0, last))];
        if (rule.fits(*t, target, monsterDepth, master))
            return t;
    }
    for (const MonsterTemplate* t : list)
        if (rule.fitsButDepth(*t, target, master))
            return t;
    // This last resort drops the walking speed, the master quest's base level and the follower's
    // experience limit too, keeping only the alignment.
    for (const MonsterTemplate* t : list)
        if (t->alignment == static_cast<int32_t>(Alignment::Evil))
            return t;
    return nullptr;
}

std::string OrdinalOf(int32_t n)
{
    const char* suffix = "th";
    // The numbers 10 to 20 keep "th", so 12 gives "12th" while 22 falls through to the last digit
    // and gives "22nd".
    if (n < 10 || n > 20)
    {
        // The remainder of a negative number is negative in C++, so the sign is taken off before
        // the digit is matched.
        switch (std::abs(n % 10))
        {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return std::to_string(n) + suffix;
}

// Every occurrence, left to right; what was put in is never searched again, so a name that holds a
// placeholder stays as it is.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void BreaksToSpaces(std::string& text)
{
    for (char& c : text)
        if (c == '\n')
            c = ' ';
}

// The quest keeps a record, not the item: CreateQuestForGiver owns the items and destroys them
// when it returns. No item gives a null record.
std::unique_ptr<ItemRecord> RecordOf(const Item* item)
{
    if (!item)
        return nullptr;
    auto record = std::make_unique<ItemRecord>();
    item->FillRecord(*record, 0, 0);
    return record;
}

bool IsGear(const Item& item)
{
    return item.category == static_cast<int32_t>(ItemCategory::Weapon) ||
           item.category == static_cast<int32_t>(ItemCategory::Armor) ||
           item.category == static_cast<int32_t>(ItemCategory::Jewellery);
}

// A reward or quest item of the level's quest reward table, with its magic at the power and minimum level;
// unique always or by a roll of 20. Null when the table can pick nothing.
std::unique_ptr<Item> RollQuestItem(Level& level, int32_t power, int32_t minimum, bool alwaysUnique)
{
    const ItemDatabase* database = level.services.itemTemplates;
    if (!database || !CanPick(level.tables.questRewardTable))
        return nullptr;
    const int index = level.tables.questRewardTable.Pick();
    // The table's picks are positions in the database's full list, so the index is checked against
    // that list before it is used.
    if (index < 0 || static_cast<size_t>(index) >= database->all.size())
        return nullptr;
    std::unique_ptr<Item> item = Item::CreateFromTemplate(level.services, *database->all[index]);
    if (IsGear(*item))
    {
        int32_t calls = 0;
        // At least one call is made. Unlike AddMagicUntilShown, this allows no penalties and
        // passes the minimum level on; an item that still shows nothing at the bound is kept.
        do
            item->AddRandomMagic(power, false, minimum);
        while (++calls < kMaxMagicCalls && !ShowsMagic(*item));
    }
    // A quest item skips the roll altogether, but even then it becomes unique only if a name
    // generator is there to name it.
    const bool unique = alwaysUnique || RandomInt(0, 100) < 20;
    if (unique && level.services.names)
        item->MakeUnique(*level.services.names, power, false, minimum);
    // Has to follow the unique step, because unique items get no sockets.
    if (RandomInt(0, 100) < 10 && !item->unique)
        item->RollSockets(false);
    if (RandomInt(0, 1000) < 100)
        item->RollGrade(level.difficulty);
    // Set whatever the rolls gave, so plain items and gear that showed no magic come out
    // identified as well.
    item->identified = true;
    return item;
}
} // namespace

// Builds the whole record in one pass: creatures first, then rewards, then the texts that quote
// both. The two items may be null and are only read, so they stay the caller's. Returns null when
// no target can be found.
std::unique_ptr<Quest> Quest::Generate(const GameServices& services, int32_t level, int32_t kind,
                                       const Item* questItem, const Item* rewardItem, int32_t difficulty,
                                       const std::string& giverName)
{
    const QuestKind questKind = static_cast<QuestKind>(kind);
    std::string offer = services.questTexts ? services.questTexts->PickRandom(questKind) : std::string();
    // Raised before anything is derived from it, so the depth, the rewards, the texts and the
    // entrance hint all use the raised level and not the caller's.
    level += RandomInt(0, 2);
    const float depthFactor = MonsterDepthFactorByDifficulty[DifficultyIndex(difficulty)];
    // Rounded up after scaling: with a factor of 1.5, level 7 gives 10.5 and so a monsterDepth of
    // 11. This value only chooses creatures; the quest's own depth stays the unscaled level.
    const int32_t monsterDepth = std::min(
        static_cast<int32_t>(std::ceil(static_cast<float>(level) * depthFactor)), kMaxQuestMonsterDepth);

    // A static empty list lets the reference below bind to a real vector in both cases, without
    // copying the templates.
    static const std::vector<MonsterTemplate*> kNoTemplates;
    const std::vector<MonsterTemplate*>& templates =
        services.monsterTemplates ? services.monsterTemplates->allTemplates : kNoTemplates;
    const bool master = questKind == QuestKind::MasterQuest;
    const MonsterTemplate* target =
        DrawTemplate(templates, {TargetFits, TargetFitsButDepth}, nullptr, monsterDepth, master);
    // Must come before the follower's draw, whose rules dereference the target.
    if (!target)
        return nullptr;
    // Every target is evil, so the last fallback of this draw can at least return the target's own
    // template.
    const MonsterTemplate* minion =
        DrawTemplate(templates, {MinionFits, MinionFitsButDepth}, target, monsterDepth, master);

    auto quest = std::make_unique<Quest>();
    quest->depth = static_cast<uint32_t>(level);
    quest->kind = static_cast<uint32_t>(kind);
    quest->giverName = giverName;
    quest->targetTemplate = target->name;
    quest->secondTargetName = minion ? minion->name : std::string();

    const bool fullName = RandomInt(0, 100) < 30;
    // Without a name generator the name stays as the new quest left it. KillMonsters overwrites it
    // further down.
    if (const NameGenerator* names = services.names)
        quest->targetName = fullName ? names->MakeName() : names->MakeNameWithoutTitle();

    // The ranges grow with the level: at level 3 experience runs from 300 to 1500 and fame from
    // 150 to 300.
    int32_t experience = RandomInt(100 * level, 500 * level);
    int32_t gold = RandomInt(500 * level, kMostQuestGoldPerLevel * level);
    int32_t fame = RandomInt(50 * level, 100 * level);
    quest->title = giverName + "'s Quest";
    quest->rewardItem = RecordOf(rewardItem);
    quest->requiredItem = RecordOf(questItem);

    // Has to be done before the rewards text is put together, so that the amounts shown match the
    // amounts stored.
    if (master)
    {
        experience *= kMasterQuestRewardFactor;
        gold *= kMasterQuestRewardFactor;
        fame *= kMasterQuestRewardFactor;
    }
    quest->rewardExperience = experience;
    quest->rewardGold = gold;
    quest->rewardFame = fame;

    const std::string levelText = std::to_string(level);
    const std::string itemName = questItem ? questItem->fullName : std::string();
    const std::string rewards = "\n\nYou receive\n\b" + std::to_string(experience) + " Experience\b\n\b" +
                                std::to_string(fame) + " Fame\b\n\b" + std::to_string(gold) + " Gold\b";
    // These are references into the quest, so a later change to targetName shows through boss. The
    // strings built below are copies and keep the name as it was at this point.
    const std::string& boss = quest->targetName;
    const std::string& monster = quest->targetTemplate;
    const std::string& follower = quest->secondTargetName;
    // The \b marks stand in pairs round a phrase. bossTheMonster and army end with a phrase still
    // open, so whatever is appended must begin with \b, as onLevel does.
    const std::string onLevel = "\b on \blevel " + levelText + "\b";
    const std::string bossTheMonster = "Destroy \b" + boss + "\b the \b" + monster;
    const std::string army =
        bossTheMonster + "\b and its \b" + follower + "\b minions on \blevel " + levelText;
    std::string objective;
    std::string reward;
    // Stands only for a kind the switch does not handle, since each case sets its own reminder.
    std::string reminder = "Please return when the task is complete!";
    // The slots count target kills, follower kills and items to bring back, in that order. An
    // ArmyItem quest sets 1, then 3 to 6, then 1; slots a case does not set keep the new quest's
    // values.
    std::array<uint32_t, 3>& required = quest->required;
    switch (questKind)
    {
    case QuestKind::KillMonster:
        required[0] = 1;
        reward = "You have my thanks for defeating \b" + boss + "!\b - here is your reward!" + rewards;
        reminder = "Please return when you have defeated \b" + boss + "\b.";
        objective = bossTheMonster + onLevel + ".";
        break;
    case QuestKind::KillMonsters:
        required[0] = static_cast<uint32_t>(RandomInt(4, kMostQuestKills));
        // This kind has no single boss, so the creature's name replaces the generated one, and
        // "<monster>" in the offer then names the creature too.
        quest->targetName = monster;
        reward = "Thank you for clearing out that infestation for me! Here is your reward!" + rewards;
        reminder = "Please return when all of the \b" + monster + "s\b have been killed.";
        objective = "Destroy \b" + std::to_string(required[0]) + " " + monster + "s" + onLevel + ".";
        break;
    case QuestKind::MonsterItem:
        required[0] = 1;
        required[2] = 1;
        reward =
            "Ah! You've found the \b" + itemName + "!\b And here is your reward. My thanks to you!" + rewards;
        reminder = "Please return when you have found the \b" + itemName + "\b.";
        objective = bossTheMonster + onLevel + " and retrieve \b" + itemName + "\b.";
        break;
    case QuestKind::FindItem:
        required[2] = 1;
        reward = "Thank goodness! You've found the \b" + itemName +
                 "\b! And here is your reward. My thanks to you!" + rewards;
        reminder = "Please return when you have found the \b" + itemName + "\b.";
        objective = "Retrieve \b" + itemName + "\b from \blevel " + levelText + "\b.";
        break;
    case QuestKind::KillArmy:
        required[0] = 1;
        required[1] = static_cast<uint32_t>(RandomInt(3, 6));
        reward = "You have my gratitude for dispatching \b" + boss +
                 "\b and its \bminions\b! Here is your reward!" + rewards;
        reminder = "Please return when you have defeated \b" + boss + "\b and its \bminions\b.";
        objective = army + "\b.";
        break;
    case QuestKind::ArmyItem:
        required[0] = 1;
        required[2] = 1;
        required[1] = static_cast<uint32_t>(RandomInt(3, 6));
        reward = "Thank you for retrieving the \b" + itemName + "\b from \b" + boss +
                 "\b and its \bminions\b! Here is your reward!" + rewards;
        reminder = "Please return when you have defeated \b" + boss +
                   "\b and its \bminions\b and found the \b" + itemName + "\b.";
        objective = army + "\b and return the \b" + itemName + "\b.";
        break;
    case QuestKind::MasterQuest:
        required[0] = 1;
        // Followers are counted as in the army quests, but from 4 up to the shared limit.
        required[1] = static_cast<uint32_t>(RandomInt(4, kMostQuestFollowers));
        reward = "At last! \b" + boss + "\b has been destroyed! Your \bjourney\b is complete!" + rewards +
                 "\n\nCome back and \bspeak\b to me when you would like to \bretire!\b";
        reminder = "\b" + boss + "\b the \b" + monster + "\b still awaits you on \blevel " + levelText +
                   "\b. Return when you have \bdefeated\b it...";
        objective = army + "\b.";
        break;
    }

    const std::string rewardName = rewardItem ? rewardItem->fullName : std::string();
    if (rewardItem)
    {
        std::string sentence = "Your reward is a \b" + rewardName + "\b.";
        // Flattened before joining, though the break put in front of the sentence also turns into
        // a space when the whole objective is flattened below.
        BreaksToSpaces(sentence);
        objective += "\n" + sentence;
        reward += "\n\n\b" + rewardName + " Received\b";
    }

    // The offer is filled in only now because the counts and the final targetName come from the
    // switch.
    ReplaceAll(offer, "<basemonster>", monster);
    ReplaceAll(offer, "<minion>", follower);
    ReplaceAll(offer, "<monster>", quest->targetName);
    // At level 3 this gives "3rd" where "<levelsingular>" gives "3". The closing bracket is part
    // of the search, so neither placeholder matches inside the other.
    ReplaceAll(offer, "<level>", OrdinalOf(level));
    ReplaceAll(offer, "<levelsingular>", levelText);
    ReplaceAll(offer, "<monstercount>", std::to_string(required[0]));
    ReplaceAll(offer, "<minioncount>", std::to_string(required[1]));
    if (rewardItem)
        ReplaceAll(offer, "<rewarditem>", rewardName);
    if (questItem)
        ReplaceAll(offer, "<item>", itemName);
    if (rewardItem)
        offer += " I'll give you this \b" + rewardName + "\b as reward!";

    // The master quest's offer keeps its line breaks. The reward text is not flattened for any
    // kind, because its amounts are laid out one to a line.
    if (!master)
        BreaksToSpaces(offer);
    BreaksToSpaces(objective);
    BreaksToSpaces(reminder);
    // Added after the flattening so that its own line breaks survive. A hero who has visited
    // nothing starts from level 1, at most 3 after the raise, and so always gets the hint.
    if (level <= 3)
        offer += kDungeonEntranceHint;

    quest->offerText = std::move(offer);
    quest->objectiveText = std::move(objective);
    quest->rewardText = std::move(reward);
    quest->reminderText = std::move(reminder);
    return quest;
}

// With deepest 4 the base is 8: a reward rolls at power 13, a wanted item at power 10, both with
// minimum 8, and the quest starts from level 5 before Generate raises it.
std::unique_ptr<Quest> Level::CreateQuestForGiver(const std::string& giverName, int32_t deepest)
{
    const int32_t base = 2 * deepest;
    // The kind is drawn as a number between two enumerators, so their order in QuestKind decides
    // which kinds a giver can offer.
    const int32_t kind =
        RandomInt(static_cast<int>(QuestKind::KillMonster), static_cast<int>(QuestKind::ArmyItem));
    // Stays null when the roll fails or the table can pick nothing; Generate then leaves out the
    // reward sentences.
    std::unique_ptr<Item> reward;
    if (RandomInt(0, 100) < 70)
        reward = RollQuestItem(*this, base + 5, base, false);
    std::unique_ptr<Item> wanted;
    const QuestKind questKind = static_cast<QuestKind>(kind);
    // These are the kinds whose cases in Generate set required[2]; a new kind that asks for an
    // item has to be added in both places.
    if (questKind == QuestKind::MonsterItem || questKind == QuestKind::FindItem ||
        questKind == QuestKind::ArmyItem)
        wanted = RollQuestItem(*this, base + 2, base, true);
    return Quest::Generate(services, deepest + 1, kind, wanted.get(), reward.get(), difficulty, giverName);
}
