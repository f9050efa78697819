// The running game over the sample content: construction and loading, new games, seeds and arrival, saves,
// leaving, and the level music.
#include "tests/world/client/ClientFixtures.h"

#include "app/FileUtils.h"
#include "app/Material.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "characters/CharacterTables.h"
#include "characters/PathGrid.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplateSet.h"
#include "data/SpellDatabase.h"
#include "data/SpellSfx.h"
#include "data/TemplateManifest.h"
#include "data/TipDatabase.h"
#include "engine/render/SceneLight.h"
#include "engine/render/SceneLighting.h"
#include "platform/core/Random.h"
#include "world/level/Level.h"
#include "world/level/SpellInstance.h"
#include "world/level/VisitedLevel.h"
#include "world/maze/Maze.h"
#include "world/style/LevelStyle.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Shared by all tests of the fixture, so a save written by one game is still there for the next.
// Tests that start several new games in a row remove the SAVE folder between them.
TempFolder* ClientTest::folder = nullptr;

namespace
{
// Binary mode keeps the bytes free of line-end translation. A file that cannot be opened gives an
// empty string, so a test should check that the first reading is not empty before comparing.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts inventory entries, not the size of a stack. The name must match exactly, letter case
// included, and entries without an item are passed over.
int CountNamed(const Character& character, const std::string& name)
{
    int count = 0;
    for (const auto& entry : character.inventory->Entries())
        if (entry->item && entry->item->name == name)
            ++count;
    return count;
}

// Flattens the maze column by column, so that two mazes can be compared as plain lists. The level
// must already have its maze.
std::vector<int32_t> MazeCells(const Level& level)
{
    std::vector<int32_t> cells;
    for (int32_t x = 0; x < static_cast<int32_t>(level.geometry.maze->width); ++x)
        for (int32_t z = 0; z < static_cast<int32_t>(level.geometry.maze->height); ++z)
            cells.push_back(static_cast<int32_t>(level.geometry.maze->GetCellKind(x, z)));
    return cells;
}

// What the level holds apart from the hero and his followers: every creature and item, named and placed.
std::vector<std::string> Population(const Client& game)
{
    std::vector<std::string> found;
    // Height is left out, and to_string gives six decimals, so positions are compared to a
    // millionth.
    const auto place = [&found](const std::string& name, const Vec3& at)
    { found.push_back(name + " " + std::to_string(at.x) + " " + std::to_string(at.z)); };
    for (auto* node = game.level->contents.characters.Head(); node; node = node->next)
    {
        const Character* c = node->element;
        // Followers are known by their master; they arrive with the hero and would say nothing
        // about how the level was peopled.
        if (c != game.hero && c->party.master != game.hero)
            place(c->GetTemplateName(), c->placement.position);
    }
    for (auto* node = game.level->contents.items.Head(); node; node = node->next)
        place(node->element->name, node->element->position);
    // The order of the level's lists is kept, so two populations are equal only if they also came
    // about in the same order.
    return found;
}
} // namespace

TEST_F(ClientTest, TheGameSeedComesFromTheSettingOrTheClock)
{
    // Zero asks for a seed from the clock. The seed chosen is then written back to the setting,
    // which is why the setting reads 123456 afterwards.
    sample->settings.SetInt(IntSetting::DungeonSeed, 0);
    FixedClockValue() = 123456;
    Client first(device, &sample->cache, &sample->settings, nullptr, nullptr, nullptr, ui, FixedClock);
    EXPECT_EQ(first.gameSeed, 123456u);
    EXPECT_EQ(sample->settings.GetInt(IntSetting::DungeonSeed), 123456);

    sample->settings.SetInt(IntSetting::DungeonSeed, 1234);
    Client second(device, &sample->cache, &sample->settings, nullptr, nullptr, nullptr, ui, FixedClock);
    EXPECT_EQ(second.gameSeed, 1234u);
    // Taking the game seed from the setting leaves the clock seed at its starting value; it
    // follows the clock only once a level is entered.
    EXPECT_EQ(second.clockSeed, Client::kInitialSeed);
    EXPECT_FLOAT_EQ(second.zoom, 60.0f);
}

