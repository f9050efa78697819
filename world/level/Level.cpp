// The level record: construction, teardown, the per-frame update, the posts to the interface, the travel
// questions, the world-text inbox, the maze dump and the sizing of the grids.
#include "world/level/Level.h"

#include "app/Material.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "characters/Character.h"
#include "data/Item.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/scene/BoundingBox.h"
#include "engine/scene/CollisionModel.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/Difficulty.h"
#include "world/level/LevelWalks.h"
#include "world/level/VisitedLevel.h"
#include "world/style/LevelStyle.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = 2.0f * math::kPi;
constexpr Color kArtColourKey = 0xFFFF00FFu;

struct MapIconFiles
{
    const char* picture;
    const char* alpha;
};
// The order is that of `render.mapIcons`, so a new icon needs the same place in both. The
// character, neutral and two quest giver pictures share one alpha file.
constexpr MapIconFiles kMapIconFiles[Level::kMapIconCount] = {
    {"IMAGES/charactericon.png", "IMAGES/charactericona.png"},
    {"IMAGES/neutralicon.png", "IMAGES/charactericona.png"},
    {"IMAGES/portalicon.png", "IMAGES/portalicona.png"},
    {"IMAGES/ascendicon.png", "IMAGES/ascendicona.png"},
    {"IMAGES/descendicon.png", "IMAGES/descendicona.png"},
    {"IMAGES/questgivericon.png", "IMAGES/charactericona.png"},
    {"IMAGES/questgiverdoneicon.png", "IMAGES/charactericona.png"},
};

// Turns clip x and y from -1..1 into 0..1 with y flipped, plus half a texel of a 256-texel map
// (0.5 / 256 = 0.001953125). So x = -1 gives 0.001953 and x = 1 gives 1.001953. The offsets sit in
// the translation row and are scaled by w, so they survive the perspective divide; z passes
// through unchanged.
Matrix ProjectionBias()
{
    Matrix m;
    m.m[0][0] = 0.5f;
    m.m[1][1] = -0.5f;
    m.m[2][2] = 1.0f;
    m.m[3][0] = 0.501953125f;
    m.m[3][1] = 0.501953125f;
    m.m[3][3] = 1.0f;
    return m;
}
} // namespace

// These four are defined here because the header only declares TextLabel and BoundingBox, and a
// unique_ptr needs the full type to destroy its object.
WorldText::WorldText() = default;
WorldText::~WorldText() = default;
ArrowTrail::ArrowTrail() = default;
ArrowTrail::~ArrowTrail() = default;

