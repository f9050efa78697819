// The levels the game makes from its sample content: every style of the manifest at the first depths, and
// the town, generated the way a level entry generates them.
#include "data/Item.h"
#include "data/TemplateManifest.h"
#include "engine/mesh/CollisionMesh.h"
#include "engine/scene/BoundingBox.h"
#include "platform/core/Fnv.h"
#include "platform/core/Random.h"
#include "tests/support/NullDevice.h"
#include "tests/support/SampleLevel.h"
#include "tests/support/TempFolder.h"
#include "tools/content/Modules.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/dungeon/DungeonProp.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/Level.h"
#include "world/level/VisitedLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Builds one temporary content folder for the whole suite, then gives each test its own null
// device and level services over that folder. Tests ask Make for a level from a style name, a seed
// and a depth, and check the grids, meshes, props and items it comes back with. ExpectPropsBlock
// ties the props to the blocked grid, while Take reduces a dungeon level to hashes that one test
// compares with a stored table. The folder outlives the tests. Services must go before the device
// they were given.
class SampleLevelTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Static because gtest calls this once, before the first test, and the folder is shared.
        // Tests should treat its contents as read-only, since a change would be seen by those that
        // run later.
        folder = NewContentFolder(LevelContentModules());
        ASSERT_NE(folder, nullptr);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    // gtest makes a new fixture object for each test, so the device, the services and the record
    // of sound calls all start fresh.
    void SetUp() override { sample = std::make_unique<SampleLevelServices>(folder->Path(), device); }
    void TearDown() override
    {
        // The order matters: the services hold the device pointer, so they are destroyed while it
        // is still valid. Levels are locals of the test bodies and are already gone by now.
        sample.reset();
        device->Release();
    }

    std::unique_ptr<Level> Make(const std::string& style, int32_t seed, int32_t depth)
    {
        return sample->Generate(style, seed, depth);
    }

    // The tile whose probe lies nearest a collideable prop's centre is blocked (the town's probes stand at
    // the tiles' far corners).
    static void ExpectPropsBlock(const Level& level)
    {
        // Columns grow with x, rows with falling z. The town's half-cell shift makes floor pick
        // the tile whose far corner is nearest. With a cell of 1.2, a prop 2.5 past the origin
        // gives (2.5 - 0.6) / 1.2 = 1.58, so tile 1, whose far corner is at 2.4; without the shift
        // it would be tile 2.
        const float size = level.grids.cellSize;
        const float shift = level.town.townCollision ? size * 0.5f : 0.0f;
        for (const auto& prop : level.geometry.props)
        {
            if (!prop->inCollisionWorld)
                continue;
            const float tx = std::floor((prop->position.x - level.GridOriginX() - shift) / size);
            const float tz = std::floor(-(prop->position.z - level.GridOriginZ() + shift) / size);
            // Checked before the casts below, because converting a negative float to size_t is
            // undefined. A failed ASSERT leaves this helper only; the calling test goes on.
            ASSERT_GE(tx, 0.0f);
            ASSERT_GE(tz, 0.0f);
            // The grid is stored column by column, so x is multiplied by the height: with a height
            // of 66, column 2 and row 5 give 2 * 66 + 5 = 137.
            const size_t tile = static_cast<size_t>(tx) * level.grids.gridHeight + static_cast<size_t>(tz);
            ASSERT_LT(tile, level.grids.blockedGrid.size());
            EXPECT_NE(level.grids.blockedGrid[tile], 0) << prop->position.x << ", " << prop->position.z;
        }
    }

    // What a generated level is made of, folded into one number per part: the blocked grid, the collision
    // world (vertices, corners, surfaces and the order a query over everything meets the triangles, which
    // the tree's shape decides), the patches' buffer sizes and the bytes in every buffer (each vertex's
    // position, normal, colour and texture coordinates, each index), the props' positions and the explored
    // map.
    struct Fingerprint
    {
        // One hash per part, so a mismatch shows which part of generation changed. The two plain
        // counts at the end give a readable difference where a hash only says "not equal".
        uint64_t blocked = kFnvStart;
        uint64_t collision = kFnvStart;
        uint64_t buffers = kFnvStart;
        uint64_t contents = kFnvStart;
        uint64_t props = kFnvStart;
        uint64_t explored = kFnvStart;
        size_t blockedTiles = 0;
        size_t triangles = 0;
    };
    // Declared after the struct that uses it, which is allowed because default member initialisers
    // are compiled once the enclosing class is complete.
    static constexpr uint64_t kFnvStart = kFnvOffsetBasis;
    // The running hash is passed back in as the starting value, so folds chain and their order
    // counts: the same data folded in another order gives another print.
    static void Fold(uint64_t& hash, const void* data, size_t size) { hash = Fnv1a(data, size, hash); }
    // Folds the four bytes as they lie in memory, so the stored prints depend on the machine's
    // byte order. Narrower values, such as the 16-bit tiles, are widened to four bytes first.
    static void FoldNumber(uint64_t& hash, uint32_t value) { Fold(hash, &value, sizeof value); }
    // The first `size` bytes the buffer holds; nothing for an empty handle.
    template <class Buffer> static void FoldBuffer(uint64_t& hash, Buffer* buffer, size_t size)
    {
        // Starts as null so that a lock which reports success without handing over a pointer fails
        // the assertion too. An empty buffer leaves the hash untouched; its zero count is still
        // folded into the buffers print.
        uint8_t* data = nullptr;
        if (!buffer || size == 0)
            return;
        ASSERT_TRUE(Succeeded(buffer->Lock(0, 0, &data, 0)) && data);
        Fold(hash, data, size);
        buffer->Unlock();
    }
    static void FoldPoint(uint64_t& hash, const Vec3& v)
    {
        for (const float f : {v.x, v.y, v.z})
        {
            // The bit pattern is hashed, not the value, so even 0.0 and -0.0 count as different.
            // memcpy reads the bits without breaking the aliasing rules.
            uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            FoldNumber(hash, bits);
        }
    }
    // Needs a dungeon level: the collision, dungeon mesh and explored map are dereferenced
    // unchecked. The order of the loops and folds is part of each stored print, so rearranging
    // anything here means taking the table's values again.
    static Fingerprint Take(Level& level)
    {
        Fingerprint print;
        for (const uint16_t tile : level.grids.blockedGrid)
        {
            FoldNumber(print.blocked, tile);
            print.blockedTiles += tile != 0 ? 1 : 0;
        }
        const CollisionMesh& mesh = *level.geometry.collision->mesh;
        print.triangles = mesh.GetTriangleCount();
        for (size_t v = 0; v < mesh.GetVertexCount(); ++v)
            FoldPoint(print.collision, mesh.GetVertex(v));
        for (size_t t = 0; t < mesh.GetTriangleCount(); ++t)
        {
            uint32_t a = 0, b = 0, c = 0;
            mesh.GetTriangle(t, a, b, c);
            // Corners are folded in their stored order, so a triangle that starts at another
            // corner or winds the other way changes the print even when its shape is the same.
            for (const uint32_t n : {a, b, c, mesh.GetSurfaceId(t)})
                FoldNumber(print.collision, n);
        }
        // The query leaves its result in candidates, so it has to run just before the loop that
        // reads them. The box reaches a million units each way to take in the whole level.
        level.geometry.collision->GatherCandidates({-1.0e6f, -1.0e6f, -1.0e6f}, {1.0e6f, 1.0e6f, 1.0e6f});
        for (const uint32_t t : level.geometry.collision->candidates)
            FoldNumber(print.collision, t);
        const DungeonMesh& dungeon = *level.geometry.dungeonMesh;
        for (int32_t i = 0; i < dungeon.PatchColumns(); ++i)
            for (int32_t j = 0; j < dungeon.PatchRows(); ++j)
            {
                const MeshPatch& p = *dungeon.Patch(i, j);
                // Pointers, because an initialiser list of the vectors themselves would copy all
                // three for every patch.
                for (const std::vector<uint32_t>* counts :
                     {&p.groundVertexCounts, &p.groundIndexCounts, &p.wallIndexCounts})
                    for (const uint32_t n : *counts)
                        FoldNumber(print.buffers, n);
                for (const uint32_t n :
                     {p.wallVertexCount, p.fogVertexCount, p.fogIndexCount, p.mapVertexCount, p.mapIndexCount,
                      p.waterVertexCount, p.waterIndexCount, p.raisedVertexCount, p.raisedIndexCount})
                    FoldNumber(print.buffers, n);
                // Counts become byte sizes here. Ground, wall, raised, fog and water vertices
                // share one layout and the map has its own; indices take two bytes, so 6 of them
                // are 12 bytes.
                constexpr size_t v36 = sizeof(Vertex36);
                for (size_t t = 0; t < p.groundVertices.size(); ++t)
                {
                    FoldBuffer(print.contents, p.groundVertices[t].Get(), p.groundVertexCounts[t] * v36);
                    FoldBuffer(print.contents, p.groundIndices[t].Get(), p.groundIndexCounts[t] * 2);
                }
                FoldBuffer(print.contents, p.wallVertices.Get(), p.wallVertexCount * v36);
                // A patch has a single wall vertex buffer with several index buffers over it,
                // unlike the ground, where vertex and index buffers come in pairs.
                for (size_t w = 0; w < p.wallIndices.size(); ++w)
                    FoldBuffer(print.contents, p.wallIndices[w].Get(), p.wallIndexCounts[w] * 2);
                FoldBuffer(print.contents, p.raisedVertices.Get(), p.raisedVertexCount * v36);
                FoldBuffer(print.contents, p.raisedIndices.Get(), p.raisedIndexCount * 2);
                FoldBuffer(print.contents, p.fogVertices.Get(), p.fogVertexCount * v36);
                FoldBuffer(print.contents, p.fogIndices.Get(), p.fogIndexCount * 2);
                FoldBuffer(print.contents, p.mapVertices.Get(), p.mapVertexCount * sizeof(MapVertex));
                FoldBuffer(print.contents, p.mapIndices.Get(), p.mapIndexCount * 2);
                FoldBuffer(print.contents, p.waterVertices.Get(), p.waterVertexCount * v36);
                FoldBuffer(print.contents, p.waterIndices.Get(), p.waterIndexCount * 2);
            }
        // Only positions are folded; a change in a prop's other fields does not show in this
        // print.
        for (const auto& prop : level.geometry.props)
            FoldPoint(print.props, prop->position);
        // The map's width and height are left out, so levels whose cells hold the same bytes share
        // a print, as catacombs at depths 1 and 5 do in the table below.
        Fold(print.explored, level.grids.exploredMap->cells.data(), level.grids.exploredMap->cells.size());
        return print;
    }

    static TempFolder* folder;
    // Made with the fixture object and held by a raw pointer; TearDown gives it up with Release.
    NullDevice* device = NullDevice::CreateStandalone();
    std::unique_ptr<SampleLevelServices> sample;
};
TempFolder* SampleLevelTest::folder = nullptr;

