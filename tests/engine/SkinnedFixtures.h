#pragma once

// A resource cache whose engine side knows only skinned meshes, skinned models and clips,
// over a temporary program folder, with fixture writers for the skinned formats.

#include "app/EngineResources.h"
#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/skinned/SkinnedResources.h"
#include "platform/core/Paths.h"
#include "support/RecordingDevice.h"
#include "support/TempFolder.h"
#include "tools/formats/AnimationClipFile.h"
#include "tools/formats/SkinnedMeshFile.h"

#include <cmath>
#include <string>
#include <vector>

class SkinnedTestEngine : public EngineResources
{
  public:
    StaticMesh* CreateStaticMesh(RefManager&, Settings*, GraphicsDevice*, const std::string&,
                                 const std::string&, bool, bool) override
    {
        return nullptr;
    }
    Scene* CreateScene(RefManager&, Settings*, GraphicsDevice*, const std::string&, const std::string&, bool,
                       bool, int) override
    {
        return nullptr;
    }
    CollisionModel* CreateCollisionModel(const std::string&, int) override { return nullptr; }
    AnimatedMesh* CreateAnimatedMesh(RefManager&, Settings*, GraphicsDevice*, const std::string&,
                                     const std::string&) override
    {
        return nullptr;
    }
    AnimatedModel* CreateAnimatedModel(RefManager&, Settings*, GraphicsDevice*, const std::string&,
                                       const std::string&, std::string&) override
    {
        return nullptr;
    }
    SkinnedMesh* CreateSkinnedMesh(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                   const std::string& name, const std::string& folder) override
    {
        return MakeSkinnedMesh(cache, settings, device, name, folder);
    }
    SkinnedModel* CreateSkinnedModel(RefManager& cache, Settings* settings, GraphicsDevice* device,
                                     const std::string& name, const std::string& folder,
                                     std::string& animationListPath) override
    {
        return MakeSkinnedModel(cache, settings, device, name, folder, animationListPath);
    }
    AnimationClip* CreateAnimationClip(const std::string& clipName, const std::string& fileName,
                                       SkinnedMesh* mesh, float frameRate) override
    {
        return MakeAnimationClip(clipName, fileName, mesh, frameRate);
    }
    void Destroy(StaticMesh*) override {}
    void Destroy(Scene*) override {}
    void Destroy(CollisionModel*) override {}
    void Destroy(AnimatedMesh*) override {}
    void Destroy(AnimatedModel*) override {}
    void Destroy(SkinnedMesh* mesh) override { DestroySkinnedMesh(mesh); }
    void Destroy(SkinnedModel* model) override { DestroySkinnedModel(model); }
    void Destroy(AnimationClip* clip) override { DestroyAnimationClip(clip); }
    void InvalidateDeviceObjects(AnimatedMesh*) override {}
    void RestoreDeviceObjects(AnimatedMesh*, GraphicsDevice*) override {}
    void InvalidateDeviceObjects(SkinnedMesh* mesh) override { InvalidateSkinnedMesh(mesh); }
    void RestoreDeviceObjects(SkinnedMesh* mesh, GraphicsDevice* device) override
    {
        RestoreSkinnedMesh(mesh, device);
    }
    void InvalidateDeviceObjects(StaticMesh*) override {}
    void RestoreDeviceObjects(StaticMesh*, GraphicsDevice*) override {}
};

struct SkinnedWorld
{
    SkinnedWorld()
    {
        SetProgramDirectoryForTesting(files.Path());
        cache.SetEngineResources(&engine);
    }
    ~SkinnedWorld()
    {
        cache.ClearAll();
        device->Release();
        SetProgramDirectoryForTesting("");
    }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        return files.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string WriteText(const std::string& name, const std::string& text) const
    {
        return files.Write(name, text);
    }

    TempFolder files;
    HardwareInfo hardware;
    Settings settings{hardware, files.Path(), files.Path()};
    RefManager cache{&settings, nullptr, files.Path()};
    SkinnedTestEngine engine;
    RecordingDevice* device = RecordingDevice::CreateStandalone();
};

inline std::array<std::int16_t, 9> IdentityRotation()
{
    return {32767, 0, 0, 0, 32767, 0, 0, 0, 32767};
}

inline formats::SkinnedMeshFile::Influence Influence(std::int32_t bone, formats::Vec3f position, float weight)
{
    return {bone, position, formats::EncodeAngleNormal({0, 1, 0}), weight};
}

// A bone key with no rotation.
inline formats::AnimationClipFile::Key Moved(formats::Vec3f translation)
{
    return formats::AnimationClipFile::BoneKey(translation, {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

inline bool Near(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}
