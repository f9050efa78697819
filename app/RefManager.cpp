/*
 * Turns a requested file name into a canonical key, looks that up in the list for its kind, and
 * either adds a reference to the entry found or builds the object and enters it. Materials,
 * videos, cube textures and fonts are made here with new, samples by the sound library and the
 * rest by the engine, so each list is given the matching way to destroy its objects. Releasing
 * only lowers a count; PurgeAll and ClearAll delete, and both also forget the remembered paths and
 * text lines. InvalidateAll and RestoreAll form a pair around a device reset.
 */
#include "app/RefManager.h"

#include "app/BitmapFont.h"
#include "app/CubeTexture.h"
#include "app/EngineResources.h"
#include "app/FileUtils.h"
#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/StringUtils.h"
#include "app/VideoTexture.h"
#include "platform/core/Paths.h"
#include "platform/media/SoundLibrary.h"

namespace
{

// Destroys an engine object through the engine, which may already have gone at shutdown only if it never
// made anything.
template <typename T> std::function<void(T*)> EngineDestroyer(EngineResources* const* engine)
{
    // Captures the address of the cache's engine pointer, not its present value, so a later
    // SetEngineResources also decides who destroys objects made before it. The pointer is read
    // again at each destruction and may be null by then.
    return [engine](T* object)
    {
        if (*engine)
            (*engine)->Destroy(object);
    };
}

} // namespace

// Every list learns here how its objects die, and this must match how the Add methods make them:
// engine kinds go back to the engine, those made with new are deleted, and samples return to the
// sound library. The engine lists keep the address of this object's own engineResources member, so
// the cache must stay where it was built.
RefManager::RefManager(Settings* settings, const HardwareInfo* hardware, std::string programFolder,
                       EngineResources* engine)
    : settings(settings), hardware(hardware), programFolder(std::move(programFolder)),
      engineResources(engine), staticMeshes(EngineDestroyer<StaticMesh>(&engineResources)),
      scenes(EngineDestroyer<Scene>(&engineResources)),
      collisionModels(EngineDestroyer<CollisionModel>(&engineResources)),
      materials([](Material* m) { delete m; }),
      animatedModels(EngineDestroyer<AnimatedModel>(&engineResources)),
      animatedMeshes(EngineDestroyer<AnimatedMesh>(&engineResources)),
      skinnedModels(EngineDestroyer<SkinnedModel>(&engineResources)),
      skinnedMeshes(EngineDestroyer<SkinnedMesh>(&engineResources)),
      animationClips(EngineDestroyer<AnimationClip>(&engineResources)),
      videoTextures([](VideoTexture* v) { delete v; }), fonts([](BitmapFont* f) { delete f; }),
      cubeTextures([](CubeTexture* c) { delete c; }),
      samples([](SoundSample* s) { GetSoundLibrary().FreeSample(s); })
{
}

RefManager::~RefManager()
{
    // Done in the body, while all the lists still exist. Left to the members' own destruction,
    // which runs in reverse order of declaration, the materials would go before the scenes and
    // static meshes.
    ClearAll();
}

// Although const, this fills the remembered names, so two threads may not call it at once. The map
// is keyed by the spelling as given: two spellings of one file take two entries that hold the same
// canonical name.
std::string RefManager::CanonicalName(const std::string& name) const
{
    // An empty name must not be resolved into a folder path: AddMaterial takes an empty key part
    // to mean that the texture is not wanted.
    if (name.empty())
        return name;
    const auto known = canonicalNames.find(name);
    if (known != canonicalNames.end())
        return known->second;
    // The disk lookup gets the name as the caller spelt it; upper-casing comes afterwards and
    // serves comparison. The result may therefore differ in case from the file on disk, which is
    // why AddSample passes it through FindOnDisk.
    std::string canonical = NormalizePath(StringToUpper(ResolveDataPath(programFolder, name)));
    canonicalNames.emplace(name, canonical);
    return canonical;
}

