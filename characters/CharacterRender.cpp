// A character's three draws: the lit body with its worn models, head, pole and equipment; the plain
// geometry of the shadow pass; and the alignment ring on the ground.
#include "characters/Character.h"

#include "app/Material.h"
#include "app/StringUtils.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/BoundingBox.h"
#include "engine/static/StaticMesh.h"
#include "platform/device/GraphicsDevice.h"

namespace
{
constexpr float kRingDarkening = 0.3f;

// Without a frustum or bounds there is nothing to test, and the answer is false so that the
// character is still drawn.
bool OutsideFrustum(const Frustum* frustum, const BoundingBox* bounds)
{
    return frustum && bounds && BoxInFrustum(frustum->planes, bounds->worldCorners) == FrustumResult::Outside;
}

// Lights the device for the world matrix and gives the sun in the space of the model drawn with it;
// without a scene lighting the device keeps its lights and the sun shines straight down.
Vec3 LightFor(GraphicsDevice* device, SceneLighting* lighting, const Matrix& world)
{
    if (!lighting)
        return {0.0f, -1.0f, 0.0f};
    lighting->Apply(device, world);
    return Vec3TransformNormal(lighting->GetSunDirection(), MatrixInverse(world));
}

// For a model with a world matrix of its own, such as the head: the lights are set again for that
// matrix before the draw. A null model is skipped.
void DrawLit(ModelHandle* model, GraphicsDevice* device, SceneLighting* lighting, const Matrix& world,
             const Matrix& camera)
{
    if (model)
        model->Render(device, world * camera, LightFor(device, lighting, world), true);
}

void DrawPlain(ModelHandle* model, GraphicsDevice* device, const Matrix& matrix)
{
    if (model)
        model->RenderSimple(device, matrix, true);
}

bool IsAwayInTown(int32_t aiState)
{
    return aiState == AiStates::kInTown;
}
} // namespace

// Has to run before RenderShadow and DrawAlignmentRing in a frame: both draw nothing unless
// drawnThisFrame is set, and both cull with the box placed here. The worn armour that the shadow
// uses is chosen here too.
void Character::Render(GraphicsDevice* device, SceneLighting* lighting, const Matrix& camera,
                       const Frustum* frustum)
{
    ModelInstance* body = visuals.bodyModel.get();
    if (!body || !device || IsAwayInTown(ai.aiState))
        return;
    const float scale = visuals.scale;
    const Vec3& ground = placement.groundPoint;
    // Scale comes first and the move to the ground point last, so that scaling grows the body
    // about its own origin without shifting its place.
    visuals.renderWorld = MatrixScaling(scale, scale, scale) * placement.world *
                          MatrixTranslation(ground.x, ground.y, ground.z);
    const Matrix& world = visuals.renderWorld;
    if (frustum && visuals.bounds)
    {
        // The box has to follow this frame's matrix before it is tested. A culled body leaves
        // before drawnThisFrame is set, so this call brings it neither shadow nor ring.
        visuals.bounds->Transform(world);
        if (OutsideFrustum(frustum, visuals.bounds.get()))
            return;
    }
    // Scaling changes the length of the normals, which would light the models too brightly or too
    // darkly; the device renormalises them until the last model is drawn.
    const bool normalise = scale != 1.0f;
    if (normalise)
        device->SetRenderState(RenderState::NormalizeNormals, 1);
    visuals.drawnThisFrame = true;
    ApplyTint();

    // Shared by the models that lie in the body's own space: boots, pole, armour and gloves. Head
    // and equipment hang on bones and get their own.
    const Vec3 light = LightFor(device, lighting, world);
    const Matrix m = world * camera;

    const Item* boots = inventory->ItemAt(Slots::kBoots);
    if (boots)
        SetBootsModel(boots->wornModel);
    // The boots' worn model replaces the whole bare body, and with it the material override and
    // highlight that RenderBody adds. Boots without a model fall back to the bare body.
    if (boots && BootsModel())
        BootsModel()->Render(device, m, light, true);
    else
        RenderBody(device, m, light);

    if (IsFishing() && visuals.poleModel)
    {
        ModelInstance* pole = visuals.poleModel.get();
        pole->Render(device, m, light, true);
        if (fishing.fishHooked && visuals.fishModel)
            for (int tag = 0; tag < pole->GetTagCount(); ++tag)
            {
                // The fish hangs at the pole's tag named FISH, in any letter case. The tag's
                // transform is in the pole's space, so it is applied before the body's matrix.
                if (StringToUpper(pole->GetTagName(tag)) != "FISH")
                    continue;
                Matrix at;
                pole->GetTagTransform(at, tag);
                visuals.fishModel->Render(device, at * m, light, true);
            }
    }

    const Item* armour = inventory->ItemAt(Slots::kBodyArmor);
    if (armour)
        SetArmorModel(armour->wornModel);
    if (ModelInstance* upper = armour && ArmorModel() ? ArmorModel() : UpperBodyModel())
        upper->Render(device, m, light, true);

    if (const Item* gloves = inventory->ItemAt(Slots::kGloves))
    {
        SetGlovesModel(gloves->wornModel);
        if (GlovesModel())
            GlovesModel()->Render(device, m, light, true);
    }

    if (visuals.attachBones[AttachmentPoints::kHead] != -1)
    {
        const Matrix head = visuals.attachMatrices[AttachmentPoints::kHead] * world;
        DrawLit(HeadModel(), device, lighting, head, camera);
        if (!inventory->IsSlotOccupied(Slots::kHelmet))
            DrawLit(HairModel(), device, lighting, head, camera);
    }

    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
    {
        // A slot that shows nothing gives -1, which must not reach attachMatrices as an index.
        const int32_t point = SlotDisplayPoint(slot, true);
        const Item* item = point == -1 ? nullptr : inventory->ItemAt(slot);
        if (item)
            DrawLit(item->model.get(), device, lighting, visuals.attachMatrices[point] * world, camera);
    }

    if (normalise)
        device->SetRenderState(RenderState::NormalizeNormals, 0);
    // The highlight lasts for one drawn frame and has to be asked for again.
    visuals.highlighted = false;
}

