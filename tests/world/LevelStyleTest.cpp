/*
 * Checks how a level style file becomes wall, ground and prop lists, and what the loader makes of
 * missing, repeated, out-of-range or escaping values. Tests build a LevelStyleFile in memory,
 * alter it and pass it to Load, which writes it to disk and reads it back through LevelStyle, so
 * the writer and the loader are exercised together. LoadText takes raw text instead, where the
 * exact lines matter. Styles are loaded without a cache unless a test asks for one, which leaves
 * their materials null and lets a test name pictures that do not exist.
 */
#include "world/style/LevelStyle.h"

#include "app/CacheList.h"
#include "app/Material.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "tests/engine/StaticMeshFixtures.h"
#include "tests/support/MazeStyles.h"
#include "world/style/TileModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using formats::LevelStyleFile;
using formats::StyleLines;
using maze_styles::Prop;

// A program folder of its own (model names resolve against it), a cache over it, and the
// style written there.
class StyleTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetProgramDirectoryForTesting(fx.s.folder.Path()); }
    // The styles go first, while the program directory and the cache and device they were made
    // with still stand.
    void TearDown() override
    {
        styles.clear();
        SetProgramDirectoryForTesting("");
    }

    // The reference stays good while further styles are loaded, because the list holds pointers
    // and growing it does not move the styles. It dangles once the list is cleared.
    LevelStyle& Load(const LevelStyleFile& file, bool withCache = false)
    {
        // The number is the count of styles loaded so far, so each load in a test gets a file of
        // its own: the Validate test writes style0.dat to style13.dat.
        const std::string path = fx.s.folder.Write("TEMPLATES/style" + std::to_string(styles.size()) + ".dat",
                                                   formats::WriteLevelStyle(file).Str());
        styles.push_back(std::make_unique<LevelStyle>(fx.device, withCache ? fx.cache.get() : nullptr, path));
        return *styles.back();
    }
    // Each call writes over the same text.dat, and the style from an earlier call stays in the
    // list.
    LevelStyle& LoadText(const std::string& text)
    {
        const std::string path = fx.s.folder.Write("TEMPLATES/text.dat", text);
        styles.push_back(std::make_unique<LevelStyle>(fx.device, nullptr, path));
        return *styles.back();
    }
    // The base the other builders add to: one ground tile of index 0, with no walls, props or
    // top-level keys.
    static LevelStyleFile GroundOnly()
    {
        LevelStyleFile file;
        file.ground = std::vector<LevelStyleFile::GroundTile>{{0, 1, 0, "GROUND/floor.png", ""}};
        return file;
    }
    static LevelStyleFile WithProps(std::vector<StyleLines> props)
    {
        LevelStyleFile file = GroundOnly();
        file.props = std::move(props);
        return file;
    }

    StaticMeshFixture fx;
    std::vector<std::unique_ptr<LevelStyle>> styles;
};

TEST_F(StyleTest, AGroundOnlyFileKeepsEveryDefault)
{
    const LevelStyle& style = Load(GroundOnly());
    // Each row carries its field's name, so a failure in the shared loop below says which default
    // moved.
    const struct
    {
        const char* name;
        int32_t actual, expected;
    } ints[] = {
        {"minWidth", style.minWidth, 24},
        {"maxWidth", style.maxWidth, 48},
        {"minHeight", style.minHeight, 24},
        {"maxHeight", style.maxHeight, 48},
        {"minRooms", style.minRooms, 4},
        {"maxRooms", style.maxRooms, 12},
        {"minRoomWidth", style.minRoomWidth, 3},
        {"maxRoomWidth", style.maxRoomWidth, 9},
        {"minRoomHeight", style.minRoomHeight, 3},
        {"maxRoomHeight", style.maxRoomHeight, 9},
        {"minPits", style.minPits, 0},
        {"maxPits", style.maxPits, 12},
        {"minTwistiness", style.minTwistiness, 0},
        {"maxTwistiness", style.maxTwistiness, 1000},
        {"minConnectedness", style.minConnectedness, 0},
        {"maxConnectedness", style.maxConnectedness, 1000},
        {"minSparseness", style.minSparseness, 0},
        {"maxSparseness", style.maxSparseness, 1000},
        {"minRoundedness", style.minRoundedness, 0},
        {"maxRoundedness", style.maxRoundedness, 1000},
        {"ceilingTile", style.ceilingTile, 0},
        {"ground tiles", style.GroundTileCount(), 1},
        {"wall sets", style.WallSetCount(), 0},
        {"props", static_cast<int32_t>(style.props.size()), 0},
    };
    for (const auto& c : ints)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(style.darkStart, 7.0f);
    EXPECT_EQ(style.darkEnd, 20.0f);
    EXPECT_EQ(style.waterDepth, -4.0f);
    EXPECT_EQ(style.waterSoundRadius, 64.0f);
    EXPECT_EQ(style.waterColor, 0xFF404080u);
    EXPECT_FALSE(style.hasWater);
    EXPECT_EQ(style.tileWidth, 0.0f);
    // Without a WATER line the three names are present but empty.
    EXPECT_EQ(style.waterTextures, (std::array<std::string, 3>{}));
    for (const auto& list : style.propsByLocation)
        EXPECT_TRUE(list.empty());
}

