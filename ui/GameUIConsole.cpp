// The debug console's commands: the typed line, compared in upper case, runs the first rule that matches;
// any other line names a monster or an item template to make beside the hero.
#include "ui/GameUI.h"

#include "app/Settings.h"
#include "characters/Character.h"
#include "characters/ProgressTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "world/level/Difficulty.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>

namespace
{
constexpr int32_t kGodLevels = 10;
constexpr int32_t kExperienceGift = 5000;
constexpr uint32_t kGoldGift = 500000;
constexpr int32_t kFameGift = 1000;
constexpr float kHealGift = 100.0f;
constexpr float kSpawnRadius = 12.0f;
// Where DESCEND and ASCEND read their number: the ninth and the eighth character.
constexpr size_t kDescendNumberAt = 8;
constexpr size_t kAscendNumberAt = 7;

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The journey's length from the given character on: blanks skipped, digits read until the first other
// character, 0 without any; a line no longer than the position goes one level. A number past the range
// stops at its top rather than wrapping.
int32_t JourneyLength(const std::string& line, size_t from)
{
    if (line.size() <= from)
        return 1;
    size_t at = from;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
        ++at;
    int64_t number = 0;
    for (; at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])); ++at)
        number = std::min<int64_t>(number * 10 + (line[at] - '0'), INT32_MAX);
    return static_cast<int32_t>(number);
}
} // namespace

void GameUI::RunConsoleCommand(RunningGame&, Level* level)
{
    if (!level || !player)
        return;
    Character& hero = *player;
    const std::string line = Upper(consoleText);
    const auto levelUp = [&]
    {
        const int32_t needed = ExperienceToAdvance(hero.stats.level) - hero.stats.experience;
        if (needed > 0)
            hero.AwardExperience(*level, nullptr, needed, false);
    };
    if (line == "LEVELUP")
        levelUp();
    else if (line == "GOD")
        for (int32_t i = 0; i < kGodLevels; ++i)
            levelUp();
    else if (StartsWith(line, "DESCEND") || StartsWith(line, "ASCEND"))
    {
        const bool down = StartsWith(line, "DESCEND");
        const int32_t length = JourneyLength(line, down ? kDescendNumberAt : kAscendNumberAt);
        // A journey past the last depth there is ends at it, one above the town at the town.
        const int64_t target =
            std::clamp<int64_t>(int64_t{level->depth} + (down ? length : -int64_t{length}), 0, kDeepestDepth);
        level->ConfirmTravelText(static_cast<int32_t>(target - level->depth), false);
        SpawnNamed(*level, consoleText);
    }
    else if (line == "EXPERIENCE")
        hero.AwardExperience(*level, nullptr, kExperienceGift, false);
    else if (line == "BLOOD")
        settings->SetInt(IntSetting::RedBlood, 1);
    else if (line == "NOBLOOD")
        settings->SetInt(IntSetting::RedBlood, 0);
    else if (line == "GOLD")
        hero.AddGold(kGoldGift);
    else if (line == "FAME")
        hero.AwardFame(*level, nullptr, kFameGift, false);
    else if (line == "DISCOVERALL")
        level->RevealAll();
    else if (line == "HEAL")
        hero.AdjustLife(kHealGift);
    else if (line == "DUMPMAP")
        level->DumpMaze();
    else
        SpawnNamed(*level, consoleText);
}

void GameUI::SpawnNamed(Level& level, const std::string& name)
{
    const GameServices& services = level.services;
    const Vec3 at = level.FindFreePositionNear(player->GetPosition(), kSpawnRadius);
    if (const MonsterTemplate* source =
            services.monsterTemplates ? services.monsterTemplates->FindByName(name) : nullptr)
    {
        if (Character* monster = level.CreateCharacter(*source, at))
        {
            level.ScaleMonster(*source, *monster, false);
            level.SpawnMinions(*source, *monster);
        }
        return;
    }
    if (!services.itemTemplates)
        return;
    // A name shown on two lines cannot be typed with its line break: a space stands for it.
    const ItemTemplate* source = services.itemTemplates->FindByName(name);
    if (!source)
        source = services.itemTemplates->FindBySingleLineName(name);
    if (source)
        if (Item* item = level.CreateItem(*source, at))
            item->Drop(level);
}