// Only sizes and art are settled here; the depth stays 0 and no grid exists until generation. A
// null cache is allowed: the ids then stay 0 and both sprites are still made, from id 0.
Level::Level(const GameServices& servicesIn, int32_t difficultyIn, const std::string& stylePath)
    : services(servicesIn), difficulty(difficultyIn)
{
    RefManager* cache = services.cache;
    GraphicsDevice* device = services.device;

    if (stylePath.empty())
    {
        grids.cellSize = kNoStyleCellSize;
    }
    else
    {
        geometry.style = std::make_unique<LevelStyle>(device, cache, stylePath);
        // Numbers no level of the style's size can hold would stop the game in its generation or its walks:
        // the file is refused whole, and the level is dressed by a style read from nothing.
        const std::vector<std::string> problems = geometry.style->ValueProblems();
        // Only the first problem is logged. The list outlives the refused style because the sizing
        // message further down depends on it.
        if (!problems.empty())
        {
            LogLine(stylePath + ": " + problems.front() + "; the style is refused");
            geometry.style = std::make_unique<LevelStyle>(device, cache, "");
        }
        // A cell narrower than one movement cell, or a level without a step height, would divide by 0 and
        // size the grids from nothing; such a style plays with the sizes of a level without one.
        if (geometry.style->SizesALevel())
        {
            geometry.tileWidth = geometry.style->tileWidth;
            geometry.tileHeight = geometry.style->tileHeight;
            // A tile 8 wide with 4 cells gives movement cells of 2.0. The map cell is a quarter of
            // the tile whatever that count is, here also 2.0.
            grids.cellsPerTile = static_cast<uint32_t>(geometry.style->TilesPerCell());
            grids.cellSize = geometry.tileWidth / static_cast<float>(grids.cellsPerTile);
            grids.mapCellSize = geometry.tileWidth * 0.25f;
        }
        else
        {
            // Only the cell size changes here. Tile width and height keep their initial 8 and 10,
            // and cellsPerTile stays 0.
            grids.cellSize = kNoStyleCellSize;
            // A refused style has already logged its reason, so this line is written only when no
            // problem was listed.
            if (problems.empty())
                LogLine(stylePath + ": TILEWIDTH or TILEHEIGHT cannot size a level; the level uses 8 by 10");
        }
    }

    if (cache)
    {
        render.arrowTrailMesh =
            cache->AddStaticMesh(device, "EFFECTS/arrowtrail.mdl", "", true, false, false);
        render.arrowTrailMaterial =
            cache->AddMaterial(device, "", "", "EFFECTS/arrowtrail.png", "", "", false, true);
        for (int32_t i = 0; i < kMapIconCount; ++i)
            render.mapIcons[static_cast<size_t>(i)] =
                cache->AddTexture(device, kMapIconFiles[i].picture, kMapIconFiles[i].alpha, false, true);
    }
    // Must follow the loading loop, since the sprite takes the first icon's id when it is built.
    render.mapIconSprite =
        std::make_unique<UiImage>(device, FromId<Material>(render.mapIcons[0]), 8.0f, 8.0f, 24.0f, 16.0f,
                                  0.0f, 0.0f, 1.0f, 1.0f, 1, kMapScreenWidth, kMapScreenHeight);
    if (cache)
    {
        render.torchLightMaterial =
            cache->AddMaterial(device, "IMAGES//torchlight.png", "", "", "", "", false, false);
        render.redLightTexture =
            cache->AddColorKeyedTexture(device, "IMAGES//redlight.png", true, kArtColourKey, false, true);
        render.redShadowTexture =
            cache->AddColorKeyedTexture(device, "IMAGES//redshadow.png", true, kArtColourKey, false, true);
        render.shadowFadeTexture =
            cache->AddTexture(device, "IMAGES//shadowfade.png", "IMAGES//shadowfadea.png", false, true);
    }
    render.torchSprite =
        std::make_unique<UiImage>(device, FromId<Material>(render.torchLightMaterial), 128.0f, 128.0f, 1.0f,
                                  1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, kTorchScreenSize, kTorchScreenSize);
    render.projectionBias = ProjectionBias();
}

// The order matters: lists that only point go first, then the contents, and the grids, maze and
// collision world last, so that a destructor calling back into the level still finds them.
Level::~Level()
{
    grids.visibleCells.clear();
    contents.itemsInView.UnlinkAll();
    contents.charactersInView.UnlinkAll();
    render.mapIconSprite.reset();

    // Texts hold plain pointers to characters, and spell instances can name a caster and a target,
    // so both go before the characters.
    contents.worldTexts.Clear();
    ClearSpellInstances();
    contents.trails.Clear();
    contents.characters.Clear();
    contents.items.Clear();
    // Runs after the lists are cleared, to take whatever those destructors deferred while the
    // cache references and grids still exist.
    DestroyDeferred();

    if (RefManager* cache = services.cache)
    {
        cache->ReleaseStaticMesh(render.arrowTrailMesh);
        for (const ResourceId id :
             {render.arrowTrailMaterial, render.torchLightMaterial, render.redLightTexture,
              render.redShadowTexture, render.shadowFadeTexture})
            cache->ReleaseTexture(id);
        for (const ResourceId id : render.mapIcons)
            cache->ReleaseTexture(id);
    }
    render.torchSprite.reset();

    geometry.props.clear();
    geometry.visibleProps.clear();

    if (RefManager* cache = services.cache)
    {
        cache->ReleaseScene(town.townScene);
        cache->ReleaseCollisionModel(IdOf(town.townCollision));
    }
    town.townScene = 0;
    // From here IsTown answers false.
    town.townCollision = nullptr;
    // The mesh is built from plain pointers to the maze and the style (MeshInput), so it goes
    // before either of them.
    geometry.dungeonMesh.reset();

    grids.blockedGrid.clear();
    grids.occupancyGrid.clear();
    grids.exploredMap.reset();

    geometry.maze.reset();
    geometry.style.reset();
    geometry.propTree.reset();
    geometry.collision.reset();
}

