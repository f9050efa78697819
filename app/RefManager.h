#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/CacheList.h"
#include "platform/device/GraphicsTypes.h"

class AnimatedMesh;
class AnimatedModel;
class AnimationClip;
struct BitmapFont;
class CollisionModel;
class CubeTexture;
class EngineResources;
class GraphicsDevice;
class HardwareInfo;
class Material;
class Scene;
class Settings;
class SkinnedMesh;
class SkinnedModel;
class StaticMesh;
class VideoTexture;
struct SoundSample;

// A material is found by its five canonical names: colour, alpha, second layer, normal map, environment map.
using MaterialKey = std::array<std::string, 5>;

struct AnimationClipKey
{
    std::string fileName;
    std::string clipName;
    float frameRate = 0.0f;
    bool operator==(const AnimationClipKey&) const = default;
};

// The one cache through which everything loaded is obtained and shared. A request names a file and gets an
// id (the object's address); the same file asked again, however it is spelt, gets the same id and one more
// reference. Giving references back never frees anything: PurgeAll, at the points the application chooses,
// deletes what nobody holds any more, so a screen that lets go of its art and the next screen that asks for
// it again costs no reload.
class RefManager
{
  public:
    // `hardware` says whether compressed textures can be asked for; null means they cannot. `engine` builds
    // the engine's resource kinds; without it their requests return 0 and enter nothing. It must outlive the
    // cache's entries of those kinds.
    RefManager(Settings* settings, const HardwareInfo* hardware, std::string programFolder,
               EngineResources* engine = nullptr);
    ~RefManager();
    RefManager(const RefManager&) = delete;
    RefManager& operator=(const RefManager&) = delete;

    // Gives a cache made without them the engine's loaders, or takes them away (null).
    void SetEngineResources(EngineResources* engine) { engineResources = engine; }

    // The name every list compares and every loader receives: resolved against the program folder,
    // upper-cased, with single forward slashes. An empty name stays empty. Resolving looks at the disk
    // once per spelling: the answer is remembered until the next PurgeAll or ClearAll, so a request for
    // something cached costs no file-system call.
    std::string CanonicalName(const std::string& name) const;

    // ResolveDataPath(base, name), remembered like the canonical names until the next PurgeAll or
    // ClearAll: the models of a level's crowd name the same files relative to their own folders.
    std::string KeptDataPath(const std::string& base, const std::string& name) const;

    // A text file the models read again for every instance made of them (a model's animation list), split
    // into the fields of its lines by the reader that keeps it; found is false when there was no file.
    struct ListedLines
    {
        bool found = false;
        std::vector<std::vector<std::string>> lines;
    };
    // Kept by path until the next PurgeAll or ClearAll, as the canonical names are: a level's crowd of one
    // kind reads its list once. Null when nothing is kept under the path.
    const ListedLines* FindListedLines(const std::string& path) const;
    const ListedLines& KeepListedLines(const std::string& path, ListedLines listed);

    ResourceId AddMaterial(GraphicsDevice* device, std::string colorName, std::string alphaName,
                           std::string secondName, std::string normalMapName, std::string environmentName,
                           bool forceNew, bool compress);
    ResourceId AddTexture(GraphicsDevice* device, std::string colorName, std::string alphaName, bool forceNew,
                          bool compress);
    ResourceId AddColorKeyedTexture(GraphicsDevice* device, std::string name, bool useColorKey,
                                    Color colorKey, bool forceNew, bool compress);
    // Hands a material the caller built to the cache, which owns it from then on.
    ResourceId AddMaterialReference(Material* material);
    ResourceId AddVideoTexture(GraphicsDevice* device, std::string name, bool autoAdvance);
    ResourceId AddCubeTexture(GraphicsDevice* device, std::string name);
    ResourceId AddFont(std::string name);
    // 0 when the sample cannot be loaded; nothing is entered then.
    ResourceId AddSample(std::string name, bool loop);
    ResourceId AddStaticMesh(GraphicsDevice* device, std::string name, std::string textureFolder,
                             bool ignoreObjectOrigins, bool loadMaterials, bool forceNew);
    ResourceId AddScene(GraphicsDevice* device, std::string name, std::string folder, bool firstFlag,
                        bool secondFlag, int mode, bool forceNew);
    ResourceId AddCollisionModel(std::string name, int loaderOption, bool forceNew);
    ResourceId AddAnimatedMesh(GraphicsDevice* device, std::string name, std::string folder);
    ResourceId CreateAnimatedModel(GraphicsDevice* device, std::string name, std::string folder,
                                   std::string& animationListPath);
    ResourceId AddSkinnedMesh(GraphicsDevice* device, std::string name, std::string folder);
    ResourceId CreateSkinnedModel(GraphicsDevice* device, std::string name, std::string folder,
                                  std::string& animationListPath);
    ResourceId AddAnimationClip(const std::string& clipName, std::string fileName, SkinnedMesh* mesh,
                                float frameRate);

