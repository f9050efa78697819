/*
 * Reads a level style from its data file and serves it to the maze generator: size ranges, water,
 * wall pieces, ground tiles and props. The constructor runs Load, which fills the members from
 * top-level keys and then from the WALL, GROUND and PROP blocks; afterwards the getters and
 * RandomProp only look things up. The props list owns the templates, while the lists by location
 * hold plain pointers to them, and each location's picker uses the same positions as its list.
 * Load does not stop at bad values: Validate and ValueProblems report them as text, so they belong
 * after loading and before the style is used.
 */
#include "world/style/LevelStyle.h"

#include "app/CacheList.h"
#include "app/DataFile.h"
#include "app/FileUtils.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/StringUtils.h"
#include "data/KeyLines.h"
#include "data/TemplateReading.h"
#include "world/style/TileModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace
{
// Upper limit for both ends of a prop's bunch, so one cell never receives more than ten copies
// from a single PlaceBunch call.
constexpr uint32_t kMaxBunch = 10;
// A cell of the maze holds floor(TILEWIDTH x this) movement tiles to a side.
constexpr float kTilesPerUnit = 0.8333333f;
// Bounds of the numbers a level can hold: a step up no taller than this, water and prop heights within this
// many steps, radii of sounds and lights, how much a prop's size may vary, the per-mille ranges.
constexpr float kMostTileHeight = 1000.0f;
constexpr float kMostDepthSteps = 10.0f;
constexpr float kMostRadius = 10000.0f;
constexpr float kMostScaleVariation = 10.0f;
constexpr int32_t kPerMille = 1000;

// 1000 - rarity, never below 0 and never overflowing whatever the file says.
int32_t WeightOf(int32_t rarity)
{
    // The subtraction is done in 64 bits because a very negative rarity would overflow 32. Rarity
    // 0 gives weight 1000, 250 gives 750, anything from 1000 up gives 0, and the lowest 32-bit
    // value is capped at 2147483647.
    const int64_t weight = 1000 - static_cast<int64_t>(rarity);
    return static_cast<int32_t>(std::clamp<int64_t>(weight, 0, std::numeric_limits<int32_t>::max()));
}

// A file name the cache may be asked for: unsafe names become "", which loads nothing.
std::string FileValue(const std::string& key, const std::string& name, DataReadLog& log)
{
    return DataPathValue(key, name, &log);
}

// Keeps the low eight bits, so a value outside 0 to 255 cannot spill into the neighbouring channel
// of the packed colour: 300 becomes 44 and -1 becomes 255.
uint32_t ColourByte(const std::string& text)
{
    return static_cast<uint32_t>(ReadInt(text)) & 0xFFu;
}

// Asks for a line with three values and leaves field untouched when there is none, so the caller's
// starting value acts as the default.
void ReadVectorKey(const DataBlock& block, const std::string& key, DataReadLog& log, Vec3& field)
{
    if (const DataBlock* line = FindKeyLine(block, key, 3, &log))
        field = ReadVector(line->values, 0);
}

// Goes through a signed read, so a negative number in the file comes back as a very large unsigned
// one: -1 turns into 4294967295. Callers have to cap the result, as the bunch sizes do.
uint32_t ReadUnsigned(const DataBlock& block, const std::string& key, DataReadLog& log, uint32_t fallback)
{
    int32_t value = static_cast<int32_t>(fallback);
    ReadIntKey(block, key, &log, value);
    return static_cast<uint32_t>(value);
}

// Gives ground a fixed look under the lights: full white diffuse, a weak ambient of 0.15, and no
// highlights or glow of its own. The alpha of specular is left as it was.
void SetGroundLighting(Material& material)
{
    DeviceMaterial& d = material.deviceMaterial;
    d.diffuse = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    d.ambient = ColorValue{0.15f, 0.15f, 0.15f, 1.0f};
    d.specular.r = d.specular.g = d.specular.b = 0.0f;
    d.emissive = ColorValue{0.0f, 0.0f, 0.0f, 0.0f};
    d.power = 0.0f;
}
} // namespace