std::string RefManager::KeptDataPath(const std::string& base, const std::string& name) const
{
    std::string key = base;
    // Without a separator the base "AB" with the name "C" and the base "A" with the name "BC"
    // would both give "ABC" and share one answer.
    key.push_back('\0');
    key += name;
    const auto known = dataPaths.find(key);
    if (known != dataPaths.end())
        return known->second;
    std::string path = ResolveDataPath(base, name);
    dataPaths.emplace(std::move(key), path);
    return path;
}

// The pointer leads into the map itself. Adding other paths does not move the entry, but PurgeAll
// and ClearAll destroy it, so callers must not keep the pointer across either.
const RefManager::ListedLines* RefManager::FindListedLines(const std::string& path) const
{
    const auto kept = listedLines.find(path);
    return kept == listedLines.end() ? nullptr : &kept->second;
}

const RefManager::ListedLines& RefManager::KeepListedLines(const std::string& path, ListedLines listed)
{
    // Replaces what was kept under the same path, so a pointer handed out earlier for it then
    // shows the new lines. The reference returned has the same lifetime as the one from
    // FindListedLines.
    return listedLines.insert_or_assign(path, std::move(listed)).first->second;
}

// Can only turn a request down, never switch compression on. Both formats are required together,
// because the decision falls before it is known which of them an image will need.
bool RefManager::CompressAllowed(bool compress) const
{
    return compress && hardware && hardware->HasCap(Cap::Dxt1Textures) && hardware->HasCap(Cap::Dxt3Textures);
}

// The key is built from all five names, so one colour image with two different normal maps gives
// two materials. The compress flag is not part of it: a shared material stays as it was first
// built. With forceNew a second entry is added under an equal key.
ResourceId RefManager::AddMaterial(GraphicsDevice* device, std::string colorName, std::string alphaName,
                                   std::string secondName, std::string normalMapName,
                                   std::string environmentName, bool forceNew, bool compress)
{
    compress = CompressAllowed(compress);
    MaterialKey key = {CanonicalName(colorName), CanonicalName(alphaName), CanonicalName(secondName),
                       CanonicalName(normalMapName), CanonicalName(environmentName)};
    if (!forceNew)
        if (const ResourceId shared = materials.Share(key))
            return shared;

    auto* material = new Material(this, compress);
    // The entry is made before the textures load, and the id is returned whatever those loads
    // achieve.
    const ResourceId id = materials.Add(material, key);
    // The alpha name is tested first, as it needs the loader that combines two images; a colour
    // name alone takes the plain one. With both empty no main texture is loaded, while the three
    // further layers are still handled on their own.
    if (!key[1].empty())
        material->LoadTextureWithAlpha(device, key[0], key[1]);
    else if (!key[0].empty())
        material->LoadTexture(device, key[0], false, kDefaultColorKey);
    if (!key[2].empty())
        material->LoadSecondTexture(device, key[2]);
    if (!key[3].empty())
        material->LoadNormalMap(device, key[3]);
    if (!key[4].empty())
        material->LoadEnvironmentMap(device, key[4]);
    return id;
}

ResourceId RefManager::AddTexture(GraphicsDevice* device, std::string colorName, std::string alphaName,
                                  bool forceNew, bool compress)
{
    return AddMaterial(device, std::move(colorName), std::move(alphaName), "", "", "", forceNew, compress);
}

