#pragma once

// One place the hero can be: the town (depth 0) or one dungeon depth. The game object owns one level at a
// time and replaces it on every level entry; generation fills it right after construction.
//
// Ownership: the level owns its style, maze, dungeon mesh, collision world, props and prop tree, its tile
// grids and explored map, and every character, item, spell instance, arrow trail and world text in its lists;
// the two view lists and `visibleProps` only point. The town scene, the town collision model and every
// texture, material and mesh it loads are cache references it gives back at teardown. The services bundle is
// the owner's and outlives the level.
//
// Lists: new elements go to the head, so every pass meets the newest first. An element removed or deleted
// while a pass walks its list (by the update of another element) is out of the list, the occupancy grid and
// every reference at once; a deleted one is destroyed when the outermost pass ends, so nothing a pass still
// holds is ever freed under it.
//
// Grids are arrays of columns: column x holds y = 0 .. height - 1 (index x * height + y). The level reports
// nothing itself: queries without an answer give their documented fallback, and every search ends.
//
// Bodies by what they serve: Level.cpp (record, construction, teardown, update, posts, travel),
// LevelLists.cpp (characters and items), LevelGrids.cpp (tile grids, occupancy, explored map),
// LevelQueries.cpp (collision, floor, sight and picking), LevelPlacement.cpp (free positions), LevelTexts.cpp
// (world texts and trails), LevelSpawnTables.cpp (spawn tables), LevelMerchants.cpp (merchants and their
// stock), LevelTownFolk.cpp (the town's people), QuestGenerator.cpp (the quests of the town's quest givers),
// LevelPopulation.cpp (monsters, loot and visitors), LevelSpellInstances.cpp (spell
// instances), LevelGeneration.cpp (generation, wall pieces, arrival), LevelSetUp.cpp (markers, props,
// sounds, portal removal), LevelRender.cpp (the frame's world), LevelDraw.cpp (the frame's other passes),
// LevelMap.cpp (the map).

#include "app/CacheList.h"
#include "app/PointerList.h"
#include "app/WeightedTable.h"
#include "characters/Character.h"
#include "data/GameServices.h"
#include "data/LevelServices.h"
#include "data/SpellSfx.h"
#include "engine/scene/CollisionTree.h"
#include "platform/core/Math.h"
#include "world/dungeon/DungeonMeshInput.h"
#include "world/level/SpellInstanceList.h"
#include "world/maze/Maze.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class Camera;
class DeviceTexture;
class CollisionModel;
class DungeonMesh;
class DungeonProp;
class Item;
class ItemTemplate;
class LevelCollision;
class LevelStyle;
class Material;
class ProgressScreen;
class SceneLighting;
class SpellInstance;
class SpellTemplate;
class TextLabel;
class UiImage;
class VisitedLevel;
struct BoundingBox;
struct Frustum;

// The bodies of these two live with the classes they free, once those exist.
struct DungeonMeshDeleter
{
    void operator()(DungeonMesh* mesh) const;
};
struct DungeonPropDeleter
{
    void operator()(DungeonProp* prop) const;
};

// A text at a world point that rises and fades once the interface takes it over.
struct WorldText
{
    // Once shown, alpha falls by 300 x fadeRate a second.
    float fadeRate = 1.0f;
    Vec3 position;
    std::string text;
    bool highlighted = false;
    // Drawn with the interface's second font.
    bool largeFont = false;
    float scale = 1.0f;
    float alpha = 255.0f;
    // Made by the interface when it takes the text; none while queued.
    std::unique_ptr<TextLabel> label;
    // The characters the text is about, as the caller named them; references only.
    Character* subject = nullptr;
    Character* subjectOwner = nullptr;

    WorldText();
    ~WorldText();
};

// A streak from an archer to where the arrow went, fading out in 0.85 s.
struct ArrowTrail
{
    // Horizontal distance from the start to the end point.
    float length = 0.0f;
    float alpha = 255.0f;
    Matrix world = MatrixIdentity();
    // (-1, -1, -1)-(1, 1, length + 1) along the shot from its start.
    std::unique_ptr<BoundingBox> bounds;

