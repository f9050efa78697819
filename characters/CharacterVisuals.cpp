// A creature's visible body: its models, collision mesh and box, the attachment points on its tags, the worn
// models of armour, gloves and boots, the light tint of its materials, the name plate and the alignment ring.
#include "characters/Character.h"

#include "app/Geometry.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/StringUtils.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "engine/model/ModelInstance.h"
#include "engine/scene/BoundingBox.h"
#include "engine/static/StaticMesh.h"
#include "platform/core/Log.h"
#include "platform/core/VirtualScreen.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The collision mesh's box is wider than the body it wraps.
constexpr float kCollisionRadiusFactor = 0.6f;
// Held items take half the light the body takes.
constexpr float kHeldItemTint = 0.5f;
// The plate's text and the margin of its backdrop around it, on the virtual screen.
constexpr float kPlateX = 512.0f;
constexpr float kPlateY = 48.0f;
constexpr float kPlateScale = 0.8f;
constexpr float kPlateMargin = 6.0f;
// The tint follows its target at this rate a second outside the torch-lit dungeon.
constexpr float kTintEaseRate = 5.0f;
// Placed regardless of the body's tags, in this order.
constexpr int32_t kAlwaysAvailableSlots[] = {6, 8, 9, 10, 5, 7, 1};
static_assert(std::size(kSlotAttachmentPoint) == Slots::kEquipmentCount);

void Paint(Material* material, const Vec3& colour)
{
    if (!material)
        return;
    material->deviceMaterial.diffuse.r = colour.x;
    material->deviceMaterial.diffuse.g = colour.y;
    material->deviceMaterial.diffuse.b = colour.z;
}

void PaintModel(ModelHandle* model, const Vec3& colour)
{
    if (!model)
        return;
    for (int slot = 0; slot < model->GetMaterialCount(); ++slot)
        Paint(model->GetMaterialTexture(slot), colour);
}

// The models of the tag list in their order; the body comes first even when absent (it then has no tags).
std::array<ModelInstance*, 4> TagModels(const Character& c)
{
    return {c.visuals.bodyModel.get(), c.UpperBodyModel(), c.HeadModel(), c.HairModel()};
}

// The model that carries the tag and the tag's index in it; false past every present model.
bool LocateTag(const Character& c, int32_t tag, ModelInstance*& model, int& local)
{
    if (tag < 0)
        return false;
    int32_t remaining = tag;
    for (ModelInstance* candidate : TagModels(c))
    {
        if (!candidate)
            continue;
        const int32_t count = candidate->GetTagCount();
        if (remaining < count)
        {
            model = candidate;
            local = remaining;
            return true;
        }
        remaining -= count;
    }
    return false;
}

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void SetWornModel(const Character& c, std::unique_ptr<ModelInstance>& worn, const std::string& path)
{
    if (worn && worn->GetPath() == path)
        return;
    worn.reset();
    if (path.empty() || !c.services.cache || !c.services.settings)
        return;
    worn = std::make_unique<ModelInstance>(c.services.device, *c.services.cache, *c.services.settings, path,
                                           "", "");
    // The model handle copies only between models of the same animated kind; any other keeps its own pose.
    if (c.visuals.bodyModel)
        worn->CopyAnimationState(*c.visuals.bodyModel);
}
} // namespace