// resources may be null; the style then loads its numbers, props and models but no wall or ground
// textures. It is kept as a plain pointer and has to outlive the style, because the destructor
// releases textures through it.
LevelStyle::LevelStyle(GraphicsDevice* device, RefManager* resources, const std::string& path)
    : resources(resources)
{
    Load(device, path);
}

// Gives back each texture reference that Load took. Null entries are skipped, since the lists hold
// them for styles loaded without resources and for ground slots that got no material.
LevelStyle::~LevelStyle()
{
    props.clear();
    // These lists hold plain pointers to the templates just destroyed; clearing them reads none of
    // those pointers.
    for (auto& list : propsByLocation)
        list.clear();
    if (resources)
    {
        for (Material* texture : wallTextures)
            if (texture)
                resources->ReleaseTexture(IdOf(texture));
        for (Material* material : groundMaterials)
            if (material)
                resources->ReleaseTexture(IdOf(material));
    }
    wallModels.clear();
    wallCollisionModels.clear();
}

// Fills the style in one pass. Members are handed to the readers by reference and keep their
// earlier value when a key is absent. Some steps depend on earlier ones: hasWater must be known
// before the water sound, and a prop's weight before it joins any location.
void LevelStyle::Load(GraphicsDevice* device, const std::string& path)
{
    const std::string base = GetExeDirectory();
    DataBlock root;
    {
        // The inner scope lets the file object go as soon as its blocks have been moved into root,
        // so all the reading below works on root alone.
        DataFile file(path);
        root.children = std::move(file.blocks);
    }
    DataReadLog log(path);

    ReadFloatKey(root, "TILEWIDTH", &log, tileWidth);
    ReadFloatKey(root, "TILEHEIGHT", &log, tileHeight);
    ReadIntKey(root, "MINIMUMWIDTH", &log, minWidth);
    ReadIntKey(root, "MAXIMUMWIDTH", &log, maxWidth);
    ReadIntKey(root, "MINIMUMHEIGHT", &log, minHeight);
    ReadIntKey(root, "MAXIMUMHEIGHT", &log, maxHeight);
    ReadIntKey(root, "MINIMUMROOMWIDTH", &log, minRoomWidth);
    ReadIntKey(root, "MAXIMUMROOMWIDTH", &log, maxRoomWidth);
    ReadIntKey(root, "MINIMUMROOMHEIGHT", &log, minRoomHeight);
    ReadIntKey(root, "MAXIMUMROOMHEIGHT", &log, maxRoomHeight);
    ReadIntKey(root, "MINIMUMROOMS", &log, minRooms);
    ReadIntKey(root, "MAXIMUMROOMS", &log, maxRooms);
    ReadIntKey(root, "MINIMUMPITS", &log, minPits);
    ReadIntKey(root, "MAXIMUMPITS", &log, maxPits);
    ReadIntKey(root, "MINIMUMTWISTINESS", &log, minTwistiness);
    ReadIntKey(root, "MAXIMUMTWISTINESS", &log, maxTwistiness);
    ReadIntKey(root, "MINIMUMCONNECTEDNESS", &log, minConnectedness);
    ReadIntKey(root, "MAXIMUMCONNECTEDNESS", &log, maxConnectedness);
    ReadIntKey(root, "MINIMUMSPARSENESS", &log, minSparseness);
    ReadIntKey(root, "MAXIMUMSPARSENESS", &log, maxSparseness);
    ReadIntKey(root, "MINIMUMROUNDEDNESS", &log, minRoundedness);
    ReadIntKey(root, "MAXIMUMROUNDEDNESS", &log, maxRoundedness);
    ReadFloatKey(root, "WATER_DEPTH", &log, waterDepth);
    // Packs the three values as red, green and blue under a fully opaque alpha byte. A line of 10,
    // 20, 30 gives 0xFF0A141E.
    if (const DataBlock* line = FindKeyLine(root, "WATER_COLOR", 3, &log))
        waterColor = 0xFF000000u | (ColourByte(line->values[0]) << 16) | (ColourByte(line->values[1]) << 8) |
                     ColourByte(line->values[2]);
    ReadFloatKey(root, "WATER_SOUND_RADIUS", &log, waterSoundRadius);
    if (const DataBlock* line = FindKeyLine(root, "WATER", 3, &log))
    {
        for (size_t i = 0; i < waterTextures.size(); ++i)
            waterTextures[i] = FileValue("WATER", line->values[i], log);
        // Set only by a WATER line with its three textures. It also decides whether WATER_SOUND is
        // read at all, so this block has to come first.
        hasWater = true;
    }
    // The darkness distances are whole numbers stored as floats.
    if (const std::string* value = FirstValue(root, "DARK_START", &log))
        darkStart = static_cast<float>(ReadInt(*value));
    if (const std::string* value = FirstValue(root, "DARK_END", &log))
        darkEnd = static_cast<float>(ReadInt(*value));
    ReadIntKey(root, "CEILING_TILE", &log, ceilingTile);
    if (hasWater)
        ReadPathKey(root, "WATER_SOUND", &log, waterSound);
    ReadFloatKey(root, "HEIGHT_DISTORTION", &log, heightDistortion);
    ReadFloatKey(root, "XY_DISTORTION", &log, xyDistortion);

    // Model lists are sized by the number of WALL blocks up front, while tile levels and textures
    // grow only when a block names them. Validate compares those lengths to find blocks that left
    // one out.
    const int32_t sets = root.CountChildren("WALL");
    wallModels.resize(static_cast<size_t>(sets));
    wallCollisionModels.resize(static_cast<size_t>(sets));
    const auto modelPath = [&](const std::string& key, const std::string& name)
    { return IsUsableDataPath(key, name, &log) ? ResolveDataPath(base, name) : std::string(); };
    const auto loadModel = [&](const std::string& name)
    {
        auto model = std::make_unique<TileModel>(resources);
        model->Load(device, name, "", true, true);
        return model;
    };
    for (int32_t set = 0; set < sets; ++set)
    {
        const DataBlock& wall = *root.FindChild("WALL", set);
        if (const std::string* level = FirstValue(wall, "TILELEVEL", &log))
            wallTileLevels.push_back(ReadInt(*level));
        // Without resources a null is stored instead of skipping the entry, so the list still has
        // one texture slot for each TEXTURE key and Validate gives the same answer with or without
        // them.
        if (const std::string* texture = FirstValue(wall, "TEXTURE", &log))
        {
            const std::string name = FileValue("TEXTURE", *texture, log);
            wallTextures.push_back(resources ? FromId<Material>(resources->AddColorKeyedTexture(
                                                   device, name, false, kDefaultColorKey, false, true))
                                             : nullptr);
        }
        for (int32_t kind = 0; kind < kWallPieceKindCount; ++kind)
        {
            const std::string key(kWallPieceKindNames[kind]);
            for (const DataBlock* line : KeyLines(wall, key, 1, &log))
            {
                // The second value is an optional collision model. When it is missing the visual
                // path is used and loaded again as a separate model, so both lists gain one entry
                // for each line and one index fits both.
                const std::string visual = modelPath(key, line->values[0]);
                const std::string collision =
                    line->values.size() > 1 ? modelPath(key, line->values[1]) : visual;
                wallModels[static_cast<size_t>(set)][static_cast<size_t>(kind)].push_back(loadModel(visual));
                wallCollisionModels[static_cast<size_t>(set)][static_cast<size_t>(kind)].push_back(
                    loadModel(collision));
            }
        }
    }

    // A TILES line holds the tile's index, whether it may be picked at random, its rarity, a
    // texture and optionally a second texture. The material and flag lists are sized by the number
    // of lines, so an index is usable only below that count.
    if (const DataBlock* ground = root.FindChild("GROUND"))
    {
        hasGround = true;
        const std::vector<const DataBlock*> tiles = KeyLines(*ground, "TILES", 4, &log);
        groundMaterials.assign(tiles.size(), nullptr);
        groundTileRandom.assign(tiles.size(), false);
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            const std::vector<std::string>& v = tiles[i]->values;
            const int32_t index = ReadInt(v[0]);
            // An index out of step with its line is noted for Validate but still used if it fits.
            // With four lines, a second line giving index 3 is reported, and its material goes
            // into slot 3 all the same.
            if (index != static_cast<int32_t>(i))
                readProblems.push_back("TILES line " + std::to_string(i) + " gives index " + v[0]);
            if (index < 0 || index >= static_cast<int32_t>(tiles.size()))
                continue;
            const bool random = ReadFlag(v[1]);
            groundTileRandom[static_cast<size_t>(index)] = random;
            if (random)
                groundPicker.SetWeight(static_cast<int>(i), WeightOf(ReadInt(v[2])));
            // Flags and weights are already stored at this point, so random ground picking works
            // for a style loaded without textures.
            if (!resources)
                continue;
            Material*& material = groundMaterials[static_cast<size_t>(index)];
            // Two lines may give the same index. The earlier texture has to be released before the
            // slot is overwritten, or its reference would never be given back.
            if (material)
                resources->ReleaseTexture(IdOf(material));
            const std::string second = v.size() > 4 ? FileValue("TILES", v[4], log) : std::string();
            material = FromId<Material>(
                resources->AddTexture(device, FileValue("TILES", v[3], log), second, false, true));
            if (material)
                SetGroundLighting(*material);
        }
    }

    // Each PROP block is read into locals with defaults, built into a PropTemplate, and then
    // completed through the prop reference. An absent key therefore leaves a prop rotateable,
    // collideable and shadowed, in bunches of one.
    const int32_t propCount = root.CountChildren("PROP");
    for (int32_t p = 0; p < propCount; ++p)
    {
        const DataBlock& block = *root.FindChild("PROP", p);
        std::string model, name, collision;
        bool rotateable = true, collideable = true, shadow = true;
        float baseRotation = 0.0f, scaleVariation = 0.0f;
        Vec3 minOffset, maxOffset;
        ReadPathKey(block, "MODEL", &log, model);
        ReadTextKey(block, "NAME", &log, name);
        ReadPathKey(block, "COLLISION", &log, collision);
        ReadFlagKey(block, "ROTATEABLE", &log, rotateable);
        ReadFlagKey(block, "COLLIDEABLE", &log, collideable);
        ReadFlagKey(block, "SHADOW", &log, shadow);
        ReadFloatKey(block, "BASE_ROTATION", &log, baseRotation);
        ReadFloatKey(block, "SCALE_VARIATION", &log, scaleVariation);
        // A bunch is a handful: a negative or huge minimum would otherwise place billions.
        const uint32_t minBunch = std::clamp(ReadUnsigned(block, "MINIMUM_BUNCH", log, 1), 1u, kMaxBunch);
        // The cap also catches negative input: a maximum of 25 becomes 10, and so does -1, which
        // arrives here as a huge unsigned number.
        const uint32_t maxBunch = std::min(ReadUnsigned(block, "MAXIMUM_BUNCH", log, 1), kMaxBunch);
        ReadVectorKey(block, "MINIMUM_OFFSET", log, minOffset);
        ReadVectorKey(block, "MAXIMUM_OFFSET", log, maxOffset);
        props.push_back(std::make_unique<PropTemplate>(name, model, collision, collideable, shadow,
                                                       rotateable, minBunch, maxBunch, minOffset, maxOffset,
                                                       baseRotation, scaleVariation));
        // The template lives in its own allocation, so this reference and the pointers in the
        // location lists stay valid while props grows.
        PropTemplate& prop = *props.back();

        ReadPathKey(block, "TEXTUREPATH", &log, prop.texturePath);
        int32_t rarity = 0;
        ReadIntKey(block, "RARITY", &log, rarity);
        // Must be set before any AddToLocation call below, because that copies the weight into the
        // location's picker and does not look at it again.
        prop.weight = WeightOf(rarity);
        ReadFlagKey(block, "STRUCTURAL", &log, prop.structural);
        ReadFlagKey(block, "REQUIRES_FLAT", &log, prop.requiresFlat);
        ReadFlagKey(block, "STAIRS_UP", &log, prop.stairsUp);
        ReadFlagKey(block, "STAIRS_DOWN", &log, prop.stairsDown);

        // A prop with no LOCATION line is treated as if it said Anywhere: it joins every location
        // from 0 up to WestWall. Locations numbered after WestWall have to be named outright, so
        // the order of that enum carries meaning.
        const std::vector<const DataBlock*> locations = KeyLines(block, "LOCATION", 1, &log);
        if (locations.empty())
            for (int32_t k = 0; k <= static_cast<int32_t>(PropLocation::WestWall); ++k)
                AddToLocation(&prop, k);
        // Lines add up, so one prop can serve several locations. Naming the same location twice
        // lists the prop twice there and raises its share of the picks.
        for (const DataBlock* line : locations)
        {
            const int32_t location = MatchKeyword(line->values[0], kPropLocationNames);
            if (location == static_cast<int32_t>(PropLocation::Anywhere))
                for (int32_t k = 0; k <= static_cast<int32_t>(PropLocation::WestWall); ++k)
                    AddToLocation(&prop, k);
            else if (location >= 0)
                AddToLocation(&prop, location);
            else
                log.UnknownName("LOCATION", line->values[0]);
        }

        // Only the name is required. The radius falls back to 0, and the light is steady unless
        // the third value reads PULSE. hasLight also makes ValueProblems check the radius.
        if (const DataBlock* light = FindKeyLine(block, "LIGHT", 1, &log))
        {
            prop.lightName = FileValue("LIGHT", light->values[0], log);
            prop.lightRadius = light->values.size() > 1 ? ReadFloat(light->values[1]) : 0.0f;
            prop.lightPulse = light->values.size() > 2 && LookupKey(light->values[2]) == "PULSE" ? 1 : 0;
            prop.hasLight = true;
        }
        // Neighbour cells that PlaceProps wants free of other props before it places this one, and
        // marks as taken once it has.
        ReadFlagKey(block, "BUFFER_N", &log, prop.bufferN);
        ReadFlagKey(block, "BUFFER_S", &log, prop.bufferS);
        ReadFlagKey(block, "BUFFER_E", &log, prop.bufferE);
        ReadFlagKey(block, "BUFFER_W", &log, prop.bufferW);
        ReadFlagKey(block, "BUFFER_NW", &log, prop.bufferNW);
        ReadFlagKey(block, "BUFFER_NE", &log, prop.bufferNE);
        ReadFlagKey(block, "BUFFER_SW", &log, prop.bufferSW);
        ReadFlagKey(block, "BUFFER_SE", &log, prop.bufferSE);
        ReadVectorKey(block, "PLACEMENT_RAY", log, prop.placementRay);
        ReadFloatKey(block, "RAY_HEIGHT", &log, prop.rayHeight);
        ReadFloatKey(block, "ACTIVATE_RADIUS", &log, prop.activateRadius);
        ReadFloatKey(block, "DEACTIVATE_RADIUS", &log, prop.deactivateRadius);
        ReadPathKey(block, "ACTIVATE_SOUND", &log, prop.activateSound);
        ReadPathKey(block, "DEACTIVATE_SOUND", &log, prop.deactivateSound);
        ReadPathKey(block, "AMBIENT_SOUND", &log, prop.ambientSound);
        ReadFloatKey(block, "BASE_SOUND_RADIUS", &log, prop.baseSoundRadius);
        ReadIntKey(block, "BASE_SOUND_VOLUME", &log, prop.baseSoundVolume);
    }
}