    ArrowTrail();
    ~ArrowTrail();
};

// The homing step of a spell instance: turns the world matrix about y toward the horizontal direction by
// |delta| x turnFactor degrees a second, at most 520 and never past the direction, then puts its translation
// at the position.
void SteerToward(Matrix& world, const Vec3& position, float turnFactor, const Vec3& direction, float dt);

class Level : public LevelServices, public DungeonFogSource
{
  public:
    // The screen sizes the level's sprites are laid out on.
    static constexpr unsigned kMapScreenWidth = 1024;
    static constexpr unsigned kMapScreenHeight = 768;
    static constexpr unsigned kTorchScreenSize = 256;
    static constexpr int32_t kMapIconCount = 7;
    static constexpr float kNoStyleTileWidth = 8.0f;
    static constexpr float kNoStyleTileHeight = 10.0f;
    static constexpr float kNoStyleCellSize = 1.2f;

    // What the level is built of: its style and maze, the dungeon's mesh, the collision world and the props.
    struct Geometry
    {
        std::unique_ptr<LevelStyle> style;
        std::unique_ptr<Maze> maze;
        std::unique_ptr<DungeonMesh, DungeonMeshDeleter> dungeonMesh;
        std::unique_ptr<LevelCollision> collision;
        float tileWidth = kNoStyleTileWidth;
        float tileHeight = kNoStyleTileHeight;
        // Its items are indexes into `props`.
        std::unique_ptr<Quadtree> propTree;
        std::vector<std::unique_ptr<DungeonProp, DungeonPropDeleter>> props;
        std::vector<DungeonProp*> visibleProps;
    };

    // Everything that lives in the level, and the two lists of what the last frame saw.
    struct Contents
    {
        PointerList<Character> characters;
        PointerList<Item> items;
        PointerList<Item> itemsInView;
        PointerList<Character> charactersInView;
        PointerList<ArrowTrail> trails;
        PointerList<WorldText> worldTexts;
        SpellInstanceList spellInstances;
    };

    // The movement tiles (what blocks them, who stands on them), the explored map and the cells in view.
    struct Grids
    {
        // The movement cell of the two tile grids.
        float cellSize = 16.0f;
        // The cell of the explored map and the visible cells.
        float mapCellSize = 16.0f;
        uint32_t gridWidth = 0;
        uint32_t gridHeight = 0;
        uint32_t mapWidth = 0;
        uint32_t mapHeight = 0;
        uint32_t cellsPerTile = 0;
        // Non-zero: the tile cannot be entered.
        std::vector<uint16_t> blockedGrid;
        // Creatures and collideable items standing on each tile. A removal is never held at 0: a count
        // below 0 still reads as a free tile.
        std::vector<int16_t> occupancyGrid;
        std::unique_ptr<VisitedLevel> exploredMap;
        std::vector<uint8_t> visibleCells;
        // Holds the explored cell of the last reveal.
        Vec3 lastRevealPosition{-999.0f, -999.0f, -999.0f};
        // 1 when the last RevealAround recomputed the visible cells, 0 when it stopped early.
        uint8_t revealChanged = 0;
    };

    // The town's scene and what its markers set up.
    struct Town
    {
        ResourceId townScene = 0;
        // The town test of every query; its box is the town's extent.
        CollisionModel* townCollision = nullptr;
        // The START marker, where a new hero begins.
        Vec3 startPosition;
        // The marker particle emitters, three lists of one length.
        std::vector<Vec3> emitterPositions;
        std::vector<Matrix> emitterTransforms;
        std::vector<int32_t> emitterTypes;
    };

    // The tip, message and questions waiting for the interface, and what they show.
    struct Prompts
    {
        bool tipPending = false;
        bool messagePending = false;
        bool questionPending = false;
        bool placementQuestionPending = false;
        Vec3 placementPosition;
        std::deque<std::string> tipQueue;
        std::string messageText;
        std::string acceptLabel;
        std::string declineLabel;
    };