// A frame of exactly 0 changes nothing, the emitters included. Characters are left to
// UpdateCharacters, which also needs the hero's position.
void Level::Update(float dt)
{
    if (dt == 0.0f)
        return;
    UpdateDungeonMesh(dt);
    UpdateProps(dt);
    // The torch's phase runs at a new random speed each frame, 2 to 5 radians a second: a 0.02 s
    // frame adds 0.04 to 0.1. In about 3 frames of 10 it also jumps by up to 0.2 either way, which
    // breaks the regular rhythm.
    render.flickerPhase += dt * RandomFloat(2.0f, 5.0f);
    if (RandomFloat(0.0f, 10.0f) > 7.0f)
        render.flickerPhase += RandomFloat(-0.2f, 0.2f);
    // A long frame can carry the phase past several turns; fmod brings it back in one step.
    if (render.flickerPhase >= kTwoPi)
        render.flickerPhase = std::fmod(render.flickerPhase, kTwoPi);
    UpdateItems(dt);
    UpdateTrails(dt);
    UpdateSpellInstances(dt);
    UpdateEmitters();
}

// No time is passed on, so each marker emits once per call, however long the frame was.
void Level::UpdateEmitters()
{
    if (!services.particles)
        return;
    // The shortest list sets the count, so lists of unequal length are never read past their end.
    const size_t count =
        std::min({town.emitterPositions.size(), town.emitterTransforms.size(), town.emitterTypes.size()});
    for (size_t i = 0; i < count; ++i)
    {
        // Works on a copy: the marker's position replaces whatever translation the stored matrix
        // has, and the stored one stays as it was.
        Matrix transform = town.emitterTransforms[i];
        transform.m[3][0] = town.emitterPositions[i].x;
        transform.m[3][1] = town.emitterPositions[i].y;
        transform.m[3][2] = town.emitterPositions[i].z;
        services.particles->EmitAtTransform(town.emitterTypes[i], transform, Vec3{}, 1.0f);
    }
}

// There is one slot, not a queue: a second message before the first is acknowledged replaces it.
// Both kinds of question write the same messageText, so the newest post decides the text for
// whatever is pending.
void Level::PostMessage(const std::string& text)
{
    prompts.messageText = text;
    prompts.messagePending = true;
}

void Level::PostQuestion(const std::string& text, const std::string& accept, const std::string& decline)
{
    prompts.messageText = text;
    prompts.acceptLabel = accept;
    prompts.declineLabel = decline;
    prompts.questionPending = true;
}

// The position is kept apart from the text so that it is still there when the answer comes; a
// later placement question overwrites it.
void Level::PostPlacementQuestion(const std::string& text, const Vec3& position, const std::string& accept,
                                  const std::string& decline)
{
    prompts.messageText = text;
    prompts.acceptLabel = accept;
    prompts.declineLabel = decline;
    prompts.placementPosition = position;
    prompts.placementQuestionPending = true;
}

// Unlike messages, tips wait in line and are taken oldest first.
void Level::QueueTip(const std::string& text)
{
    prompts.tipQueue.push_back(text);
    prompts.tipPending = true;
}

// Keeps tipPending true exactly while tips remain: with two queued, the first call leaves it set
// and the second clears it. On an empty queue nothing is removed.
void Level::PopTip()
{
    if (!prompts.tipQueue.empty())
        prompts.tipQueue.pop_front();
    if (prompts.tipQueue.empty())
        prompts.tipPending = false;
}