// Adds a prop to one location's list and gives its weight to the picker under the same position.
// location must be a valid index, as it is not checked here.
void LevelStyle::AddToLocation(PropTemplate* prop, int32_t location)
{
    auto& list = propsByLocation[static_cast<size_t>(location)];
    // Uses the list's length before the push as the new entry's position. Swapping the two lines
    // would store each weight one place too far along.
    propPickers[static_cast<size_t>(location)].SetWeight(static_cast<int>(list.size()), prop->weight);
    list.push_back(prop);
}

// The shared lookup behind both model getters. A bad set or kind makes CountWallModels return 0,
// so every index then fails and the result is null. The count comes from the visual lists, which
// also fits the collision lists because Load fills both together. The style keeps ownership of the
// model.
TileModel* LevelStyle::Piece(const std::vector<PieceLists>& sets, int32_t set, int32_t kind,
                             int32_t index) const
{
    if (index < 0 || index >= CountWallModels(set, kind))
        return nullptr;
    return sets[static_cast<size_t>(set)][static_cast<size_t>(kind)][static_cast<size_t>(index)].get();
}

TileModel* LevelStyle::GetWallModel(int32_t set, int32_t kind, int32_t index) const
{
    return Piece(wallModels, set, kind, index);
}

TileModel* LevelStyle::GetWallCollisionModel(int32_t set, int32_t kind, int32_t index) const
{
    return Piece(wallCollisionModels, set, kind, index);
}