TEST_F(ClientTest, InitLoadsTheTablesAndTheSun)
{
    sample->settings.SetInt(IntSetting::ShadowResolution, 1024);
    Client& game = MakeClient();
    ASSERT_TRUE(game.manifest && game.monsterTemplates && game.itemTemplates && game.spellTemplates);
    EXPECT_GT(game.manifest->Count(), 0);
    EXPECT_NE(game.monsterTemplates->FindByName("Terrier"), nullptr);
    EXPECT_NE(game.itemTemplates->FindByName("Light Handaxe"), nullptr);
    // The letter case differs on purpose from the names the items carry, such as "Health Potion":
    // the lookup ignores case.
    EXPECT_NE(game.itemTemplates->FindByName("health potion"), nullptr);
    EXPECT_NE(game.itemTemplates->FindByName("IDENTIFY SCROLL"), nullptr);
    EXPECT_FALSE(game.tips->GeneralTips().empty());

    ASSERT_NE(game.lighting->lights.Head(), nullptr);
    const SceneLight& sun = *game.lighting->lights.Head()->element;
    EXPECT_EQ(sun.name, "SUN");
    EXPECT_EQ(sun.kind, 2);
    // The light keeps its direction as a unit vector.
    const Vec3 toward = Vec3Normalize(Vec3{-0.2f, -0.5f, 0.4f});
    // The vector (-0.2, -0.5, 0.4) has length 0.671, so the stored direction is about (-0.298,
    // -0.745, 0.596).
    EXPECT_FLOAT_EQ(sun.direction.x, toward.x);
    EXPECT_FLOAT_EQ(sun.direction.y, toward.y);
    EXPECT_FLOAT_EQ(sun.direction.z, toward.z);
    EXPECT_FLOAT_EQ(sun.colour.x, 1.5f);
    EXPECT_FLOAT_EQ(game.lighting->defaultMaterial.ambient.r, 0.25f);
    EXPECT_FLOAT_EQ(game.lighting->defaultMaterial.specular.r, 0.5f);

    ASSERT_NE(game.shadowTarget, nullptr);
    ASSERT_NE(game.shadowTargetHalf, nullptr);
    const Material* before = game.shadowTarget;
    const uint32_t side = before->renderTargetWidth;
    // The setting has not changed since the targets were made, so the same material must remain
    // and not be built anew.
    game.ResizeShadowTargets(device);
    EXPECT_EQ(game.shadowTarget, before);
    EXPECT_EQ(game.shadowTarget->renderTargetWidth, side);
    sample->settings.SetInt(IntSetting::ShadowResolution, 512);
    game.ResizeShadowTargets(device);
    EXPECT_EQ(game.shadowTarget->renderTargetWidth, 512u);
    // The second target has half the side of the first: 512 / 2 = 256.
    EXPECT_EQ(game.shadowTargetHalf->renderTargetWidth, 256u);

    Quest first;
    first.giverName = "First";
    Quest second;
    second.giverName = "Second";
    // Two calls in a row: the later quest replaces the earlier one.
    game.SetNewGameDescriptor(first);
    game.SetNewGameDescriptor(second);
    ASSERT_TRUE(game.choices.masterQuest);
    EXPECT_EQ(game.choices.masterQuest->giverName, "Second");
}

TEST_F(ClientTest, TheDestructorGivesEveryCacheReferenceBack)
{
    // Clears out what earlier tests left unused in the shared cache; otherwise the purge at the
    // end would drop it as well and the counts would fall below the starting ones.
    sample->cache.PurgeAll();
    const size_t materials = sample->cache.Materials().Size();
    const size_t samples = sample->cache.Samples().Size();
    MakeClient();
    ASSERT_EQ(client->EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    // Shows that the entry really loaded something, without which the equal counts at the end
    // would prove nothing.
    EXPECT_GT(sample->cache.Materials().Size(), materials);
    client.reset();
    // The purge drops what nobody refers to any more, so a reference the client failed to give
    // back shows up as a count that is too high.
    sample->cache.PurgeAll();
    EXPECT_EQ(sample->cache.Materials().Size(), materials);
    EXPECT_EQ(sample->cache.Samples().Size(), samples);
}

TEST_F(ClientTest, TheTownKeepsTheDungeonsPicturesForTheNextDungeonToShare)
{
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    EXPECT_TRUE(game.heldDungeonArt.empty()) << "a new game's town has no dungeon behind it";
    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);
    ASSERT_TRUE(game.level->geometry.style && !game.level->geometry.style->wallTextures.empty());
    // The picture is followed by its cache id and not by a pointer, as the level that owns the
    // style is gone after the next entry.
    const ResourceId wall = IdOf(game.level->geometry.style->wallTextures[0]);
    ASSERT_NE(wall, 0u);

    // Going up replaces the dungeon level. Its pictures now stay in the cache only because the
    // client holds their ids itself.
    ASSERT_EQ(game.EnterLevel(device, 0, false, false, false), EnterResult::Entered);
    EXPECT_NE(std::find(game.heldDungeonArt.begin(), game.heldDungeonArt.end(), wall),
              game.heldDungeonArt.end());
    EXPECT_NE(sample->cache.Materials().FindId(wall), nullptr) << "kept through the town's purge";
    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);
    EXPECT_EQ(IdOf(game.level->geometry.style->wallTextures[0]), wall) << "shared, not decoded again";
    // The new level refers to the pictures on its own, so the client's extra hold is given up.
    EXPECT_TRUE(game.heldDungeonArt.empty()) << "the dungeon holds its own again";

    ASSERT_EQ(game.EnterLevel(device, 0, false, false, true), EnterResult::Entered);
    EXPECT_FALSE(game.heldDungeonArt.empty());
    // Leaving ends the game with no next dungeon to share with, so nothing may stay held.
    game.LeaveLevel();
    EXPECT_TRUE(game.heldDungeonArt.empty()) << "leaving the game gives them back";
}