TEST_F(SampleLevelTest, EveryStyleGeneratesItsFirstFiveDepthsWithAFreeStartAndBlockingProps)
{
    const TemplateManifest manifest(folder->Path() + "TEMPLATES/manifest.dat");
    // Without this, an empty manifest would let the loops below pass without checking a single
    // level.
    ASSERT_GT(manifest.Count(), 0);
    for (const std::string& style : manifest.Entries())
        for (int32_t depth = 1; depth <= 5; ++depth)
        {
            SCOPED_TRACE(style + " at depth " + std::to_string(depth));
            std::unique_ptr<Level> level = Make(style, 11, depth);
            ASSERT_NE(level->geometry.maze, nullptr);
            ASSERT_NE(level->geometry.dungeonMesh, nullptr);
            EXPECT_GT(level->geometry.dungeonMesh->PatchColumns(), 0);
            EXPECT_EQ(level->grids.gridWidth,
                      static_cast<uint32_t>(level->geometry.maze->width) * level->grids.cellsPerTile);
            // The explored map has four cells per maze tile along each side, so a maze 20 tiles
            // wide needs a map 80 wide.
            EXPECT_EQ(level->grids.exploredMap->width, level->geometry.maze->width * 4);
            EXPECT_FALSE(level->geometry.props.empty());
            // Where the hero comes down, and up, moved to a free spot as the level entry moves him.
            EXPECT_TRUE(level->IsTileFree(level->FindFreePositionNear(level->EntryPosition(), 12.0f)));
            EXPECT_TRUE(level->IsTileFree(level->FindFreePositionNear(level->ArrivalPosition(), 12.0f)));
            ExpectPropsBlock(*level);
        }
}