// Returns 0 for a set or kind out of range, so callers can loop up to the count without checking
// either first.
int32_t LevelStyle::CountWallModels(int32_t set, int32_t kind) const
{
    if (set < 0 || set >= WallSetCount() || kind < 0 || kind >= kWallPieceKindCount)
        return 0;
    return static_cast<int32_t>(wallModels[static_cast<size_t>(set)][static_cast<size_t>(kind)].size());
}

// Picks a prop for a location by weight, or returns null when the location has none; callers must
// expect null, and the stairs and prop placement both test for it. A negative location turns into
// a huge index in the cast and is refused the same way.
const PropTemplate* LevelStyle::RandomProp(PropLocation location)
{
    const auto k = static_cast<size_t>(location);
    if (k >= propsByLocation.size() || propsByLocation[k].empty())
        return nullptr;
    const int picked = propPickers[k].Pick();
    const auto& list = propsByLocation[k];
    // Keeps the pick inside the list: a negative result takes the first prop and one past the end
    // takes the last. The list is known not to be empty here, so size() - 1 cannot wrap.
    return list[std::min(static_cast<size_t>(std::max(picked, 0)), list.size() - 1)];
}

// Ground tile that goes with a wall set, used for the floor of the staircase down. A set without
// an entry gives tile 0.
int32_t LevelStyle::WallTileLevel(int32_t set) const
{
    if (set < 0 || set >= static_cast<int32_t>(wallTileLevels.size()))
        return 0;
    return wallTileLevels[static_cast<size_t>(set)];
}

