// The level's passes that the game object's frame calls one by one: the town scene's blended half, the
// world of the blurred copy, the fog over the dungeon, visibility, the creatures with their rings and
// shadows, the items, the decals of the light and shadow maps, the props under the projected light, and the
// arrow trails and spell effects.
#include "world/level/Level.h"

#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/widgets/UiImage.h"
#include "data/Item.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Camera.h"
#include "engine/scene/BoundingBox.h"
#include "engine/scene/Scene.h"
#include "engine/static/StaticMesh.h"
#include "platform/device/GraphicsDevice.h"
#include "world/dungeon/DrawStates.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/dungeon/DungeonProp.h"
#include "world/dungeon/ProjectedLight.h"
#include "world/level/LevelWalks.h"
#include "world/level/SpellInstance.h"

#include <algorithm>
#include <cmath>

using draw_states::CompareValue;
using draw_states::OpValue;
using draw_states::SetBlend;

namespace
{
// The glow's side runs from 400 to 450, because the absolute sine of the flicker phase scales only
// the second constant. The turn swings up to 10 degrees either way, and a creature's light
// measures 15 to 20.
constexpr float kGlowBaseScale = 400.0f;
constexpr float kGlowFlickerScale = 50.0f;
constexpr float kGlowTurnDegrees = 10.0f;
constexpr float kCreatureLightBase = 15.0f;
constexpr float kCreatureLightFlicker = 5.0f;

const Frustum* FrustumOf(const Camera* camera)
{
    // The pointer leads into the camera itself, so it is valid only while the camera lives. With
    // no camera it is null, which the callers hand on as they get it.
    return camera ? &camera->frustum : nullptr;
}

bool InFrustum(const Camera* camera, const BoundingBox* box)
{
    // A missing camera or box counts as visible, so something without bounds is drawn rather than
    // lost. A box that only partly crosses the frustum is kept too, since nothing but Outside
    // rejects it.
    return !camera || !box ||
           BoxInFrustum(camera->frustum.planes, box->worldCorners) != FrustumResult::Outside;
}

// Whether a quad of the unit sprite drawn with this view transform falls wholly beyond one side of the
// picture or behind the eye, where the card would clip it all away: a square twice the sprite's size at
// each corner stands for it, each corner tested in the homogeneous space the clipping works in.
bool QuadOutsidePicture(GraphicsDevice* device, const Matrix& view)
{
    // If either transform can't be read back, the answer is false and the quad is drawn. The test
    // may only save work, never drop a quad on a guess.
    Matrix world;
    Matrix projection;
    if (Failed(device->GetTransform(TransformType::World, world)) ||
        Failed(device->GetTransform(TransformType::Projection, projection)))
        return false;
    const Matrix m = world * view * projection;
    // One bit stands for each side: left, right, bottom, top and behind the near plane. ANDing the
    // corners' codes leaves a bit only where all four corners lie beyond that same side. Codes 1,
    // 1, 5 and 5 leave 1, so the quad is skipped; codes 1, 1, 2 and 2 leave 0, so it is kept, as
    // it may span the picture. The far plane isn't tested.
    uint32_t outside = 0x1F;
    for (const float cx : {-1.0f, 1.0f})
        for (const float cy : {-1.0f, 1.0f})
        {
            float c[4];
            // This is the row vector (cx, cy, 0, 1) times the matrix. The sprite is flat, so the
            // third row contributes nothing and is left out.
            for (int j = 0; j < 4; ++j)
                c[j] = cx * m.m[0][j] + cy * m.m[1][j] + m.m[3][j];
            // The sides are compared with w instead of dividing by it, so a corner level with the
            // eye, where w is zero, causes no division by zero.
            const uint32_t code = (c[0] < -c[3] ? 1u : 0u) | (c[0] > c[3] ? 2u : 0u) |
                                  (c[1] < -c[3] ? 4u : 0u) | (c[1] > c[3] ? 8u : 0u) |
                                  (c[2] < 0.0f ? 16u : 0u);
            outside &= code;
        }
    return outside != 0;
}

// Blending adds the effect's colour, weighted by the alpha of its texture, to what is behind it.
void BeginAdditiveEffects(GraphicsDevice* device)
{
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    SetBlend(device, Blend::One, Blend::One);
    // Depth writes are off so that overlapping effects don't hide one another. As one-to-one
    // addition gives the same sum in any order, effects drawn under these states need no sorting.
    device->SetRenderState(RenderState::ZWriteEnable, 0);
}

void EndAdditiveEffects(GraphicsDevice* device)
{
    // The colour operation and second argument aren't touched by BeginAdditiveEffects, but
    // DrawTrails changes them when it fades. Resetting them here lets both effect passes share one
    // ending. The values are fixed ones, not those found at the start.
    device->SetTextureStageState(0, TextureStageState::ColorOp, OpValue(TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::kCurrent);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    SetBlend(device, Blend::One, Blend::Zero);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
}
} // namespace

// Draws nothing while a dungeon mesh exists, as the town scene and the dungeon mesh are
// alternatives throughout these passes. With a camera, the visible parts are collected again for
// its frustum before the draw.
void Level::DrawTownScene(const Matrix& view, const Camera* camera)
{
    GraphicsDevice* device = services.device;
    Scene* scene = FromId<Scene>(town.townScene);
    if (geometry.dungeonMesh || !scene || !device)
        return;
    if (camera)
        scene->CollectVisibleParts(camera->frustum);
    device->SetRenderState(RenderState::Lighting, 0);
    // The opaque half went first, under the projected shadows: drawn again it would cover them.
    scene->drawOpaque = false;
    scene->Draw(device, view, nullptr);
    // The flag lives on the scene and outlasts this call, so it must be set back, or later draws
    // of the scene would also miss their opaque half.
    scene->drawOpaque = true;
    device->SetRenderState(RenderState::Lighting, 1);
}

void Level::DrawOffscreenWorld(const Matrix& view)
{
    GraphicsDevice* device = services.device;
    if (!device)
        return;
    // The dungeon mesh takes precedence, and the town scene is looked up only when there is none.
    // UpdateVisibility makes the same choice.
    if (geometry.dungeonMesh)
        geometry.dungeonMesh->RenderDepth(device, view);
    else if (Scene* scene = FromId<Scene>(town.townScene))
        scene->DrawOffscreenPass(device, view, false);
}

void Level::DrawMeshOverlay(const Matrix& view)
{
    if (geometry.dungeonMesh && services.device && render.renderMode != kRenderNoMeshOverlay)
        geometry.dungeonMesh->RenderFog(services.device, view);
}

void Level::UpdateVisibility(const Camera* camera)
{
    // Without a camera the visible set is left as the last call made it, not emptied.
    if (!camera)
        return;
    if (geometry.dungeonMesh)
        geometry.dungeonMesh->CollectVisiblePatches(camera);
    else if (Scene* scene = FromId<Scene>(town.townScene))
        scene->CollectVisibleParts(camera->frustum);
}

void Level::DrawCharacters(SceneLighting* lighting, const Matrix& view, const Camera* camera)
{
    // Reset ahead of the early return, so a frame that skips the creatures reports zero instead of
    // the previous frame's count.
    counters.charactersDrawn = 0;
    GraphicsDevice* device = services.device;
    if (render.renderMode == kRenderNoCreatures || !device)
        return;
    Walk(contents.characters, characterWalks_,
         [&](Character* character)
         {
             // Cleared first, because the count relies on the flag as it stands after Render. A
             // value left from an earlier frame would count a creature that wasn't drawn this
             // time.
             character->visuals.drawnThisFrame = false;
             character->Render(device, lighting, view, FrustumOf(camera));
             if (character->visuals.drawnThisFrame)
                 ++counters.charactersDrawn;
         });
}

void Level::DrawAlignmentRings(SceneLighting* lighting, const Matrix& view, const Camera* camera)
{
    GraphicsDevice* device = services.device;
    if (render.renderMode == kRenderNoCreatures || !device)
        return;
    // Only where the creature is behind something: the ring shows it through the wall.
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::Lighting, 1);
    // With the reversed depth test below, a ring that wrote depth would replace the nearer wall's
    // value with its own farther one, and later draws could then show through the wall.
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
    // Passes where the ring is farther than the stored depth: a ring at 0.6 shows over a wall at
    // 0.4, but not over one at 0.8. The walls must therefore have written their depth before this
    // pass.
    device->SetRenderState(RenderState::ZFunc, CompareValue(CompareFunc::Greater));
    SetBlend(device, Blend::One, Blend::One);
    Walk(contents.characters, characterWalks_,
         [&](Character* character)
         { character->DrawAlignmentRing(device, lighting, view, FrustumOf(camera)); });
    SetBlend(device, Blend::Zero, Blend::One);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
    // Restoring this comparison matters most: left at Greater, later passes would show only what
    // lies behind something else.
    device->SetRenderState(RenderState::ZFunc, CompareValue(CompareFunc::LessEqual));
}