TEST_F(SampleLevelTest, TheSameSeedAndDepthGiveTheSameWallsPropsAndCollision)
{
    const TemplateManifest manifest(folder->Path() + "TEMPLATES/manifest.dat");
    ASSERT_GT(manifest.Count(), 0);
    const std::string& style = manifest.Entries().back();
    std::unique_ptr<Level> first = Make(style, 23, 3);
    // The maze seeds the generator itself, so a generator left anywhere gives the same walls.
    GameSrand(99);
    // Built directly instead of through Make, so it takes the style's full path and runs without a
    // progress screen. Both levels stay alive on the same services while they are compared.
    auto second = std::make_unique<Level>(sample->services, 1, folder->Path() + style);
    second->Generate(nullptr, 23, 3);
    const CollisionMesh& a = *first->geometry.collision->mesh;
    const CollisionMesh& b = *second->geometry.collision->mesh;
    // The sizes must match before the loops, which index both meshes by the first one's count.
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    ASSERT_EQ(a.GetTriangleCount(), b.GetTriangleCount());
    for (size_t v = 0; v < a.GetVertexCount(); ++v)
        ASSERT_EQ(a.GetVertex(v), b.GetVertex(v)) << v;
    ASSERT_EQ(first->geometry.props.size(), second->geometry.props.size());
    for (size_t p = 0; p < first->geometry.props.size(); ++p)
        EXPECT_EQ(first->geometry.props[p]->position, second->geometry.props[p]->position) << p;
    // Summed so that the patch comparison cannot pass merely because both levels have no walls at
    // all.
    size_t wallVertices = 0;
    for (int32_t i = 0; i < first->geometry.dungeonMesh->PatchColumns(); ++i)
        for (int32_t j = 0; j < first->geometry.dungeonMesh->PatchRows(); ++j)
        {
            EXPECT_EQ(first->geometry.dungeonMesh->Patch(i, j)->wallVertexCount,
                      second->geometry.dungeonMesh->Patch(i, j)->wallVertexCount);
            wallVertices += first->geometry.dungeonMesh->Patch(i, j)->wallVertexCount;
        }
    EXPECT_GT(wallVertices, 0u);
}