    // Each gives back one reference; 0 or an id the list does not hold changes nothing.
    void ReleaseStaticMesh(ResourceId id) { staticMeshes.Release(id); }
    void ReleaseScene(ResourceId id) { scenes.Release(id); }
    void ReleaseCollisionModel(ResourceId id) { collisionModels.Release(id); }
    void ReleaseTexture(ResourceId id) { materials.Release(id); }
    void ReleaseAnimatedModel(ResourceId id) { animatedModels.Release(id); }
    void ReleaseAnimatedMesh(ResourceId id) { animatedMeshes.Release(id); }
    void ReleaseSkinnedModel(ResourceId id) { skinnedModels.Release(id); }
    void ReleaseSkinnedMesh(ResourceId id) { skinnedMeshes.Release(id); }
    void ReleaseAnimationClip(ResourceId id) { animationClips.Release(id); }
    void ReleaseVideoTexture(ResourceId id) { videoTextures.Release(id); }
    void ReleaseFont(ResourceId id) { fonts.Release(id); }
    void ReleaseCubeTexture(ResourceId id) { cubeTextures.Release(id); }
    void ReleaseSample(ResourceId id) { samples.Release(id); }

    // One more reference on every material something holds now, returned by id: no purge deletes them
    // until the ids are given back with ReleaseTextures. What a level leaves behind stays decoded across a
    // stay elsewhere, for the next level that asks for it to share.
    std::vector<ResourceId> HoldMaterialsInUse();
    void ReleaseTextures(const std::vector<ResourceId>& ids);

    // Deletes every entry whose count is exactly 0.
    void PurgeAll();
    // Deletes every entry.
    void ClearAll();
    // Advances the auto-advancing videos, then every material's stage animation.
    void Update(float seconds);
    // Around a device reset: animated meshes, skinned meshes, static meshes, cube textures, material targets.
    void InvalidateAll();
    void RestoreAll(GraphicsDevice* device);

    Settings* GetSettings() const { return settings; }
    const HardwareInfo* GetHardware() const { return hardware; }
    const std::string& GetProgramFolder() const { return programFolder; }

    // The lists, in member order.
    CacheList<StaticMesh>& StaticMeshes() { return staticMeshes; }
    CacheList<Scene>& Scenes() { return scenes; }
    CacheList<CollisionModel>& CollisionModels() { return collisionModels; }
    CacheList<Material, MaterialKey>& Materials() { return materials; }
    CacheList<AnimatedModel, NoCacheKey>& AnimatedModels() { return animatedModels; }
    CacheList<AnimatedMesh>& AnimatedMeshes() { return animatedMeshes; }
    CacheList<SkinnedModel, NoCacheKey>& SkinnedModels() { return skinnedModels; }
    CacheList<SkinnedMesh>& SkinnedMeshes() { return skinnedMeshes; }
    CacheList<AnimationClip, AnimationClipKey>& AnimationClips() { return animationClips; }
    CacheList<VideoTexture>& VideoTextures() { return videoTextures; }
    CacheList<BitmapFont>& Fonts() { return fonts; }
    CacheList<CubeTexture>& CubeTextures() { return cubeTextures; }
    CacheList<SoundSample>& Samples() { return samples; }

  private:
    bool CompressAllowed(bool compress) const;

    Settings* settings;
    const HardwareInfo* hardware;
    std::string programFolder;
    EngineResources* engineResources = nullptr;
    mutable std::unordered_map<std::string, std::string> canonicalNames;
    // By base, a zero byte, then name.
    mutable std::unordered_map<std::string, std::string> dataPaths;
    std::unordered_map<std::string, ListedLines> listedLines;
    CacheList<StaticMesh> staticMeshes;
    CacheList<Scene> scenes;
    CacheList<CollisionModel> collisionModels;
    CacheList<Material, MaterialKey> materials;
    CacheList<AnimatedModel, NoCacheKey> animatedModels;
    CacheList<AnimatedMesh> animatedMeshes;
    CacheList<SkinnedModel, NoCacheKey> skinnedModels;
    CacheList<SkinnedMesh> skinnedMeshes;
    CacheList<AnimationClip, AnimationClipKey> animationClips;
    CacheList<VideoTexture> videoTextures;
    CacheList<BitmapFont> fonts;
    CacheList<CubeTexture> cubeTextures;
    CacheList<SoundSample> samples;
};