    // The travel asked for and its question.
    struct Travel
    {
        // Differs from depth exactly while a travel question is pending.
        int32_t targetDepth = 0;
        bool travelImmediately = false;
        bool travelByPortal = false;
        std::string travelPrompt;
    };

    // What monsters, loot, containers, rewards and merchants' stock are drawn from, for the hero's level.
    struct SpawnTables
    {
        WeightedTable potionTable;
        WeightedTable containerTable;
        WeightedTable chestTable;
        WeightedTable monsterTable;
        WeightedTable deepMonsterTable;
        WeightedTable questRewardTable;
        WeightedTable lootTable;
        WeightedTable deepLootTable;
        WeightedTable deepWeaponTable;
        WeightedTable weaponTable;
        WeightedTable fixtureTable;
        WeightedTable armorTable;
        WeightedTable shieldTable;
        WeightedTable deepShieldTable;
        WeightedTable fishTable;
        WeightedTable jewelTable;
        WeightedTable gemTable;
        WeightedTable gemStockTable;
    };

    // The art the level's own passes draw with (the torch, the named monsters' glow, trails, map icons) and
    // how they draw.
    struct RenderResources
    {
        bool torchLit = true;
        // Projected coordinates to the texels of a 256-texel light texture.
        Matrix projectionBias;
        ResourceId torchLightMaterial = 0;
        ResourceId redLightTexture = 0;
        ResourceId redShadowTexture = 0;
        ResourceId shadowFadeTexture = 0;
        // Radians in [0, 2 pi).
        float flickerPhase = 0.0f;
        std::unique_ptr<UiImage> torchSprite;
        ResourceId arrowTrailMesh = 0;
        ResourceId arrowTrailMaterial = 0;
        std::unique_ptr<UiImage> mapIconSprite;
        // Character, neutral, portal, ascend, descend, quest giver, quest giver done.
        std::array<ResourceId, kMapIconCount> mapIcons{};
        // 1: creatures are not drawn; 6: the dungeon mesh's extra pass is skipped.
        int32_t renderMode = 0;
    };

    // What the last frame drew and what the level has done, for the statistics display and the checks.
    struct Counters
    {
        int32_t propsDrawn = 0;
        int32_t charactersDrawn = 0;
        int32_t itemsDrawn = 0;
        std::string statisticsText;
        // How many times the level has gained its visitors (AddVisitors) since it was made.
        int32_t visitorCalls = 0;
    };

    // Binds the level to the game's services and reads its style (none for an empty path); loads the level's
    // own art through the cache. A style too small to hold one movement cell, or without a step height, gives
    // the values of a level without a style.
    Level(const GameServices& services, int32_t difficulty, const std::string& stylePath);
    ~Level() override;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Record, update, posts and travel (Level.cpp).
    void Update(float dt);
    void PostMessage(const std::string& text);
    void PostQuestion(const std::string& text, const std::string& accept, const std::string& decline);
    void PostPlacementQuestion(const std::string& text, const Vec3& position, const std::string& accept,
                               const std::string& decline);
    void QueueTip(const std::string& text);
    void PopTip();
    void AcknowledgeMessage();
    void AcknowledgeQuestion();
    void AcknowledgePlacementQuestion();
    // Called with the current depth it withdraws the travel.
    void RequestPortalTravel(int32_t target);
    void ConfirmTravelText(int32_t step, bool immediate);
    void ClearWorldTexts();
    // The program folder followed by "//maze.txt"; nothing in the town.
    void DumpMaze() const;
    // Generation's sizing of the grids: the two tile grids (cleared), and in a dungeon the explored map and
    // the visible cells (cleared) of its depth.
    void AllocateTileGrids(uint32_t width, uint32_t height);
    void AllocateExploredMap(uint32_t width, uint32_t height);
    void UpdateEmitters();