TEST_F(StyleTest, TopLevelKeysFollowTheirReadingRules)
{
    // The text sets each rule against a value that would show it broken: a colour part above 255,
    // fractions where whole numbers are kept, a key given twice and a key inside a block.
    const LevelStyle& plain = LoadText("<WATER_COLOR>:300:64:128\n<DARK_START>:7.5\n<DARK_END>:30.9\n"
                                       "<WATER_SOUND>:SOUNDS/drip.wav\n<TILEWIDTH>:1.2\n<TILEWIDTH>:9\n"
                                       "[GROUND]\n<TILEHEIGHT>:5\n[/GROUND]\n");
    // 300 keeps its low byte, 300 - 256 = 44 = 0x2C; 64 and 128 are 0x40 and 0x80, and the alpha
    // is set to 0xFF.
    EXPECT_EQ(plain.waterColor, 0xFF2C4080u);
    // The fraction is dropped, not rounded: 7.5 gives 7 and 30.9 gives 30.
    EXPECT_EQ(plain.darkStart, 7.0f);
    EXPECT_EQ(plain.darkEnd, 30.0f);
    EXPECT_EQ(plain.waterSound, ""); // only read beside WATER
    // The first of two equal keys wins, so the later 9 is ignored.
    EXPECT_EQ(plain.tileWidth, 1.2f);
    EXPECT_EQ(plain.tileHeight, 0.0f); // a key inside a block is not a top-level key

    const LevelStyle& wet =
        LoadText("<WATER>:WATER/a.png:../b.png:WATER/c.png\n<WATER_SOUND>:SOUNDS/drip.wav\n"
                 "<WATER_DEPTH>:-6.5\n<WATER_SOUND_RADIUS>:12\n");
    EXPECT_TRUE(wet.hasWater);
    // The name that climbs out of the folder is blanked in its own slot, so the third picture does
    // not slide into second place.
    EXPECT_EQ(wet.waterTextures, (std::array<std::string, 3>{"WATER/a.png", "", "WATER/c.png"}));
    EXPECT_EQ(wet.waterSound, "SOUNDS/drip.wav");
    // Unlike the dark distances, the depth keeps its fraction.
    EXPECT_EQ(wet.waterDepth, -6.5f);
    EXPECT_EQ(wet.waterSoundRadius, 12.0f);
}

TEST_F(StyleTest, APropWithOnlyAModelHasTheRecordDefaultsInTheFourteenPlainLocations)
{
    LevelStyle& style = Load(WithProps({Prop("PROPS/crate.mdl")}));
    ASSERT_EQ(style.props.size(), 1u);
    const PropTemplate& p = *style.props[0];
    EXPECT_EQ(p.model, "PROPS/crate.mdl");
    EXPECT_EQ(p.weight, 1000);
    EXPECT_TRUE(p.collideable);
    EXPECT_TRUE(p.rotateable);
    EXPECT_TRUE(p.shadow);
    EXPECT_FALSE(p.structural);
    EXPECT_FALSE(p.requiresFlat);
    EXPECT_FALSE(p.hasLight);
    EXPECT_EQ(p.minBunch, 1u);
    EXPECT_EQ(p.maxBunch, 1u);
    EXPECT_EQ(p.activateRadius, 16.0f);
    EXPECT_EQ(p.deactivateRadius, 16.0f);
    EXPECT_EQ(p.baseSoundRadius, 32.0f);
    EXPECT_EQ(p.baseSoundVolume, 255);
    EXPECT_EQ(p.rayHeight, 5.0f);
    EXPECT_FALSE(p.bufferN || p.bufferS || p.bufferE || p.bufferW || p.bufferNW || p.bufferNE || p.bufferSW ||
                 p.bufferSE);
    // With no LOCATION line a prop joins each list up to and including WestWall; the locations
    // after it have to be named.
    for (int32_t k = 0; k < kPropLocationCount; ++k)
    {
        SCOPED_TRACE(kPropLocationNames[k]);
        EXPECT_EQ(style.propsByLocation[static_cast<size_t>(k)].size(),
                  k <= static_cast<int32_t>(PropLocation::WestWall) ? 1u : 0u);
    }
}