TEST_F(ClientTest, TheInterfaceHoldsTheEffectManagersOnlyWhileTheClientHasThem)
{
    Client& game = MakeClient();
    ASSERT_NE(game.glows, nullptr);
    EXPECT_EQ(ui.particles, game.particles.get());
    EXPECT_EQ(ui.glows, game.glows.get());
    // The managers belong to the client while the interface only points at them, so the pointers
    // must be cleared before the managers go. From here on the game reference is dead, and only
    // the interface is read.
    client.reset();
    EXPECT_EQ(ui.particles, nullptr);
    EXPECT_EQ(ui.glows, nullptr);
}

TEST_F(ClientTest, ANewGameStartsInTownWithTheKitThePetAndTheSave)
{
    Client& game = MakeClient();
    // The choices have to be made before the entry, which is what creates the hero and his pet.
    game.choices.petName = "Rex";
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    ASSERT_TRUE(game.level && game.hero);
    const Player& hero = *game.hero;
    EXPECT_EQ(game.level->depth, 0);
    EXPECT_FLOAT_EQ(hero.placement.position.x, game.level->town.startPosition.x);
    EXPECT_FLOAT_EQ(hero.placement.position.z, game.level->town.startPosition.z);
    EXPECT_EQ(game.gameSeed, FixedClockValue());
    EXPECT_EQ(game.clockSeed, FixedClockValue());
    EXPECT_EQ(hero.inventory->GetGold(), 250u);
    const Item* axe = hero.inventory->EquippedItem(Slots::kRightHand);
    ASSERT_NE(axe, nullptr);
    EXPECT_EQ(axe->name, "Light Handaxe");
    EXPECT_EQ(CountNamed(hero, "Health Potion"), 3);
    EXPECT_EQ(CountNamed(hero, "Identify Scroll"), 1);
    EXPECT_EQ(CountNamed(hero, "Town Portal Scroll"), 1);
    EXPECT_FALSE(hero.combat.dropsLoot);
    // The hero and the pet both get the follower limit on their path search, not only the pet.
    EXPECT_EQ(hero.placement.pathGrid->nodeLimit, Client::kFollowerPathLimit);
    EXPECT_FALSE(hero.identity.name.empty());
    ASSERT_TRUE(hero.journey.masterQuest);
    EXPECT_EQ(hero.journey.masterQuest->giverName, "Bremen");

    ASSERT_EQ(hero.party.minions.size(), 1u);
    const Character& pet = *hero.party.minions[0];
    EXPECT_EQ(pet.GetTemplateName(), "Terrier");
    EXPECT_EQ(pet.identity.name, "Rex");
    EXPECT_TRUE(pet.party.isPet);
    EXPECT_EQ(pet.party.master, &hero);
    EXPECT_EQ(pet.placement.pathGrid->nodeLimit, Client::kFollowerPathLimit);
    EXPECT_EQ(pet.GetLife(), pet.GetMaxLife());

    // The new game picks its own save name and writes the file during the entry; nobody has called
    // SaveGame.
    EXPECT_EQ(game.choices.savePath, "SAVE\\0.DSG");
    EXPECT_TRUE(FileExists(folder->Path() + "SAVE/0.DSG"));
    EXPECT_TRUE(ui.helpReminder);
    EXPECT_EQ(ui.player, game.hero);
    ASSERT_EQ(ui.tipsShown.size(), 1u);
    // One tip only, and it is marked as shown in the same step.
    EXPECT_EQ(ui.tipsShown[0], game.tips->GetContextTip(TipContext::Welcome));
    EXPECT_TRUE(game.tips->shown[static_cast<size_t>(TipContext::Welcome)]);
    const auto& said = hero.narrator.narratorQueue;
    // The line may have begun already or may still be waiting in the queue, so either counts.
    EXPECT_TRUE(hero.narrator.lastNarratorEvent == NarratorEvents::kJourneyBegins ||
                std::find(said.begin(), said.end(), NarratorEvents::kJourneyBegins) != said.end());

    // The entry's own steps; generation writes its own between 20 and 50.
    const std::vector<float> steps{5, 10, 15, 20, 50, 53, 55, 60, 70, 75, 80, 85, 90, 95, 100};
    std::vector<float> own;
    // Keeps only values that equal a listed step and drops repeats in a row: 20, 27.5, 20, 50
    // gives 20, 50. Comparing floats with == works here because small whole numbers are exact.
    for (const float seen : progress.seen)
        if (std::find(steps.begin(), steps.end(), seen) != steps.end() && (own.empty() || own.back() != seen))
            own.push_back(seen);
    EXPECT_EQ(own, steps);
}

