// The dungeon mesh over drawn mazes with wall pieces made in the test: the fog sheet, the map quads, the
// water, the wall pieces (snapping, normals, shading, wall sets, the 16-bit limit, pieces off the grid), the
// collision hand-off, and the ground and raised layers.
#include "world/dungeon/DungeonMesh.h"

#include "engine/mesh/CollisionMesh.h"
#include "tests/support/MazeStyles.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/formats/FileOutput.h"
#include "world/maze/Maze.h"
#include "world/style/LevelStyle.h"
#include "world/style/TileModel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Turns small mazes written as text rows into levels, lays hand-made quads on them as wall pieces,
// and compares the patch buffers with numbers worked out by hand. A test makes the level first,
// then the mesh from its style and maze size, then adds pieces. BuildPatchGrid comes last, because
// it moves the piece lists into vertex and index buffers and leaves the lists empty. Finished
// buffers are copied out by the two read helpers, which return an empty vector on failure, so
// callers check the size before indexing. Cell and layer collectors write to plain vectors and
// work without a build.
template <class Vertex> std::vector<Vertex> ReadVertices(VertexBuffer* buffer, uint32_t count)
{
    std::vector<Vertex> vertices(count);
    uint8_t* data = nullptr;
    if (!buffer || Failed(buffer->Lock(0, 0, &data, 0)) || !data)
        return {};
    std::memcpy(vertices.data(), data, count * sizeof(Vertex));
    buffer->Unlock();
    return vertices;
}

// Returns an empty vector for a null buffer or a failed lock, never a partly filled one, so a size
// check is enough to tell failure from data.
std::vector<uint16_t> ReadIndices(IndexBuffer* buffer, uint32_t count)
{
    std::vector<uint16_t> indices(count);
    uint8_t* data = nullptr;
    if (!buffer || Failed(buffer->Lock(0, 0, &data, 0)) || !data)
        return {};
    std::memcpy(indices.data(), data, count * sizeof(uint16_t));
    buffer->Unlock();
    return indices;
}

// A piece of `count` quads side by side along x from the anchor, each its own four corners: one quad
// (positions at x from dx to dx + 1, y 0 to 10) per step, facing -z, with the normal given.
std::unique_ptr<TileModel> QuadPiece(int count = 1, const Vec3& normal = {0, 0, -1}, float dx = 0.0f)
{
    auto model = std::make_unique<TileModel>(nullptr);
    model->normals = {normal};
    // Four texture corners serve all the quads of a piece, which is why cornerUVs takes k without
    // the offset p that the positions need.
    model->uvs = {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0}};
    for (int q = 0; q < count; ++q)
    {
        const auto p = static_cast<int32_t>(model->positions.size());
        const float x = dx + static_cast<float>(q);
        model->positions.insert(model->positions.end(),
                                {{x, 0, 0}, {x + 1, 0, 0}, {x, 10, 0}, {x + 1, 10, 0}});
        const auto c = static_cast<uint32_t>(model->cornerVertices.size());
        // Two triangles share the diagonal from corner 1 to corner 2. For the second quad p is 4,
        // so its corners name positions 4, 6, 5 and 5, 6, 7.
        for (const int32_t k : {0, 2, 1, 1, 2, 3})
        {
            model->cornerVertices.push_back(p + k);
            model->cornerUVs.push_back(k);
            model->cornerNormals.push_back(0);
        }
        model->triangles.push_back({c, c + 1, c + 2, 0});
        model->triangles.push_back({c + 3, c + 4, c + 5, 0});
    }
    return model;
}

