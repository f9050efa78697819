/*
 * Picks one of three model kinds from the end of a file name, takes it from the cache as a counted
 * reference, and forwards calls to it. Load sets at most one model pointer, and the methods after
 * it test those pointers to choose whom to ask; if none fits, they fall through to a neutral
 * answer. Since no two pointers are set together, the order of the tests does not matter. The
 * environment cube is chosen once, after the model, and from then on decides which draw path
 * Render takes. The destructor returns what Load took.
 */
#include "engine/model/ModelInstance.h"

#include "app/CubeTexture.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/StringUtils.h"
#include "engine/morph/AnimatedMesh.h"
#include "engine/morph/AnimatedModel.h"
#include "engine/scene/Marker.h"
#include "engine/skinned/SkinnedMesh.h"
#include "engine/skinned/SkinnedModel.h"
#include "engine/static/StaticMesh.h"

#include <cstddef>

namespace
{
// The one environment cube every reflective model shares.
const char* const kEnvironmentMapName = "CUBEMAPS\\envmap.dds";

// Load looks the setting up by this enumerator, so renumbering it stops the build here.
static_assert(IntSetting::CubeMapping == 11);

// Only the last three characters name the kind: "goldmdl" is as much a static mesh as
// "gold.mdl".
std::string KindOf(const std::string& path)
{
    // The length test also keeps size() - 3 from wrapping below zero, which would make substr
    // throw. "gold.mdl" has 8 characters, so the cut starts at 5 and gives "MDL"; a bare "mdl"
    // gives an empty kind.
    return path.size() > 3 ? StringToUpper(path.substr(path.size() - 3)) : std::string();
}

// Bounds test for the signed indices callers pass. With 3 entries, 0 to 2 pass while -1 and 3
// fail; an empty list refuses every index. The sign is settled before the cast to an unsigned
// type.
template <typename List> bool Inside(const List& list, int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < list.size();
}
} // namespace

// The cache is kept by address and used again in the destructor, so it must outlive the handle.
// Both pointers are set in the initializer list because Load already reads them.
ModelInstance::ModelInstance(GraphicsDevice* device, RefManager& cacheIn, const Settings& settingsIn,
                             std::string modelPath, std::string modelFolder, std::string animationListPath)
    : cache(&cacheIn), settings(&settingsIn)
{
    Load(device, std::move(modelPath), std::move(modelFolder), std::move(animationListPath));
}

ModelInstance::~ModelInstance()
{
    // Each non-null pointer stands for one reference taken in Load, so each is released once and
    // null ones are skipped. The cache works in ids, hence the conversion back from the pointer.
    if (environmentMap)
        cache->ReleaseCubeTexture(IdOf(environmentMap));
    if (staticMesh)
        cache->ReleaseStaticMesh(IdOf(staticMesh));
    if (animatedModel)
        cache->ReleaseAnimatedModel(IdOf(animatedModel));
    if (skinnedModel)
        cache->ReleaseSkinnedModel(IdOf(skinnedModel));
    environmentMap = nullptr;
    staticMesh = nullptr;
    animatedModel = nullptr;
    skinnedModel = nullptr;
}

// Runs once, from the constructor. It overwrites the model pointers without releasing what they
// held, so a second call would lose those cache references.
void ModelInstance::Load(GraphicsDevice* device, std::string modelPath, std::string modelFolder,
                         std::string animationListPath)
{
    // The parameters are moved from here, so the code below has to read the members path and
    // folder instead.
    path = std::move(modelPath);
    folder = std::move(modelFolder);
    const std::string kind = KindOf(path);
    // One chain, so at most one pointer gets set. There is no final else: an ending such as "txt"
    // leaves all three null, and the handle then gives its neutral answers.
    if (kind == "MDL")
        staticMesh = FromId<StaticMesh>(cache->AddStaticMesh(device, path, folder, true, true, false));
    else if (kind == "AMS")
        animatedModel =
            FromId<AnimatedModel>(cache->CreateAnimatedModel(device, path, folder, animationListPath));
    else if (kind == "SMS")
        skinnedModel =
            FromId<SkinnedModel>(cache->CreateSkinnedModel(device, path, folder, animationListPath));

    // The setting is read here alone: turning cube mapping on later reaches only new handles.
    if (HeldMeshUsesEnvironmentMap() && settings->GetInt(IntSetting::CubeMapping) != 0)
        environmentMap = FromId<CubeTexture>(cache->AddCubeTexture(device, kEnvironmentMapName));
}

