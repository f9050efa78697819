// The running game's saves against what the game itself makes: the deepest, hardest creatures are kept, a
// save made by hand with values the game never gives is refused whole before it is played, a value the
// game does give however large plays and saves again, and a save that cannot be written says so.
#include "tests/world/client/ClientFixtures.h"

#include "characters/CharacterRecord.h"
#include "characters/Player.h"
#include "data/ItemRecordFile.h"
#include "data/MonsterTemplate.h"
#include "tests/support/NewHeroSave.h"
#include "tools/formats/SaveGameFile.h"
#include "world/client/SaveFile.h"
#include "world/level/Difficulty.h"
#include "world/level/Level.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr const char* kSaveName = "SAVE\\0.DSG";

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ClientSavesTest : public ClientTest
{
  protected:
    std::string SavePath() const { return folder->Path() + "SAVE/0.DSG"; }

    // A hero in town where a new game puts it, with its terrier, as the format writer writes them.
    formats::SaveGameFile TownSave()
    {
        Client& game = MakeClient();
        EXPECT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
        const Vec3 start = game.hero->placement.position;
        const uint32_t seed = game.gameSeed;
        client.reset();
        std::filesystem::remove_all(folder->Path() + "SAVE");

        return NewHeroSave("Aldric", seed, {start.x, start.y, start.z});
    }

    void WriteSave(const formats::SaveGameFile& file)
    {
        const std::vector<std::uint8_t> bytes = formats::WriteSaveGame(file);
        folder->Write("SAVE/0.DSG", std::string(bytes.begin(), bytes.end()));
    }

    Client& ContinueClient()
    {
        Client& game = MakeClient();
        game.SetSavePath(kSaveName);
        return game;
    }

    void Play(Client& game, int frames)
    {
        for (int frame = 0; frame < frames && game.hero; ++frame)
        {
            game.Update(device, nullptr, 0.02f);
            game.Render(device);
        }
    }
};
} // namespace

// Difficulty 3 at depth 49 makes monsters of level 101: the level's entry save keeps them, and the game
// continues from it.
TEST_F(ClientSavesTest, CreaturesAboveLevel99AreSaved)
{
    Client& game = MakeClient();
    game.choices.difficulty = 3;
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    ASSERT_EQ(game.EnterLevel(device, 49, true, false, false), EnterResult::Entered);
    int32_t highest = 0;
    for (auto* node = game.level->contents.characters.Head(); node; node = node->next)
        if (node->element != game.hero)
            highest = std::max(highest, node->element->stats.level);
    ASSERT_GT(highest, kMaxCharacterLevel);
    EXPECT_EQ(game.SaveGame(), SaveWriteResult::Written);

    SaveGameRecord saved;
    ASSERT_EQ(ReadSaveGameFile(SavePath(), saved), SaveLoadResult::Loaded);
    EXPECT_EQ(saved.hero.depth, 49);
    Client& again = ContinueClient();
    ASSERT_EQ(again.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    EXPECT_EQ(again.level->depth, 49);
}

// The highest the rules allow: the hero at 99 with the most fame, and the master quest's boss of the
// deepest depth on the hardest difficulty in its snapshot.
TEST_F(ClientSavesTest, TheDeepestHardestCreatureAndTheHighestHeroAreKept)
{
    formats::SaveGameFile file = TownSave();
    file.hero.level = kMaxCharacterLevel;
    file.hero.experience = 24137891;
    file.hero.fameRank = kMaxFameRank;
    file.hero.difficulty = 3;
    file.hero.portalOpen = 1;
    file.hero.portalDepth = kDeepestDepth;
    file.hero.statistics[kStatisticDeepestDepth] = kDeepestDepth;
    formats::SavedSnapshot& deepest = file.snapshots.emplace_back();
    deepest.depth = kDeepestDepth;
    deepest.width = deepest.height = 4;
    deepest.cells.assign(16, 1);
    formats::SavedCharacter& boss = deepest.monsters.emplace_back();
    boss.templateName = boss.ownTemplateName = "Cellar Rat";
    boss.level = kHighestCreatureLevel;
    boss.difficulty = 3;
    boss.depth = kDeepestDepth;
    boss.isBoss = 1;
    boss.scale = kLargestCreatureScale + 2.0f * kChampionScaleGrowth;
    boss.masterQuest.emplace().kind = 6;
    boss.masterQuest->depth = kDeepestDepth + kQuestDepthReach;
    WriteSave(file);

    Client& game = ContinueClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    EXPECT_EQ(game.hero->stats.level, kMaxCharacterLevel);
    ASSERT_EQ(game.SaveGame(), SaveWriteResult::Written);
    SaveGameRecord saved;
    ASSERT_EQ(ReadSaveGameFile(SavePath(), saved), SaveLoadResult::Loaded);
    const VisitedLevel* kept = nullptr;
    for (const auto& snapshot : saved.snapshots)
        if (snapshot->depth == kDeepestDepth)
            kept = snapshot.get();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->monsterRecords.size(), 1u);
    EXPECT_EQ(kept->monsterRecords[0]->level, kHighestCreatureLevel);
}