// Fixture whose levels have cells 8 wide and 10 high and patches of four by four cells, so a patch
// spans 32 units. Columns run along +x and rows along -z: cell (x, y) has its north-west corner at
// (8x, 0, -8y).
class DungeonMeshTest : public LevelTest
{
  protected:
    // A drawn maze with the minimal style's wall sets and ground tiles (a second ground tile when asked),
    // the style's darkness at 7 to 20.
    std::unique_ptr<Level> Maze(const std::vector<std::string>& rows, bool secondGround = false,
                                bool water = false)
    {
        std::unique_ptr<Level> level = Dungeon(rows);
        formats::LevelStyleFile file = maze_styles::MinimalStyle();
        // The added entry becomes ground tile 1 in the style. It brings a second ground layer even
        // while no cell of the maze uses it.
        if (secondGround)
            file.ground->push_back({1, 1, 0, "GROUND/moss.png", ""});
        if (water)
            file.keys.Set("WATER", "WATER/a.png", "WATER/b.png", "WATER/c.png");
        // The style goes through a file in the test's own folder, so the mesh gets a LevelStyle
        // that was read from disk and not one filled in by hand.
        const std::string path = world.folder.Path() + "TEMPLATES/mesh.dat";
        formats::SaveText(path, formats::WriteLevelStyle(file).Str());
        level->geometry.style = std::make_unique<LevelStyle>(nullptr, nullptr, path);
        return level;
    }
    // The patch grid takes its size from the maze here, while the cells' contents arrive later
    // with the MeshInput of each call. Tests can therefore still change tiles between making the
    // mesh and collecting a layer.
    std::unique_ptr<DungeonMesh> Mesh(Level& level)
    {
        return std::make_unique<DungeonMesh>(
            world.device, &world.cache, &world.settings, *level.geometry.style, level.geometry.maze->width,
            level.geometry.maze->height, level.geometry.tileWidth, level.geometry.tileHeight);
    }
    // Open floor throughout, so whatever a test adds afterwards is the one thing that differs from
    // flat ground.
    static std::vector<std::string> Floor(int width, int height)
    {
        return std::vector<std::string>(static_cast<size_t>(height),
                                        std::string(static_cast<size_t>(width), '.'));
    }
};

TEST_F(DungeonMeshTest, AFourWideMazeHasOnePatchColumnWhoseFogReachesPastTheMazeInBlack)
{
    std::unique_ptr<Level> level = Maze(Floor(4, 8));
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    mesh->BuildPatchGrid(level->MeshInput(), world.device);
    ASSERT_EQ(mesh->PatchColumns(), 1);
    ASSERT_EQ(mesh->PatchRows(), 2);
    // A patch has 16 fog columns and rows, and the last patch on a side gets one more to reach
    // past the maze. Patch (0, 0) is the last column but not the last row, hence 17 by 16.
    EXPECT_EQ(mesh->Patch(0, 0)->fogColumns, 17u);
    EXPECT_EQ(mesh->Patch(0, 0)->fogRows, 16u);
    const MeshPatch& corner = *mesh->Patch(0, 1);
    // The patch in the last column and last row has 17 by 17 fog quads: 18 * 18 = 324 points and
    // 17 * 17 * 6 = 1734 indices.
    ASSERT_EQ(corner.fogVertexCount, 324u);
    EXPECT_EQ(corner.fogIndexCount, 1734u);
    const std::vector<Vertex36> fog = ReadVertices<Vertex36>(corner.fogVertices.Get(), 324);
    ASSERT_EQ(fog.size(), 324u);
    for (uint32_t j = 0; j <= 17; ++j)
        for (uint32_t i = 0; i <= 17; ++i)
        {
            const Vertex36& v = fog[j * 18 + i];
            // Points on the maze's edge or beyond it are black. Row j of this second patch is row
            // j + 16 of the whole sheet, so j = 0 lies inside the maze, while j = 16 is row 32,
            // the south edge.
            const bool inside = i > 0 && i < 16 && j + 16 < 32;
            ASSERT_EQ(v.diffuse, inside ? 0xFF181822u : 0xFF000000u) << i << ", " << j;
            ASSERT_EQ(v.position.y, 10.0f);
        }
    // Coordinates off the grid, too high or negative, give null, so a caller walking to
    // neighbouring patches must test the pointer.
    EXPECT_EQ(mesh->Patch(0, 3), nullptr);
    EXPECT_EQ(mesh->Patch(-1, 0), nullptr);
}