TEST_F(StyleTest, PropKeysTakeTheirValueRules)
{
    // ROTATEABLE 2 against SHADOW 1 shows that the flag needs a 1, not just a value other than
    // zero. The bunch sizes 0 and 25 fall on either side of the accepted 1 to 10.
    StyleLines shaped = Prop("PROPS/a.mdl");
    shaped.Set("ROTATEABLE", 2)
        .Set("SHADOW", 1)
        .Set("MINIMUM_BUNCH", 0)
        .Set("MAXIMUM_BUNCH", 25)
        .Set("MINIMUM_OFFSET", 1.0f, 2.0f, 3.0f)
        .Set("PLACEMENT_RAY", 0.0f, -2.0f, 0.0f)
        .Set("LIGHT", "IMAGES/glow.png", 6.5f, "pulse")
        .Set("BUFFER_SW", 1)
        .Set("STAIRS_DOWN", 1)
        .Set("COLLISION", "/abs/a.col")
        .Set("AMBIENT_SOUND", "SOUNDS/hum.wav")
        .Set("LOCATION", "WATER");
    // The bad model name does not drop the prop: it stays in the list with an empty model, so the
    // props after it keep their places.
    StyleLines hostile = Prop("../escape.mdl");
    hostile.Set("MINIMUM_BUNCH", -1)
        .Set("LIGHT", "IMAGES/glow.png", 2.0f, "STEADY")
        .Set("LOCATION", "CEILING");
    StyleLines twice = Prop("PROPS/b.mdl");
    // Set adds a line and does not replace one, so this prop carries both LOCATION lines and is
    // entered for each.
    twice.Set("LOCATION", "anywhere").Set("LOCATION", "ROOM").Set("RARITY", 1200);
    LevelStyle& style = Load(WithProps({shaped, hostile, twice}));
    ASSERT_EQ(style.props.size(), 3u);

    const PropTemplate& a = *style.props[0];
    EXPECT_FALSE(a.rotateable);
    EXPECT_TRUE(a.shadow);
    EXPECT_EQ(a.minBunch, 1u);
    EXPECT_EQ(a.maxBunch, 10u);
    EXPECT_EQ(a.minOffset.z, 3.0f);
    EXPECT_EQ(a.placementRay.y, -2.0f);
    EXPECT_TRUE(a.hasLight);
    EXPECT_EQ(a.lightName, "IMAGES/glow.png");
    EXPECT_EQ(a.lightRadius, 6.5f);
    EXPECT_EQ(a.lightPulse, 1);
    EXPECT_TRUE(a.bufferSW);
    EXPECT_TRUE(a.stairsDown);
    EXPECT_EQ(a.collision, ""); // an absolute name counts as missing
    EXPECT_EQ(a.ambientSound, "SOUNDS/hum.wav");

    const PropTemplate& b = *style.props[1];
    EXPECT_EQ(b.model, "");
    // -1 ends at the upper limit of 10, whereas the 0 above was raised to 1.
    EXPECT_EQ(b.minBunch, 10u); // a hostile minimum stays a handful
    EXPECT_EQ(b.lightPulse, 0);
    EXPECT_TRUE(b.hasLight);

    // A RARITY of 1200 stops at weight 0 and does not go negative.
    EXPECT_EQ(style.props[2]->weight, 0);
    // Counts by address: the location lists point at the very records that style.props owns.
    const auto count = [&style](PropLocation location, const PropTemplate& p)
    {
        const auto& list = style.propsByLocation[static_cast<size_t>(location)];
        return std::count(list.begin(), list.end(), &p);
    };
    EXPECT_EQ(count(PropLocation::Water, a), 1);
    EXPECT_EQ(count(PropLocation::Room, a), 0);
    for (const auto& list : style.propsByLocation)
        EXPECT_EQ(std::count(list.begin(), list.end(), &b), 0); // CEILING is no location
    // "anywhere" enters the prop once in each plain location and ROOM enters it again, so Room
    // holds it twice, WestWall once and NorthTorch not at all.
    EXPECT_EQ(count(PropLocation::Room, *style.props[2]), 2);
    EXPECT_EQ(count(PropLocation::WestWall, *style.props[2]), 1);
    EXPECT_EQ(count(PropLocation::NorthTorch, *style.props[2]), 0);
}