    // Characters and items (LevelLists.cpp). Create and Add return what they handled; Remove hands the
    // element back (null when it is not in the level), Delete ends it.
    Character* CreateCharacter(const MonsterTemplate& source, const Vec3& position) override;
    Character* AddCharacter(std::unique_ptr<Character> character, const Vec3& position);
    Item* CreateItem(const ItemTemplate& source, const Vec3& position);
    Item* CreateGold(int32_t amount, const Vec3& position) override;
    Item* AddItem(std::unique_ptr<Item> item, const Vec3& position) override;
    std::unique_ptr<Character> RemoveCharacter(Character* character);
    void DeleteCharacter(Character* character);
    std::unique_ptr<Item> RemoveItem(Item* item);
    void DeleteItem(Item* item);
    void ForgetCharacter(Character* character);
    bool ContainsCharacter(const Character* character) const;
    bool ContainsItem(const Item* item) const;
    void NotifyDeath(Character* dead);
    void FinishAllDying();
    void UpdateCharacters(const Vec3& heroPosition, float dt);
    void AnimateCharacters(float dt);
    void UpdateItems(float dt);
    void UpdateTints(const Vec3& lightPosition, float dt, float radius);
    // A merchant's stock order: larger item class, then taller, then larger type, then the greater name
    // (bytes, a prefix first) come first; equal keys are ordered neither way.
    static bool MerchantStockBefore(const Item* a, const Item* b);

    // Tile grids, occupancy and the explored map (LevelGrids.cpp). Points outside the grids are never free or
    // open and change nothing.
    float GridOriginX() const;
    float GridOriginZ() const;
    Vec3 CellCentre(int32_t cx, int32_t cz) const;
    // SOLID outside the maze and in the town.
    MazeCellKind CellKindAt(const Vec3& position) const;
    bool IsTileFree(const Vec3& position) const;
    bool IsTileOpen(const Vec3& position) const;
    void AddOccupant(const Vec3& position) override;
    // Stops at 0, so a tile with a creature on it never reads free.
    void RemoveOccupant(const Vec3& position) override;
    void ClearOccupancy();
    void RebuildBlockedGrid();
    bool IsExplored(int32_t ex, int32_t ez) const override;
    void MarkExplored(const Vec3& position, uint8_t value);
    // The last column and row are never written.
    void SetVisibility(int32_t ex, int32_t ez, uint8_t value);
    void ClearVisibility();
    float FogAt(int32_t ex, int32_t ez) const override;
    void RevealAround(const Vec3& heroPosition);
    void RevealAll();
    void RefreshExploredDisplay();
    float WaterHeightAt(const Vec3& position) const;
    Vec3 EntryPosition();
    // What the dungeon's mesh is built and drawn from: the maze, the style, the tile width and this level's
    // fog.
    DungeonMeshInput MeshInput() const
    {
        return {geometry.maze.get(), geometry.style.get(), geometry.tileWidth, this};
    }
    int32_t CornerMask0(int32_t cx, int32_t cz) const;
    int32_t CornerMask1(int32_t cx, int32_t cz) const;
    int32_t CornerMask2(int32_t cx, int32_t cz) const;
    int32_t CornerMask3(int32_t cx, int32_t cz) const;
    float GetCellSize() const override { return grids.cellSize; }
    void GetGridBounds(Vec3& minimum, Vec3& maximum) const override;

