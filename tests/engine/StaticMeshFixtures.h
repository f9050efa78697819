/*
 * Builds mesh records in memory, turns them into file bytes and loads these through the engine's
 * own loader. The free functions make the records, from a bare cube to a file with every section,
 * and a test may change them before passing them on. StaticMeshFixture writes the bytes to its
 * folder, loads them and owns the resulting meshes, which share one device and one cache. Textures
 * have to be written before the Load that needs them.
 */
#pragma once

// Static mesh files built with the format writers, a program folder to load them from, a
// recording device and a cache over that folder.

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSettings.h"
#include "app/RefManager.h"
#include "engine/static/StaticMesh.h"
#include "support/TextureFixtures.h"
#include "tests/support/RecordingDevice.h"
#include "tools/content/ContentArt.h"
#include "tools/formats/StaticMeshFile.h"

// An object made of quads, two triangles each, all in one face group of the given slot.
inline formats::StaticMeshFile::Object QuadObject(const std::vector<content::Quad>& quads, int16_t slot = 0)
{
    formats::StaticMeshFile::Object object = content::QuadsObject(quads);
    object.groups[0].slot = slot;
    return object;
}

// The cube from (-1, -1, -1) to (1, 1, 1): 24 positions, 12 triangles, no materials.
inline formats::StaticMeshFile CubeFile()
{
    formats::StaticMeshFile file;
    // Six quads give 6 x 4 = 24 positions and 6 x 2 = 12 triangles.
    file.objects.push_back(QuadObject(content::BoxQuads({-1, -1, -1}, {1, 1, 1})));
    return file;
}

// One quad in the plane y = height, facing up.
inline std::vector<content::Quad> FloorQuad(float x, float height)
{
    return {
        content::Quad{{{x, height, 0}, {x, height, 1}, {x + 1, height, 1}, {x + 1, height, 0}}, {0, 1, 0}}};
}

inline formats::MaterialRecord MaterialWith(std::string name, int32_t slot,
                                            std::vector<std::pair<int, int32_t>> textures)
{
    formats::MaterialRecord m;
    m.name = std::move(name);
    m.slot = slot;
    // The first number of a pair picks the texture's role and is used as an index unchecked; the
    // second is the position in the file's texture list. Roles not named keep the record's
    // default.
    for (const auto& [which, index] : textures)
        m.textures[static_cast<size_t>(which)] = index;
    return m;
}

// A file with every section filled, for the truncation and corruption tables.
inline formats::StaticMeshFile FullFile()
{
    formats::StaticMeshFile file = CubeFile();
    // The references resolve: the cube's group has slot 0, CRATE has slot 0, and its colour
    // texture is entry 0 of this list.
    file.textures = {{"colour.png", 0}};
    formats::MaterialRecord m = MaterialWith("CRATE", 0, {{formats::MaterialRecord::Colour, 0}});
    m.colourKeyFlag = -1;
    m.stage0Scroll = formats::MaterialRecord::Scroll{1, 2};
    m.stage1Flipbook = formats::MaterialRecord::Flipbook{2, 2, 0.1f};
    file.materials = {m};
    file.objects[0].colours = {{1, 2, 3}, {4, 5, 6}};
    formats::LightRecord light;
    light.name = "L";
    light.data = "D";
    file.records.lights = {light};
    formats::MarkerRecord marker;
    marker.name = "M";
    file.records.markers = {marker};
    formats::PathRecord path;
    path.name = "P";
    path.subPaths = {{false, {{0, 0, 0}, {1, 1, 1}}, {}}};
    path.data = "T";
    file.records.paths = {path};
    return file;
}

class StaticMeshFixture
{
  public:
    StaticMeshFixture()
    {
        device = RecordingDevice::CreateStandalone();
        cache = std::make_unique<RefManager>(&s.settings, nullptr, s.folder.Path());
    }
    ~StaticMeshFixture()
    {
        // Meshes were given the cache, so they go before it, and the device is released last. Left
        // to the members' own destruction, meshes and cache would outlive the device reference
        // held here.
        meshes.clear();
        cache.reset();
        device->Release();
    }
    StaticMeshFixture(const StaticMeshFixture&) = delete;
    StaticMeshFixture& operator=(const StaticMeshFixture&) = delete;

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        // Copying by range keeps zero bytes, which a C string would end at.
        return s.folder.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    void Texture(const std::string& name, uint32_t argb = 0xFFFFFFFFu, bool alpha = false) const
    {
        s.folder.Write(
            name, alpha ? PngFileBytes(MakeImage(8, 8, true, [argb](uint32_t, uint32_t) { return argb; }))
                        : PngBytes(8, 8, argb));
    }
    StaticMesh& Load(const std::vector<uint8_t>& bytes, bool loadMaterials = true, bool ignoreOrigins = true)
    {
        // The count of meshes so far makes the name, test0.mdl, then test1.mdl, so a second load
        // does not overwrite the first file.
        const std::string path = Write("MODELS/test" + std::to_string(meshes.size()) + ".mdl", bytes);
        meshes.push_back(std::make_unique<StaticMesh>(cache.get(), &s.settings));
        // The two flags change places here: StaticMesh takes ignoreOrigins before loadMaterials.
        // The result is not checked, so a test can pass damaged bytes and inspect the mesh
        // afterwards.
        meshes.back()->Load(device, path, "", ignoreOrigins, loadMaterials);
        // The reference stays valid while meshes grows, as the vector moves only the pointers.
        return *meshes.back();
    }
    StaticMesh& Load(const formats::StaticMeshFile& file, bool loadMaterials = true,
                     bool ignoreOrigins = true)
    {
        return Load(formats::WriteStaticMesh(file), loadMaterials, ignoreOrigins);
    }

    EngineTestSettings s;
    RecordingDevice* device = nullptr;
    std::unique_ptr<RefManager> cache;
    std::vector<std::unique_ptr<StaticMesh>> meshes;
};
