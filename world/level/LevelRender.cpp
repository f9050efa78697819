// The level's world for one frame: the town scene's opaque half or the dungeon mesh with its projected light
// and shadow, the props with their torch falloff, the rings, the water and the items; the statistics text of
// a dungeon; the props' shadows and light decals of the overhead pass; and the mesh's clock and overlays.
#include "world/level/Level.h"

#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/StringUtils.h"
#include "app/widgets/UiImage.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/Scene.h"
#include "platform/device/GraphicsDevice.h"
#include "world/dungeon/DungeonMesh.h"
#include "world/dungeon/DungeonProp.h"

#include <cmath>

namespace
{
// Draws a level's frame along one of two paths, chosen by whether a dungeon mesh exists. The town
// path draws the scene without its blended parts and then lays the shadow texture over it; the
// dungeon path draws the mesh and then a light pass picked from the card's abilities and the
// settings. Both paths go on to the props, alignment rings and items. Finding the props refills
// one shared list, geometry.visibleProps, which the prop, shadow and light decal passes each walk
// right after collecting, so its content belongs only to the latest collector.
constexpr const char* kCellKindNames[] = {"ROOM",   "ROOMWALL", "HALL",    "SOLID",    "PIT",
                                          "NSDOOR", "EWDOOR",   "STAIRUP", "STAIRDOWN"};
constexpr uint32_t kTownShadowBias = 16;
// The reveal radius in explored cells, the reach of the torch on the props.
constexpr float kFalloffCells = 9.0f;

void MarkPass(GraphicsDevice* device, const char* name)
{
    if (device)
        device->MarkPass(name);
}

const char* CellKindName(MazeCellKind kind)
{
    // The table order must follow the enum's values: 0 gives "ROOM", 8 gives "STAIRDOWN", and 9 or
    // more gives the empty string instead of reading past the table.
    const auto index = static_cast<size_t>(kind);
    return index < std::size(kCellKindNames) ? kCellKindNames[index] : "";
}
} // namespace

void Level::UpdateDungeonMesh(float dt)
{
    if (geometry.dungeonMesh)
        geometry.dungeonMesh->Update(dt);
}

void Level::RefreshDungeonMesh()
{
    if (geometry.dungeonMesh)
        geometry.dungeonMesh->RefreshOverlays(MeshInput(), services.device);
}

bool Level::RenderTargetsUsable() const
{
    // A missing cache, hardware record or settings object counts as no support, so callers need no
    // checks of their own.
    const HardwareInfo* hardware = services.cache ? services.cache->GetHardware() : nullptr;
    const Settings* settings = services.settings;
    return hardware && hardware->HasCap(Cap::RenderTargetTextures) && settings &&
           settings->GetInt(IntSetting::ShadowDetail) > 0;
}

bool Level::ShadowsProjected(const Material* shadowTarget) const
{
    // This does not ask whether the card has render targets. The dungeon path joins the answer
    // with RenderTargetsUsable, while the town path goes by this one alone.
    const Settings* settings = services.settings;
    return shadowTarget && settings && settings->GetInt(IntSetting::ProjectedShadows) != 0 &&
           settings->GetInt(IntSetting::ShadowDetail) > 0;
}