// Asks the mesh that Load has just set, so it is meaningful only after the kind has been chosen.
// An animated or skinned model whose mesh is null counts as not reflective.
bool ModelInstance::HeldMeshUsesEnvironmentMap() const
{
    if (staticMesh)
        return staticMesh->UsesEnvironmentMap();
    if (animatedModel)
        return animatedModel->GetMesh() && animatedModel->GetMesh()->UsesEnvironmentMap();
    if (const SkinnedMesh* mesh = HeldSkinnedMesh())
        return mesh->UsesEnvironmentMap();
    return false;
}

// Folds two cases into one null: no skinned model, or a skinned model without a mesh. Callers can
// therefore test a single pointer before using the mesh.
SkinnedMesh* ModelInstance::HeldSkinnedMesh() const
{
    return skinnedModel ? skinnedModel->mesh : nullptr;
}

// Animation state.

void ModelInstance::Update(float elapsedSeconds)
{
    // A static mesh has no pose to advance, so for it the elapsed time is dropped.
    if (animatedModel)
        animatedModel->Update(elapsedSeconds);
    else if (skinnedModel)
        skinnedModel->Update(elapsedSeconds);
}

bool ModelInstance::HasAnimation(const std::string& name) const
{
    if (animatedModel)
        return animatedModel->HasAnimation(name);
    if (skinnedModel)
        return skinnedModel->HasAnimation(name);
    return false;
}

bool ModelInstance::IsPlaying() const
{
    if (animatedModel)
        return animatedModel->IsPlaying();
    if (skinnedModel)
        return skinnedModel->IsPlaying();
    return false;
}

bool ModelInstance::IsAnimationPlaying(const std::string& name) const
{
    if (animatedModel)
        return animatedModel->IsAnimationPlaying(name);
    if (skinnedModel)
        return skinnedModel->IsAnimationPlaying(name);
    return false;
}

bool ModelInstance::IsAnimationQueued(const std::string& name) const
{
    if (animatedModel)
        return animatedModel->IsAnimationQueuedByName(name);
    if (skinnedModel)
        return skinnedModel->IsAnimationQueued(name);
    return false;
}

// The index goes to the model unchecked; no range test is made on this side.
bool ModelInstance::IsAnimationIndexPlaying(int index) const
{
    if (animatedModel)
        return animatedModel->IsAnimationIndexPlaying(index);
    if (skinnedModel)
        return skinnedModel->IsAnimationIndexPlaying(index);
    return false;
}

void ModelInstance::PlayAnimationByName(const std::string& name, bool loop, float speed)
{
    if (animatedModel)
        animatedModel->PlayAnimationByName(name, loop, speed);
    else if (skinnedModel)
        skinnedModel->PlayAnimationByName(name, loop, speed);
}

void ModelInstance::QueueAnimationByName(const std::string& name, bool loop, float blendTime, float speed)
{
    if (animatedModel)
        animatedModel->QueueAnimationByName(name, loop, blendTime, speed);
    else if (skinnedModel)
        skinnedModel->QueueAnimationByName(name, loop, blendTime, speed);
}

void ModelInstance::BlendToAnimationByName(const std::string& name, bool loop, float blendTime, float speed)
{
    if (animatedModel)
        animatedModel->BlendToAnimationByName(name, loop, blendTime, speed);
    else if (skinnedModel)
        skinnedModel->BlendToAnimationByName(name, loop, blendTime, speed);
}

// Unlike GetAnimationName, this does not test the index against the list but leaves a bad one to
// the model. The same holds for the queueing and blending calls by index.
void ModelInstance::PlayAnimation(int index, bool loop, float speed)
{
    if (animatedModel)
        animatedModel->PlayAnimation(index, loop, speed);
    else if (skinnedModel)
        skinnedModel->PlayAnimation(index, loop, speed);
}