// Besides the chosen prop this fixes how many random numbers a call uses, since one draw more or
// fewer would shift all the later numbers of the same seed.
TEST_F(StyleTest, RandomPropDrawsOnlyWhereTheLocationHasProps)
{
    StyleLines rare = Prop("PROPS/rare.mdl");
    rare.Set("LOCATION", "PIT").Set("RARITY", 1200);
    StyleLines common = Prop("PROPS/common.mdl");
    common.Set("LOCATION", "PIT");
    LevelStyle& style = Load(WithProps({rare, common}));

    // The first number of seed 77 is noted and the seed set again; if the call on the empty
    // location drew anything, the next GameRand would no longer return it.
    GameSrand(77);
    const int first = GameRand();
    GameSrand(77);
    EXPECT_EQ(style.RandomProp(PropLocation::Water), nullptr);
    EXPECT_EQ(GameRand(), first);

    GameSrand(77);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(style.RandomProp(PropLocation::Pit), style.props[1].get()); // weight 0 never wins
    // Here the second number of the seed is noted, since a call on a location with props must use
    // exactly one draw.
    GameSrand(77);
    GameRand();
    const int second = GameRand();
    GameSrand(77);
    style.RandomProp(PropLocation::Pit);
    EXPECT_EQ(GameRand(), second);
}

// The pieces cover a kind given twice, a separate collision file, a name with backslashes and
// other letter case, and a name that leaves the program folder.
TEST_F(StyleTest, WallBlocksLoadEveryPieceLineAsItsOwnModels)
{
    fx.Write("MODELS/cube.mdl", formats::WriteStaticMesh(CubeFile()));
    // Scaled to half, so its bounds tell it apart from the full cube below.
    formats::StaticMeshFile half = CubeFile();
    half.scale = 0.5f;
    fx.Write("MODELS/half.mdl", formats::WriteStaticMesh(half));
    LevelStyleFile file = GroundOnly();
    LevelStyleFile::WallSet wall = maze_styles::Wall(3, "WALLS/stone.png");
    wall.pieces = {{"NWCORNER", "MODELS/cube.mdl", ""},
                   {"NWCORNER", "MODELS/half.mdl", "MODELS/cube.mdl"},
                   {"SEVERTICAL", "models\\CUBE.mdl", ""},
                   {"SEVERTICALCORNER", "../cube.mdl", ""}};
    file.walls = {wall, maze_styles::Wall(4, "WALLS/stone.png")};
    const LevelStyle& style = Load(file);

    ASSERT_EQ(style.WallSetCount(), 2);
    EXPECT_EQ(style.wallTileLevels, (std::vector<int32_t>{3, 4}));
    // Without a cache there is still one entry for each wall block, so the texture list stays in
    // step with the tile levels.
    EXPECT_EQ(style.wallTextures, (std::vector<Material*>{nullptr, nullptr}));
    const auto corner = static_cast<int32_t>(WallPieceKind::NwCorner);
    const auto vertical = static_cast<int32_t>(WallPieceKind::SeVertical);
    EXPECT_EQ(style.CountWallModels(0, corner), 2);
    EXPECT_EQ(style.CountWallModels(0, vertical), 1);
    // The piece whose file is refused still counts as a model, though an empty one.
    EXPECT_EQ(style.CountWallModels(0, static_cast<int32_t>(WallPieceKind::SeVerticalCorner)), 1);
    EXPECT_EQ(style.CountWallModels(1, corner), 0);
    // Out-of-range sets and kinds are answered with 0: two sets make 2 the first bad index, and
    // kWallPieceKindCount is one past the last kind.
    EXPECT_EQ(style.CountWallModels(2, corner), 0);
    EXPECT_EQ(style.CountWallModels(-1, corner), 0);
    EXPECT_EQ(style.CountWallModels(0, kWallPieceKindCount), 0);
    // The kind has two models, so index 2 is the first past the end and gives null.
    EXPECT_EQ(style.GetWallModel(0, corner, 2), nullptr);
    EXPECT_EQ(style.GetWallModel(2, corner, 0), nullptr);

    // One value: the same file read twice, as two models.
    const TileModel* visual = style.GetWallModel(0, corner, 0);
    const TileModel* collision = style.GetWallCollisionModel(0, corner, 0);
    ASSERT_NE(visual, nullptr);
    ASSERT_NE(collision, nullptr);
    EXPECT_NE(visual, collision);
    EXPECT_EQ(visual->positions.size(), 24u);
    EXPECT_EQ(collision->positions.size(), 24u);
    // The second NWCORNER line names both files: the drawn model is the half cube and the
    // collision model the full one.
    EXPECT_EQ(style.GetWallModel(0, corner, 1)->boundsMax.x, 0.5f);
    EXPECT_EQ(style.GetWallCollisionModel(0, corner, 1)->boundsMax.x, 1.0f);
    // models\CUBE.mdl found the file written as MODELS/cube.mdl.
    EXPECT_EQ(style.GetWallModel(0, vertical, 0)->positions.size(), 24u);
    // A name that climbs out of the program folder is a missing file: an empty model in its place.
    EXPECT_TRUE(
        style.GetWallModel(0, static_cast<int32_t>(WallPieceKind::SeVerticalCorner), 0)->positions.empty());
}

