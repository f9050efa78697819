// The saved game, which the game writes at the end of every level entry: a hero carrying a pack of items
// and holding 20 snapshots of 192 x 192 cells (a maze of 48 x 48 cells), each with 30 monsters and 40
// items, some of them chests and socketed weapons. Reported: the file size, the bytes made from the records,
// the records read back from the bytes, and the whole save to disk (the check that the bytes read back, the
// temporary file and the rename). Then the load screen's scan of a folder of 50 such saves, which reads each
// hero and pet and none of the levels after them (wanted: well under 20 ms a scan in a release build).

#include <benchmark/benchmark.h>

#include "characters/CharacterRecord.h"
#include "frontend/LoadGameScreen.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "world/client/SaveFile.h"

#include <memory>
#include <string>

namespace
{
constexpr int32_t kSnapshots = 20;
constexpr int32_t kSide = 192;
constexpr int32_t kMonsters = 30;
constexpr int32_t kItems = 40;

ItemRecord Item(const std::string& name, int32_t index)
{
    ItemRecord item;
    item.name = name;
    item.fullName = "Fine " + name + " of the Fox";
    item.value = 100 + index;
    item.grade = index % 4;
    item.position = {static_cast<float>(index), 0.0f, 2.0f * static_cast<float>(index)};
    item.orientation = MatrixRotationY(0.1f * static_cast<float>(index));
    item.effects[0].push_back(std::make_unique<ItemEffect>(index % 73, true, 0, -1000, 3.0f, 1.0f));
    item.damageKinds = {index % 8};
    item.damageKindValues = {5};
    return item;
}

std::unique_ptr<CharacterRecord> Creature(const std::string& templateName, int32_t index)
{
    auto c = std::make_unique<CharacterRecord>();
    c->templateName = templateName;
    c->ownTemplateName = templateName;
    c->name = "Gorth the " + std::to_string(index);
    c->nameCopy = c->name;
    c->level = 1 + index % 99;
    c->fameRank = 1;
    c->difficulty = 1;
    c->masterIndex = index > 0 && index % 5 != 0 ? index - index % 5 : -1;
    c->headIndex = -1;
    c->hairIndex = -1;
    c->scale = 1.0f;
    c->bravery = 1.0f;
    c->walkSpeed = 15.0f;
    c->runSpeed = 20.0f;
    c->world = MatrixRotationY(static_cast<float>(index));
    c->life = 40.0f;
    c->maxLife = 40;
    c->spellSlotNames[0][0] = "Spark";
    c->activeSpellName = "Spark";
    c->items.push_back(Item("Short Sword", index));
    c->effects[1].push_back(std::make_unique<ItemEffect>(12, false, 1, 20, -2.0f, 0.0f));
    return c;
}

SaveGameRecord Game()
{
    SaveGameRecord game;
    game.switches.quickSlots[0] = "Spark";
    game.hero = *Creature("PLAYER", 0);
    game.hero.isHero = 1;
    game.hero.headIndex = 0;
    game.hero.hairIndex = 0;
    for (int32_t i = 0; i < 30; ++i)
        game.hero.items.push_back(Item("Health Potion", i));
    game.followers.push_back(Creature("TERRIER", 0));
    for (int32_t depth = 1; depth <= kSnapshots; ++depth)
    {
        auto level = std::make_unique<VisitedLevel>(depth, kSide, kSide);
        for (std::size_t cell = 0; cell < level->cells.size(); cell += 3)
            level->cells[cell] = 1;
        for (int32_t m = 0; m < kMonsters; ++m)
            level->monsterRecords.push_back(Creature("ORC", m));
        for (int32_t i = 0; i < kItems; ++i)
        {
            auto item = std::make_unique<ItemRecord>(Item(i % 4 == 0 ? "Small Chest" : "Gold", i));
            if (i % 4 == 0)
            {
                ItemRecord sword = Item("Short Sword", i);
                sword.contents.push_back(Item("Rough Garnet", i));
                item->contents.push_back(std::move(sword));
                item->contents.push_back(Item("Health Potion", i));
            }
            level->itemRecords.push_back(std::move(item));
        }
        game.snapshots.push_back(std::move(level));
    }
    return game;
}

void BM_SaveWrite(benchmark::State& state)
{
    const SaveGameRecord game = Game();
    std::size_t size = 0;
    for (auto _ : state)
    {
        const std::vector<uint8_t> bytes = EncodeSaveGame(game);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_kb"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);

void BM_SaveRead(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = EncodeSaveGame(Game());
    for (auto _ : state)
    {
        SaveGameRecord game;
        const bool ok = DecodeSaveGame(bytes, game);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("the save did not read back");
    }
    state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024.0;
}
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMillisecond);

void BM_SaveToDisk(benchmark::State& state)
{
    const TempFolder folder;
    const std::string path = folder.Path() + "1.DSG";
    const SaveGameRecord game = Game();
    for (auto _ : state)
        if (WriteSaveGameFile(path, EncodeSaveGame(game)) != SaveWriteResult::Written)
            state.SkipWithError("the save was not written");
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMillisecond);

void BM_LoadScreenScan(benchmark::State& state)
{
    constexpr int kSaves = 50;
    const TempFolder folder;
    SaveGameRecord game = Game();
    for (int i = 0; i < kSaves; ++i)
    {
        game.hero.name = "Hero " + std::to_string(i);
        const std::vector<uint8_t> bytes = EncodeSaveGame(game);
        folder.Write("SAVE/" + std::to_string(i) + ".DSG", std::string(bytes.begin(), bytes.end()));
    }
    SetProgramDirectoryForTesting(folder.Path());
    // The scan touches no picture, sound or setting.
    LoadGameScreen screen(nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state)
    {
        screen.ScanSaves();
        if (screen.SaveCount() != kSaves)
            state.SkipWithError("a save was not listed");
    }
    SetProgramDirectoryForTesting("");
}
BENCHMARK(BM_LoadScreenScan)->Unit(benchmark::kMillisecond);
} // namespace