// A saved game the reader takes is continued, played and saved again; one holding what the game never
// gives is refused whole, before any of it is played, and left as it was.
TEST_F(ClientSavesTest, HostileSavesAreRefusedAndLargeOnesPlay)
{
    const float huge = 3e38f;
    struct Case
    {
        const char* what;
        std::function<void(formats::SaveGameFile&)> change;
        bool refused;
    };
    const Case cases[] = {
        {"as written", [](formats::SaveGameFile&) {}, false},
        {"a hero far outside the level",
         [](formats::SaveGameFile& f) {
             f.hero.position = {9.0e5f, 0, -9.0e5f};
         },
         true},
        {"a hero beyond any level", [](formats::SaveGameFile& f) { f.hero.position.x = 3.0e6f; }, true},
        {"a pet as fast as a creature is",
         [](formats::SaveGameFile& f)
         { f.followers[0].walkSpeed = f.followers[0].runSpeed = kFastestCreatureSpeed; },
         false},
        {"a pet walking at 3e38", [&](formats::SaveGameFile& f) { f.followers[0].walkSpeed = huge; }, true},
        {"a hero whose summoning runs out", [](formats::SaveGameFile& f) { f.hero.summonTimeLeft = 0.01f; },
         true},
        {"depth INT_MAX", [](formats::SaveGameFile& f) { f.hero.depth = INT32_MAX; }, true},
        {"head INT_MAX", [](formats::SaveGameFile& f) { f.hero.headIndex = INT32_MAX; }, true},
        {"vitality INT_MAX", [](formats::SaveGameFile& f) { f.hero.attributes[4] = INT32_MAX; }, false},
        {"the largest hero a form and a champion's growth make",
         [](formats::SaveGameFile& f) { f.hero.scale = kLargestCreatureScale + 2.0f * kChampionScaleGrowth; },
         false},
        {"a hero of scale 3e38", [&](formats::SaveGameFile& f) { f.hero.scale = huge; }, true},
        {"a hero turned to a size no body has", [](formats::SaveGameFile& f) { f.hero.world[0] = 1.0e6f; },
         true},
        {"a hero whose turn carries the farthest place, as a merchant's does",
         [](formats::SaveGameFile& f) { f.hero.world[12] = f.hero.world[14] = kFarthestPlace; }, false},
        {"a creature of the town's snapshot outside the town",
         [](formats::SaveGameFile& f)
         {
             formats::SavedCharacter& rat = f.snapshots.emplace_back().monsters.emplace_back();
             rat.templateName = rat.ownTemplateName = "Cellar Rat";
             rat.position = {9.0e5f, 0, 9.0e5f};
         },
         false},
    };
    const formats::SaveGameFile base = TownSave();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        formats::SaveGameFile file = base;
        c.change(file);
        WriteSave(file);
        const std::string written = FileText(SavePath());

        Client& game = ContinueClient();
        const EnterResult entered = game.EnterLevel(device, 0, true, false, false);
        if (c.refused)
        {
            EXPECT_EQ(entered, EnterResult::SaveRefused);
            EXPECT_EQ(game.level, nullptr);
            EXPECT_EQ(game.hero, nullptr);
            EXPECT_TRUE(FileText(SavePath()) == written);
            continue;
        }
        ASSERT_EQ(entered, EnterResult::Entered);
        Play(game, 50);
        ASSERT_NE(game.hero, nullptr);
        EXPECT_TRUE(game.level->Contains(game.hero->placement.position));
        EXPECT_EQ(game.SaveGame(), SaveWriteResult::Written);
        SaveGameRecord again;
        EXPECT_EQ(ReadSaveGameFile(SavePath(), again), SaveLoadResult::Loaded);
    }
}

// A save that cannot be written is reported, never taken for done: the last one stays, and the level
// entry whose save failed tells the player.
TEST_F(ClientSavesTest, ASaveThatCannotBeWrittenSaysSo)
{
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    const std::string before = FileText(SavePath());
    ASSERT_FALSE(before.empty());
    // The temporary file the save is written to first cannot be made.
    std::filesystem::create_directories(SavePath() + ".tmp");
    EXPECT_EQ(game.SaveGame(), SaveWriteResult::Failed);
    EXPECT_TRUE(FileText(SavePath()) == before);

    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);
    EXPECT_TRUE(game.level->prompts.messagePending);
    EXPECT_EQ(game.level->prompts.messageText, Client::kNotSavedText);
    EXPECT_TRUE(FileText(SavePath()) == before);

    game.hero->ai.aiState = AiStates::kDead;
    EXPECT_EQ(game.SaveGame(), SaveWriteResult::NoHero);
}