void Character::BuildVisuals(const std::string& bodyPath, const std::string& upperBodyPath,
                             const std::string& headPath, const std::string& hairPath,
                             const std::string& textureFolder, const std::string& collisionPath,
                             const std::string& animationFolder)
{
    // A restored hero builds its body a second time; the first one's models, mesh and box go back first.
    const bool built =
        visuals.bodyModel || visuals.bounds || visuals.collisionMeshId != 0 ||
        std::any_of(visuals.partModels.begin(), visuals.partModels.end(),
                    [](const std::unique_ptr<ModelInstance>& part) { return part != nullptr; });
    if (built)
        ReleaseVisuals();

    LoadAlignmentRing();
    RefManager* cache = services.cache;
    GraphicsDevice* device = services.device;

    if (cache)
    {
        visuals.collisionMeshId = cache->AddStaticMesh(device, collisionPath, "", true, false, false);
        const StaticMesh* mesh = FromId<StaticMesh>(visuals.collisionMeshId);
        if (mesh && mesh->IsLoaded())
            placement.collisionRadius = kCollisionRadiusFactor * mesh->boxMax.x;
        else
        {
            // Without its mesh the character keeps the radius it had, and nothing it is hit by ever meets it.
            LogLine("The collision mesh \"" + collisionPath + "\" of " + identity.name +
                    " did not load; it keeps its collision radius and takes no hits.");
            cache->ReleaseStaticMesh(visuals.collisionMeshId);
            visuals.collisionMeshId = 0;
        }
    }

    const auto model = [&](const std::string& path) -> std::unique_ptr<ModelInstance>
    {
        if (!cache || !services.settings)
            return nullptr;
        return std::make_unique<ModelInstance>(device, *cache, *services.settings, path, textureFolder,
                                               animationFolder);
    };
    visuals.bodyModel = model(bodyPath);

    // Square about the vertical axis and down to the ground, whatever the body's own extent.
    Vec3 low, high;
    if (visuals.bodyModel)
    {
        low = visuals.bodyModel->GetBoundsMin();
        high = visuals.bodyModel->GetBoundsMax();
    }
    const float r = std::max({std::fabs(low.x), std::fabs(low.z), std::fabs(high.x), std::fabs(high.z)});
    GrowBox(low, high, {r, 0.0f, r});
    GrowBox(low, high, {-r, 0.0f, -r});

    if (!upperBodyPath.empty())
    {
        std::unique_ptr<ModelInstance>& upper = visuals.partModels[PartModels::kUpperBody];
        upper = model(upperBodyPath);
        if (upper)
        {
            GrowBox(low, high, upper->GetBoundsMin());
            GrowBox(low, high, upper->GetBoundsMax());
        }
    }
    if (!headPath.empty())
        visuals.partModels[PartModels::kHead] = model(headPath);
    if (!hairPath.empty())
        visuals.partModels[PartModels::kHair] = model(hairPath);

    visuals.bounds = std::make_unique<BoundingBox>();
    visuals.bounds->Set(low, high);
    if (visuals.bodyModel && visuals.bodyModel->HasAnimation("RUN"))
        placement.canRun = true;

    BuildAttachmentPoints();
    AttachModelEffects();
    PlayAnimation("IDLE", true, 1.0f);
    Animate(0.0f);
}

void Character::ReleaseVisuals()
{
    if (RefManager* cache = services.cache)
    {
        cache->ReleaseTexture(visuals.materialOverride);
        cache->ReleaseStaticMesh(visuals.collisionMeshId);
    }
    visuals.materialOverride = 0;
    visuals.collisionMeshId = 0;
    visuals.bodyModel.reset();
    for (std::unique_ptr<ModelInstance>& part : visuals.partModels)
        part.reset();
    visuals.bounds.reset();
}

int32_t Character::GetTagScanCount() const
{
    int32_t count = visuals.bodyModel ? visuals.bodyModel->GetTagCount() : 0;
    for (const ModelInstance* model : {UpperBodyModel(), HeadModel(), HairModel()})
        if (model)
            return count + model->GetTagCount();
    return count;
}

void Character::BuildAttachmentPoints()
{
    visuals.mouthTags.clear();
    const int32_t scan = GetTagScanCount();
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(scan));
    for (int32_t tag = 0; tag < scan; ++tag)
        names.push_back(StringToUpper(GetTagName(tag)));

    for (int32_t point = 0; point < AttachmentPoints::kCount; ++point)
    {
        visuals.attachBones[point] = -1;
        for (int32_t tag = 0; tag < scan; ++tag)
            if (names[tag] == kAttachmentPointNames[point])
                visuals.attachBones[point] = tag;
    }
    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
        if (visuals.attachBones[kSlotAttachmentPoint[slot]] != -1)
            inventory->SetSlotAvailable(slot, true);
    for (int32_t tag = 0; tag < scan; ++tag)
        if (StartsWith(names[tag], "MOUTH") || StartsWith(names[tag], "EYE"))
            visuals.mouthTags.push_back(tag);
    for (const int32_t slot : kAlwaysAvailableSlots)
        inventory->SetSlotAvailable(slot, true);
}

void Character::UpdateAttachmentMatrices()
{
    for (int32_t point = 0; point < AttachmentPoints::kCount; ++point)
        if (visuals.attachBones[point] != -1)
            GetTagTransform(visuals.attachMatrices[point], visuals.attachBones[point]);
}

Matrix& Character::GetTagTransform(Matrix& out, int32_t tag)
{
    ModelInstance* model = nullptr;
    int local = 0;
    if (LocateTag(*this, tag, model, local))
        return model->GetTagTransform(out, local);
    out = placement.world;
    return out;
}

Vec3& Character::GetTagPosition(Vec3& out, int32_t tag)
{
    ModelInstance* model = nullptr;
    int local = 0;
    if (LocateTag(*this, tag, model, local))
        return model->GetTagPosition(out, local);
    out = visuals.bounds ? visuals.bounds->localMaximum : Vec3{};
    return out;
}

std::string Character::GetTagName(int32_t tag) const
{
    ModelInstance* model = nullptr;
    int local = 0;
    return LocateTag(*this, tag, model, local) ? model->GetTagName(local) : identity.name;
}

