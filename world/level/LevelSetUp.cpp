// What generation makes from the town scene's markers and from the maze's placements: the start, the dungeon
// entrance, fishing holes with their fireflies, props with their collision, the stairs objects of props,
// positional sounds, marker particles and glows; the props' steps of the level's update; and the removal of
// the portal objects before a portal is put down anew.
#include "world/level/Level.h"

#include "app/SoundEmitterList.h"
#include "app/StringUtils.h"
#include "app/TextFile.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/KeyLines.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Scene.h"
#include "platform/core/Log.h"
#include "world/dungeon/DungeonProp.h"
#include "world/dungeon/LevelCollision.h"
#include "world/level/MarkerSettings.h"
#include "world/style/LevelStyle.h"
#include "world/style/PropTemplate.h"

#include <utility>

namespace
{
// Turns the town scene's markers, or else the maze's placements, into props, clickable objects and
// effects. ApplyMarkers takes the town path whenever the scene resolves and returns before the
// maze is looked at. Both paths build through AddProp, AddLevelObject and AddFireflies, and
// AddProp also enters a prop in the tree that the drawing code searches. Particles, glows and
// sounds come from separate walks over the same markers, told apart by the start of their names.
// RemovePortal works the other way and clears portal items from the level's lists.
constexpr const char* kTownScene = "TOWN/town.scn";
constexpr const char* kFireflyModel = "SPELLS\\EFFECTS\\FIREFLY\\firefly.ams";

bool HasPrefix(const std::string& upperName, const char* word)
{
    // Searching backward from position 0 can match only at the start. The comparison is exact, so
    // callers upper-case the name first; "PROP12" then matches "PROP".
    return upperName.rfind(word, 0) == 0;
}

const Scene* TownSceneOf(ResourceId id)
{
    return FromId<Scene>(id);
}
} // namespace

void DungeonPropDeleter::operator()(DungeonProp* prop) const
{
    // The delete stands here, where DungeonProp is a complete type, because deleting through a
    // merely declared type would not run its destructor.
    delete prop;
}

void Level::UpdateProps(float dt)
{
    for (const auto& prop : geometry.props)
        prop->UpdateState(dt);
}

void Level::CheckPropProximity(const Vec3& position)
{
    for (const auto& prop : geometry.props)
        prop->CheckProximity(position);
}

DungeonProp* Level::AddProp(std::unique_ptr<DungeonProp, DungeonPropDeleter> prop)
{
    // The tree stores the index the prop is about to get, so the insert must come before the push
    // and geometry.props must not be reordered afterwards. The bounds are read at this moment, so
    // the prop needs its final transform before it is added. A prop without a box stays out of the
    // tree, and a search by box does not find it.
    if (geometry.propTree && prop->box)
        geometry.propTree->Root()->Insert(static_cast<uint32_t>(geometry.props.size()),
                                          prop->box->worldMinimum, prop->box->worldMaximum,
                                          geometry.propTree->MinimumSize());
    geometry.props.push_back(std::move(prop));
    // The pointer stays good when the vector grows, because only the owning pointers move and not
    // the props.
    return geometry.props.back().get();
}

Item* Level::AddLevelObject(const std::string& name, int32_t type, const Vec3& position, float halfWidth,
                            float height)
{
    // The box is centred on the position in x and z and rises from it by the height. A half width
    // of 0.3 tiles makes an object 0.6 tiles wide.
    std::unique_ptr<Item> object = Item::CreatePortal(
        services, name, position, {-halfWidth, 0.0f, -halfWidth}, {halfWidth, height, halfWidth}, type);
    object->SetInWorld(true);
    // Ownership leaves the smart pointer here, so from now on the item has to be removed through
    // the level, as RemovePortal does with DeleteItem.
    return contents.items.AddToFront(object.release());
}

void Level::AddFireflies(const Vec3& position)
{
    const SpellSfx fireflies(static_cast<int32_t>(SfxMotion::StationaryOwner), kFireflyModel, -1.0f, true,
                             0.0f, 0.0f, false, false);
    AddSpellInstance(fireflies, nullptr, nullptr, position, position, 0.0f);
}