ResourceId RefManager::AddColorKeyedTexture(GraphicsDevice* device, std::string name, bool useColorKey,
                                            Color colorKey, bool forceNew, bool compress)
{
    compress = CompressAllowed(compress);
    MaterialKey key = {CanonicalName(name), "", "", "", ""};
    // A keyed request shares only a material whose main texture has alpha exactly when this one asks for
    // the key, so the plain and the keyed form of one image each get their own.
    // Every entry of the name is looked at, not only the first: after a plain request the keyed
    // form would otherwise never be found and each keyed request would load the image again.
    decltype(materials)::Entry* found = nullptr;
    if (!forceNew)
        materials.ForEach(
            [&](auto& entry)
            {
                // ForEach has no early way out, so testing found first makes the earliest match
                // win. The resource is checked for null before its alpha flag is read.
                if (!found && entry.key == key && entry.resource &&
                    entry.resource->mainHasAlpha == useColorKey)
                    found = &entry;
            });
    if (found)
    {
        // Share compares the key alone and could pick the wrong form of the image, so it is not
        // used here and the reference is counted by hand.
        ++found->count;
        return found->id;
    }
    auto* material = new Material(this, compress);
    const ResourceId id = materials.Add(material, key);
    material->LoadTexture(device, key[0], useColorKey, colorKey);
    return id;
}

// A material already in the list only gains a reference. A second entry for the same object would
// get it deleted twice.
ResourceId RefManager::AddMaterialReference(Material* material)
{
    if (!material)
        return 0;
    if (auto* entry = materials.FindId(IdOf(material)))
    {
        ++entry->count;
        return entry->id;
    }
    // The key is the material's name in upper case, not resolved against the program folder. A
    // later request by file name shares it only if its canonical name is exactly that text.
    return materials.Add(material, MaterialKey{StringToUpper(material->name), "", "", "", ""});
}

// The autoAdvance choice is stored when the video is first entered; a later request that shares
// the entry does not pass its own.
ResourceId RefManager::AddVideoTexture(GraphicsDevice* device, std::string name, bool autoAdvance)
{
    const std::string key = CanonicalName(name);
    if (const ResourceId shared = videoTextures.Share(key))
        return shared;
    return videoTextures.Add(new VideoTexture(key, device, true), key, autoAdvance);
}

ResourceId RefManager::AddCubeTexture(GraphicsDevice* device, std::string name)
{
    const std::string key = CanonicalName(name);
    if (const ResourceId shared = cubeTextures.Share(key))
        return shared;
    auto* cube = new CubeTexture();
    const ResourceId id = cubeTextures.Add(cube, key);
    cube->Load(device, key);
    return id;
}

// Needs no device, since only the metrics are read here. They are loaded before the font enters
// the list.
ResourceId RefManager::AddFont(std::string name)
{
    const std::string key = CanonicalName(name);
    if (const ResourceId shared = fonts.Share(key))
        return shared;
    auto* font = new BitmapFont();
    font->LoadMetrics(key);
    return fonts.Add(font, key);
}

ResourceId RefManager::AddSample(std::string name, bool loop)
{
    const std::string key = CanonicalName(name);
    if (const ResourceId shared = samples.Share(key))
        return shared;
    // The canonical name is upper-cased, so the real path is looked up before loading. A file that
    // is not found leaves the sample null, which gives id 0 and no entry, so the next request for
    // it searches the disk again.
    const std::string path = FindOnDisk(key);
    SoundSample* sample = path.empty() ? nullptr : GetSoundLibrary().LoadSample(path, loop);
    return samples.Add(sample, key);
}

// Only the file name forms the key. A shared mesh keeps the texture folder and options of the
// request that first built it; a caller that needs others must set forceNew.
ResourceId RefManager::AddStaticMesh(GraphicsDevice* device, std::string name, std::string textureFolder,
                                     bool ignoreObjectOrigins, bool loadMaterials, bool forceNew)
{
    const std::string key = CanonicalName(name);
    if (!forceNew)
        if (const ResourceId shared = staticMeshes.Share(key))
            return shared;
    // Tested after the lookup, so meshes already cached are still handed out while no engine is
    // set. The other shared engine kinds keep the same order.
    if (!engineResources)
        return 0;
    return staticMeshes.Add(engineResources->CreateStaticMesh(*this, settings, device, key, textureFolder,
                                                              ignoreObjectOrigins, loadMaterials),
                            key);
}