std::string Character::GetTagData(int32_t tag) const
{
    ModelInstance* model = nullptr;
    int local = 0;
    return LocateTag(*this, tag, model, local) ? model->GetTagData(local) : identity.name;
}

bool Character::IsSlotShown(int32_t slot, bool hideWhileFishing) const
{
    if (slot < 0 || slot >= Slots::kEquipmentCount || !inventory->IsSlotOccupied(slot))
        return false;
    if (slot == Slots::kNecklace || slot == Slots::kRing1 || slot == Slots::kRing2 || slot == Slots::kBelt)
        return false;
    // Weapons and the shield are put away while the hero holds the rod.
    const bool held = slot == Slots::kLeftHand || slot == Slots::kRightHand || slot == Slots::kShield;
    return !(hideWhileFishing && held && IsFishing());
}

int32_t Character::SlotDisplayPoint(int32_t slot, bool hideWhileFishing) const
{
    if (!IsSlotShown(slot, hideWhileFishing))
        return -1;
    const int32_t point = kSlotAttachmentPoint[slot];
    if (point == AttachmentPoints::kNone || visuals.attachBones[point] == -1)
        return -1;
    return point;
}

void Character::SetGlovesModel(const std::string& path)
{
    SetWornModel(*this, visuals.partModels[PartModels::kGloves], path);
}

void Character::SetArmorModel(const std::string& path)
{
    SetWornModel(*this, visuals.partModels[PartModels::kArmor], path);
}

void Character::SetBootsModel(const std::string& path)
{
    SetWornModel(*this, visuals.partModels[PartModels::kBoots], path);
}

void Character::UpdateLightTint(bool torchLit, float dt, const Vec3& lightPosition, float radius)
{
    // The level runs the tints before the draw: this is what the last frame's draw saw.
    if (!visuals.drawnThisFrame)
        return;
    Vec3& tint = visuals.tint;
    if (torchLit)
    {
        // A light of no size lights nothing, as if the character stood beyond it.
        if (!(radius > 0.0f))
        {
            tint = {0.0f, 0.0f, 0.0f};
            return;
        }
        const float d = std::min(HorizontalDistance(lightPosition, placement.position), radius) / radius;
        const float lit = 1.0f - d * d;
        tint = {lit, lit, lit};
        return;
    }
    const float f = std::min(kTintEaseRate * dt, 1.0f);
    tint += (visuals.targetTint - tint) * f;
}

void Character::ApplyTint()
{
    const Vec3& tint = visuals.tint;
    Paint(FromId<Material>(visuals.materialOverride), tint);
    for (ModelInstance* model : {BootsModel(), visuals.bodyModel.get(), ArmorModel(), UpperBodyModel(),
                                 GlovesModel(), HeadModel(), HairModel()})
        PaintModel(model, tint);
    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
        if (SlotDisplayPoint(slot, false) != -1)
            if (const Item* item = inventory->ItemAt(slot))
                PaintModel(item->model.get(), tint * kHeldItemTint);
}

void Character::BuildNameLabel(const Material* fontTexture, const BitmapFont* font)
{
    visuals.nameLabel.reset();
    visuals.nameBackdrop.reset();
    GraphicsDevice* device = services.device;
    visuals.nameLabel = std::make_unique<TextLabel>(device, fontTexture, font, identity.mimicName, kPlateX,
                                                    kPlateY, kPlateScale, false, TextLabel::kAlignCentre,
                                                    kVirtualScreenWidth, kVirtualScreenHeight);
    const float halfWidth = visuals.nameLabel->GetTextWidth() * 0.5f + kPlateMargin;
    const float halfHeight = visuals.nameLabel->GetTextHeight() * 0.5f + kPlateMargin;
    visuals.nameBackdrop =
        std::make_unique<UiImage>(device, nullptr, 0.0f, 0.0f, 2.0f * halfWidth, 2.0f * halfHeight, 0.0f,
                                  0.0f, 1.0f, 1.0f, kAnchorCentre, kVirtualScreenWidth, kVirtualScreenHeight);
}

void Character::LoadAlignmentRing()
{
    RefManager* cache = services.cache;
    if (cache)
        cache->ReleaseStaticMesh(visuals.ringMeshId);
    visuals.ringMeshId = 0;
    const Alignment alignment = GetAlignment();
    visuals.ringKind = static_cast<int32_t>(alignment);
    const char* path = alignment == Alignment::Good   ? "UI\\goodring.mdl"
                       : alignment == Alignment::Evil ? "UI\\evilring.mdl"
                                                      : "UI\\neutralring.mdl";
    if (cache)
        visuals.ringMeshId = cache->AddStaticMesh(services.device, path, "", true, true, false);
}