void Level::ApplyMarkers()
{
    const float t = geometry.tileWidth;
    const float h = geometry.tileHeight;
    // The town scene decides the path: when it resolves, its markers are the only source and the
    // maze's placements are not used.
    if (const Scene* scene = TownSceneOf(town.townScene))
    {
        DataReadLog log(kTownScene);
        for (const auto& marker : scene->markers)
        {
            const std::string name = StringToUpper(marker->name);
            const Vec3& at = marker->position;
            if (HasPrefix(name, "START"))
            {
                // With several start markers the last one in the list wins.
                town.startPosition = at;
            }
            else if (HasPrefix(name, "DUNGEONENTRANCE"))
            {
                AddLevelObject("Descend Into Dungeon", static_cast<int32_t>(ItemType::StairsDown), at,
                               0.3f * t, h);
            }
            else if (HasPrefix(name, "FISHINGHOLE"))
            {
                AddLevelObject("Go Fishing!", static_cast<int32_t>(ItemType::FishingHole), at, 0.2f * t,
                               0.5f * h);
                AddFireflies(at);
            }
            else if (HasPrefix(name, "PROP"))
            {
                std::string model;
                std::string collisionPath;
                bool collideable = false;
                bool shadow = false;
                bool named = false;
                // The whole text is upper-cased, so the keys can be compared exactly, and the
                // values arrive in upper case too.
                for (const auto& [key, value] : MarkerSettings(StringToUpper(marker->dataText)))
                {
                    if (key == "PATH")
                    {
                        model = DataPathValue(key, value, &log);
                        named = true;
                    }
                    else if (key == "COLLISIONPATH")
                        collisionPath = DataPathValue(key, value, &log);
                    else if (key == "COLLIDEABLE")
                        collideable = ReadInt(value) == 1;
                    else if (key == "SHADOW")
                        shadow = ReadInt(value) == 1;
                }
                // Settings end at the first "#": one written as a heading above them leaves the prop with
                // nothing to show, which is said rather than passed over in silence.
                if (!named)
                    LogLine(std::string(kTownScene) + ": the prop marker " + marker->name +
                            " names no model (no PATH before a \"#\")");
                const PropTemplate source("", model, collisionPath, collideable, shadow, false, 1, 1, Vec3{},
                                          Vec3{}, 0.0f, 0.0f);
                std::unique_ptr<DungeonProp, DungeonPropDeleter> prop(
                    new DungeonProp(services, source, at, 1.0f, 0.0f));
                // The marker's matrix supplies rotation and scale, which is why the constructor
                // above gets a neutral 1 and 0. The fourth row holds the translation and is
                // overwritten with the marker's position, so the two cannot disagree.
                Matrix transform = marker->matrix;
                transform.m[3][0] = at.x;
                transform.m[3][1] = at.y;
                transform.m[3][2] = at.z;
                prop->SetTransform(transform);
                DungeonProp* placed = AddProp(std::move(prop));
                // The mesh is entered with the prop's world matrix, so this has to follow
                // SetTransform. Without a collision world the prop is only drawn.
                if (const CollisionMesh* mesh = geometry.collision ? placed->GetCollisionMesh() : nullptr)
                {
                    geometry.collision->AddMesh(*mesh, placed->world,
                                                static_cast<int32_t>(LevelCollision::kGroundSurface));
                    placed->inCollisionWorld = true;
                }
            }
        }
        return;
    }

    // A style without props gets no fishing holes either.
    if (!geometry.maze || !geometry.style || geometry.style->props.empty())
        return;
    for (const auto& placement : geometry.maze->props)
    {
        // The offset goes on before the height is taken, because the floor is sampled at the
        // prop's final spot and not at the cell's centre. With level -1, a tile height of 4 and a
        // floor height of 0.5, y becomes -3.5.
        Vec3 at = CellCentre(placement->cellX, placement->cellY);
        at.x += placement->offset.x;
        at.z += placement->offset.z;
        at.y = static_cast<float>(geometry.maze->GetLevel(placement->cellX, placement->cellY)) * h +
               FloorHeightAt(at.x, at.z);
        AddPlacedProp(*placement, at);
    }
    // A fishing spot gets its hole only where the cell lies below level 0. The object keeps the
    // height CellCentre gives and is not lowered to the cell's level.
    for (int32_t x = 0; x < geometry.maze->width; ++x)
        for (int32_t y = 0; y < geometry.maze->height; ++y)
            if (geometry.maze->IsFishingSpot(x, y) && geometry.maze->GetLevel(x, y) < 0)
            {
                const Vec3 at = CellCentre(x, y);
                AddLevelObject("Go Fishing!", static_cast<int32_t>(ItemType::FishingHole), at, 0.2f * t,
                               0.5f * h);
                AddFireflies(at);
            }
}