TEST_F(ClientTest, WithoutShowTipsNothingIsShownAndWelcomeStaysUnmarked)
{
    sample->settings.SetInt(IntSetting::ShowTips, 0);
    Client& game = MakeClient();
    game.choices.petIsDog = false;
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    EXPECT_TRUE(ui.tipsShown.empty());
    // A tip is marked only when it is really shown, so turning tips off does not use up the
    // welcome.
    EXPECT_FALSE(game.tips->shown[static_cast<size_t>(TipContext::Welcome)]);
    ASSERT_EQ(game.hero->party.minions.size(), 1u);
    EXPECT_EQ(game.hero->party.minions[0]->GetTemplateName(), "Cat");
}

TEST_F(ClientTest, ADepthIsTheSamePlaceOnEveryEntry)
{
    Client& game = MakeClient();
    // A negative depth is taken as the town, depth 0.
    ASSERT_EQ(game.EnterLevel(device, -4, true, false, false), EnterResult::Entered);
    EXPECT_EQ(game.level->depth, 0);
    // Larger than a signed 32-bit number can hold, so any signed arithmetic on the way to the draw
    // would show as a different maze.
    game.gameSeed = 4000000000u;
    ASSERT_EQ(game.EnterLevel(device, 3, true, false, false), EnterResult::Entered);
    const std::vector<int32_t> first = MazeCells(*game.level);
    // Moves the clock so that the second entry gets another clock seed; the maze must not follow
    // it.
    FixedClockValue() += 10;
    ASSERT_EQ(game.EnterLevel(device, 3, false, false, true), EnterResult::Entered);
    EXPECT_EQ(MazeCells(*game.level), first);
    EXPECT_EQ(game.clockSeed, FixedClockValue());

    // The draw wraps in 32 bits and picks the style before generation.
    const auto expected = [&](uint32_t seed, int32_t depth, int32_t entry)
    {
        // With seed 4000000000 and depth 3 the product is 2000000000000, which wraps to
        // 2840207360, and adding 3 seeds the generator with 2840207363.
        GameSrand(seed * 500u + static_cast<uint32_t>(depth));
        // Drawn even when the entry is given, so the generator has advanced equally far in both
        // cases. An entry of -1 uses the draw, while depth 1 is expected to take the first style
        // of the manifest.
        const int32_t drawn = RandomInt(0, game.manifest->Count() - 1);
        Level reference(game.services, 1,
                        GetExeDirectory() + game.manifest->Entry(entry < 0 ? drawn : entry));
        // The seed is passed on as a signed number: 4000000000 becomes -294967296 with the same
        // bits.
        reference.Generate(nullptr, static_cast<int32_t>(seed), depth);
        return MazeCells(reference);
    };
    EXPECT_EQ(first, expected(4000000000u, 3, -1));
    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);
    EXPECT_EQ(MazeCells(*game.level), expected(4000000000u, 1, 0));
}