void Level::Render(const Vec3& heroPosition, SceneLighting* lighting, const Matrix& view,
                   const Camera* camera, const Matrix& lightView, Material* shadowTarget,
                   Material* lightTarget, bool fogFollows)
{
    GraphicsDevice* device = services.device;
    const bool projected = ShadowsProjected(shadowTarget);
    if (!geometry.dungeonMesh)
    {
        MarkPass(device, "town");
        Scene* scene = FromId<Scene>(town.townScene);
        if (scene && camera)
            scene->CollectVisibleParts(camera->frustum);
        // Lighting is off for the scene and its shadow pass, and comes back on below before the
        // rings, props and items are drawn.
        if (device)
            device->SetRenderState(RenderState::Lighting, 0);
        // The blended parts come after the characters: drawn here they would be covered by them.
        if (scene && device)
        {
            scene->drawBlended = false;
            scene->Draw(device, view, nullptr);
            // Put back at once, so that a later draw of the same scene includes its blended parts.
            scene->drawBlended = true;
        }
        if (projected && scene && device)
        {
            MarkPass(device, "town shadows");
            // The projected pass draws the same surfaces at the same depth as the pass before it.
            // The bias brings them forward so they do not flicker against each other, and it must
            // return to 0 or later draws would be shifted too.
            device->SetRenderState(RenderState::ZBias, kTownShadowBias);
            device->SetTexture(0, shadowTarget->GetRenderTargetTexture());
            scene->DrawProjected(device, view, lightView, nullptr, true);
            device->SetRenderState(RenderState::ZBias, 0);
        }
        if (device)
        {
            // Runs even when no scene was found, so the props and items below meet the same
            // lighting state either way.
            device->SetRenderState(RenderState::Lighting, 1);
            if (lighting)
                lighting->Apply(device, MatrixIdentity());
        }
        MarkPass(device, "props");
        DrawAlignmentRings(lighting, view, camera);
        DrawProps(heroPosition, lighting, view, camera);
        if (projected)
            DrawPropsProjected(view, lightView, shadowTarget, camera, false);
        MarkPass(device, "items");
        DrawItems(lighting, view, camera);
        return;
    }

    // The text is put together before DrawItems runs below, so its item count was set before this
    // frame's item pass.
    if (services.settings && services.settings->GetInt(IntSetting::ShowFps) != 0)
        BuildStatisticsText(heroPosition);
    MarkPass(device, "dungeon main");
    geometry.dungeonMesh->Render(MeshInput(), device, lighting, view, camera,
                                 fogFollows && render.renderMode != kRenderNoMeshOverlay);

    // Without render targets a card that can still project lays the fixed torch light on everything.
    const bool usable = RenderTargetsUsable();
    const HardwareInfo* hardware = services.cache ? services.cache->GetHardware() : nullptr;
    // ShadowDetail at 0 makes usable false even on a card with render targets, so such a card
    // still takes the fallback if it has this second ability. When usable holds but projected
    // shadows are switched off, neither light pass runs.
    const bool fallback = !usable && hardware && hardware->HasCap(Cap::ShadowsWithoutProjection);
    Material* torchLight = FromId<Material>(render.torchLightMaterial);
    MarkPass(device, "dungeon light");
    if (usable && projected)
        geometry.dungeonMesh->RenderProjected(device, view, lightView, shadowTarget, lightTarget, false);
    else if (fallback)
        geometry.dungeonMesh->RenderProjected(device, view, lightView, torchLight, torchLight, false);

    MarkPass(device, "props");
    DrawProps(heroPosition, lighting, view, camera);
    // The props take the light target here, whereas the town path hands them the shadow target. In
    // the fallback the torch material stands in for both targets.
    if (usable && projected)
        DrawPropsProjected(view, lightView, lightTarget, camera, false);
    else if (fallback)
        DrawPropsProjected(view, lightView, torchLight, camera, false);

    MarkPass(device, "rings and water");
    DrawAlignmentRings(lighting, view, camera);
    geometry.dungeonMesh->RenderWater(device, lighting, view);
    MarkPass(device, "items");
    DrawItems(lighting, view, camera);
}