void ModelInstance::QueueAnimation(int index, bool loop, float blendTime, float speed)
{
    if (animatedModel)
        animatedModel->QueueAnimation(index, loop, blendTime, speed);
    else if (skinnedModel)
        skinnedModel->QueueAnimation(index, loop, blendTime, speed);
}

void ModelInstance::BlendToAnimation(int index, bool loop, float blendTime, float speed)
{
    if (animatedModel)
        animatedModel->BlendToAnimation(index, loop, blendTime, speed);
    else if (skinnedModel)
        skinnedModel->BlendToAnimation(index, loop, blendTime, speed);
}

void ModelInstance::ClearQueuedAnimations()
{
    if (animatedModel)
        animatedModel->ClearQueuedAnimations();
    else if (skinnedModel)
        skinnedModel->ClearQueuedAnimations();
}

void ModelInstance::CopyAnimationState(const ModelInstance& other)
{
    // A copy from itself would clear the channels it is about to read.
    if (&other == this)
        return;
    // Both handles must hold the same animated kind. An animated one given a skinned one fails
    // both tests, and its state stays as it was.
    if (animatedModel && other.animatedModel)
        animatedModel->CopyAnimationState(*other.animatedModel);
    else if (skinnedModel && other.skinnedModel)
        skinnedModel->CopyAnimationState(*other.skinnedModel);
}

int ModelInstance::GetAnimationCount() const
{
    if (animatedModel)
        return animatedModel->GetAnimationCount();
    if (skinnedModel)
        return static_cast<int>(skinnedModel->clips.size());
    return 0;
}

std::string ModelInstance::GetAnimationName(int index) const
{
    // The range is tested here, before the model is asked for the name: with 3 animations, index 3
    // or -1 gives an empty string.
    if (animatedModel)
        return Inside(animatedModel->Animations(), index) ? animatedModel->AnimationName(index)
                                                          : std::string();
    if (skinnedModel)
        return Inside(skinnedModel->clips, index) ? skinnedModel->AnimationName(index) : std::string();
    return {};
}

// With no animated kind held the answer is -1, since 0 would be a valid index.
int ModelInstance::FindAnimation(const std::string& name) const
{
    if (animatedModel)
        return animatedModel->FindAnimation(name);
    if (skinnedModel)
        return skinnedModel->FindAnimation(name);
    return -1;
}

float ModelInstance::GetAnimationLength(int index) const
{
    if (animatedModel)
        return animatedModel->AnimationLength(index);
    if (skinnedModel)
        return skinnedModel->AnimationLength(index);
    return 0.0f;
}

float ModelInstance::GetAnimationLengthByName(const std::string& name) const
{
    if (animatedModel)
        return animatedModel->AnimationLengthByName(name);
    if (skinnedModel)
        return skinnedModel->GetAnimationLengthByName(name);
    return 0.0f;
}

int ModelInstance::GetChannelCount() const
{
    if (animatedModel)
        return static_cast<int>(animatedModel->channels.size());
    if (skinnedModel)
        return static_cast<int>(skinnedModel->channels.size());
    return 0;
}

int ModelInstance::GetFiredKeyCount() const
{
    if (animatedModel)
        return static_cast<int>(animatedModel->firedKeys.size());
    if (skinnedModel)
        return static_cast<int>(skinnedModel->firedKeys.size());
    return 0;
}

// Returns a copy, so the name stays usable after ClearFiredKeys or a later Update changes the
// list.
std::string ModelInstance::GetFiredKey(int i) const
{
    if (animatedModel)
        return Inside(animatedModel->firedKeys, i) ? animatedModel->firedKeys[static_cast<std::size_t>(i)]
                                                   : std::string();
    if (skinnedModel)
        return Inside(skinnedModel->firedKeys, i) ? skinnedModel->firedKeys[static_cast<std::size_t>(i)]
                                                  : std::string();
    return {};
}

// Empties the model's own list, the one GetFiredKeyCount and GetFiredKey read, so the count is 0
// directly afterwards.
void ModelInstance::ClearFiredKeys()
{
    if (animatedModel)
        animatedModel->firedKeys.clear();
    else if (skinnedModel)
        skinnedModel->firedKeys.clear();
}

// Tags and markers.