// Without a snapshot of the depth, the clock alone decides who and what is there.
TEST_F(ClientTest, EntriesOfOneDepthArePeopledFromTheClock)
{
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, -4, true, false, false), EnterResult::Entered);
    // Enters depth 3 from town with the clock at a given value and returns who and what is there.
    const auto enter = [&](uint32_t clockValue)
    {
        // The snapshot of a depth is taken as the hero leaves it, so he leaves it first.
        EXPECT_EQ(game.EnterLevel(device, -4, false, false, true), EnterResult::Entered);
        // Removes the snapshot that the way to town has just stored. With it the level would be
        // filled from the records, and the clock would have no say.
        game.hero->journey.visitedLevels.clear();
        // Set after the entry to town, so that it governs the entry to depth 3.
        FixedClockValue() = clockValue;
        EXPECT_EQ(game.EnterLevel(device, 3, false, false, true), EnterResult::Entered);
        return Population(game);
    };
    const std::vector<std::string> first = enter(777000);
    // Two empty lists would be equal too, so the level must hold something for the comparison to
    // count.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(enter(777000), first);
    // Ten ticks later is enough for a different population.
    EXPECT_NE(enter(777010), first);
}

TEST_F(ClientTest, ArrivalByTheWayTheHeroCame)
{
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    const auto near = [&](const Vec3& point)
    {
        // The free-position search draws from the square of half-side 12 around the point.
        const Vec3& at = game.hero->placement.position;
        // The extra 0.01 allows for rounding at the edge of the square. Height is not compared.
        return std::fabs(at.x - point.x) <= 12.01f && std::fabs(at.z - point.z) <= 12.01f;
    };

    // The third argument tells the direction: true brings the hero to the entry position, as when
    // going down, false to the arrival position, as when coming back up.
    ASSERT_EQ(game.EnterLevel(device, 2, true, false, false), EnterResult::Entered);
    const Vec3 stairs = game.level->EntryPosition();
    EXPECT_TRUE(near(stairs));
    // The map's rows run towards negative z, hence the sign: with cells of 10, a z of -30 lies in
    // row 3.
    EXPECT_TRUE(game.level->IsExplored(static_cast<int32_t>(stairs.x / game.level->grids.mapCellSize),
                                       static_cast<int32_t>(-stairs.z / game.level->grids.mapCellSize)));
    // The pet comes along and follows the hero again.
    ASSERT_EQ(game.hero->party.minions.size(), 1u);
    EXPECT_TRUE(game.hero->party.minions[0]->party.isPet);
    EXPECT_EQ(game.hero->party.minions[0]->party.master, game.hero);

    ASSERT_EQ(game.EnterLevel(device, 1, false, false, false), EnterResult::Entered);
    EXPECT_TRUE(near(game.level->ArrivalPosition()));

    game.hero->journey.portalOpen = true;
    game.hero->journey.portalDepth = 1;
    game.hero->journey.portalPosition = game.hero->placement.position;
    // A copy, because the hero's position changes with the next entry.
    const Vec3 portal = game.hero->placement.position;
    ASSERT_EQ(game.EnterLevel(device, 0, false, true, false), EnterResult::Entered);
    EXPECT_TRUE(near(game.level->EntryPosition()));
    // The fourth argument means travel by portal and outweighs the direction: the hero lands where
    // the portal was opened and not at the entry position. Coming back through it closes the
    // portal.
    ASSERT_EQ(game.EnterLevel(device, 1, true, true, false), EnterResult::Entered);
    EXPECT_TRUE(near(portal));
    EXPECT_FALSE(game.hero->journey.portalOpen);

    // With the fifth argument the hero reaches the town's entry position even though the direction
    // says up.
    ASSERT_EQ(game.EnterLevel(device, 0, false, false, true), EnterResult::Entered);
    EXPECT_TRUE(near(game.level->EntryPosition()));
}

TEST_F(ClientTest, APetAwayInTownStaysAwayAcrossTheEntry)
{
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    Character* pet = game.hero->party.minions.at(0);
    // An entry normally sets the followers to follow the hero again. A pet sent to town must be
    // left out of that, yet stay in the party.
    pet->ai.aiState = AiStates::kInTown;
    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);
    ASSERT_EQ(game.hero->party.minions.size(), 1u);
    EXPECT_EQ(game.hero->party.minions[0]->ai.aiState, AiStates::kInTown);
}