// As with static meshes, the folder, flags and mode count only when the scene is built and play no
// part in the lookup.
ResourceId RefManager::AddScene(GraphicsDevice* device, std::string name, std::string folder, bool firstFlag,
                                bool secondFlag, int mode, bool forceNew)
{
    const std::string key = CanonicalName(name);
    if (!forceNew)
        if (const ResourceId shared = scenes.Share(key))
            return shared;
    if (!engineResources)
        return 0;
    return scenes.Add(
        engineResources->CreateScene(*this, settings, device, key, folder, firstFlag, secondFlag, mode), key);
}

// Takes no device, and its list is accordingly left out of InvalidateAll and RestoreAll.
ResourceId RefManager::AddCollisionModel(std::string name, int loaderOption, bool forceNew)
{
    const std::string key = CanonicalName(name);
    if (!forceNew)
        if (const ResourceId shared = collisionModels.Share(key))
            return shared;
    if (!engineResources)
        return 0;
    return collisionModels.Add(engineResources->CreateCollisionModel(key, loaderOption), key);
}

// Passes this cache to the loader, so what the mesh requests while it is built can be shared with
// everything else.
ResourceId RefManager::AddAnimatedMesh(GraphicsDevice* device, std::string name, std::string folder)
{
    const std::string key = CanonicalName(name);
    if (const ResourceId shared = animatedMeshes.Share(key))
        return shared;
    if (!engineResources)
        return 0;
    return animatedMeshes.Add(engineResources->CreateAnimatedMesh(*this, settings, device, key, folder), key);
}

// Never shares: each call builds a separate model, entered without a key, so two characters from
// one file get two ids. The list path is handed on by reference and the loader may change it;
// without an engine it stays as it was.
ResourceId RefManager::CreateAnimatedModel(GraphicsDevice* device, std::string name, std::string folder,
                                           std::string& animationListPath)
{
    if (!engineResources)
        return 0;
    return animatedModels.Add(engineResources->CreateAnimatedModel(
                                  *this, settings, device, CanonicalName(name), folder, animationListPath),
                              NoCacheKey{});
}

ResourceId RefManager::AddSkinnedMesh(GraphicsDevice* device, std::string name, std::string folder)
{
    const std::string key = CanonicalName(name);
    if (const ResourceId shared = skinnedMeshes.Share(key))
        return shared;
    if (!engineResources)
        return 0;
    return skinnedMeshes.Add(engineResources->CreateSkinnedMesh(*this, settings, device, key, folder), key);
}

// Works as CreateAnimatedModel does, with a new instance per call. Sharing happens one level down,
// where AddSkinnedMesh finds meshes by name.
ResourceId RefManager::CreateSkinnedModel(GraphicsDevice* device, std::string name, std::string folder,
                                          std::string& animationListPath)
{
    if (!engineResources)
        return 0;
    return skinnedModels.Add(engineResources->CreateSkinnedModel(*this, settings, device, CanonicalName(name),
                                                                 folder, animationListPath),
                             NoCacheKey{});
}

ResourceId RefManager::AddAnimationClip(const std::string& clipName, std::string fileName, SkinnedMesh* mesh,
                                        float frameRate)
{
    // File, clip name and rate must all agree: one clip asked for at 25 and at 30 frames gives two
    // entries. Only the file name is made canonical, so the clip name is compared exactly as
    // spelt.
    AnimationClipKey key{CanonicalName(fileName), clipName, frameRate};
    if (const ResourceId shared = animationClips.Share(key))
        return shared;
    if (!engineResources)
        return 0;
    // The key is copied into the list, not moved, because the other argument reads key.fileName
    // and the order in which the two are evaluated is not fixed.
    return animationClips.Add(engineResources->CreateAnimationClip(clipName, key.fileName, mesh, frameRate),
                              key);
}

// With counts 2, 0 and -1 the first becomes 3 and the others stay, and one id is returned. Each id
// stands for one added reference, so the list must be given back exactly once.
std::vector<ResourceId> RefManager::HoldMaterialsInUse()
{
    std::vector<ResourceId> held;
    materials.ForEach(
        [&](auto& entry)
        {
            // An entry below 0 is never purged anyway, and one at 0 is nobody's.
            if (entry.count > 0)
            {
                ++entry.count;
                held.push_back(entry.id);
            }
        });
    return held;
}