// Generation and the blocked grid were sped up without changing what they make: these prints were taken
// before, from the same seed at the depths the benchmark generates.
TEST_F(SampleLevelTest, GeneratedLevelsKeepTheirGridsCollisionBuffersAndPropsBitForBit)
{
    // The rows below are filled by position, and contents comes last, after the two counts.
    // Swapping two hashes in a row would still compile and show up only as a failed comparison.
    const struct
    {
        const char* style;
        int32_t depth;
        uint64_t blocked, collision, buffers, props, explored;
        size_t blockedTiles, triangles;
        uint64_t contents;
    } cases[] = {
        {"TEMPLATES/catacombs.dat", 1, 0xa1831d9e8e5be505ull, 0x585b3d2b0c5db451ull, 0xfb96a8f3f4f40f21ull,
         0xd179ab1cd9b37d36ull, 0x0ffbc7c23ee9f725ull, 39780, 15952, 0xcc8e4a61e7b4b62dull},
        {"TEMPLATES/catacombs.dat", 5, 0xafeb48cfcd42edc5ull, 0x152380aa34ee9c99ull, 0x76de062952e2e171ull,
         0x72a7a736443ab80full, 0x0ffbc7c23ee9f725ull, 35980, 17252, 0xcbb29e7e7cd6d801ull},
        {"TEMPLATES/catacombs.dat", 20, 0x4e235f66a0b1de45ull, 0xea33cb6c90f20b38ull, 0x01e19d6aeb5ae7ceull,
         0x9cf435f629cffb3dull, 0x68685c488793c325ull, 31868, 15516, 0x83f249266728d298ull},
        {"TEMPLATES/caverns.dat", 1, 0x39b4872512927125ull, 0xf36d638c2fad064bull, 0xcf3b25986e7781b6ull,
         0xbb9a08bcaacf6e1full, 0xe0b857388ddf8325ull, 54800, 23444, 0xe4a107553ef72c09ull},
        {"TEMPLATES/caverns.dat", 5, 0x58632bc1e1430884ull, 0xb779f3c34ed09734ull, 0x5d96d7fe335d59c3ull,
         0x8a1641273a7a7ca4ull, 0xeca47f6549902b25ull, 41417, 17732, 0x575a8bd3e4797f1dull},
        {"TEMPLATES/caverns.dat", 20, 0xdad7cfb52bf6c695ull, 0x82f955b4dfae25bbull, 0x04b3d34b9e7313f3ull,
         0xeacea971abc0aeb4ull, 0x1c52c69b852fbb25ull, 43976, 25596, 0xefaf6e4e094fc90dull},
        {"TEMPLATES/crypt.dat", 1, 0x42ee15be250ad1a5ull, 0x70d5ffda94b2016cull, 0x83a93b4b1d568aa6ull,
         0x0643fbd04037b58dull, 0x2de6e18816a06325ull, 35504, 16908, 0x68af26af185f4017ull},
        {"TEMPLATES/crypt.dat", 5, 0x131f53ff355c7f05ull, 0x710a57a4591fd5acull, 0xbcd6e9e647ff7953ull,
         0xa127e50458b7bad1ull, 0x4837e9ad257a8325ull, 24996, 12436, 0x360d4f9fe9abfaddull},
        {"TEMPLATES/crypt.dat", 20, 0x082a25054336a1e5ull, 0xb12723bdc2c421d6ull, 0xf73fc5b557286f41ull,
         0x5646130299d659e3ull, 0x68685c488793c325ull, 32872, 15100, 0xea812a72df9ea568ull},
        {"TEMPLATES/mines.dat", 1, 0x0212bb127ccadce5ull, 0x5a903c78325f2ba2ull, 0xd375eb2e1b26cfc4ull,
         0x8fb08a98be346746ull, 0x68685c488793c325ull, 33416, 14644, 0x9c014c8cbdefb959ull},
        {"TEMPLATES/mines.dat", 5, 0xdc2acba235b0c2c5ull, 0x9e3573e14247b50bull, 0xebf6885beddc871aull,
         0x0ba125492d8c9d91ull, 0x9c1bda7f8c872325ull, 26732, 13788, 0xa7720de3c2773ce0ull},
        {"TEMPLATES/mines.dat", 20, 0x60f40d9bc8e76d45ull, 0xf9121951049746e8ull, 0x41851ecbafe21c3eull,
         0x0e5703c8e233c17full, 0xefb0dcbe39ad0325ull, 41116, 17812, 0xe94adea67d829fd1ull},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.style) + " at depth " + std::to_string(c.depth));
        // The seed belongs to the stored values: another one makes other levels and fails the
        // rows.
        std::unique_ptr<Level> level = Make(c.style, 1234, c.depth);
        const Fingerprint print = Take(*level);
        // Expectations rather than assertions, so one run reports every part that differs.
        EXPECT_EQ(print.blockedTiles, c.blockedTiles);
        EXPECT_EQ(print.triangles, c.triangles);
        EXPECT_EQ(print.blocked, c.blocked);
        EXPECT_EQ(print.collision, c.collision);
        EXPECT_EQ(print.buffers, c.buffers);
        EXPECT_EQ(print.contents, c.contents);
        EXPECT_EQ(print.props, c.props);
        EXPECT_EQ(print.explored, c.explored);
    }
}