    // Collision, floor, sight and picking (LevelQueries.cpp). Every hit query keeps the nearest hit, an
    // earlier candidate winning a tie; characters come before items and both before the geometry. Material
    // tags: kCharacter for a character, kItem for an item, the triangle's surface id for the geometry. After
    // a geometry hit, material and colour describe the geometry even when an object was nearer.
    bool IntersectObjectsSegment(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal,
                                 int32_t& material, Character*& character);
    bool IntersectCharactersSegment(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal,
                                    int32_t& material, Character*& character);
    bool IntersectObjectsSweptSphere(const Vec3& start, const Vec3& end, float radius, Vec3& centre,
                                     Vec3& point, Vec3& normal, int32_t& material, Character*& character);
    void GatherCollisionCandidates(const Vec3& minimum, const Vec3& maximum);
    bool SegmentTest(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal, int32_t& material,
                     Vec3& colour, Character*& character, bool withObjects);
    bool SweptSphereTest(const Vec3& start, const Vec3& end, float radius, Vec3& centre, Vec3& point,
                         Vec3& normal, int32_t& material, Vec3& colour, Character*& character,
                         bool withObjects);
    bool Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal, int32_t& material,
                 Vec3& colour, Character*& character, bool withObjects);
    // The geometry only: items settling on the floor never land on themselves or on a creature.
    bool Raycast(const Vec3& start, const Vec3& end, Vec3& hitPoint, Vec3& normal, int32_t& hitCode) override;
    bool IsLineClear(const Vec3& from, const Vec3& to);
    float FloorHeightAt(float x, float z) override;
    float FloorHeightAtPoint(const Vec3& point);
    Vec3 FloorNormalAt(const Vec3& point);
    float SampleOffsetX(float x, float z) const;
    float SampleOffsetZ(float x, float z) const;
    float SampleOffsetX(const Vec3& point) const { return SampleOffsetX(point.x, point.z); }
    float SampleOffsetZ(const Vec3& point) const { return SampleOffsetZ(point.x, point.z); }
    Item* FindBreakableInView(const Matrix& viewer, float maxAngle, float maxDistance) override;
    Character* FindVisibleCharacter(const Matrix& viewer, Alignment alignment, float nearRadius,
                                    float maxAngle, float maxDistance);
    void CollectItemsOnScreen(const Matrix& view, const Matrix& projection);
    void CollectCharactersOnScreen(const Matrix& view, const Matrix& projection);
    Item* ItemUnderCursor(const Matrix& view, const Matrix& projection, float cursorX, float cursorY) const;
    Character* CharacterUnderCursor(const Matrix& view, const Matrix& projection, float cursorX,
                                    float cursorY, const Character* excluded) const;

    // Free positions (LevelPlacement.cpp). Every search returns a point at y = 0 and ends.
    // The level's extent on the ground (y 0): the town's box, the maze, or else the tile grid; and whether a
    // point's x and z lie within it.
    void GetExtent(Vec3& low, Vec3& high) const;
    bool Contains(const Vec3& point) const;
    Vec3 FindRandomFreePosition() override;
    Vec3 FindFreePositionNear(const Vec3& centre, float radius) override;
    Vec3 FindClearSpotNear(const Vec3& centre, float minDistance, float maxDistance);
    Vec3 RandomOpenPointNear(const Vec3& centre, float halfSize) override;
    Vec3 FindWallSpot();
    Vec3 FindRoomInteriorSpot();
    bool IsStraightPathFree(const Vec3& from, const Vec3& to) const;
    void HideItemInContainer(std::unique_ptr<Item> item);

    // World texts and arrow trails (LevelTexts.cpp).
    WorldText* AddWorldText(Character* subject, Character* subjectOwner, const Vec3& position,
                            const std::string& text, float scale, bool highlighted, float fadeRate,
                            bool largeFont);
    // Traps and the game data's other notices: scale 0.75, plain, fade rate 1.0, the normal font.
    void AddWorldText(const std::string& text, const Vec3& position) override;
    ArrowTrail* AddArrowTrail(const Vec3& from, const Vec3& to);
    void UpdateTrails(float dt);

    // Spawn tables (LevelSpawnTables.cpp), for the hero's character level.
    void BuildSpawnTables(int32_t heroLevel);

    // Town folk (LevelMerchants.cpp) and the quests they offer (QuestGenerator.cpp); both draw from the spawn
    // tables, so those are built first. A merchant of the kind (MerchantKinds) at the point, in the level's
    // character list, carrying a fresh stock for the merchant level: the hero's level in the town, the depth
    // in a dungeon.
    Character* CreateMerchant(const MonsterTemplate& source, const Vec3& position, int32_t kind,
                              int32_t merchantLevel);
    // The quest a town quest giver offers a hero whose deepest visited depth is `deepest` (0 before the
    // first descent); null when the monster templates give it nothing to hunt.
    std::unique_ptr<Quest> CreateQuestForGiver(const std::string& giverName, int32_t deepest);
    // The town's merchants, quest givers and master quest giver from the scene's markers (LevelTownFolk.cpp),
    // for the hero (null: a level-1 hero without quests or snapshots); nothing without a town scene. A stash
    // already in the level is not made again, and a giver whose quest the hero carries offers nothing.
    void PlaceTownNPCs(const Character* hero);

    // Population of a dungeon level on its first visit, after the spawn tables (LevelPopulation.cpp); none
    // in the town. A new monster's level about the depth, then its gear; its gold, loot and equipment; the
    // minions its template lists around it, which never drop anything (answers how many were made); and on
    // entry the wandering merchants and the monsters that bring the level up to its count.
    void Populate();
    void ScaleMonster(const MonsterTemplate& source, Character& monster, bool boss);
    void OutfitMonster(const MonsterTemplate& source, Character& monster);
    int32_t SpawnMinions(const MonsterTemplate& source, Character& leader);
    void AddVisitors();

    // Generation (LevelGeneration.cpp), once, right after construction: the town at depth 0, else the
    // dungeon of that depth from the seed and the style. The loading screen (null for none) shows the
    // progress of each step.
    void Generate(ProgressScreen* loading, int32_t seed, int32_t depth);
    // Where the hero arrives from below: beside the dungeon entrance, or beside the first stairs down with a
    // passable neighbour; a free position otherwise.
    Vec3 ArrivalPosition();
    // Every collideable prop not yet in the collision world adds its mesh there (surface 1000).
    void BuildLights();

    // Set-up from markers (LevelSetUp.cpp): the town's markers, or the maze's props and fishing holes.
    void ApplyMarkers();
    void AddPlacedProp(const PropPlacement& placement, Vec3 position);
    // The town's PARTICLE and GLOW markers.
    void AddMarkerEffects();
    // The maze's water sounds, then the town's SOUND markers.
    void AddAmbientSounds();
    // The portal objects and the portal effects, before a portal is put down anew.
    void RemovePortal();

    // Drawing (LevelRender.cpp): the world of one frame, then the characters, effects and interface the
    // game object draws after it; the props' shadows and light decals go into the overhead pass's targets
    // before it. Either target may be null. fogFollows: the frame's fog pass (DrawMeshOverlay) comes after
    // everything else of the world, as the game object draws it; what the fog will cover whole is then
    // left unshaded or undrawn.
    void Render(const Vec3& heroPosition, SceneLighting* lighting, const Matrix& view, const Camera* camera,
                const Matrix& lightView, Material* shadowTarget, Material* lightTarget,
                bool fogFollows = false);
    void DrawProps(const Vec3& heroPosition, SceneLighting* lighting, const Matrix& view,
                   const Camera* camera);
    void DrawPropShadows(const Matrix& lightView, const Frustum& lightFrustum);
    void DrawPropLights(const Matrix& lightView, const Camera* camera);
    // A dungeon's own figures for the frames-per-second display, into statisticsText.
    void BuildStatisticsText(const Vec3& heroPosition);
    // The explored geometry and the icons of the map (LevelMap.cpp); the hero shows no icon.
    void DrawMap(const Matrix& mapTransform, const Character* hero);
    // The passes the game object's frame calls one by one (LevelDraw.cpp). Each leaves the device's states
    // as the next pass expects them. A null camera or frustum culls nothing.
    // The town scene's blended parts, after the characters.
    void DrawTownScene(const Matrix& view, const Camera* camera);
    // The world without its effects, for the blurred copy.
    void DrawOffscreenWorld(const Matrix& view);
    // The fog over the dungeon; never in the town or with renderMode 6.
    void DrawMeshOverlay(const Matrix& view);
    // The patches or scene parts in view, before the map is drawn.
    void UpdateVisibility(const Camera* camera);
    // Nothing with renderMode 1; counts the characters drawn into charactersDrawn.
    void DrawCharacters(SceneLighting* lighting, const Matrix& view, const Camera* camera);
    // Additive, and only where the creature is hidden behind geometry.
    void DrawAlignmentRings(SceneLighting* lighting, const Matrix& view, const Camera* camera);
    void DrawCharacterShadows(const Matrix& shadow, const Frustum* frustum);
    // Counts the items drawn into itemsDrawn.
    void DrawItems(SceneLighting* lighting, const Matrix& view, const Camera* camera);
    void DrawItemShadows(const Matrix& shadow, const Camera* camera);
    // The decals of the overhead pass's light and shadow maps: the flickering torch, the lights items and
    // creatures carry, the red glow and shadow of named monsters, and the town's daylight.
    void DrawTorchGlow();
    void DrawItemLights(const Matrix& projection);
    void DrawCharacterLights(const Matrix& projection);
    void DrawNamedShadows(const Matrix& projection);
    void DrawDaylight();
    // The props that receive light (the structural ones) once more under the projected target; orthographic
    // too when the card cannot project.
    void DrawPropsProjected(const Matrix& view, const Matrix& lightView, Material* target,
                            const Camera* camera, bool orthographic);
    // Additive effects; trails fade with their alpha when ALPHAFADE is on.
    void DrawTrails(const Matrix& view, const Camera* camera);
    void DrawSpellInstances(const Camera* camera, const Matrix& view);
    // The dungeon mesh's clock, and its fog and map redone from the explored map.
    void UpdateDungeonMesh(float dt);
    void RefreshDungeonMesh();

    // The props' frame: their states and the characters near the hero that open them.
    void CheckPropProximity(const Vec3& position);
    void UpdateProps(float dt);
    // Radians; 0 without a dungeon mesh.
    float WaterPhase() const;

    // Spell instances (LevelSpellInstances.cpp). A new instance goes to the head of the list; an exclusive
    // record first ends every running instance of its motion kind and model on the same target (two missing
    // targets are the same). The caster, the target and the spell may be null.
    SpellInstance* AddSpellInstance(const SpellSfx& visual, Character* caster, Character* target,
                                    const Vec3& from, const Vec3& to, float durationBonus,
                                    const SpellTemplate* spell);
    // The game data's call, without a spell; every character it names is one of the level's.
    void AddSpellInstance(const SpellSfx& visual, CharacterServices* caster, CharacterServices* target,
                          const Vec3& from, const Vec3& to, float durationBonus) override;
    // The healing light that follows a character for as long as its model plays: the hero sent on by force,
    // or revived where he fell.
    void AddHealingLight(Character& character);
    // Nothing in a frame of dt 0; otherwise every instance is updated, and those whose time is exactly 0 or
    // that are finished are deleted.
    void UpdateSpellInstances(float dt);
    void ClearSpellInstances();
    // Appends every character, alive or not, whose horizontal distance to the point is at most the radius.
    void CharactersInRadius(const Vec3& point, float radius, std::vector<Character*>& found);
    std::vector<CharacterServices*> CharactersInRadius(const Vec3& point, float radius) override;

    // The rest of the seam.
    const MonsterTemplateSet* GetMonsterTemplates() const override { return services.monsterTemplates; }
    const SpellDatabase* GetSpellDatabase() const override { return services.spellTemplates; }
    int32_t GetDepth() const override { return depth; }

    // The device, the cache, settings, particles, glows, sound emitters, databases, names and tips.
    const GameServices& services;
    int32_t depth = 0;
    int32_t difficulty = 0;
    static constexpr int32_t kRenderNoCreatures = 1;
    static constexpr int32_t kRenderNoMeshOverlay = 6;
    Geometry geometry;
    Contents contents;
    Grids grids;
    Town town;
    Prompts prompts;
    Travel travel;
    SpawnTables tables;
    RenderResources render;
    Counters counters;

  private:
    template <class T> using Node = typename PointerList<T>::Node;
    template <class T> using Walks = std::vector<Node<T>**>;

    // Walks the list from the head, the newest first. Elements taken out during the walk are never visited
    // after; deleted ones live until the outermost walk ends.
    template <class T, class Visit> void Walk(PointerList<T>& list, Walks<T>& walks, Visit visit);
    // Takes the node out of the list, moving any walk that was about to visit it on to the next one.
    template <class T> static void UnlinkNode(PointerList<T>& list, Walks<T>& walks, Node<T>* node);
    void DestroyDeferred();

    void ForgetCharacterInSpellInstances(const Character* character);
    // The spell instances that hold a portal open.
    void ErasePortalEffects();

    void GenerateTown(ProgressScreen* loading);
    void GenerateDungeon(ProgressScreen* loading, int32_t seed);
    void PlaceWallPieces();
    void ShowProgress(ProgressScreen* loading, float percent) const;
    // A named, identified object of the level (stairs, entrance, fishing hole) lying in the world.
    Item* AddLevelObject(const std::string& name, int32_t type, const Vec3& position, float halfWidth,
                         float height);
    void AddFireflies(const Vec3& position);
    // Files the prop in the prop tree and appends it to `props`.
    DungeonProp* AddProp(std::unique_ptr<DungeonProp, DungeonPropDeleter> prop);
    void ForgetItemEverywhere(Item* item);
    void DropFromViewLists(const Character* character);
    void DropFromViewLists(const Item* item);

    // The overhead pass's targets can be drawn into, and the shadow target is to be laid on the world.
    bool RenderTargetsUsable() const;
    bool ShadowsProjected(const Material* shadowTarget) const;
    // The 1 x 1 torch quad laid flat on the ground at (x, z), sized and turned about the upright.
    void DrawFlatDecal(DeviceTexture* texture, float width, float depthSize, float angle, float x, float z,
                       const Matrix& projection) const;
    float CreatureLightSize(const Character& character) const;
    // visibleProps becomes the props whose boxes meet the box in x and z.
    void CollectPropsInBox(const Vec3& minimum, const Vec3& maximum);

    bool IsTown() const { return town.townCollision != nullptr; }
    // The tile under a point: false outside the grid.
    bool TileOf(const Vec3& position, uint32_t& tx, uint32_t& tz) const;
    size_t TileIndex(uint32_t tx, uint32_t tz) const
    {
        return static_cast<size_t>(tx) * grids.gridHeight + tz;
    }
    size_t MapIndex(uint32_t ex, uint32_t ez) const { return static_cast<size_t>(ex) * grids.mapHeight + ez; }
    // The point's nine-point test, and in a dungeon the door test.
    bool IsSpotClear(const Vec3& point) const;
    bool PassesFivePoint(const Vec3& point) const;
    bool IsDoorFree(const Vec3& point) const;
    // A point of the level area, z drawn first.
    Vec3 RandomAreaPoint() const;
    // The level area's middle, the last word of the searches that draw until they succeed.
    Vec3 AreaCentre() const;
    using SpotTest = bool (Level::*)(const Vec3&) const;
    // The first tile centre, column by column, that passes the test; false when none does.
    bool ScanTiles(SpotTest accepts, Vec3& found) const;
    // Points of the level area until one passes; after 10,000 the first tile centre that does, else the
    // area's middle.
    Vec3 SearchArea(SpotTest accepts) const;
    bool IsWallSpot(const Vec3& point) const;
    bool IsRoomInteriorSpot(const Vec3& point) const;

    int32_t passDepth_ = 0;
    // Set while the spell instances are walked: instances ended then leave through the walk itself.
    bool walkingSpellInstances_ = false;
    Walks<Character> characterWalks_;
    Walks<Item> itemWalks_;
    std::vector<std::unique_ptr<Character>> deferredCharacters_;
    std::vector<std::unique_ptr<Item>> deferredItems_;
};
