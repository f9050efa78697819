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
                      int frames)
{
    formats::SkinnedMeshFile mesh;
    mesh.bones = {{"ROOT", -1, {0, 0, 0}, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}}};
    WriteBytes(folder, path, formats::WriteSkinnedMesh(mesh));
    const std::string folderName = path.substr(0, path.rfind('/') + 1);
    formats::AnimationListWriter list;
    for (const std::string& name : animations)
    {
        formats::AnimationClipFile clip;
        clip.boneNames = {"ROOT"};
        for (int f = 0; f < frames; ++f)
        {
            formats::AnimationClipFile::Frame frame;
            frame.boneKeys = {formats::AnimationClipFile::BoneKey({0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1})};
            clip.frames.push_back(frame);
        }
        WriteBytes(folder, folderName + name + ".clp", formats::WriteAnimationClip(clip));
        list.Skinned(name, name + ".clp", fps);
    }
    for (const Key& key : keys)
        list.Key(key.animation, key.frame, key.name);
    folder.Write(folderName + "animation.dat", list.Str());
}
} // namespace test_bodies