TEST_F(DungeonMeshTest, MapQuadsAreSixteenCellQuadsWithTheAtlasCoordinatesOfTheirTile)
{
    std::unique_ptr<Level> level = Maze(Floor(4, 4));
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    mesh->BuildPatchGrid(level->MeshInput(), world.device);
    const MeshPatch& patch = *mesh->Patch(0, 0);
    // One quad per cell of the patch: 16 quads of four vertices and six indices.
    EXPECT_EQ(patch.mapVertexCount, 64u);
    EXPECT_EQ(patch.mapIndexCount, 96u);
    std::vector<MapVertex> quads = ReadVertices<MapVertex>(patch.mapVertices.Get(), 64);
    ASSERT_EQ(quads.size(), 64u);
    // Quad (1, 2) centres on the north-west corner of cell (1, 2).
    EXPECT_EQ(quads[4 * 9].position, (Vec3{4, 0, -12}));
    // Quads are stored row by row, so quad (1, 2) is number 2 * 4 + 1 = 9. The corner it centres
    // on lies at (8, -16), and half a cell each way gives x from 4 to 12 and z from -12 to -20.
    EXPECT_EQ(quads[4 * 9 + 3].position, (Vec3{12, 0, -20}));

    SetMapQuadTile(quads.data(), 1, 2, 5);
    // The atlas is four tiles wide, so tile 5 sits in column 1, row 1 and starts at 0.25 both
    // ways. Each side is drawn in by 1/64, which keeps filtering from picking up the neighbouring
    // tile.
    const float low = 1.0f / 64.0f;
    const float high = 0.25f - low;
    const float expected[4][2] = {{0.25f + low, 0.25f + low},
                                  {0.25f + high, 0.25f + low},
                                  {0.25f + low, 0.25f + high},
                                  {0.25f + high, 0.25f + high}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(quads[4 * 9 + k].u, expected[k][0]) << k;
        EXPECT_EQ(quads[4 * 9 + k].v, expected[k][1]) << k;
    }
    // Outside the patch or without a tile nothing moves.
    const std::vector<MapVertex> before = quads;
    SetMapQuadTile(quads.data(), 4, 0, 5);
    SetMapQuadTile(quads.data(), 0, -1, 5);
    SetMapQuadTile(quads.data(), 0, 0, -1);
    EXPECT_EQ(std::memcmp(before.data(), quads.data(), quads.size() * sizeof(MapVertex)), 0);
}

TEST_F(DungeonMeshTest, WaterCellsGetAQuadAtTheWaterDepthButNeverInTheFirstColumnOrRow)
{
    std::unique_ptr<Level> level = Maze(Floor(4, 4), false, true);
    // Water is stored row by row, y * 4 + x. The first two cells lie in column 0 and row 0 and
    // must give nothing; the other two give the eight vertices expected below.
    for (const auto& [x, y] : {std::pair{0, 2}, {2, 0}, {1, 1}, {3, 2}})
        level->geometry.maze->waterCells[static_cast<size_t>(y * 4 + x)] = 1;
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    mesh->BuildPatchGrid(level->MeshInput(), world.device);
    const MeshPatch& patch = *mesh->Patch(0, 0);
    ASSERT_EQ(patch.waterVertexCount, 8u);
    EXPECT_EQ(patch.waterIndexCount, 12u);
    ASSERT_EQ(patch.waterBase.size(), 8u);
    // Each quad's four points start at the north-west corner of its cell: (1, 1) begins at x 8, z
    // -8, and (3, 2) at x 24, z -16.
    EXPECT_EQ(patch.waterBase[0], (Vec3{8, level->geometry.style->waterDepth, -8}));
    EXPECT_EQ(patch.waterBase[4], (Vec3{24, level->geometry.style->waterDepth, -16}));
    EXPECT_NE(mesh->waterMaterial, 0u);

    std::unique_ptr<Level> dry = Maze(Floor(4, 4));
    std::unique_ptr<DungeonMesh> dryMesh = Mesh(*dry);
    dryMesh->BuildPatchGrid(dry->MeshInput(), world.device);
    EXPECT_EQ(dryMesh->waterMaterial, 0u);
    EXPECT_EQ(dryMesh->Patch(0, 0)->waterVertexCount, 0u);
}

TEST_F(DungeonMeshTest, HeightShadingFadesPitsToBlackAndGreysHighRock)
{
    // Depth is measured downward and fades from 7 to 20: at y = -10 the part left is (20 - 10) /
    // 13, and 255 times that is 196. Above the tile height of 10 the shade stays white at first,
    // then drops to a fixed grey of 64 that does not darken further.
    const struct
    {
        float y;
        uint32_t grey;
    } cases[] = {{-10.0f, 196}, {-2.0f, 255}, {-25.0f, 0}, {0.0f, 255},
                 {12.0f, 255},  {14.5f, 64},  {30.0f, 64}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        // The multiplication copies the grey into red, green and blue: 196 is 0xC4 and gives
        // 0xFFC4C4C4.
        EXPECT_EQ(HeightShade(c.y, 7.0f, 20.0f, 10.0f), 0xFF000000u + c.grey * 0x010101u);
    }
    // Darkness that ends where it starts turns black at once.
    EXPECT_EQ(HeightShade(-8.0f, 7.0f, 7.0f, 10.0f), 0xFF000000u);
    EXPECT_EQ(HeightShade(-6.0f, 7.0f, 7.0f, 10.0f), 0xFFFFFFFFu);
}