void Level::BuildStatisticsText(const Vec3& heroPosition)
{
    // Without a maze the text built earlier is left as it was.
    if (!geometry.maze)
        return;
    // Rounding down rather than toward zero keeps positions just outside the maze out of cell 0.
    // Rows grow as world z falls: with a tile width of 4, z = -10 gives floor(2.5) = 2, and z = 1
    // gives floor(-0.25) = -1.
    const auto x = static_cast<int32_t>(std::floor(heroPosition.x / geometry.tileWidth));
    const auto y = static_cast<int32_t>(std::floor(-heroPosition.z / geometry.tileWidth));
    const auto level = [&](int32_t cx, int32_t cy) { return IntToString(geometry.maze->GetLevel(cx, cy)); };
    const auto count = [](size_t n) { return IntToString(static_cast<int>(n)); };
    std::string text = "\nSeed: " + IntToString(geometry.maze->seed);
    text += "\n" + std::string(CellKindName(geometry.maze->GetCellKind(x, y)));
    text += "\n" + level(x, y);
    text += "\nItems - " + IntToString(counters.itemsDrawn);
    text += "\nCharacters - " + IntToString(counters.charactersDrawn);
    // North is one row less, which is toward greater world z because the row comes from -z.
    text += "\nN - " + level(x, y - 1);
    text += "\nS - " + level(x, y + 1);
    text += "\nE - " + level(x + 1, y);
    text += "\nW - " + level(x - 1, y);
    if (RefManager* cache = services.cache)
    {
        text += "\nModels - " + count(cache->StaticMeshes().Size());
        text += "\nAnimated Models - " + count(cache->AnimatedModels().Size());
        text += "\nAnimated Geometries - " + count(cache->AnimatedMeshes().Size());
        text += "\nSkinned Models - " + count(cache->SkinnedModels().Size());
        text += "\nSkinned Geometries - " + count(cache->SkinnedMeshes().Size());
        text += "\nSkinned Animations - " + count(cache->AnimationClips().Size());
        text += "\nScenes - " + count(cache->Scenes().Size());
        text += "\nSamples - " + count(cache->Samples().Size());
        text += "\nMovies - " + count(cache->VideoTextures().Size());
    }
    else
    {
        // Without a cache the same nine lines are written with zeros, so the text keeps its line
        // count.
        for (const char* name : {"Models", "Animated Models", "Animated Geometries", "Skinned Models",
                                 "Skinned Geometries", "Skinned Animations", "Scenes", "Samples", "Movies"})
            text += "\n" + std::string(name) + " - 0";
    }
    counters.statisticsText = std::move(text);
}

void Level::CollectPropsInBox(const Vec3& minimum, const Vec3& maximum)
{
    // Cleared before the tree is tested, so a level without a tree yields an empty list and not
    // the previous caller's props.
    geometry.visibleProps.clear();
    if (!geometry.propTree || !geometry.propTree->Root())
        return;
    std::vector<uint32_t> found;
    geometry.propTree->Root()->Query(minimum, maximum, true, found);
    // The tree stores positions in geometry.props, and the list receives plain pointers that
    // geometry.props still owns.
    for (const uint32_t index : found)
        if (index < geometry.props.size())
            geometry.visibleProps.push_back(geometry.props[index].get());
}

void Level::DrawProps(const Vec3& heroPosition, SceneLighting* lighting, const Matrix& view,
                      const Camera* camera)
{
    // Every prop is reset, not just those about to be drawn, so one that has left the view does
    // not keep an old flag.
    for (auto& prop : geometry.props)
        prop->visible = false;
    // Needed for the case without a camera, where the collecting call that would clear the list is
    // skipped.
    geometry.visibleProps.clear();
    if (camera)
        CollectPropsInBox(camera->frustum.boxMinimum, camera->frustum.boxMaximum);
    counters.propsDrawn = 0;
    for (DungeonProp* prop : geometry.visibleProps)
    {
        prop->Draw(services.device, lighting, view, camera);
        // The flag was cleared above, so it is set here only if Draw set it. A prop inside the
        // frustum's box can still fail this test, and it is then neither tinted nor counted.
        if (!prop->visible)
            continue;
        // The tint the prop's next draw uses.
        prop->DistanceFalloff(render.torchLit, heroPosition, grids.mapCellSize * kFalloffCells);
        ++counters.propsDrawn;
    }
}

void Level::DrawPropShadows(const Matrix& lightView, const Frustum& lightFrustum)
{
    // The box is the light's and not the camera's, so a prop outside the view can still throw its
    // shadow into it.
    CollectPropsInBox(lightFrustum.boxMinimum, lightFrustum.boxMaximum);
    for (DungeonProp* prop : geometry.visibleProps)
        if (prop->castsShadow)
            prop->DrawPlain(services.device, lightView, &lightFrustum);
}

void Level::DrawPropLights(const Matrix& lightView, const Camera* camera)
{
    geometry.visibleProps.clear();
    if (camera)
        CollectPropsInBox(camera->frustum.boxMinimum, camera->frustum.boxMaximum);
    for (const DungeonProp* prop : geometry.visibleProps)
    {
        if (!prop->hasLight)
            continue;
        const Material* light = FromId<Material>(prop->lightTexture);
        // The size is passed twice for a square decal. A light material that does not resolve
        // gives a null texture, and the decal call is still made.
        DrawFlatDecal(light ? light->GetTexture() : nullptr, prop->lightSize, prop->lightSize,
                      prop->lightAngle, prop->position.x, prop->position.z, lightView);
    }
}