void Level::DrawCharacterShadows(const Matrix& shadow, const Frustum* frustum)
{
    // The shadow matrix is handed to each creature where the ordinary pass hands over the view.
    if (GraphicsDevice* device = services.device)
        Walk(contents.characters, characterWalks_,
             [&](Character* character) { character->RenderShadow(device, shadow, frustum); });
}

void Level::DrawItems(SceneLighting* lighting, const Matrix& view, const Camera* camera)
{
    // Reset before the device check, so the count is zero when nothing can be drawn. Unlike the
    // creatures, items aren't switched off by the render mode here.
    counters.itemsDrawn = 0;
    GraphicsDevice* device = services.device;
    if (!device)
        return;
    Walk(contents.items, itemWalks_,
         [&](Item* item)
         {
             item->drawn = false;
             item->Render(device, lighting, view, camera);
             if (item->drawn)
                 ++counters.itemsDrawn;
         });
}

void Level::DrawItemShadows(const Matrix& shadow, const Camera* camera)
{
    if (GraphicsDevice* device = services.device)
        Walk(contents.items, itemWalks_,
             [&](Item* item)
             {
                 if (item->shadow)
                     item->RenderShadow(device, shadow, camera);
             });
}

void Level::DrawFlatDecal(DeviceTexture* texture, float width, float depthSize, float angle, float x, float z,
                          const Matrix& projection) const
{
    GraphicsDevice* device = services.device;
    if (!device || !render.torchSprite)
        return;
    // Lays the quad flat on the ground.
    const Matrix quad = MatrixScaling(width, depthSize, 1.0f) * MatrixRotationX(math::kPi * 0.5f) *
                        MatrixRotationY(angle) * MatrixTranslation(x, 0.0f, z) * projection;
    // Bound before the visibility test, so stage 0 holds this texture afterwards even if the quad
    // is skipped.
    device->SetTexture(0, texture);
    // Most lights of the props in the camera's box lie beyond the light map's few cells around the hero.
    if (!QuadOutsidePicture(device, quad))
        render.torchSprite->RenderUntextured(device, quad);
}

