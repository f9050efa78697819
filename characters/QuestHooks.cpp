// Do-nothing body of counting a death for the character's quests: no quest advances yet. The plainest
// keeping of quests: a copy is taken while fewer than three are carried, without a word.
#include "app/StringUtils.h"
#include "characters/Character.h"
#include "characters/Quest.h"

#include <memory>

namespace
{
constexpr size_t kMaxQuests = 3;
}

void Character::CountQuestKill(Level&, Character*) {}

bool Character::HasQuestFrom(const std::string& giverName) const
{
    const std::string wanted = StringToUpper(giverName);
    for (const auto& quest : journey.quests)
        if (quest && StringToUpper(quest->giverName) == wanted)
            return true;
    return false;
}

void Character::AddQuest(const Quest& quest)
{
    if (journey.quests.size() < kMaxQuests)
        journey.quests.push_back(std::make_unique<Quest>(quest));
}