// Only the flag falls, here and in the two below; the text and labels stay until the next post
// overwrites them.
void Level::AcknowledgeMessage()
{
    prompts.messagePending = false;
}

void Level::AcknowledgeQuestion()
{
    prompts.questionPending = false;
}

void Level::AcknowledgePlacementQuestion()
{
    prompts.placementQuestionPending = false;
}

// The prompt follows the target, not the current depth: 0 is the town, anything else the dungeon.
// The portal flag tells this journey from one by stairs, which clears it.
void Level::RequestPortalTravel(int32_t target)
{
    travel.travelPrompt = target != 0 ? "Return to the dungeon?" : "Return to town?";
    travel.targetDepth = target;
    travel.travelByPortal = true;
}

// A negative step goes up, any other goes down. From depth 1, step -1 asks "Return to town?" with
// target 0; from depth 3, step 1 asks to descend with target 4.
void Level::ConfirmTravelText(int32_t step, bool immediate)
{
    travel.travelImmediately = immediate;
    // There is nothing above the town: the step becomes 0, the target equals the depth, and so no
    // travel is pending.
    if (step < 0 && depth < 1)
        step = 0;
    travel.travelByPortal = false;
    if (step < 0)
        travel.travelPrompt = depth == 1 ? "Return to town?" : "Ascend the stairs?";
    else
        travel.travelPrompt = depth == 0 ? "Enter the dungeon?" : "Descend deeper into the dungeon?";
    // At the deepest depth the stairs down ask nothing: the target is the depth itself.
    const int64_t target = int64_t{depth} + step;
    // The sum is made in 64 bits so that no step can overflow it, then held to the range: 32000 +
    // 1 gives 32000, and 3 - 5 gives 0.
    travel.targetDepth = static_cast<int32_t>(std::clamp<int64_t>(target, 0, kDeepestDepth));
}

void Level::ClearWorldTexts()
{
    contents.worldTexts.Clear();
}

void Level::DumpMaze() const
{
    if (geometry.maze)
        geometry.maze->WriteDebugText(ProgramDirectory() + "//maze.txt");
}

// All tiles start free and unoccupied, and old counts are lost, so this has to come before anyone
// is placed; RebuildBlockedGrid fills in the walls afterwards.
void Level::AllocateTileGrids(uint32_t width, uint32_t height)
{
    grids.gridWidth = width;
    grids.gridHeight = height;
    // Widened before the multiplication, so a large grid does not wrap in 32 bits.
    const size_t cells = static_cast<size_t>(width) * height;
    grids.blockedGrid.assign(cells, 0);
    grids.occupancyGrid.assign(cells, 0);
}

// The explored map is created for the current depth, so the depth must be set first. Any earlier
// map is destroyed with what it had recorded.
void Level::AllocateExploredMap(uint32_t width, uint32_t height)
{
    grids.mapWidth = width;
    grids.mapHeight = height;
    // VisitedLevel takes signed sizes; the limit keeps a huge unsigned value from turning
    // negative.
    grids.exploredMap =
        std::make_unique<VisitedLevel>(depth, static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX)),
                                       static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX)));
    grids.visibleCells.assign(static_cast<size_t>(width) * height, 0);
}

void Level::DestroyDeferred()
{
    // Destroying may delete more (a character's items, say); whatever lands here meanwhile goes too.
    while (!deferredCharacters_.empty() || !deferredItems_.empty())
    {
        // The swap empties the member lists before anything is destroyed, so a destructor that
        // defers more appends to them and not to a vector being torn down. Both batches end with
        // each round, items before characters, and the loop stops after a round that adds nothing.
        std::vector<std::unique_ptr<Character>> characterBatch;
        std::vector<std::unique_ptr<Item>> itemBatch;
        characterBatch.swap(deferredCharacters_);
        itemBatch.swap(deferredItems_);
    }
}
