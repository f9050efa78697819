/*
 * Covers the parts of a level that work without a full game around it: travel requests, pending
 * prompts and tips, the timed update, cell sizes taken from a style, art references, the maze dump
 * and floating texts. Most tests build a bare Level from the fixture's services with an empty
 * style path, call a method or two and read the public state back. Those that need a map take it
 * from the fixture's Dungeon or Town. Where a request can be refused, the state is set beforehand
 * so that a refusal shows.
 */
#include "world/level/Level.h"

#include "app/Material.h"
#include "app/RefManager.h"
#include "app/widgets/UiImage.h"
#include "engine/static/StaticMesh.h"
#include "platform/core/Random.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "tools/formats/LevelStyleFile.h"
#include "world/level/Difficulty.h"
#include "world/level/VisitedLevel.h"

#include <cmath>
#include <fstream>

namespace
{
TEST_F(LevelTest, TravelQuestionsAndTheirTargets)
{
    struct Case
    {
        const char* name;
        int32_t depth;
        bool portal;
        // For stairs this is a signed number of depths to move, for a portal the depth it leads
        // to. Thus 1 from depth 3 targets 4, while 7 through a portal in the town targets 7.
        int32_t argument;
        const char* prompt;
        int32_t target;
        bool byPortal;
    };
    const Case cases[] = {
        {"up from depth 1", 1, false, -1, "Return to town?", 0, false},
        {"up in the town is no step", 0, false, -1, "Enter the dungeon?", 0, false},
        {"five up from depth 2", 2, false, -5, "Ascend the stairs?", 0, false},
        {"down from depth 3", 3, false, 1, "Descend deeper into the dungeon?", 4, false},
        {"down from the town", 0, false, 1, "Enter the dungeon?", 1, false},
        {"a town portal at depth 5", 5, true, 0, "Return to town?", 0, true},
        {"a dungeon portal in the town", 0, true, 7, "Return to the dungeon?", 7, true},
        {"down from the deepest depth is no step", kDeepestDepth, false, 1,
         "Descend deeper into the dungeon?", kDeepestDepth, false},
        {"down to the deepest depth", kDeepestDepth - 1, false, 1, "Descend deeper into the dungeon?",
         kDeepestDepth, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Level level(world.services, 1, "");
        // Both depths start equal, so a refused step shows as a target that still equals the
        // level's own depth. Results are held between the town at 0 and kDeepestDepth: five up
        // from depth 2 would be -3 and becomes 0.
        level.depth = level.travel.targetDepth = c.depth;
        if (c.portal)
            level.RequestPortalTravel(c.argument);
        else
            level.ConfirmTravelText(c.argument, false);
        EXPECT_EQ(level.travel.travelPrompt, c.prompt);
        // Depth 1 less 1 and depth 2 less 5 both end at target 0 yet ask different questions, so
        // the prompt cannot be derived from the target alone.
        EXPECT_EQ(level.travel.targetDepth, c.target);
        EXPECT_EQ(level.travel.travelByPortal, c.byPortal);
    }

    // Answering "No" asks the portal question back to the own depth: the prompt and the flag stay, the
    // travel is withdrawn; the revival's immediate travel survives it.
    Level level(world.services, 1, "");
    level.depth = level.travel.targetDepth = 4;
    // The second argument asks for travel without waiting for an answer; the target is worked out
    // as for any stairs, 4 - 3 = 1.
    level.ConfirmTravelText(-3, true);
    EXPECT_TRUE(level.travel.travelImmediately);
    EXPECT_EQ(level.travel.targetDepth, 1);
    level.RequestPortalTravel(0);
    // Requesting the level's own depth is how a portal request is cancelled. The argument is 4
    // rather than 0, so the prompt that remains is the one for the dungeon, not the one for the
    // town.
    level.RequestPortalTravel(level.depth);
    EXPECT_EQ(level.travel.targetDepth, level.depth);
    EXPECT_EQ(level.travel.travelPrompt, "Return to the dungeon?");
    EXPECT_TRUE(level.travel.travelByPortal);
    EXPECT_TRUE(level.travel.travelImmediately);
}

TEST_F(LevelTest, PostsWaitUntilAcknowledgedAndTipsLeaveInOrder)
{
    Level level(world.services, 1, "");
    // Popping an empty queue is allowed and must leave no tip pending.
    level.PopTip();
    EXPECT_FALSE(level.prompts.tipPending);
    level.QueueTip("first");
    level.QueueTip("second");
    EXPECT_TRUE(level.prompts.tipPending);
    level.PopTip();
    ASSERT_EQ(level.prompts.tipQueue.size(), 1u);
    EXPECT_EQ(level.prompts.tipQueue.front(), "second");
    // The flag follows the queue, not the last pop: with "second" still waiting it stays set, and
    // it clears when the queue runs empty.
    EXPECT_TRUE(level.prompts.tipPending);
    level.PopTip();
    EXPECT_FALSE(level.prompts.tipPending);
    EXPECT_TRUE(level.prompts.tipQueue.empty());

    // Messages, questions and placement questions have a pending flag each, so posting one does
    // not displace another. The accept and decline labels are shared by both kinds of question,
    // however, and the later post overwrites them: "Pray" and "Leave" give way to "Enchant" and
    // "Cancel".
    level.PostQuestion("Pray at the shrine?", "Pray", "Leave");
    level.PostPlacementQuestion("Enchant an item?", {1, 2, 3}, "Enchant", "Cancel");
    level.PostMessage("You must have a fishing pole to go fishing.");
    EXPECT_TRUE(level.prompts.messagePending && level.prompts.questionPending &&
                level.prompts.placementQuestionPending);
    EXPECT_EQ(level.prompts.messageText, "You must have a fishing pole to go fishing.");
    EXPECT_EQ(level.prompts.acceptLabel, "Enchant");
    EXPECT_EQ(level.prompts.declineLabel, "Cancel");
    EXPECT_EQ(level.prompts.placementPosition, (Vec3{1, 2, 3}));
    // Each kind is acknowledged by its own call; the three flags are checked together once all the
    // calls are made.
    level.AcknowledgeMessage();
    level.AcknowledgeQuestion();
    level.AcknowledgePlacementQuestion();
    EXPECT_FALSE(level.prompts.messagePending || level.prompts.questionPending ||
                 level.prompts.placementQuestionPending);
}

TEST_F(LevelTest, UpdateOfNoTimeChangesNothingAndATimeStepRunsEveryPass)
{
    auto level = Dungeon({"###", "#.#", "###"});
    // The three emitter lists are parallel, one entry per emitter at the same index. The
    // transform's translation of 100 is deliberately far from the position, so the emission shows
    // which of the two places the particles.
    level->town.emitterPositions = {{5, 6, 7}};
    level->town.emitterTransforms = {MatrixTranslation(100, 100, 100)};
    level->town.emitterTypes = {3};
    level->AddArrowTrail({4, 1, -4}, {10, 1, -4});
    level->render.flickerPhase = 1.0f;

    // Seeding before the update and again after it compares the next draw with the first draw of a
    // fresh sequence. They match only if the update of no time took no random number.
    GameSrand(77);
    level->Update(0.0f);
    EXPECT_EQ(level->render.flickerPhase, 1.0f);
    EXPECT_TRUE(world.particles.emitted.empty());
    EXPECT_EQ(level->contents.trails.Head()->element->alpha, 255.0f);
    const int next = GameRand();
    GameSrand(77);
    EXPECT_EQ(GameRand(), next) << "a paused update draws nothing";

    // Fifty steps of half a second make 25 seconds, enough for the trail to fade and be removed,
    // and for the flicker phase to need wrapping into the range from 0 up to, but not including,
    // two pi.
    for (int frame = 0; frame < 50; ++frame)
        level->Update(0.5f);
    EXPECT_GE(level->render.flickerPhase, 0.0f);
    EXPECT_LT(level->render.flickerPhase, 2.0f * math::kPi);
    EXPECT_TRUE(level->contents.trails.IsEmpty());
    // One emitter emits once per update, whatever the length of the step, hence 50 emissions for
    // 50 frames.
    ASSERT_EQ(world.particles.emitted.size(), 50u);
    const TableParticles::Emitted& emitted = world.particles.emitted[0];
    EXPECT_EQ(emitted.type, 3);
    EXPECT_EQ(emitted.rate, 1.0f);
    // The position replaces the transform's translation rather than adding to it: 5, not 105.
    EXPECT_EQ(emitted.transform.m[3][0], 5.0f);
    EXPECT_EQ(emitted.transform.m[3][2], 7.0f);
}

TEST_F(LevelTest, TheStyleSizesTheCellsUnlessItCannot)
{
    struct Case
    {
        const char* name;
        float tileWidth, tileHeight;
        float width, height, cell, mapCell;
        uint32_t perTile;
    };
    // A tile is cut into as many whole cells of at least 1.2 as fit, and the cell is stretched to
    // fill it: 9.6 / 1.2 gives 8 cells of 1.2, while 8 / 1.2 is 6.67, so 6 cells of 8 / 6. A map
    // cell is a quarter of the tile. A width below 1.2, a zero height or a width that is no number
    // brings back every default at once, shown by a map cell of 16 and no cells per tile.
    const Case cases[] = {
        {"a plain style", 9.6f, 12.0f, 9.6f, 12.0f, 1.2f, 2.4f, 8},
        {"eight units", 8.0f, 10.0f, 8.0f, 10.0f, 8.0f / 6.0f, 2.0f, 6},
        {"a cell of one movement cell", 1.2f, 10.0f, 1.2f, 10.0f, 1.2f, 0.3f, 1},
        {"a tile-sized style", 1.0f, 10.0f, 8.0f, 10.0f, 1.2f, 16.0f, 0},
        {"no step height", 8.0f, 0.0f, 8.0f, 10.0f, 1.2f, 16.0f, 0},
        {"a width that is no number", std::nanf(""), 10.0f, 8.0f, 10.0f, 1.2f, 16.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        formats::LevelStyleFile file;
        file.keys.Set("TILEWIDTH", c.tileWidth).Set("TILEHEIGHT", c.tileHeight);
        const std::string path =
            world.folder.Write("TEMPLATES/sized.dat", formats::WriteLevelStyle(file).Str());
        const Level level(world.services, 1, path);
        // The style itself stays loaded even where its sizes are refused; only the empty path
        // below leaves it null.
        ASSERT_NE(level.geometry.style, nullptr);
        EXPECT_FLOAT_EQ(level.geometry.tileWidth, c.width);
        EXPECT_FLOAT_EQ(level.geometry.tileHeight, c.height);
        EXPECT_FLOAT_EQ(level.grids.cellSize, c.cell);
        EXPECT_FLOAT_EQ(level.grids.mapCellSize, c.mapCell);
        EXPECT_EQ(level.grids.cellsPerTile, c.perTile);
    }
    const Level none(world.services, 1, "");
    EXPECT_EQ(none.geometry.style, nullptr);
    EXPECT_FLOAT_EQ(none.geometry.tileWidth, 8.0f);
    EXPECT_FLOAT_EQ(none.geometry.tileHeight, 10.0f);
    EXPECT_FLOAT_EQ(none.grids.cellSize, 1.2f);
    EXPECT_FLOAT_EQ(none.grids.mapCellSize, 16.0f);
    EXPECT_TRUE(none.render.torchLit);
    EXPECT_EQ(none.grids.lastRevealPosition, (Vec3{-999, -999, -999}));
    EXPECT_FLOAT_EQ(none.render.projectionBias.m[1][1], -0.5f);
    EXPECT_FLOAT_EQ(none.render.projectionBias.m[3][0], 0.501953125f);
}

// The level's art comes from the sample content, and the level gives every reference back.
TEST_F(LevelTest, TheSampleArtLoadsAndTeardownGivesItBack)
{
    // The art must be in the folder before the level is constructed, since the checks read the
    // level's references straight after construction.
    content::ContentTree tree(world.folder.Path());
    content::BuildLevelArtContent(tree);
    ASSERT_TRUE(tree.Ok());
    {
        Level level(world.services, 1, "");
        // A material alone is not enough: the id must resolve and the material must also have its
        // texture.
        const auto textured = [](ResourceId id)
        {
            const Material* material = FromId<Material>(id);
            return material && material->hasTexture;
        };
        for (const ResourceId id : level.render.mapIcons)
            EXPECT_TRUE(textured(id));
        EXPECT_TRUE(textured(level.render.torchLightMaterial));
        EXPECT_TRUE(textured(level.render.redLightTexture));
        EXPECT_TRUE(textured(level.render.redShadowTexture));
        EXPECT_TRUE(textured(level.render.shadowFadeTexture));
        EXPECT_NE(level.render.arrowTrailMaterial, 0u);
        const StaticMesh* trail = FromId<StaticMesh>(level.render.arrowTrailMesh);
        ASSERT_NE(trail, nullptr);
        EXPECT_TRUE(trail->IsLoaded());
        ASSERT_NE(level.render.mapIconSprite, nullptr);
        EXPECT_EQ(level.render.mapIconSprite->material, FromId<Material>(level.render.mapIcons[0]));
        EXPECT_EQ(level.render.mapIconSprite->GetWidth(), 24.0f);
        EXPECT_EQ(level.render.torchSprite->material, FromId<Material>(level.render.torchLightMaterial));
    }
    world.cache.PurgeAll();
    EXPECT_EQ(world.cache.Materials().Size(), 0u);
    EXPECT_EQ(world.cache.StaticMeshes().Size(), 0u);
}

TEST_F(LevelTest, TheMazeDumpGoesToTheProgramFolderOfADungeonOnly)
{
    const std::string dump = world.folder.Path() + "maze.txt";
    // The town goes first on purpose. Both dumps use the same path, so a file left by the dungeon
    // would make the check for the town fail.
    Town()->DumpMaze();
    EXPECT_FALSE(std::ifstream(dump).good());
    Dungeon({"###", "#.#", "###"})->DumpMaze();
    std::ifstream file(dump);
    ASSERT_TRUE(file.good());
    std::string line;
    std::getline(file, line);
    EXPECT_FALSE(line.empty());
}

TEST_F(LevelTest, WorldTextsLastUntilCleared)
{
    Level level(world.services, 1, "");
    Character hero(world.services);
    // The full form takes scale, highlighting, fade rate and font size from the caller, whereas
    // the short form below fills in a scale of 0.75, a fade rate of 1, no highlighting and the
    // normal font.
    const WorldText* text = level.AddWorldText(&hero, nullptr, {1, 2, 3}, "+5 XP", 1.0f, true, 0.5f, false);
    level.AddWorldText("TRAPPED!", {0, 10, 0});
    // New texts go to the head of the list, so the first one added is now second.
    ASSERT_EQ(level.contents.worldTexts.Head()->next->element, text);
    EXPECT_EQ(text->alpha, 255.0f);
    EXPECT_EQ(text->label, nullptr);
    EXPECT_EQ(text->subject, &hero);
    EXPECT_EQ(text->subjectOwner, nullptr);
    EXPECT_TRUE(text->highlighted);
    EXPECT_EQ(text->fadeRate, 0.5f);
    const WorldText* trap = level.contents.worldTexts.Head()->element;
    EXPECT_EQ(trap->text, "TRAPPED!");
    EXPECT_EQ(trap->scale, 0.75f);
    EXPECT_EQ(trap->fadeRate, 1.0f);
    EXPECT_FALSE(trap->highlighted || trap->largeFont);
    level.ClearWorldTexts();
    EXPECT_TRUE(level.contents.worldTexts.IsEmpty());
}
} // namespace