// True when the tile sizes can carry a level: at least one movement tile to a cell side and a
// positive height. A width of 8 gives floor(6.67) = 6 tiles. NaN fails every comparison and so
// gives false.
bool LevelStyle::SizesALevel() const
{
    const float perTile = std::floor(tileWidth * kTilesPerUnit);
    return perTile >= 1.0f && perTile < 65536.0f && tileHeight > 0.0f;
}

// Converts to an integer only after SizesALevel has bounded the value, since casting NaN or an
// oversized float is undefined. 0 means the style cannot size a level.
int32_t LevelStyle::TilesPerCell() const
{
    return SizesALevel() ? static_cast<int32_t>(std::floor(tileWidth * kTilesPerUnit)) : 0;
}

// Checks each number against a bound and returns one line of text for each failure; an empty list
// means all of them hold. It covers ranges only. Missing blocks and models are left to Validate,
// which includes this list in its own.
std::vector<std::string> LevelStyle::ValueProblems() const
{
    std::vector<std::string> problems;
    // The condition passed is the one that should hold, so the text is added when it is false.
    const auto problem = [&problems](bool holds, const std::string& text)
    {
        if (!holds)
            problems.push_back(text);
    };
    // Limits the size of a value on both sides of zero; NaN and infinity fail whatever the bound.
    const auto within = [](float value, float bound)
    { return std::isfinite(value) && std::fabs(value) <= bound; };
    problem(std::isfinite(tileWidth) && std::isfinite(tileHeight), "TILEWIDTH or TILEHEIGHT is no number");
    // A style that cannot size a level plays with the sizes of a level without one.
    const bool sized = SizesALevel();
    const float width = sized ? tileWidth : 8.0f;
    const float height = sized ? tileHeight : 10.0f;
    // Takes the bigger of the two limits, whichever key it came from, and brings it into the
    // allowed maze sides, so the checks below use the largest maze the style can ask for.
    const auto largest = [](int32_t a, int32_t b)
    { return std::clamp(std::max(a, b), kMazeSideMin, kMazeSideMax); };
    const int32_t columns = largest(minWidth, maxWidth);
    const int32_t rows = largest(minHeight, maxHeight);
    const float tilesPerCell = std::floor(tileWidth * kTilesPerUnit);
    // A width too small for one movement tile, or NaN, passes here because other checks report it.
    // Otherwise the grid's side is cells times tiles: a width of 8 gives 6 tiles a cell, so 40
    // columns make 240.
    problem(!(tilesPerCell >= 1.0f) || static_cast<float>(columns) * tilesPerCell <= kMostGridTilesPerSide,
            "TILEWIDTH " + FloatToString(tileWidth) + " makes the grids of a maze " +
                std::to_string(columns) + " cells wide too large");
    problem(!sized || tileHeight <= kMostTileHeight,
            "TILEHEIGHT " + FloatToString(tileHeight) + " is above " + FloatToString(kMostTileHeight));
    problem(within(heightDistortion, height),
            "HEIGHT_DISTORTION " + FloatToString(heightDistortion) + " is beyond the tile height");
    problem(within(xyDistortion, width),
            "XY_DISTORTION " + FloatToString(xyDistortion) + " is beyond the tile width");
    // Every room with its walls takes at least 5 by 5 cells of the largest maze and every pit with its rim 4
    // by 4; the shapes are per-mille chances.
    const int32_t cells = columns * rows;
    // Both ends must lie between 0 and most, and a single message covers the pair. The order of
    // the two ends is not examined.
    const auto range = [&problem](const char* what, int32_t low, int32_t high, int32_t most)
    {
        problem(low >= 0 && high >= 0 && low <= most && high <= most,
                std::string(what) + " " + std::to_string(low) + " to " + std::to_string(high) +
                    " is outside 0 to " + std::to_string(most));
    };
    // For a largest maze of 40 by 40 there are 1600 cells, which allows up to 64 rooms and 100
    // pits.
    range("the rooms", minRooms, maxRooms, cells / 25);
    range("the pits", minPits, maxPits, cells / 16);
    range("the room widths", minRoomWidth, maxRoomWidth, kMazeSideMax);
    range("the room heights", minRoomHeight, maxRoomHeight, kMazeSideMax);
    for (const auto& [name, low, high] : {std::tuple{"TWISTINESS", minTwistiness, maxTwistiness},
                                          std::tuple{"CONNECTEDNESS", minConnectedness, maxConnectedness},
                                          std::tuple{"SPARSENESS", minSparseness, maxSparseness},
                                          std::tuple{"ROUNDEDNESS", minRoundedness, maxRoundedness}})
        range(name, low, high, kPerMille);
    // With a tile height of 10 the depth may lie anywhere from -100 to 100.
    problem(within(waterDepth, kMostDepthSteps * height),
            "WATER_DEPTH " + FloatToString(waterDepth) + " is beyond the level's depth");
    problem(std::isfinite(waterSoundRadius) && waterSoundRadius >= 0.0f && waterSoundRadius <= kMostRadius,
            "WATER_SOUND_RADIUS " + FloatToString(waterSoundRadius) + " is out of range");
    const auto radius = [](float r) { return std::isfinite(r) && r >= 0.0f && r <= kMostRadius; };
    // All checks on one prop share a message, numbered by the position of its PROP block in the
    // file, counting from 0. The light's radius is ignored for props without a light.
    for (size_t p = 0; p < props.size(); ++p)
    {
        const PropTemplate& prop = *props[p];
        const auto inCell = [&](const Vec3& v)
        { return within(v.x, width) && within(v.y, kMostDepthSteps * height) && within(v.z, width); };
        const bool holds = inCell(prop.minOffset) && inCell(prop.maxOffset) && inCell(prop.placementRay) &&
                           within(prop.rayHeight, kMostDepthSteps * height) &&
                           std::isfinite(prop.baseRotation) &&
                           within(prop.scaleVariation, kMostScaleVariation) && radius(prop.activateRadius) &&
                           radius(prop.deactivateRadius) && radius(prop.baseSoundRadius) &&
                           (!prop.hasLight || radius(prop.lightRadius));
        problem(holds, "PROP " + std::to_string(p) + " has an offset, ray, scale or radius out of range");
    }
    return problems;
}