int ModelInstance::GetTagCount() const
{
    if (animatedModel)
        return static_cast<int>(animatedModel->GetTagCount());
    if (skinnedModel)
        return static_cast<int>(skinnedModel->GetTagCount());
    return 0;
}

std::string ModelInstance::GetTagName(int i) const
{
    // Refused before the cast, which would turn -1 into a huge unsigned index. The upper end is
    // left to the model's own lookup.
    if (i < 0)
        return {};
    if (animatedModel)
        return animatedModel->GetTagName(static_cast<std::uint32_t>(i));
    if (skinnedModel)
        return skinnedModel->GetTagName(static_cast<std::size_t>(i));
    return {};
}

std::string ModelInstance::GetTagData(int i) const
{
    // Same guard as in GetTagName: only the negative side is settled here, ahead of the unsigned
    // casts.
    if (i < 0)
        return {};
    if (animatedModel)
        return animatedModel->GetTagData(static_cast<std::uint32_t>(i));
    if (skinnedModel)
        return skinnedModel->GetTagData(static_cast<std::size_t>(i));
    return {};
}

Matrix& ModelInstance::GetTagTransform(Matrix& out, int i)
{
    // Written first so that the early return also leaves a valid matrix in out. The returned
    // reference is out itself, so it lives as long as the caller's variable.
    out = MatrixIdentity();
    // GetTagCount is 0 without an animated kind, so every index stops here; with 4 tags, 0 to 3 go
    // on.
    if (i < 0 || i >= GetTagCount())
        return out;
    if (animatedModel)
        animatedModel->GetTagTransform(out, static_cast<std::uint32_t>(i));
    else if (skinnedModel)
        skinnedModel->GetTagTransform(out, i);
    return out;
}

Vec3& ModelInstance::GetTagPosition(Vec3& out, int i)
{
    // Set before the range test, so a refused index yields the origin and not whatever the caller
    // had in out.
    out = Vec3{};
    if (i < 0 || i >= GetTagCount())
        return out;
    if (animatedModel)
        animatedModel->GetTagPosition(out, static_cast<std::uint32_t>(i));
    else if (skinnedModel)
        skinnedModel->GetTagPosition(out, i);
    return out;
}

int ModelInstance::GetMarkerCount() const
{
    return staticMesh ? static_cast<int>(staticMesh->markers.size()) : 0;
}

const Marker* ModelInstance::GetMarker(int i) const
{
    if (!staticMesh || !Inside(staticMesh->markers, i))
        return nullptr;
    // The pointer is borrowed: the mesh's list keeps ownership, so callers must not delete it or
    // keep it beyond the mesh.
    return staticMesh->markers[static_cast<std::size_t>(i)].get();
}

Vec3 ModelInstance::GetBoundsMin() const
{
    if (animatedModel)
        return animatedModel->GetBoundsMin();
    // The skinned model hands out its bounds by pointer, which may be null; the corner is then the
    // origin.
    if (skinnedModel)
        return skinnedModel->GetBoundsMin() ? *skinnedModel->GetBoundsMin() : Vec3{};
    if (staticMesh)
        return staticMesh->boxMin;
    return {};
}

Vec3 ModelInstance::GetBoundsMax() const
{
    if (animatedModel)
        return animatedModel->GetBoundsMax();
    // Same null test as in GetBoundsMin. If both corners are missing, the box shrinks to a single
    // point at the origin.
    if (skinnedModel)
        return skinnedModel->GetBoundsMax() ? *skinnedModel->GetBoundsMax() : Vec3{};
    if (staticMesh)
        return staticMesh->boxMax;
    return {};
}

// Materials.

int ModelInstance::GetMaterialCount() const
{
    // The mesh is tested separately from the model, so an animated model without one reports 0
    // materials.
    if (animatedModel)
        return animatedModel->GetMesh() ? static_cast<int>(animatedModel->GetMesh()->GetMaterialCount()) : 0;
    if (const SkinnedMesh* mesh = HeldSkinnedMesh())
        return static_cast<int>(mesh->materialNames.size());
    if (staticMesh)
        return static_cast<int>(staticMesh->materialNames.size());
    return 0;
}

