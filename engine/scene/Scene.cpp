/*
 * Loads a scene file into meshes, materials, part lists, trees and a collision mesh, and gathers
 * the parts a frustum can see. Load parses the whole file first, then handles materials before
 * meshes, because LoadMesh takes the material table, and meshes before trees, because the trees
 * are built from the finished bounds. Parts belong to their meshes; the trees and part lists are
 * given plain pointers to them. CollectVisibleParts refills the visible lists from whichever tree
 * was built.
 */
#include "engine/scene/Scene.h"

#include "app/BinaryReader.h"
#include "app/Geometry.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneFileData.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>

// With row vectors the last row is the offset: after the divide by w, x from -1 to 1 lands on
// 0.001953125 to 1.001953125, and the negative y scale turns the image over, as texture rows run
// downwards.
const Matrix Scene::kTextureProjection = {{{0.5f, 0.0f, 0.0f, 0.0f},
                                           {0.0f, -0.5f, 0.0f, 0.0f},
                                           {0.0f, 0.0f, 1.0f, 0.0f},
                                           {0.501953125f, 0.501953125f, 0.0f, 1.0f}}};

namespace
{
std::string FolderOf(const std::string& path)
{
    // Accepts either slash and keeps it, so a file name can be appended directly: "a/b/c.x" gives
    // "a/b/", and a bare file name gives an empty folder.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Start value for both the smallest diagonal and the shortest edge; a file without meshes keeps it
// for both.
constexpr float kStartingExtent = 1000.0f;
} // namespace

Scene::Scene(RefManager* cache, Settings* settings) : cache(cache), settings(settings) {}

// Clear hands textures back through the cache, so the cache must outlive the scene.
Scene::~Scene()
{
    Clear();
}

void Scene::Clear()
{
    // The scene trees were given pointers to parts the meshes own, so they go before the meshes
    // do.
    sceneOctree.reset();
    sceneQuadtree.reset();
    collisionOctree.reset();
    collisionQuadtree.reset();
    collisionMesh.reset();
    // Materials are released by id through the cache, not deleted here; without a cache the
    // pointers are just dropped.
    for (Material*& material : materials)
    {
        if (material && cache)
            cache->ReleaseTexture(IdOf(material));
        material = nullptr;
    }
    materials.clear();
    for (auto& classLists : partLists)
        classLists.clear();
    for (auto& classLists : visiblePartLists)
        classLists.clear();
    meshes.clear();
    lights.clear();
    paths.clear();
    markers.clear();
    materialNames.clear();
    materialCount = 0;
    triangleCount = 0;
    partCount = 0;
    boundsMinimum = boundsMaximum = Vec3{};
    loaded_ = false;
}

void Scene::Load(GraphicsDevice* device, const std::string& path, const std::string& folder, bool collideFlag,
                 bool reflectionTargets, bool useQuadtree)
{
    // Lets Load run again on the same scene without mixing in the previous file's contents.
    Clear();
    triangleCount = 0;
    collide = collideFlag;
    // Whatever happens below, the level gets a collision mesh it can add without looking.
    collisionMesh = std::make_unique<CollisionMesh>();
    DeviceCaps caps;
    // Without a device, or when the query fails, the stage count keeps the value it had.
    if (device && Succeeded(device->GetDeviceCaps(caps)))
        textureBlendStages_ = caps.maxTextureBlendStages;

    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return;
    const std::string textureFolder = folder.empty() ? FolderOf(path) : folder;
    SceneFileData file;
    if (!ParseSceneFile(bytes, file))
        return;
    // clear alone keeps the capacity; shrink_to_fit asks for the file's memory back before the
    // meshes are built.
    bytes.clear();
    bytes.shrink_to_fit();

    firstHeaderColour = PackHeaderColour(file.firstColour);
    secondHeaderColour = file.secondColour;
    secondHeaderColourPacked = PackHeaderColour(file.secondColour);
    materialCount = static_cast<std::uint32_t>(file.materialCount);
    materials.assign(materialCount, nullptr);
    // Indexed by render class, then slot. Each class starts with room for materialCount slots and
    // is cut to its counter near the end.
    for (auto& classLists : partLists)
        classLists.assign(materialCount, {});

    std::vector<MaterialRow> table(materialCount);
    SlotCounters counters{};
    LoadMaterials(device, file, textureFolder, reflectionTargets, table, counters);

    float smallestDiagonal = kStartingExtent;
    float shortestEdge = kStartingExtent;
    std::uint32_t collisionBase = 0;
    for (const SceneMeshData& record : file.meshes)
    {
        if (!LoadMesh(device, record, table, collisionBase, smallestDiagonal, shortestEdge))
        {
            // A mesh the 16-bit indices cannot address: the file is rejected whole.
            Clear();
            collisionMesh = std::make_unique<CollisionMesh>();
            return;
        }
        // The base is the number of corners in the meshes before this one: after meshes of 300 and
        // 200 corners, the third gets 500.
        collisionBase += static_cast<std::uint32_t>(record.cornerPoints.size());
    }

    const float boundsDiagonal = Vec3Length(boundsMaximum - boundsMinimum);
    if (collide)
    {
        // Keeps the minimum node size at a thousandth of the scene's diagonal or more, so one tiny
        // edge cannot make the tree needlessly deep. A diagonal of 5000 with an edge of 0.2 gives
        // 5.
        shortestEdge = std::max(shortestEdge, 0.001f * boundsDiagonal);
        collisionMesh->ComputeBounds();
        collisionMesh->ComputeNormals();
    }

    if (useQuadtree)
        sceneQuadtree =
            std::make_unique<SceneQuadtree<ScenePart>>(boundsMinimum, boundsMaximum, smallestDiagonal);
    else
        sceneOctree =
            std::make_unique<SceneOctree<ScenePart>>(boundsMinimum, boundsMaximum, smallestDiagonal);
    for (const auto& mesh : meshes)
        for (const auto& part : mesh->parts)
        {
            // Turns the file's material index into the slot that partLists uses, so it must come
            // before the push below.
            part->materialSlot = table[static_cast<std::size_t>(part->materialIndex)].slot;
            if (sceneQuadtree && sceneQuadtree->Root())
                sceneQuadtree->Root()->Insert(part.get(), part->boxMinimum, part->boxMaximum,
                                              sceneQuadtree->MinimumSize());
            if (sceneOctree && sceneOctree->Root())
                sceneOctree->Root()->Insert(part.get(), part->boxMinimum, part->boxMaximum,
                                            sceneOctree->MinimumSize());
            partLists[static_cast<std::size_t>(part->renderClass)]
                     [static_cast<std::size_t>(part->materialSlot)]
                         .push_back(part.get());
        }

    if (collide)
    {
        // The item number is the triangle's index in collisionMesh, so the mesh's triangles must
        // keep their order for as long as the tree is used. Being generic, the lambda serves both
        // holder types.
        const auto insertAll = [this](auto& tree)
        {
            for (std::size_t i = 0; i < collisionMesh->GetTriangleCount(); ++i)
                tree.Root()->Insert(static_cast<std::uint32_t>(i), collisionMesh->GetTriangleBoxMin(i),
                                    collisionMesh->GetTriangleBoxMax(i), tree.MinimumSize());
        };
        if (useQuadtree)
        {
            collisionQuadtree = std::make_unique<Quadtree>(boundsMinimum, boundsMaximum, shortestEdge);
            insertAll(*collisionQuadtree);
        }
        else
        {
            collisionOctree = std::make_unique<Octree>(boundsMinimum, boundsMaximum, shortestEdge);
            insertAll(*collisionOctree);
        }
    }

    for (int c = 0; c < kRenderClassCount; ++c)
    {
        const auto index = static_cast<std::size_t>(c);
        // 10 materials with a counter of 3 leave 3 slots; the min means the resize can only
        // shrink. The visible lists below take the same shape.
        partLists[index].resize(std::min(partLists[index].size(), static_cast<std::size_t>(counters[index])));
        visiblePartLists[index].assign(partLists[index].size(), {});
    }

    BuildPlacedRecords(file.records, lights, markers, paths);
    for (const auto& mesh : meshes)
        mesh->DropWorkingLists();
    // Set only here, so a return before this point leaves the scene not loaded.
    loaded_ = true;
}

void Scene::CollectVisibleParts(const Frustum& frustum)
{
    // Only the innermost lists are emptied: the class and slot layout from Load has to stay, and
    // the vectors keep their capacity for the next call.
    for (auto& classLists : visiblePartLists)
        for (auto& slotList : classLists)
            slotList.clear();
    // After a failed Load there is neither tree, and the lists simply stay empty.
    if (sceneOctree && sceneOctree->Root())
        sceneOctree->Root()->CollectVisible(frustum.planes, frustum.boxMinimum, frustum.boxMaximum, true,
                                            visiblePartLists);
    else if (sceneQuadtree && sceneQuadtree->Root())
        sceneQuadtree->Root()->CollectVisible(frustum.planes, frustum.boxMinimum, frustum.boxMaximum, true,
                                              visiblePartLists);
}