TEST_F(StyleTest, GroundTilesFillTheirListsByIndexAndThePickerByLine)
{
    // Indexes 0 to 2 fit the four slots that four lines make; 7 lies outside them.
    LevelStyleFile file;
    file.ground = std::vector<LevelStyleFile::GroundTile>{{0, 1, 1000, "GROUND/a.png", ""},
                                                          {1, 1, 0, "GROUND/b.png", ""},
                                                          {2, 2, 0, "GROUND/c.png", ""},
                                                          {7, 1, 0, "GROUND/d.png", ""}};
    LevelStyle& style = Load(file);
    EXPECT_EQ(style.GroundTileCount(), 4);
    // The second value of a line decides the flag: 1 sets it and 2 does not. Slot 3 stays false
    // because no line filled it.
    EXPECT_EQ(style.groundTileRandom, (std::vector<bool>{true, true, false, false}));
    // Weights 0 and 1000 by line position; the line of index 7 is skipped whole.
    EXPECT_EQ(style.groundPicker.Size(), 2);
    // The first line's weight is 0, so the pick can only be the second, whatever the random
    // numbers are.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(style.groundPicker.Pick(), 1);
    EXPECT_FALSE(style.Validate().empty());
}

TEST_F(StyleTest, WithACacheTheStyleHoldsItsMaterialsAndGivesThemBack)
{
    // The pictures have to exist here, unlike in the tests without a cache, because the materials
    // are really loaded.
    fx.Texture("WALLS/stone.png");
    fx.Texture("GROUND/floor.png");
    fx.Texture("GROUND/floora.png");
    fx.Write("MODELS/cube.mdl", formats::WriteStaticMesh(CubeFile()));
    LevelStyleFile file;
    LevelStyleFile::WallSet wall = maze_styles::Wall(0, "WALLS/stone.png");
    wall.pieces = {{"NWCORNER", "MODELS/cube.mdl", ""}};
    // The same block twice, so that one texture is asked for two times.
    file.walls = {wall, wall};
    file.ground = std::vector<LevelStyleFile::GroundTile>{{0, 1, 0, "GROUND/floor.png", "GROUND/floora.png"}};
    {
        LevelStyle& style = Load(file, true);
        ASSERT_EQ(style.wallTextures.size(), 2u);
        ASSERT_NE(style.wallTextures[0], nullptr);
        EXPECT_EQ(style.wallTextures[0], style.wallTextures[1]); // one texture, two references
        EXPECT_TRUE(style.wallTextures[0]->hasTexture);
        // Each wall block takes a reference of its own, and the style has to give back as many as
        // it took.
        EXPECT_EQ(fx.cache->Materials().FindId(IdOf(style.wallTextures[0]))->count, 2);
        ASSERT_NE(style.groundMaterials[0], nullptr);
        const Material& ground = *style.groundMaterials[0];
        EXPECT_TRUE(ground.alphaMerged);
        EXPECT_FLOAT_EQ(ground.deviceMaterial.ambient.r, 0.15f);
        EXPECT_FLOAT_EQ(ground.deviceMaterial.ambient.a, 1.0f);
        EXPECT_FLOAT_EQ(ground.deviceMaterial.diffuse.g, 1.0f);
        EXPECT_FLOAT_EQ(ground.deviceMaterial.emissive.a, 0.0f);
        // Destroys the style, which gives its references back before the purge below; the local
        // references into it must not be used after this.
        styles.clear();
    }
    fx.cache->PurgeAll();
    EXPECT_EQ(fx.cache->Materials().Size(), 0u);
}