TEST_F(ClientTest, ALoadedGameEntersTheSavedDepthAtTheSavedPlace)
{
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    // Set before the next entry, because the save written during that entry is the one loaded
    // later.
    ui.quickSlots[4] = "Fireball";
    ASSERT_EQ(game.EnterLevel(device, 2, true, false, false), EnterResult::Entered);
    // Emptied after that save, so that "Fireball" can only come back from the file.
    ui.quickSlots[4].clear();
    const uint32_t seed = game.gameSeed;
    const Vec3 saved = game.hero->placement.position;
    const std::string name = game.hero->identity.name;
    const std::vector<int32_t> maze = MazeCells(*game.level);

    game.LeaveLevel();
    EXPECT_EQ(game.level, nullptr);
    EXPECT_EQ(game.hero, nullptr);
    // The seed and the clock are both spoiled before loading; the old seed and the same maze must
    // therefore come from the save.
    game.gameSeed = 99;
    FixedClockValue() += 1000;
    // The call is the same as for a new game in town. As a save exists, its depth of 2 takes the
    // place of the 0 asked for.
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    EXPECT_EQ(game.level->depth, 2);
    EXPECT_EQ(game.gameSeed, seed);
    EXPECT_EQ(MazeCells(*game.level), maze);
    EXPECT_EQ(game.hero->identity.name, name);
    EXPECT_NEAR(game.hero->placement.position.x, saved.x, 0.01f);
    EXPECT_NEAR(game.hero->placement.position.z, saved.z, 0.01f);
    // The reminder belongs to new games only.
    EXPECT_FALSE(ui.helpReminder);
    EXPECT_EQ(ui.quickSlots[4], "Fireball");
    ASSERT_EQ(game.hero->party.minions.size(), 1u);
    EXPECT_TRUE(game.hero->party.minions[0]->party.isPet);
    EXPECT_EQ(game.hero->party.minions[0]->identity.name, game.choices.petName);
}

TEST_F(ClientTest, ADeadHeroIsNeverSavedAndADamagedSaveIsNeverReplaced)
{
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    const std::string path = folder->Path() + "SAVE/0.DSG";
    const std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    // Both states are tried: a hero still falling may be saved no more than one already dead.
    game.hero->ai.aiState = AiStates::kDying;
    // Moving the hero makes sure that a save, if one were written, would differ from the bytes on
    // disk.
    game.hero->placement.position.x += 5.0f;
    game.SaveGame();
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file.
    EXPECT_TRUE(ReadBytes(path) == bytes);
    game.hero->ai.aiState = AiStates::kDead;
    game.SaveGame();
    EXPECT_TRUE(ReadBytes(path) == bytes);

    game.LeaveLevel();
    // Half of a good save stands for a damaged one. The entry must refuse it and leave no level
    // and no hero, and the file must stay as it is and not be overwritten by a new game.
    const std::string cut = bytes.substr(0, bytes.size() / 2);
    folder->Write("SAVE/0.DSG", cut);
    EXPECT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::SaveRefused);
    EXPECT_EQ(game.level, nullptr);
    EXPECT_EQ(game.hero, nullptr);
    EXPECT_TRUE(ReadBytes(path) == cut);
}

TEST_F(ClientTest, AnEmptyManifestEntersNothing)
{
    Client& game = MakeClient();
    // Stands in for the manifest the client loaded, with one that has no entries. The entry has no
    // style to choose from and must stop before it makes a level or a hero.
    game.manifest = std::make_unique<TemplateManifest>(folder->Path() + "TEMPLATES/none.dat");
    EXPECT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::NoStyles);
    EXPECT_EQ(game.level, nullptr);
    EXPECT_EQ(game.hero, nullptr);
}

TEST_F(ClientTest, MusicDrawsFromTheNumberedTracksOfTheLevel)
{
    // The names try the rules: numbers may have gaps, both endings count, 101 is beyond the
    // numbers looked for, and where a number has both endings the ogg is taken. The files are
    // empty, as only the names opened are looked at.
    for (const char* name : {"MUSIC/town1.ogg", "MUSIC/town2.mp3", "MUSIC/town5.ogg", "MUSIC/town101.ogg",
                             "MUSIC/dungeon3.ogg", "MUSIC/dungeon3.mp3"})
        folder->Write(name, "");
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    EXPECT_TRUE(music->IsMusicPlaying());

    // The tracks played, by the name of their file: the first of three comes twice as often as the others.
    const auto play = [&](int times)
    {
        std::map<std::string, int> played;
        for (int i = 0; i < times; ++i)
        {
            game.StartMusic();
            const FakeSoundLibrary::Call* opened = sample->sound.LastCall("OpenStream");
            // If no stream was opened there is no path to read; the empty map makes the size check
            // below fail instead.
            if (!opened)
                return std::map<std::string, int>{};
            ++played[std::filesystem::path(opened->path).filename().string()];
        }
        return played;
    };
    // A fixed seed makes the draws, and so the shares below, the same on every run.
    GameSrand(2024);
    const std::map<std::string, int> town = play(4000);
    ASSERT_EQ(town.size(), 3u);
    ASSERT_TRUE(town.count("town1.ogg") && town.count("town2.mp3") && town.count("town5.ogg"));
    // Half of 4000 is 2000, and the margin of 0.03 allows 120 either way; the other two tracks
    // share the rest.
    EXPECT_NEAR(town.at("town1.ogg") / 4000.0, 0.5, 0.03);

    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);
    // The other dungeon file is never opened, so the one track takes all 20 plays.
    EXPECT_EQ(play(20), (std::map<std::string, int>{{"dungeon3.ogg", 20}}));
}