TEST_F(DungeonMeshTest, TwoWallSetsShareOneVertexBufferWithAnIndexBufferEach)
{
    std::unique_ptr<Level> level = Maze(Floor(4, 4));
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    // The two normals lie on either side of the limit for counting as flat: an upward part of 0.81
    // is over it, exactly 0.8 is not.
    const std::unique_ptr<TileModel> top = QuadPiece(1, {0, 0.81f, -0.5864f});
    const std::unique_ptr<TileModel> steep = QuadPiece(1, {0, 0.8f, -0.6f});
    // The second argument is the wall set, and it selects the index buffer. Both pieces are
    // anchored inside patch (0, 0), so they share its vertex buffer.
    mesh->AddCellPiece(level->MeshInput(), 0, {4, 0, -4}, *top, nullptr);
    mesh->AddCellPiece(level->MeshInput(), 1, {4, 0, -12}, *steep, nullptr);
    mesh->BuildPatchGrid(level->MeshInput(), world.device);
    const MeshPatch& patch = *mesh->Patch(0, 0);
    ASSERT_EQ(patch.wallVertexCount, 8u);
    EXPECT_EQ(patch.wallIndexCounts, (std::vector<uint32_t>{6, 6}));
    EXPECT_TRUE(patch.wallIndices[0]);
    EXPECT_TRUE(patch.wallIndices[1]);
    const std::vector<Vertex36> walls = ReadVertices<Vertex36>(patch.wallVertices.Get(), 8);
    ASSERT_EQ(walls.size(), 8u);
    // The top takes the flat floor's normal; exactly 0.8 keeps its own.
    EXPECT_EQ(walls[0].normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(walls[4].normal, (Vec3{0, 0.8f, -0.6f}));
    EXPECT_EQ(walls[0].diffuse, 0xFFFFFFFFu);
    const std::vector<uint16_t> second = ReadIndices(patch.wallIndices[1].Get(), 6);
    // The second set's indices count from the start of the shared vertex buffer. Its piece follows
    // the four vertices of the first, so 0, 2, 1, 1, 2, 3 becomes 4, 6, 5, 5, 6, 7.
    EXPECT_EQ(second, (std::vector<uint16_t>{4, 6, 5, 5, 6, 7}));
    // Building empties the piece lists.
    EXPECT_TRUE(patch.positions.empty());
    EXPECT_TRUE(patch.triangles.empty());
}

TEST_F(DungeonMeshTest, ACornerMetAgainWithAnotherNormalBecomesAVertexOfItsOwn)
{
    std::unique_ptr<Level> level = Maze(Floor(4, 4));
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    // One position at the origin shared by two corners with different texture coordinates.
    std::unique_ptr<TileModel> piece = QuadPiece();
    // Corners 2 and 3 both use position 1. Corner 2 keeps texture coordinate 1 while corner 3 now
    // takes 3, so one vertex cannot serve both and the quad's four become five.
    piece->cornerUVs[3] = 3;
    mesh->AddCellPiece(level->MeshInput(), 0, {0.001f, 0, -0.001f}, *piece, nullptr);
    mesh->BuildPatchGrid(level->MeshInput(), world.device);
    EXPECT_EQ(mesh->Patch(0, 0)->wallVertexCount, 5u);
}

TEST_F(DungeonMeshTest, PiecesSnapToHundredthsSoTheirSeamsMeetExactly)
{
    std::unique_ptr<Level> level = Maze(Floor(4, 4));
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    const std::unique_ptr<TileModel> west = QuadPiece(1, {0, 0, -1}, 0.0031f);
    const std::unique_ptr<TileModel> east = QuadPiece(1, {0, 0, -1}, -0.9968f);
    mesh->AddCellPiece(level->MeshInput(), 0, {5, 0, -4}, *west, nullptr);
    mesh->AddCellPiece(level->MeshInput(), 0, {7, 0, -4}, *east, nullptr);
    // The positions are read from the piece list before any build, since building would have
    // emptied it.
    const MeshPatch& patch = *mesh->Patch(0, 0);
    ASSERT_EQ(patch.positions.size(), 8u);
    // The west piece's east edge and the east piece's west edge.
    EXPECT_EQ(patch.positions[1], patch.positions[4]);
    EXPECT_EQ(patch.positions[3], patch.positions[6]);
    // The west edge comes to 5 + 0.0031 + 1 = 6.0031 and the east one to 7 - 0.9968 = 6.0032. Both
    // round to 6.00; left alone they would differ and could show a hairline gap.
    EXPECT_EQ(patch.positions[1].x, 6.0f);
}

TEST_F(DungeonMeshTest, PiecesOffThePatchGridOnAnySideAreDropped)
{
    std::unique_ptr<Level> level = Maze(Floor(8, 8));
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    const std::unique_ptr<TileModel> piece = QuadPiece();
    // The grid spans 64 units each way. An anchor just below zero is the tricky one, because -1 /
    // 32 cut to an integer is 0 and would pass for the first patch. NAN fails every ordered
    // comparison, so it has to be turned away before it becomes an index.
    for (const Vec3& at :
         {Vec3{-1, 0, -4}, Vec3{4, 0, 1}, Vec3{64.5f, 0, -4}, Vec3{4, 0, -64.5f}, Vec3{NAN, 0, -4}})
        mesh->AddCellPiece(level->MeshInput(), 0, at, *piece, nullptr);
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j)
            EXPECT_TRUE(mesh->Patch(i, j)->positions.empty());
    // The anchor alone decides: this piece reaches x = 64.5, past the grid, yet it is taken whole
    // because its anchor lies inside patch (1, 1).
    mesh->AddCellPiece(level->MeshInput(), 0, {63.5f, 0, -63.5f}, *piece, nullptr);
    EXPECT_EQ(mesh->Patch(1, 1)->positions.size(), 4u);
}