Material* ModelInstance::GetMaterialTexture(int slot) const
{
    if (animatedModel)
        return animatedModel->GetMesh() ? animatedModel->GetMesh()->GetMaterialTexture(slot) : nullptr;
    if (const SkinnedMesh* mesh = HeldSkinnedMesh())
        return mesh->GetMaterialTexture(slot);
    // Only the static mesh takes an unsigned slot, so the sign is tested on this branch alone; the
    // other two receive the slot as given.
    if (staticMesh && slot >= 0)
        return staticMesh->GetMaterialTexture(static_cast<std::uint32_t>(slot));
    return nullptr;
}

Material* ModelInstance::GetSegmentTexture(int segment) const
{
    // Tested once up front because the skinned and static branches both cast to unsigned types.
    if (segment < 0)
        return nullptr;
    if (animatedModel)
        return animatedModel->GetMesh() ? animatedModel->GetMesh()->GetSegmentTexture(segment) : nullptr;
    if (const SkinnedMesh* mesh = HeldSkinnedMesh())
        return mesh->GetSegmentTexture(static_cast<std::uint32_t>(segment));
    if (staticMesh)
        return staticMesh->GetSegmentTexture(static_cast<std::size_t>(segment));
    return nullptr;
}

// The material is set on the mesh and not kept in the handle, so whatever else shares that mesh
// draws with it too.
void ModelInstance::SetMaterialTexture(int slot, Material* material)
{
    if (animatedModel)
    {
        // The braces around this inner test matter: without them the following else would pair
        // with it, and not with the test for an animated model.
        if (AnimatedMesh* mesh = animatedModel->GetMesh())
            mesh->SetMaterialTexture(slot, material);
    }
    else if (SkinnedMesh* mesh = HeldSkinnedMesh())
        mesh->SetMaterialTexture(slot, material);
    else if (staticMesh && slot >= 0)
        staticMesh->SetMaterialTexture(static_cast<std::uint32_t>(slot), material);
}

// Drawing.

void ModelInstance::Render(GraphicsDevice* device, const Matrix& modelView, const Vec3& lightDirection,
                           bool skin)
{
    // Non-null only if Load found a reflective mesh and the setting on, so this one pointer
    // selects the cube path. The animated model takes the cube wrapper itself, the other two the
    // device texture inside it.
    if (environmentMap)
    {
        if (skinnedModel)
            skinnedModel->RenderEnvMapped(device, modelView, environmentMap->GetCubeTexture(), lightDirection,
                                          skin);
        else if (animatedModel)
            animatedModel->RenderWithCubeMap(device, modelView, environmentMap, lightDirection, skin);
        else if (staticMesh)
            staticMesh->RenderWithCube(device, modelView, environmentMap->GetCubeTexture(), lightDirection);
        // Leaves here so the model is not drawn a second time by the plain path below.
        return;
    }
    if (skinnedModel)
        skinnedModel->Render(device, modelView, lightDirection, skin);
    else if (animatedModel)
        animatedModel->Render(device, modelView, lightDirection, skin);
    else if (staticMesh)
        staticMesh->RenderWithoutCube(device, modelView, lightDirection);
}

void ModelInstance::RenderAdditive(GraphicsDevice* device, const Matrix& modelView,
                                   const Vec3& lightDirection, bool skin)
{
    // The environment cube is not consulted, so a reflective model takes the same additive path as
    // any other. The skin flag is not passed to a static mesh, which has no pose to recompute.
    if (skinnedModel)
        skinnedModel->RenderAdditive(device, modelView, lightDirection, skin);
    else if (animatedModel)
        animatedModel->RenderAdditive(device, modelView, lightDirection, skin);
    else if (staticMesh)
        staticMesh->RenderAdditive(device, modelView, lightDirection);
}

// Takes no light direction and ignores the environment cube. The skin flag still matters for the
// animated kinds: if this is the object's first draw of the frame, it has to be set here.
void ModelInstance::RenderSimple(GraphicsDevice* device, const Matrix& modelView, bool skin)
{
    if (skinnedModel)
        skinnedModel->RenderSimple(device, modelView, skin);
    else if (animatedModel)
        animatedModel->RenderSimple(device, modelView, skin);
    else if (staticMesh)
        staticMesh->RenderSimple(device, modelView);
}
