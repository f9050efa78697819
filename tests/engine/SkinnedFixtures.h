/*
 * Builds a small world for tests that load skinned models: a temporary folder stands in for the
 * program directory, and a cache with the engine's loaders reads what the test writes there. The
 * device records calls. The free helpers make unrotated bones, influences and keys, and compare
 * points.
 */
#pragma once

// A resource cache over the engine's own loaders and a temporary program folder, with
// fixture writers for the skinned formats.

#include "app/HardwareInfo.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/EngineLoaders.h"
#include "platform/core/Paths.h"
#include "support/RecordingDevice.h"
#include "support/TempFolder.h"
#include "tools/formats/AnimationClipFile.h"
#include "tools/formats/SkinnedMeshFile.h"

#include <cmath>
#include <string>
#include <vector>

struct SkinnedWorld
{
    SkinnedWorld()
    {
        SetProgramDirectoryForTesting(files.Path());
        cache.SetEngineResources(&GetEngineLoaders());
    }
    ~SkinnedWorld()
    {
        // The cache is emptied before the device is released, because members are destroyed only
        // after this body has run.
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

    // Stays first: members initialise in declaration order, and settings and cache both take its
    // path.
    TempFolder files;
    HardwareInfo hardware;
    Settings settings{hardware, files.Path(), files.Path()};
    RefManager cache{&settings, nullptr, files.Path()};
    RecordingDevice* device = RecordingDevice::CreateStandalone();
};

// Three rows of a rotation in 16-bit fixed point, where 32767 stands for 1.
inline std::array<std::int16_t, 9> IdentityRotation()
{
    return {32767, 0, 0, 0, 32767, 0, 0, 0, 32767};
}

// The position is relative to the bone, not to the model.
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