TEST_F(DungeonMeshTest, APatchTakesWallPiecesWhileTheirVerticesFitSixteenBitIndices)
{
    std::unique_ptr<Level> level = Maze(Floor(4, 4));
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    // 5,000 quads: 20,000 vertices a piece.
    const std::unique_ptr<TileModel> big = QuadPiece(5000);
    // The patch is called directly because AddWallPiece reports whether it took the piece. The
    // reference is still used after the build, so building must fill the same patch objects and
    // not replace them.
    MeshPatch& patch = *mesh->Patch(0, 0);
    int taken = 0;
    for (int k = 0; k < 5; ++k)
        taken += patch.AddWallPiece(level->MeshInput(), 0, {4, 0, -4}, *big, nullptr) ? 1 : 0;
    // Three pieces make 60,000 vertices; a fourth would make 80,000, more than the 65,536 that a
    // 16-bit index can reach.
    EXPECT_EQ(taken, 3);
    // Once full, even a small piece stays out, so the walls are whole pieces.
    EXPECT_FALSE(patch.AddWallPiece(level->MeshInput(), 0, {4, 0, -4}, *QuadPiece(), nullptr));
    mesh->BuildPatchGrid(level->MeshInput(), world.device);
    // The three pieces lie on the same spot and still keep separate vertices: equal corners are
    // not merged from one piece to another.
    EXPECT_EQ(patch.wallVertexCount, 60000u);
    EXPECT_EQ(patch.wallIndexCounts[0], 90000u);
    const std::vector<uint16_t> indices = ReadIndices(patch.wallIndices[0].Get(), 90000);
    // Stops the test when the read failed, since max_element of an empty vector gives end(), which
    // must not be dereferenced.
    ASSERT_EQ(indices.size(), 90000u);
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 59999);
}