// Starts from a style with no complaints, spoils one thing per case and expects exactly one
// message, so a fault must not set off a second complaint.
TEST_F(StyleTest, ValidateNamesWhatKeepsAStyleFromDressingALevel)
{
    // Builds a new file on each call, so what one case spoils cannot reach the next. The model it
    // names is never written: Validate is content with a piece that is listed, even if its model
    // loaded empty.
    const auto complete = []
    {
        LevelStyleFile file = maze_styles::MinimalStyle();
        for (LevelStyleFile::WallSet& wall : file.walls)
            for (int32_t kind = 5; kind <= 24; ++kind)
                wall.pieces.push_back({std::string(kWallPieceKindNames[kind]), "MODELS/none.mdl", ""});
        return file;
    };
    EXPECT_EQ(Load(complete()).Validate(), std::vector<std::string>{});

    struct Case
    {
        const char* expected;
        std::function<void(LevelStyleFile&)> spoil;
    };
    // Changes the existing line in place. Set would add a second line, and the loader keeps the
    // first of two equal top-level keys, so the spoilt value would be ignored. A key that is not
    // in the file is left out silently.
    const auto setKey = [](LevelStyleFile& f, const std::string& key, const std::string& value)
    {
        for (StyleLines::Line& line : f.keys.lines)
            if (line.key == key)
                line.values = {value};
    };
    // The stairs cases rely on the order of the minimal style's props, with the stairs-up prop
    // first and the stairs-down prop last. The SEVERTICAL case relies on kind 24 being the last
    // piece that complete() adds.
    const std::vector<Case> cases = {
        {"TILEWIDTH is missing or below 1.2", [&](LevelStyleFile& f) { setKey(f, "TILEWIDTH", "1.19"); }},
        {"TILEHEIGHT is missing or not above 0", [&](LevelStyleFile& f) { setKey(f, "TILEHEIGHT", "0"); }},
        {"fewer than two WALL blocks", [](LevelStyleFile& f) { f.walls.pop_back(); }},
        {"a WALL block has no TILELEVEL", [](LevelStyleFile& f) { f.walls[1].tileLevel.reset(); }},
        {"a WALL block has no TEXTURE", [](LevelStyleFile& f) { f.walls[0].texture.reset(); }},
        {"no GROUND block", [](LevelStyleFile& f) { f.ground.reset(); }},
        {"TILES line 0 gives index 1", [](LevelStyleFile& f) { (*f.ground)[0].index = 1; }},
        {"the room width range is empty", [](LevelStyleFile& f) { f.keys.Set("MAXIMUMROOMWIDTH", 3); }},
        {"the room height range is empty",
         [](LevelStyleFile& f) { f.keys.Set("MINIMUMHEIGHT", 8).Set("MINIMUMROOMHEIGHT", 4); }},
        {"no prop for a stairs-up location", [](LevelStyleFile& f) { f.props.erase(f.props.begin()); }},
        {"no prop for a stairs-down location", [](LevelStyleFile& f) { f.props.pop_back(); }},
        {"WALL 1 has no SEVERTICAL model", [](LevelStyleFile& f) { f.walls[1].pieces.pop_back(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        LevelStyleFile file = complete();
        c.spoil(file);
        // Compares the whole list, so an extra message fails the case just as a missing one does.
        EXPECT_EQ(Load(file).Validate(), std::vector<std::string>{c.expected});
    }
    // TILEWIDTH 1.2 in single precision still holds one movement cell.
    LevelStyleFile narrow = complete();
    setKey(narrow, "TILEWIDTH", "1.2");
    EXPECT_EQ(Load(narrow).Validate(), std::vector<std::string>{});
}
} // namespace