void Level::DrawTorchGlow()
{
    GraphicsDevice* device = services.device;
    if (!device || !render.torchSprite)
        return;
    // The absolute sine peaks twice for each full swing of the turn. At a phase of pi/2 the side
    // is 450 and the turn +10 degrees; at 3pi/2 the side is 450 again but the turn is -10.
    const float s = std::fabs(std::sin(render.flickerPhase)) * kGlowFlickerScale + kGlowBaseScale;
    const float turn = std::sin(render.flickerPhase) * kGlowTurnDegrees * math::kPi / 180.0f;
    // Scale and turn come before the sprite's translation, so the glow grows and rocks about its
    // own centre instead of sweeping around the origin.
    render.torchSprite->RenderWithTransform(device, MatrixScaling(s, s, 1.0f) * MatrixRotationZ(turn) *
                                                        render.torchSprite->GetTranslation());
}

void Level::DrawItemLights(const Matrix& projection)
{
    Walk(contents.items, itemWalks_,
         [&](Item* item)
         {
             // An item needs both the switch and a texture. Its decal is square, with lightRadius
             // used as the full side passed to the scaling.
             if (item->lightOn && item->lightTexture)
                 DrawFlatDecal(TextureOfMaterial(item->lightTexture), item->lightRadius, item->lightRadius,
                               item->lightAngle, item->position.x, item->position.z, projection);
         });
}

// Adding the creature's x to the shared phase keeps neighbours from pulsing in step, and makes the
// size vary as it walks along x. A sum of 0 gives 15, a sum of pi/2 gives 20. Light and shadow
// decals both use this, so they match in size for one creature while phase and position are
// unchanged.
float Level::CreatureLightSize(const Character& character) const
{
    return std::fabs(std::sin(render.flickerPhase + character.placement.position.x)) * kCreatureLightFlicker +
           kCreatureLightBase;
}

void Level::DrawCharacterLights(const Matrix& projection)
{
    Walk(contents.characters, characterWalks_,
         [&](Character* character)
         {
             const bool carries = character->light.hasLight;
             // Dead or inactive creatures cast no light. Of the rest, a creature that carries a
             // light uses its own texture, and a boss without one falls back to the red texture.
             if (!character->IsAlive() || !character->ai.active || (!carries && !character->identity.isBoss))
                 return;
             const float s = CreatureLightSize(*character);
             const Vec3& p = character->placement.position;
             DrawFlatDecal(
                 TextureOfMaterial(carries ? character->light.lightTexture : render.redLightTexture), s, s,
                 0.0f, p.x, p.z, projection);
         });
}

void Level::DrawNamedShadows(const Matrix& projection)
{
    Walk(contents.characters, characterWalks_,
         [&](Character* character)
         {
             // Only bosses pass here, whether or not they carry a light, so a boss with its own
             // light texture still gets the red shadow.
             if (!character->IsAlive() || !character->ai.active || !character->identity.isBoss)
                 return;
             const float s = CreatureLightSize(*character);
             const Vec3& p = character->placement.position;
             DrawFlatDecal(TextureOfMaterial(render.redShadowTexture), s, s, 0.0f, p.x, p.z, projection);
         });
}