TEST_F(ClientTest, ASnapshotBringsBackItsMonstersAndItems)
{
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);
    const MonsterTemplate* rat = game.monsterTemplates->FindByName("Cellar Rat");
    ASSERT_NE(rat, nullptr);
    const Vec3 at = game.hero->placement.position;
    // Two leaders with a minion each; the second leader's template will be gone.
    std::vector<Character*> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(game.level->CreateCharacter(*rat, game.level->FindFreePositionNear(at, 20.0f)));
    // Rats 0 and 2 lead, 1 and 3 follow. The two pairs differ only in what happens to the leader's
    // record later.
    made[0]->AddMinion(made[1]);
    made[2]->AddMinion(made[3]);
    made[2]->identity.name = "Lost Leader";
    // The level's own population comes back too: the rats made here are told apart by name.
    made[0]->identity.name = "Kept Leader";
    made[1]->identity.name = "Kept Minion";
    made[3]->identity.name = "Left Minion";
    // Up to town, which stores the snapshot of depth 1; there it is edited and left alone.
    ASSERT_EQ(game.EnterLevel(device, 0, false, false, false), EnterResult::Entered);
    // Points at the hero's own record of depth 1, so the changes below are what the next entry
    // reads.
    VisitedLevel* snapshot = game.hero->FindVisitedLevel(1);
    ASSERT_NE(snapshot, nullptr);
    // A creature whose template cannot be found is left out, but its minion must still come back.
    for (auto& record : snapshot->monsterRecords)
        if (record->name == "Lost Leader")
            record->templateName = "No Such Creature";
    // Leaves only the items added below to be restored, so the counts are exact.
    snapshot->itemRecords.clear();
    const auto addItem = [&](const std::string& name, int32_t value)
    {
        auto& record = *snapshot->itemRecords.emplace_back(std::make_unique<ItemRecord>());
        record.name = name;
        record.value = value;
        record.position = at;
    };
    // Of the three only the first may return as a pile of gold: the name must be "Gold" in that
    // very case, and an item no template knows is dropped.
    addItem("Gold", 77);
    addItem("gold", 55);
    addItem("No Such Thing", 1);
    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);

    int rats = 0;
    int leaders = 0;
    int masterless = 0;
    for (auto* node = game.level->contents.characters.Head(); node; node = node->next)
    {
        const Character& c = *node->element;
        EXPECT_NE(c.identity.name, "Lost Leader");
        if (c.identity.name != "Kept Leader" && c.identity.name != "Kept Minion" &&
            c.identity.name != "Left Minion")
            continue;
        EXPECT_EQ(c.GetTemplateName(), "Cellar Rat");
        ++rats;
        if (!c.party.minions.empty())
            ++leaders;
        // Alone in both directions: this is the minion whose leader was lost, restored without a
        // master.
        if (!c.party.master && c.party.minions.empty())
            ++masterless;
    }
    // Four were made and the lost leader is missing, which leaves three: one leader with his
    // minion and one on its own.
    EXPECT_EQ(rats, 3);
    EXPECT_EQ(leaders, 1);
    EXPECT_EQ(masterless, 1);
    int piles77 = 0;
    int piles55 = 0;
    int unknown = 0;
    for (auto* node = game.level->contents.items.Head(); node; node = node->next)
    {
        const Item& item = *node->element;
        if (item.name == "Gold" && item.value == 77)
            ++piles77;
        if (item.name == "Gold" && item.value == 55)
            ++piles55;
        if (item.name == "No Such Thing")
            ++unknown;
    }
    EXPECT_EQ(piles77, 1);
    EXPECT_EQ(piles55, 0);
    EXPECT_EQ(unknown, 0);
}

