#pragma once

// Bodies for the visuals and animation tests, made with the format writers: a skinned body of one bone with
// named tags and two-frame clips (with key events), static boxes with a material and markers, and items
// held in an equipment place.

#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "engine/model/ModelInstance.h"
#include "platform/device/GraphicsDevice.h"
#include "tests/characters/CharacterFixtures.h"
#include "tests/data/RecordingServices.h"
#include "tests/engine/StaticMeshFixtures.h"
#include "tools/formats/AnimationClipFile.h"
#include "tools/formats/AnimationList.h"
#include "tools/formats/SkinnedMeshFile.h"
#include "tools/formats/StaticMeshFile.h"

#include <memory>
#include <string>
#include <vector>

namespace body
{
// The frame bodies are drawn in: textured, lit by one sun over a grey ambient, depth-tested, nothing culled.
inline void SetUpLitFrame(GraphicsDevice* device, const Vec3& sunDirection, const Matrix& projection)
{
    device->SetTransform(TransformType::World, MatrixIdentity());
    const auto modulate = static_cast<uint32_t>(TextureOp::Modulate);
    device->SetTextureStageState(0, TextureStageState::ColorOp, modulate);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::kCurrent);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    device->SetRenderState(RenderState::Ambient, 0xFF606060u);
    DeviceLight sun;
    sun.direction = sunDirection;
    device->SetLight(0, sun);
    device->LightEnable(0, true);
    device->SetTransform(TransformType::Projection, projection);
}

struct Clip
{
    std::string name;
    // Frames carrying a key event, and the event's name.
    std::vector<std::pair<float, std::string>> keys;
    // Frames of the clip at 30 a second.
    int frames = 2;
};

// A body of one bone whose tags sit at (tag index, 1, 0), with the clips in this order.
inline void WriteTaggedBody(const CharacterWorld& world, const std::string& path,
                            const std::vector<std::string>& tags, const std::vector<Clip>& clips)
{
    formats::SkinnedMeshFile mesh;
    mesh.bones = {{"ROOT", -1, {0, 0, 0}, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}}};
    for (const std::string& tag : tags)
        mesh.tags.push_back({tag, std::string("DATA")});
    world.Write(path, formats::WriteSkinnedMesh(mesh));
    const std::string folderName = path.substr(0, path.rfind('/') + 1);
    formats::AnimationListWriter list;
    for (const Clip& clip : clips)
    {
        formats::AnimationClipFile file;
        file.boneNames = {"ROOT"};
        file.tagNames = tags;
        for (int f = 0; f < clip.frames; ++f)
        {
            formats::AnimationClipFile::Frame frame;
            frame.boneKeys = {formats::AnimationClipFile::BoneKey({0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1})};
            for (size_t t = 0; t < tags.size(); ++t)
                frame.tagKeys.push_back(formats::AnimationClipFile::TagKey(
                    {static_cast<float>(t), 1.0f + 0.5f * static_cast<float>(f), 0},
                    {1, 0, 0, 0, 1, 0, 0, 0, 1}));
            file.frames.push_back(frame);
        }
        world.Write(folderName + clip.name + ".clp", formats::WriteAnimationClip(file));
        list.Skinned(clip.name, clip.name + ".clp", 30);
        for (const auto& [frame, key] : clip.keys)
            list.Key(clip.name, frame, key);
    }
    world.folder.Write(folderName + "animation.dat", list.Str());
}

inline std::vector<Clip> Clips(const std::vector<std::string>& names)
{
    std::vector<Clip> clips;
    for (const std::string& name : names)
        clips.push_back({name, {}, 2});
    return clips;
}

// A static box with one material of its own (its picture named after the file: the cache shares materials by
// their pictures), and the markers given.
inline void WriteMaterialBox(const CharacterWorld& world, const std::string& path, const formats::Vec3f& low,
                             const formats::Vec3f& high,
                             const std::vector<formats::MarkerRecord>& markers = {})
{
    formats::StaticMeshFile file;
    file.objects.push_back(QuadObject(content::BoxQuads(low, high)));
    file.textures = {{path + ".png", 0}};
    file.materials = {MaterialWith(path, 0, {{formats::MaterialRecord::Colour, 0}})};
    file.records.markers = markers;
    world.Write(path, formats::WriteStaticMesh(file));
}

// An item of the type in the equipment place, with a model of that path when one is given.
inline Item* Hold(CharacterWorld& world, Character& c, int32_t slot, ItemType type,
                  const std::string& modelPath)
{
    auto item = std::make_unique<Item>(world.services);
    item->type = static_cast<int32_t>(type);
    if (!modelPath.empty())
        item->model = std::make_unique<ModelInstance>(world.services.device, world.cache, world.settings,
                                                      modelPath, "", "");
    Item* held = item.get();
    c.inventory->SetTypeAllowed(item->type, true);
    RecordingLevel level;
    if (!c.inventory->PlaceItem(item, slot, level))
        return nullptr;
    c.inventory->MarkEquipped(slot);
    return held;
}
} // namespace body