void RefManager::ReleaseTextures(const std::vector<ResourceId>& ids)
{
    for (const ResourceId id : ids)
        materials.Release(id);
}

// Owners come before what they hold, so whatever a purged model gives back reaches 0 in time to go in the
// same pass.
void RefManager::PurgeAll()
{
    // Forgetting the names first means that later requests look at the disk again and see files
    // that have appeared or moved since.
    canonicalNames.clear();
    dataPaths.clear();
    listedLines.clear();
    staticMeshes.Purge();
    scenes.Purge();
    collisionModels.Purge();
    animatedModels.Purge();
    animatedMeshes.Purge();
    skinnedModels.Purge();
    skinnedMeshes.Purge();
    animationClips.Purge();
    // A material held once by a mesh purged above falls from 1 to 0 there and is deleted here.
    // Purged earlier, it would stay until the next pass.
    materials.Purge();
    samples.Purge();
    videoTextures.Purge();
    cubeTextures.Purge();
    fonts.Purge();
}

// Ignores the counts. An id is an object's address, so none handed out before this call may be
// used afterwards. The order is that of PurgeAll, which lets dying models give back references to
// lists that are still filled.
void RefManager::ClearAll()
{
    canonicalNames.clear();
    dataPaths.clear();
    listedLines.clear();
    staticMeshes.Clear();
    scenes.Clear();
    collisionModels.Clear();
    animatedModels.Clear();
    animatedMeshes.Clear();
    skinnedModels.Clear();
    skinnedMeshes.Clear();
    animationClips.Clear();
    materials.Clear();
    samples.Clear();
    videoTextures.Clear();
    cubeTextures.Clear();
    fonts.Clear();
}

void RefManager::Update(float seconds)
{
    videoTextures.ForEach(
        [&](auto& entry)
        {
            // A video entered without autoAdvance stands still here and moves only when its user
            // advances it.
            if (entry.autoAdvance)
                entry.resource->Advance(seconds);
        });
    materials.ForEach([&](auto& entry) { entry.resource->UpdateStageAnimation(seconds); });
}

// Must visit the same lists as RestoreAll, or an object would lose its device data and not get it
// back. A new kind that holds such data has to be added to both.
void RefManager::InvalidateAll()
{
    // Cube textures and material targets do not depend on the engine, so they are handled below
    // even when none is set.
    if (engineResources)
    {
        animatedMeshes.ForEach([&](auto& entry)
                               { engineResources->InvalidateDeviceObjects(entry.resource); });
        skinnedMeshes.ForEach([&](auto& entry) { engineResources->InvalidateDeviceObjects(entry.resource); });
        staticMeshes.ForEach([&](auto& entry) { engineResources->InvalidateDeviceObjects(entry.resource); });
    }
    cubeTextures.ForEach([](auto& entry) { entry.resource->InvalidateDeviceObjects(); });
    materials.ForEach([](auto& entry) { entry.resource->ReleaseRenderTarget(); });
}

// Runs once the device works again and takes the lists in the order InvalidateAll used. Each
// object keeps its address throughout, so ids held elsewhere stay good.
void RefManager::RestoreAll(GraphicsDevice* device)
{
    if (engineResources)
    {
        animatedMeshes.ForEach([&](auto& entry)
                               { engineResources->RestoreDeviceObjects(entry.resource, device); });
        skinnedMeshes.ForEach([&](auto& entry)
                              { engineResources->RestoreDeviceObjects(entry.resource, device); });
        staticMeshes.ForEach([&](auto& entry)
                             { engineResources->RestoreDeviceObjects(entry.resource, device); });
    }
    cubeTextures.ForEach([&](auto& entry) { entry.resource->RestoreDeviceObjects(device); });
    materials.ForEach([&](auto& entry) { entry.resource->RestoreRenderTarget(device); });
}