// Lists everything that makes the style unfit for building a level: the range problems, then
// missing sizes, walls, ground and stairs, and the index mismatches noted while loading. Nothing
// is changed, and an empty list means no problem was found.
std::vector<std::string> LevelStyle::Validate() const
{
    std::vector<std::string> problems = ValueProblems();
    // 1.2 is the narrowest tile that still holds one movement cell.
    if (!(tileWidth >= 1.2f))
        problems.push_back("TILEWIDTH is missing or below 1.2");
    if (!(tileHeight > 0.0f))
        problems.push_back("TILEHEIGHT is missing or not above 0");
    const int32_t sets = WallSetCount();
    if (sets < 2)
        problems.push_back("fewer than two WALL blocks");
    // Compares counts only, so it tells that some block lacks the key but not which one.
    if (static_cast<int32_t>(wallTileLevels.size()) < sets)
        problems.push_back("a WALL block has no TILELEVEL");
    if (static_cast<int32_t>(wallTextures.size()) < sets)
        problems.push_back("a WALL block has no TEXTURE");
    if (!hasGround)
        problems.push_back("no GROUND block");
    problems.insert(problems.end(), readProblems.begin(), readProblems.end());

    // The narrowest maze the ranges allow leaves the least room for a room.
    const auto roomRangeEmpty = [](int32_t sideMin, int32_t roomMin, int32_t roomMax)
    {
        // Sides are rounded down to a multiple of 4, and a room may be at most that less 4. If a
        // minimum side of 30 is within bounds it becomes 28, and rooms end at 24. A range of 5 to
        // 10 is fine, 26 to 30 shrinks to 24 and 24 and counts as empty, and so does 8 to 8, as
        // the upper end must exceed the lower.
        const int32_t side = std::clamp(sideMin, kMazeSideMin, kMazeSideMax) / 4 * 4;
        return std::min(roomMax, side - 4) <= std::min(std::max(roomMin, 3), side - 4);
    };
    if (roomRangeEmpty(minWidth, minRoomWidth, maxRoomWidth))
        problems.push_back("the room width range is empty");
    if (roomRangeEmpty(minHeight, minRoomHeight, maxRoomHeight))
        problems.push_back("the room height range is empty");

    // Looks at four locations in a row starting from first, so the four stairs facings of each
    // direction must stay next to each other in PropLocation, with the north one leading. A prop
    // in any one of them is enough.
    const auto anyProp = [this](PropLocation first)
    {
        for (int32_t k = 0; k < 4; ++k)
            if (!propsByLocation[static_cast<size_t>(first) + static_cast<size_t>(k)].empty())
                return true;
        return false;
    };
    if (!anyProp(PropLocation::NorthStairsUp))
        problems.push_back("no prop for a stairs-up location");
    if (!anyProp(PropLocation::NorthStairsDown))
        problems.push_back("no prop for a stairs-down location");

    // Every wall set needs at least one model for each kind from NwCorner to SeVertical. Kinds
    // outside that span may be left out, so a new required kind has to be placed inside it.
    for (int32_t set = 0; set < sets; ++set)
        for (int32_t kind = static_cast<int32_t>(WallPieceKind::NwCorner);
             kind <= static_cast<int32_t>(WallPieceKind::SeVertical); ++kind)
            if (CountWallModels(set, kind) == 0)
                problems.push_back("WALL " + std::to_string(set) + " has no " +
                                   std::string(kWallPieceKindNames[kind]) + " model");
    return problems;
}