void Level::DrawDaylight()
{
    GraphicsDevice* device = services.device;
    // Draws only while the level is not torch-lit.
    if (render.torchLit || !device || !render.torchSprite)
        return;
    const auto size = static_cast<float>(kTorchScreenSize);
    device->SetTexture(0, TextureOfMaterial(render.shadowFadeTexture));
    render.torchSprite->RenderUntextured(device, MatrixScaling(size, size, 1.0f) *
                                                     render.torchSprite->GetTranslation());
}

void Level::DrawPropsProjected(const Matrix& view, const Matrix& lightView, Material* target,
                               const Camera* camera, bool orthographic)
{
    GraphicsDevice* device = services.device;
    if (!device)
        return;
    const HardwareInfo* hardware = services.cache ? services.cache->GetHardware() : nullptr;
    // Perspective projection needs a hardware capability. If it is missing, or the hardware can't
    // be queried, the caller's choice is overridden and the light is projected orthographically.
    if (!hardware || !hardware->HasCap(Cap::ProjectedShadows))
        orthographic = true;
    // Missing settings count as the lowest detail value, 0, which selects the wide variant.
    const bool wide = !services.settings || services.settings->GetInt(IntSetting::ShadowDetail) == 0;
    BeginProjectedLight(device, ProjectedTexture(target), view, lightView, render.projectionBias,
                        orthographic, wide);
    // The plain draw binds no texture of its own, so the light map stays on stage 0.
    for (DungeonProp* prop : geometry.visibleProps)
        if (prop->structural)
            prop->DrawPlain(device, view, FrustumOf(camera));
    // Must follow the loop on every path, to close what BeginProjectedLight set up; nothing
    // between the two returns early.
    EndProjectedLight(device);
}

void Level::DrawTrails(const Matrix& view, const Camera* camera)
{
    GraphicsDevice* device = services.device;
    StaticMesh* mesh = FromId<StaticMesh>(render.arrowTrailMesh);
    // An empty list leaves before any device state is changed.
    if (!device || !mesh || !contents.trails.Head())
        return;
    const bool fade = services.settings && services.settings->GetInt(IntSetting::AlphaFade) != 0;
    BeginAdditiveEffects(device);
    if (fade)
    {
        // This operation mixes the first argument with the second by the texture factor's alpha.
        // The factor's colour bits are zero, so the result is the first argument scaled by that
        // alpha, and under additive blending a darker trail is a fainter one. An alpha of 128
        // gives about half brightness, and 0 adds nothing.
        device->SetTextureStageState(0, TextureStageState::ColorOp, OpValue(TextureOp::BlendFactorAlpha));
        device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::kTFactor);
    }
    const Material* material = FromId<Material>(render.arrowTrailMaterial);
    // All trails share one texture, so it is bound once before the loop. Without a material, stage
    // 0 is cleared.
    device->SetTexture(0, material ? material->GetSecondTexture() : nullptr);
    for (auto* node = contents.trails.Head(); node; node = node->next)
    {
        const ArrowTrail* trail = node->element;
        if (!InFrustum(camera, trail->bounds.get()))
            continue;
        if (fade)
        {
            // The clamp keeps the rounded value within eight bits, so the shift puts it exactly in
            // the top byte: 300 becomes 255 and gives 0xFF000000. Unclamped, 300 would lose its
            // high bit in the shift and come out as 44.
            const auto alpha = static_cast<uint32_t>(std::lround(std::clamp(trail->alpha, 0.0f, 255.0f)));
            device->SetRenderState(RenderState::TextureFactor, alpha << 24);
        }
        mesh->RenderSimple(device, trail->world * view);
    }
    // Also undoes the fade's colour operation and argument. The texture factor keeps the last
    // drawn trail's value.
    EndAdditiveEffects(device);
}

void Level::DrawSpellInstances(const Camera* camera, const Matrix& view)
{
    GraphicsDevice* device = services.device;
    if (!device || !contents.spellInstances.Head())
        return;
    BeginAdditiveEffects(device);
    for (auto* node = contents.spellInstances.Head(); node; node = node->next)
    {
        SpellInstance* instance = node->element;
        // An instance without a model is passed over, while one without a box is drawn unculled.
        if (instance->model && InFrustum(camera, instance->box.get()))
            instance->model->Render(device, instance->world * view, {0.0f, -1.0f, 0.0f}, true);
    }
    EndAdditiveEffects(device);
}
