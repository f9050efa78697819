/*
 * Sets up a cache and a recording device for tests of morph-animated meshes, and builds small mesh
 * files for them. Load writes a mesh to the world's folder and reads it back through the cache, so
 * tests go through the real loaders.
 */
#include "MorphFixtures.h"

MorphWorld::MorphWorld()
{
    cache.SetEngineResources(&GetEngineLoaders());
    device = RecordingDevice::CreateStandalone();
}

MorphWorld::~MorphWorld()
{
    // Cached resources were created with the device, so they go before it is released.
    cache.ClearAll();
    device->Release();
}

std::string MorphWorld::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    return s.folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

AnimatedMesh* MorphWorld::Load(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    Write(name, bytes);
    const size_t cut = name.find_last_of('/');
    // "A/B/x.ams" gives "A/B/", keeping the slash; a name without one gives an empty folder.
    const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
    return FromId<AnimatedMesh>(cache.AddAnimatedMesh(device, name, folder));
}

AnimatedMesh* MorphWorld::Load(const std::string& name, const formats::AnimatedMeshFile& file)
{
    return Load(name, formats::WriteAnimatedMesh(file));
}

formats::AnimatedMeshFile QuadStrip(formats::AnimatedMeshFile::Version version, int quadCount, int frames)
{
    formats::AnimatedMeshFile file;
    file.version = version;
    file.frameCount = frames;
    file.tags = {{"HAND", std::nullopt}};
    for (int f = 0; f < frames; ++f)
    {
        formats::AnimatedMeshFile::TagFrame tag;
        tag.origin = {float(f), float(2 * f), float(3 * f)};
        file.tagFrames.push_back(tag);
        file.sourceFrames.push_back(f);
    }
    formats::AnimatedMeshFile::Surface surface;
    surface.name = "STRIP";
    const int columns = quadCount + 1;
    for (int q = 0; q < quadCount; ++q)
    {
        // With one quad there are two columns, so the corners are 0, 1, 3, 2 and the triangles
        // (0,1,3) and (0,3,2).
        const std::int32_t a = q, b = q + 1, c = columns + q + 1, d = columns + q;
        surface.triangles.push_back({a, b, c, 0});
        surface.triangles.push_back({a, c, d, 0});
    }
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < columns; ++x)
            surface.texCoords.push_back({float(x) / float(quadCount), float(row)});
    // Vertices run by frame, row and column, matching the texture coordinates, which all frames
    // share. Each frame shifts x by one; x must fit 16 bits, so 512 quads (64 * 512 = 32768) are
    // too many.
    for (int f = 0; f < frames; ++f)
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < columns; ++x)
                surface.vertices.push_back({static_cast<std::int16_t>(64 * x + f),
                                            static_cast<std::int16_t>(64 * row), 0,
                                            formats::EncodeAngleNormal({0, 0, -1})});
    file.surfaces.push_back(surface);
    return file;
}

formats::MaterialRecord MaterialWith(const std::string& name, std::array<std::int32_t, 7> textures)
{
    formats::MaterialRecord m;
    m.name = name;
    m.textures = textures;
    return m;
}