void Level::AddPlacedProp(const PropPlacement& placement, Vec3 position)
{
    // A placement without a template adds nothing, not even a stairs object.
    if (!placement.propTemplate)
        return;
    const PropTemplate& source = *placement.propTemplate;
    const Vec3& ray = source.placementRay;
    // A ray of zero length means the prop stays where it was placed.
    if (Vec3Length(ray) != 0.0f)
    {
        // Three ray lengths toward the wall the prop faces, then one length back from where it was met.
        const Vec3 start{position.x, source.rayHeight, position.z};
        // The ray starts at the template's own height, which is not added to the prop's y.
        const Vec3 end = start + ray * 3.0f;
        Vec3 hit, normal, colour;
        int32_t material = 0;
        Character* character = nullptr;
        if (Raycast(start, end, hit, normal, material, colour, character, false))
        {
            // This comes to hit.x - ray.x. With the prop at x = 10, a ray of 0.5 and a wall met at
            // 11.2, it ends at 10.7, half a unit short of the wall; with nothing met it moves by
            // one ray length to 10.5. The height is left alone.
            position.x += (hit.x - position.x) - ray.x;
            position.z += (hit.z - position.z) - ray.z;
        }
        else
        {
            position.x += ray.x;
            position.z += ray.z;
        }
    }
    AddProp(std::unique_ptr<DungeonProp, DungeonPropDeleter>(
        new DungeonProp(services, source, position, placement.scale, placement.rotation)));
    // The position is the one after the move toward the wall, so the clickable object stands where
    // the prop does. A template marked both up and down gets only the way up.
    if (source.stairsUp)
        AddLevelObject("Ascend Stairs", static_cast<int32_t>(ItemType::StairsUp), position,
                       0.3f * geometry.tileWidth, geometry.tileHeight);
    else if (source.stairsDown)
        AddLevelObject("Descend Stairs", static_cast<int32_t>(ItemType::StairsDown), position,
                       0.3f * geometry.tileWidth, geometry.tileHeight);
}

void Level::AddMarkerEffects()
{
    const Scene* scene = TownSceneOf(town.townScene);
    if (!scene)
        return;
    for (const auto& marker : scene->markers)
    {
        const std::string name = StringToUpper(marker->name);
        if (HasPrefix(name, "PARTICLE"))
        {
            // A missing particle list gives the same -1 as an unknown name, and the marker is then
            // skipped.
            const int32_t type = services.particles ? services.particles->FindByName(marker->dataText) : -1;
            if (type < 0)
                continue;
            // The three lists are parallel: entry i of each describes one emitter, so they must be
            // extended together. Nothing is started here, whereas a glow is spawned at once.
            town.emitterPositions.push_back(marker->position);
            town.emitterTransforms.push_back(marker->matrix);
            town.emitterTypes.push_back(type);
        }
        else if (HasPrefix(name, "GLOW") && services.glows)
        {
            const int32_t type = services.glows->FindByName(marker->dataText);
            if (type >= 0)
                services.glows->Spawn(type, marker->position, 1.0f);
        }
    }
}

void Level::AddAmbientSounds()
{
    SoundEmitterList* emitters = services.soundEmitters;
    if (!emitters)
        return;
    if (geometry.maze)
    {
        // The shortest list sets the count, so lists of 3, 3 and 2 entries give two sounds and no
        // read past an end.
        const size_t count = std::min({geometry.maze->soundNames.size(), geometry.maze->soundPositions.size(),
                                       geometry.maze->soundRadii.size()});
        for (size_t i = 0; i < count; ++i)
        {
            // The stored position is a cell and not a world point, with the row in z: (2, 0, 5) is
            // placed at the centre of cell 2, 5. These sounds have a fixed volume of 255, where a
            // town marker brings its own.
            const Vec3& cell = geometry.maze->soundPositions[i];
            emitters->Add(CellCentre(static_cast<int32_t>(cell.x), static_cast<int32_t>(cell.z)),
                          geometry.maze->soundNames[i], 255, geometry.maze->soundRadii[i]);
        }
    }
    const Scene* scene = TownSceneOf(town.townScene);
    if (!scene)
        return;
    DataReadLog log(kTownScene);
    for (const auto& marker : scene->markers)
    {
        if (!HasPrefix(StringToUpper(marker->name), "SOUND"))
            continue;
        const SoundMarkerSettings sound = ReadSoundMarker(marker->dataText, "\n=\t", &log);
        // Without a sample there is nothing to loop.
        if (!sound.path.empty())
            emitters->Add(marker->position, sound.path, sound.volume, sound.radius);
    }
}

void Level::RemovePortal()
{
    const auto isPortal = [](const Item* item)
    {
        return item->type == static_cast<int32_t>(ItemType::TownPortal) ||
               item->type == static_cast<int32_t>(ItemType::DungeonPortal);
    };
    // The view list goes first, since it points at the same items and would otherwise keep
    // pointers to deleted ones.
    for (auto* node = contents.itemsInView.Head(); node;)
    {
        // Taken before the unlink, after which the node can no longer be relied on.
        auto* next = node->next;
        if (isPortal(node->element))
            contents.itemsInView.Unlink(node);
        node = next;
    }
    // The portals are gathered first and deleted after the walk, so the loop never stands on a
    // node whose item is being removed.
    std::vector<Item*> portals;
    for (auto* node = contents.items.Head(); node; node = node->next)
        if (isPortal(node->element))
            portals.push_back(node->element);
    for (Item* portal : portals)
        DeleteItem(portal);
    ErasePortalEffects();
}
