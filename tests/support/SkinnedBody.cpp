/*
 * Builds a body with a single root bone and writes it through the caller's TempFolder: the mesh at
 * the given path, then one clip per animation, then the list that ties names to clips. The mesh's
 * tags, each clip's tag names and each frame's tag keys are filled from the same vector in the
 * same order, so an index t means the same tag in all three.
 */
#include "support/SkinnedBody.h"

#include "tools/formats/AnimationClipFile.h"
#include "tools/formats/AnimationList.h"
#include "tools/formats/SkinnedMeshFile.h"

#include <cstdint>

namespace test_bodies
{
namespace
{
void WriteBytes(const TempFolder& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    folder.Write(name, std::string(bytes.begin(), bytes.end()));
}
} // namespace

void WriteSkinnedBody(const TempFolder& folder, const std::string& path,
                      const std::vector<std::string>& animations, const std::vector<Key>& keys, float fps,
                      int frames, const std::vector<Tag>& tags)
{
    formats::SkinnedMeshFile mesh;
    mesh.bones = {{"ROOT", -1, {0, 0, 0}, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}}};
    for (const Tag& tag : tags)
        mesh.tags.push_back({tag.name, tag.data});
    WriteBytes(folder, path, formats::WriteSkinnedMesh(mesh));
    // Keeps the trailing slash: "BODY/a.msh" gives "BODY/". For a path without a slash, rfind
    // returns npos and adding 1 wraps to 0, so the name is empty and the files land at the
    // folder's root.
    const std::string folderName = path.substr(0, path.rfind('/') + 1);
    formats::AnimationListWriter list;
    for (const std::string& name : animations)
    {
        formats::AnimationClipFile clip;
        clip.boneNames = {"ROOT"};
        for (const Tag& tag : tags)
            clip.tagNames.push_back(tag.name);
        for (int f = 0; f < frames; ++f)
        {
            formats::AnimationClipFile::Frame frame;
            frame.boneKeys = {formats::AnimationClipFile::BoneKey({0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1})};
            for (size_t t = 0; t < tags.size(); ++t)
                frame.tagKeys.push_back(formats::AnimationClipFile::TagKey(
                    {static_cast<float>(t), 1.0f, 0.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
            clip.frames.push_back(frame);
        }
        WriteBytes(folder, folderName + name + ".clp", formats::WriteAnimationClip(clip));
        // The list refers to the clip by its bare file name, because both are written to the same
        // folder.
        list.Skinned(name, name + ".clp", fps);
    }
    for (const Key& key : keys)
        list.Key(key.animation, key.frame, key.name);
    folder.Write(folderName + "animation.dat", list.Str());
}
} // namespace test_bodies