TEST_F(SampleLevelTest, TheTownGeneratesFromItsSceneWithItsMarkersAndAFreeStart)
{
    const TemplateManifest manifest(folder->Path() + "TEMPLATES/manifest.dat");
    ASSERT_GT(manifest.Count(), 0);
    // Depth 0 makes the town. A style name is still passed, and the first entry serves.
    std::unique_ptr<Level> level = Make(manifest.Entries()[0], 11, 0);
    ASSERT_NE(level->town.townCollision, nullptr);
    EXPECT_EQ(level->grids.exploredMap->width, 0);
    EXPECT_EQ(level->grids.exploredMap->height, 0);
    EXPECT_GT(level->grids.gridWidth, 0u);
    EXPECT_TRUE(level->IsTileFree(level->town.startPosition));
    EXPECT_TRUE(level->IsTileFree(level->FindFreePositionNear(level->ArrivalPosition(), 12.0f)));
    // The crypt over the entrance, the pond, the crate and its twin, the chest, the well, four stalls and six
    // lamp posts; all but the chest collide, and every one has its model.
    ASSERT_EQ(level->geometry.props.size(), 16u);
    // The 16 are six single props, four stalls and six lamp posts; without the chest, 15 collide.
    int colliding = 0;
    for (const auto& prop : level->geometry.props)
    {
        colliding += prop->inCollisionWorld ? 1 : 0;
        ASSERT_NE(prop->box, nullptr);
        // A box with some height shows that the prop's bounds came from real geometry and are not
        // empty.
        EXPECT_GT(prop->box->worldMaximum.y, prop->box->worldMinimum.y);
    }
    EXPECT_EQ(colliding, 15);
    ExpectPropsBlock(*level);
    int entrances = 0, holes = 0;
    for (auto* node = level->contents.items.Head(); node; node = node->next)
    {
        entrances += node->element->fullName == "Descend Into Dungeon" ? 1 : 0;
        holes += node->element->fullName == "Go Fishing!" ? 1 : 0;
    }
    EXPECT_EQ(entrances, 1);
    EXPECT_EQ(holes, 1);
    // This check and the next together say that the list holds exactly one effect.
    EXPECT_FALSE(level->contents.spellInstances.IsEmpty());
    EXPECT_EQ(level->contents.spellInstances.Head()->next, nullptr);
    EXPECT_EQ(level->town.emitterTypes, std::vector<int32_t>{1});
    int waterLoads = 0;
    // Matched by the end of the path, because the front depends on where the temporary folder
    // lies. The sound library is new for this test, so the count covers this town alone.
    for (const FakeSoundLibrary::Call& call : sample->sound.Calls())
        waterLoads += call.name == "LoadSample" && call.path.ends_with("water.wav") ? 1 : 0;
    EXPECT_EQ(waterLoads, 1);
}
} // namespace