TEST_F(DungeonMeshTest, CollisionIsHandedOffReversedWithTheWallSetAsSurface)
{
    std::unique_ptr<Level> level = Maze(Floor(8, 4));
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    const std::unique_ptr<TileModel> visible = QuadPiece();
    const std::unique_ptr<TileModel> blocker = QuadPiece(2);
    // Patch (0, 0) collides with its own collision model, patch (1, 0) with the visible geometry.
    mesh->AddCellPiece(level->MeshInput(), 1, {4, 0, -4}, *visible, blocker.get());
    // The anchor at x = 36 falls in the second patch, 36 / 32 cut to 1. With no collision model
    // given, the visible quad serves for collision too.
    mesh->AddCellPiece(level->MeshInput(), 0, {36, 0, -4}, *visible, nullptr);
    CollisionMesh collision;
    mesh->AddCollisionGeometry(collision);
    // The two-quad blocker brings eight vertices and four triangles in place of the visible quad,
    // and the second patch adds four and two.
    ASSERT_EQ(collision.GetVertexCount(), 8u + 4u);
    ASSERT_EQ(collision.GetTriangleCount(), 4u + 2u);
    uint32_t a = 0, b = 0, c = 0;
    collision.GetTriangle(0, a, b, c);
    // The model's first triangle runs 0, 2, 1.
    EXPECT_EQ((std::vector<uint32_t>{a, b, c}), (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(collision.GetSurfaceId(0), 1u);
    EXPECT_EQ(collision.GetVertex(0), (Vec3{4, 0, -4}));
    collision.GetTriangle(4, a, b, c);
    // Each patch's vertices are appended after those already in the collision mesh, so the second
    // patch's reversed corners 1, 2, 0 are shifted by 8.
    EXPECT_EQ((std::vector<uint32_t>{a, b, c}), (std::vector<uint32_t>{9, 10, 8}));
    EXPECT_EQ(collision.GetSurfaceId(4), 0u);
    EXPECT_EQ(collision.GetVertex(8), (Vec3{36, 0, -4}));

    // A mesh without pieces adds nothing.
    std::unique_ptr<DungeonMesh> empty = Mesh(*level);
    CollisionMesh none;
    empty->AddCollisionGeometry(none);
    EXPECT_EQ(none.GetVertexCount(), 0u);
    EXPECT_EQ(none.GetTriangleCount(), 0u);
}

TEST_F(DungeonMeshTest, TheGroundLayerBuildsEveryFloorCellOnceWithEightTrianglesAndNothingRaised)
{
    std::unique_ptr<Level> level = Maze(Floor(8, 8));
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    mesh->BuildPatchGrid(level->MeshInput(), world.device);
    // The counts are kept per patch, so the four patches are summed before comparing with the
    // whole maze. A cell counted by two patches would push the sum over 64 cells.
    uint32_t vertices = 0, indices = 0;
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j)
        {
            const MeshPatch& patch = *mesh->Patch(i, j);
            vertices += patch.groundVertexCounts[0];
            indices += patch.groundIndexCounts[0];
            EXPECT_EQ(patch.raisedIndexCount, 0u);
        }
    EXPECT_EQ(vertices, 64u * 16u);
    EXPECT_EQ(indices, 64u * 8u * 3u);

    // The build shares each cell's floor points among the layers; the raised layer, built last, has the
    // points it has collected alone.
    level->geometry.maze->heightOffsets[3 * 8 + 4] = 1.5f;
    level->geometry.maze->xOffsets[3 * 8 + 4] = 0.5f;
    // The rock lies inside patch (1, 0), which covers columns 4 to 7 and rows 0 to 3. The shifted
    // grid point (4, 3) makes the floor there uneven, so points mixed up between cells or layers
    // would show.
    for (const auto& [x, y] : {std::pair{5, 1}, {6, 1}, {5, 2}, {6, 2}})
        level->geometry.maze->SetLevel(x, y, 1);
    std::unique_ptr<DungeonMesh> bumpy = Mesh(*level);
    bumpy->BuildPatchGrid(level->MeshInput(), world.device);
    const MeshPatch& patch = *bumpy->Patch(1, 0);
    std::vector<Vertex36> alone;
    std::vector<uint16_t> aloneIndices;
    // The flag asks for the raised part. This collects the layer into fresh vectors, giving a
    // reference that owes nothing to the other layers of the build.
    patch.CollectLayer(level->MeshInput(), 0, true, alone, aloneIndices);
    // Without this check two empty layers would compare as equal and the loop below would prove
    // nothing.
    ASSERT_GT(patch.raisedIndexCount, 0u);
    ASSERT_EQ(alone.size(), patch.raisedVertexCount);
    const std::vector<Vertex36> built =
        ReadVertices<Vertex36>(patch.raisedVertices.Get(), patch.raisedVertexCount);
    ASSERT_EQ(built.size(), alone.size());
    for (size_t k = 0; k < built.size(); ++k)
    {
        ASSERT_EQ(built[k].position, alone[k].position) << k;
        ASSERT_EQ(built[k].normal, alone[k].normal) << k;
    }
}

TEST_F(DungeonMeshTest, RockWithFloorAlongItsSouthDropsItsSouthQuadrantsIntoTheGround)
{
    std::unique_ptr<Level> level = Maze(
        {"########", "########", "########", "##....##", "##....##", "########", "########", "########"});
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    const MeshPatch& patch = *mesh->Patch(0, 0);
    std::vector<Vertex36> vertices;
    std::vector<uint16_t> ground;
    std::vector<uint16_t> raised;
    // Cell (3, 2): rock to the west, east and north, floor to the south.
    patch.AddGroundCell(level->MeshInput(), 0, 3, 2, vertices, ground, 0, {24, 0, -16});
    patch.AddRaisedCell(level->MeshInput(), 3, 2, vertices, raised, 0, {24, 0, -16});
    ASSERT_EQ(vertices.size(), 32u);
    // SW and SE in the ground, NW and NE raised.
    EXPECT_EQ(ground, (std::vector<uint16_t>{8, 9, 12, 12, 9, 13, 10, 15, 14, 10, 11, 15}));
    EXPECT_EQ(raised, (std::vector<uint16_t>{16, 21, 20, 16, 17, 21, 18, 19, 22, 19, 23, 22}));
    // Vertices 9 and 10 are the centre corners of the two south quadrants, and 5 is that of the
    // north-west one. They need different colours at the middle of the cell, so quadrants cannot
    // share vertices there.
    EXPECT_EQ(vertices[9].diffuse, 0xFF202020u);
    EXPECT_EQ(vertices[10].diffuse, 0xFF202020u);
    EXPECT_EQ(vertices[5].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(vertices[0].position.y, 10.0f);
    EXPECT_EQ(vertices[12].position.y, 0.0f);
}

TEST_F(DungeonMeshTest, APitAmongPitsLiesOneTileHeightDown)
{
    std::unique_ptr<Level> level = Maze(
        {"........", ".ooo....", ".ooo....", ".ooo....", "........", "........", "........", "........"});
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    std::vector<Vertex36> vertices;
    std::vector<uint16_t> indices;
    // Cell (2, 2) is the middle of the three by three block, with pits on all eight sides, so no
    // edge of it has to climb to the floor.
    mesh->Patch(0, 0)->AddGroundCell(level->MeshInput(), 0, 2, 2, vertices, indices, 0, {16, 0, -16});
    ASSERT_EQ(vertices.size(), 16u);
    for (const Vertex36& v : vertices)
        EXPECT_EQ(v.position.y, -10.0f);
    EXPECT_EQ(indices.size(), 24u);
}

TEST_F(DungeonMeshTest, AHigherGroundTileBlendsThroughItsAtlasAndAnUnusedOneStaysEmpty)
{
    std::unique_ptr<Level> level = Maze(Floor(8, 8), true);
    std::unique_ptr<DungeonMesh> mesh = Mesh(*level);
    MeshPatch& patch = *mesh->Patch(1, 1);
    ASSERT_EQ(patch.groundTileCount, 2u);
    // Nothing of tile 1 yet.
    mesh->BuildPatchGrid(level->MeshInput(), world.device);
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j)
            EXPECT_EQ(mesh->Patch(i, j)->groundIndexCounts[1], 0u);

    // Clears the cells to tile 0 first, so the single cell (5, 5) is the one source of tile 1 in
    // the layer collected next.
    level->geometry.maze->groundTiles.assign(level->geometry.maze->groundTiles.size(), 0);
    level->geometry.maze->groundTiles[5 * 8 + 5] = 1;
    std::vector<Vertex36> vertices;
    std::vector<uint16_t> indices;
    patch.CollectLayer(level->MeshInput(), 1, false, vertices, indices);
    // The four cells around the cell's corners, north-west first: the first sees tile 1 only to its south-
    // east (atlas tile 1), the last is the cell itself with its three neighbours apart (atlas tile 8).
    ASSERT_EQ(vertices.size(), 4u * 16u);
    // Tiles are drawn in by 1/1024 on each side. With four to a row, atlas tile 1 starts at u =
    // 0.25 in the top row, and tile 8 at u = 0 in the third, v = 0.5.
    const float edge = 1.0f / 1024.0f;
    EXPECT_EQ(vertices[0].u, 0.25f + edge);
    EXPECT_EQ(vertices[0].v, edge);
    EXPECT_EQ(vertices[3 * 16].u, edge);
    EXPECT_EQ(vertices[3 * 16].v, 0.5f + edge);
    EXPECT_EQ(vertices[3 * 16].position, (Vec3{40, 0, -40}));
}
} // namespace
