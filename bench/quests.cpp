// The quest targets of a level entry on a generated 48 x 48 maze (the large style): the hero carries three
// quests of the depth, a hunt of 20, an army of a leader and 12 followers and a hidden item, and the master
// quest with a boss and 6 guards, over the sample monster and item templates. Placing them is one step of a
// level entry, whose whole budget is 50 ms. The level is built without a device or a cache.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "SampleItems.h"
#include "characters/Character.h"
#include "characters/Quest.h"
#include "data/CharacterTypes.h"
#include "data/GameServices.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplate.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "tests/support/MazeStyles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLevel.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/level/Level.h"
#include "world/level/QuestTargets.h"

namespace
{
constexpr int32_t kDepth = 3;

struct QuestLevel
{
    QuestLevel()
    {
        for (const MonsterTemplate* t : samples.monsters->allTemplates)
            if (t->alignment == static_cast<int32_t>(Alignment::Evil))
                evil.push_back(t->name);
        const std::string path =
            folder.Write("TEMPLATES/large.dat",
                         formats::WriteLevelStyle(maze_styles::FullStyle(maze_styles::LargeRanges())).Str());
        level = test_level::Generated(samples.services, path, 1234, kDepth);
        hero = std::make_unique<Character>(samples.services);
        hero->identity.headIndex = 0;
    }

    Quest Make(QuestKind kind, uint32_t kills, uint32_t followers) const
    {
        Quest quest;
        quest.kind = static_cast<uint32_t>(kind);
        quest.depth = kDepth;
        quest.targetTemplate = evil.front();
        quest.targetName = "Grubnak";
        quest.secondTargetName = evil.back();
        quest.required = {kills, followers, 0};
        return quest;
    }

    void GiveQuests() const
    {
        hero->journey.quests.push_back(std::make_unique<Quest>(Make(QuestKind::KillMonsters, 20, 0)));
        hero->journey.quests.push_back(std::make_unique<Quest>(Make(QuestKind::KillArmy, 1, 12)));
        Quest find = Make(QuestKind::FindItem, 0, 0);
        find.required[2] = 1;
        find.requiredItem = std::make_unique<ItemRecord>();
        Item::CreateFromTemplate(samples.services, *samples.items->FindByName("Rough Garnet"))
            ->FillRecord(*find.requiredItem, 0, 0);
        hero->journey.quests.push_back(std::make_unique<Quest>(std::move(find)));
        hero->journey.masterQuest = std::make_unique<Quest>(Make(QuestKind::MasterQuest, 1, 6));
    }

    TempFolder folder;
    SampleTemplates samples{folder.Path()};
    std::vector<std::string> evil;
    std::unique_ptr<Level> level;
    std::unique_ptr<Character> hero;
};

void BM_PlaceQuestTargetsOfADepth(benchmark::State& state)
{
    QuestLevel world;
    if (world.evil.empty())
    {
        state.SkipWithError("the sample content has no evil creature");
        return;
    }
    GameSrand(23);
    size_t placed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        world.hero->ClearQuests();
        world.GiveQuests();
        state.ResumeTiming();
        PlaceQuestTargets(*world.hero, *world.level, false);
        state.PauseTiming();
        std::vector<Character*> made;
        for (auto* node = world.level->contents.characters.Head(); node; node = node->next)
            made.push_back(node->element);
        placed += made.size();
        for (Character* c : made)
            world.level->DeleteCharacter(c);
        state.ResumeTiming();
    }
    state.counters["creatures per entry"] =
        benchmark::Counter(static_cast<double>(placed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlaceQuestTargetsOfADepth)->Unit(benchmark::kMillisecond);
} // namespace