void Character::RenderBody(GraphicsDevice* device, const Matrix& m, const Vec3& light)
{
    ModelInstance* body = visuals.bodyModel.get();
    Material* override = FromId<Material>(visuals.materialOverride);
    // A reference given back is only freed by a purge, so the body's own material outlives the swap.
    Material* own = override ? body->GetMaterialTexture(0) : nullptr;
    if (override)
        body->SetMaterialTexture(0, override);
    body->Render(device, m, light, true);
    if (visuals.highlighted)
    {
        // The glow is added with lighting off, so it is as strong in a dark corner as in the open.
        device->SetRenderState(RenderState::Lighting, 0);
        body->RenderAdditive(device, m, light, false);
        device->SetRenderState(RenderState::Lighting, 1);
    }
    // The model keeps the material it was last given, so its own goes back before anything else
    // draws it.
    if (override)
        body->SetMaterialTexture(0, own);
}

void Character::RenderShadow(GraphicsDevice* device, const Matrix& shadow, const Frustum* frustum)
{
    ModelInstance* body = visuals.bodyModel.get();
    if (!visuals.drawnThisFrame || !body || !device || IsAwayInTown(ai.aiState))
        return;
    const float scale = visuals.scale;
    // Measured from the position, not the ground point: with a radius of 0.5 and an offset of 0.1
    // the body stands 0.4 below the position along its up axis.
    const Vec3 at =
        placement.position - placement.up * placement.collisionRadius + placement.up * visuals.verticalOffset;
    visuals.renderWorld =
        MatrixScaling(scale, scale, scale) * placement.world * MatrixTranslation(at.x, at.y, at.z);
    // The box still stands where Render put it; the matrix just stored is not applied to it.
    if (OutsideFrustum(frustum, visuals.bounds.get()))
        return;
    const Matrix& world = visuals.renderWorld;
    const Matrix m = world * shadow;
    DrawPlain(body, device, m);
    if (IsFishing())
        DrawPlain(visuals.poleModel.get(), device, m);
    // No worn model is chosen here: the armour drawn is the one already set, which is why Render
    // goes first.
    const bool armour = inventory->IsSlotOccupied(Slots::kBodyArmor) && ArmorModel();
    DrawPlain(armour ? ArmorModel() : UpperBodyModel(), device, m);
    if (visuals.attachBones[AttachmentPoints::kHead] != -1)
    {
        const Matrix head = visuals.attachMatrices[AttachmentPoints::kHead] * world * shadow;
        DrawPlain(HeadModel(), device, head);
        if (!inventory->IsSlotOccupied(Slots::kHelmet))
            DrawPlain(HairModel(), device, head);
    }
    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
    {
        const int32_t point = SlotDisplayPoint(slot, true);
        const Item* item = point == -1 ? nullptr : inventory->ItemAt(slot);
        if (item)
            DrawPlain(item->model.get(), device, visuals.attachMatrices[point] * world * shadow);
    }
}

void Character::DrawAlignmentRing(GraphicsDevice* device, SceneLighting*, const Matrix& camera,
                                  const Frustum* frustum)
{
    const int32_t state = ai.aiState;
    if (!visuals.drawnThisFrame || state == AiStates::kDying || state == AiStates::kDead ||
        IsAwayInTown(state))
        return;
    if (!device || OutsideFrustum(frustum, visuals.bounds.get()))
        return;
    // A change of alignment is noticed here, at the draw, by comparing it with the kind of ring
    // last loaded.
    if (static_cast<int32_t>(GetAlignment()) != visuals.ringKind)
        LoadAlignmentRing();
    const Vec3 colour = visuals.tint - Vec3{kRingDarkening, kRingDarkening, kRingDarkening};
    // Fades out in the dark.
    if (!(colour.x > 0.0f))
        return;
    StaticMesh* ring = FromId<StaticMesh>(visuals.ringMeshId);
    if (!ring || !ring->geometry)
        return;
    for (const auto& segment : ring->geometry->segments)
    {
        Material* material = segment->material;
        if (!material)
            continue;
        material->deviceMaterial.diffuse.r = colour.x;
        material->deviceMaterial.diffuse.g = colour.y;
        material->deviceMaterial.diffuse.b = colour.z;
        device->SetMaterial(material->deviceMaterial);
        device->SetTexture(0, material->GetSecondTexture());
    }
    // The body's scale is left out, so a large creature gets a ring of the same size as a small
    // one.
    const Vec3& p = placement.position;
    ring->RenderSimple(device, placement.world * MatrixTranslation(p.x, p.y, p.z) * camera);
}