TEST_F(ClientTest, ADescendantStartsWithFameALevelAndTheHeirloom)
{
    // Only a descendant whose forebear handed an heirloom on inherits: a new hero while the record is still
    // held (after "Retire Forever" and "New Game") and a descendant left nothing start as any new hero.
    const struct
    {
        // Fame goes with the generation up to a limit: generation 1 brings 1000, while 9 and 12
        // both bring 100000. Any inheritance also starts the hero at level 2. The last two cases
        // each lack one condition and give nothing.
        int32_t generation;
        bool heirloom;
        int32_t fame;
        int32_t level;
    } cases[] = {
        {1, true, 1000, 2}, {9, true, 100000, 2}, {12, true, 100000, 2}, {0, true, 0, 1}, {1, false, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.generation) + (c.heirloom ? " with the heirloom" : " without"));
        Client& game = MakeClient();
        const ItemTemplate* ring = game.itemTemplates->FindByName("Copper Ring");
        ASSERT_NE(ring, nullptr);
        if (c.heirloom)
        {
            game.heirloom = std::make_unique<ItemRecord>();
            Item::CreateFromTemplate(game.services, *ring)->FillRecord(*game.heirloom, 0, 0);
        }
        // Read when the entry creates the hero, so it is set before.
        game.choices.generation = c.generation;
        ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
        EXPECT_EQ(game.hero->stats.fame, c.fame);
        EXPECT_EQ(game.hero->stats.level, c.level);
        EXPECT_EQ(game.hero->identity.generation, c.generation);
        // The ring goes with the fame: the hero carries it once if he inherits, and not at all
        // otherwise, even when the client still holds the record.
        EXPECT_EQ(CountNamed(*game.hero, "Copper Ring"), c.fame > 0 ? 1 : 0);
        client.reset();
        // The entry has written a save, and with it in place the next case would continue this
        // hero and not start a new one.
        std::filesystem::remove_all(folder->Path() + "SAVE");
    }
}

TEST_F(ClientTest, EffectsOnTheHeroTravelButProjectilesStayBehind)
{
    Client& game = MakeClient();
    ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
    // Kept across the entry on purpose: the hero is carried over as the same object, which the
    // caster check at the end relies on.
    Player* hero = game.hero;
    Character* pet = hero->party.minions.at(0);
    const Vec3 at = hero->placement.position;
    // The visuals differ in their motion alone, so whether an effect travels depends on that
    // motion, the caster and the target.
    const auto start = [&](SfxMotion motion, Character* caster, Character* target)
    {
        const SpellSfx visual(static_cast<int32_t>(motion), "SPELLS\\EFFECTS\\HEAL\\heal.ams", 100.0f, true,
                              10.0f, 0.0f, false, false);
        return game.level->AddSpellInstance(visual, caster, target, at, at, 0.0f, nullptr);
    };
    const MonsterTemplate* rat = game.monsterTemplates->FindByName("Cellar Rat");
    Character* stranger = game.level->CreateCharacter(*rat, game.level->FindFreePositionNear(at, 20.0f));
    // Four effects, two of which should travel: those that follow the hero or his pet. The
    // projectile aimed at the hero and the effect on the stranger stay with the old level.
    SpellInstance* onHero = start(SfxMotion::FollowTarget, stranger, hero);
    SpellInstance* onPet = start(SfxMotion::FollowTarget, hero, pet);
    start(SfxMotion::ProjectileCharacter, stranger, hero);
    start(SfxMotion::FollowTarget, hero, stranger);

    ASSERT_EQ(game.EnterLevel(device, 1, true, false, false), EnterResult::Entered);
    std::vector<SpellInstance*> carried;
    for (auto* node = game.level->contents.spellInstances.Head(); node; node = node->next)
        carried.push_back(node->element);
    ASSERT_EQ(carried.size(), 2u);
    // Compared by address: the very same effects move to the new level, not copies of them.
    EXPECT_TRUE(std::find(carried.begin(), carried.end(), onHero) != carried.end());
    EXPECT_TRUE(std::find(carried.begin(), carried.end(), onPet) != carried.end());
    // The stranger stays behind, so the effect he cast must let go of him or it would point at a
    // creature of a level that is gone. The hero comes along and remains the caster of the other.
    EXPECT_EQ(onHero->caster, nullptr);
    EXPECT_EQ(onPet->caster, hero);
}
