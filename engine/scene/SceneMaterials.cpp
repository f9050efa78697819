// Scene material records: the cache's material with its textures, colours, animation and
// blending, the render class that decides its pass, and the switches the geometry reads.
#include "engine/scene/Scene.h"

#include "app/HardwareInfo.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "engine/scene/SceneFileData.h"

namespace
{
// Edge in pixels of a reflection target when the scene has no hardware record to ask.
constexpr int kDefaultReflectionSide = 1024;

// A zero or negative count from the file becomes 0. Cast directly, -1 would turn into 4294967295
// cells.
std::uint32_t FlipbookCells(std::int32_t cells)
{
    return cells > 0 ? static_cast<std::uint32_t>(cells) : 0u;
}

// Maps three file components from 0..255 to floats and multiplies by scale: 51 at scale 1 gives
// 0.2, at scale 2 gives 0.4. Nothing is clamped, and the colour's alpha is left as it was.
void SetColour(ColorValue& colour, const std::int16_t* components, float scale)
{
    colour.r = static_cast<float>(components[0]) / 255.0f * scale;
    colour.g = static_cast<float>(components[1]) / 255.0f * scale;
    colour.b = static_cast<float>(components[2]) / 255.0f * scale;
}
} // namespace

// Turns each file record into a cached Material and a MaterialRow. The render class is settled by
// a run of tests in which a later match overrides an earlier one, so their order is part of the
// rule. Both table and materials are indexed by record.index without a check, so the caller must
// have sized them to cover every index.
void Scene::LoadMaterials(GraphicsDevice* device, const SceneFileData& file, const std::string& folder,
                          bool reflectionTargets, std::vector<MaterialRow>& table, SlotCounters& counters)
{
    using Slot = SceneMaterialData::TextureSlot;
    namespace rc = SceneRenderClass;
    if (file.materials.empty())
    {
        // One material without a record: class 0, slot 0, no material and every switch off.
        table[0] = MaterialRow{};
        // The one default row uses slot 0, so class 0 must count one slot.
        counters[rc::kOpaque] = 1;
        return;
    }
    const int side = hardware ? hardware->GetCapValue(CapValue::ShadowTextureSize) : kDefaultReflectionSide;

    for (const SceneMaterialData& record : file.materials)
    {
        // Names are appended in file order, while rows and materials are placed by record.index.
        materialNames.push_back(record.name);
        MaterialRow row;
        row.twoSided = record.twoSided;
        row.collidable = record.collidable;
        row.visible = record.visible;
        row.colourKeyed = record.colourKeyFlag > 0;
        row.colourKey = record.colourKey;

        // A negative texture index marks an empty slot; path may only be called for a slot that
        // has passed this test.
        const auto has = [&record](Slot slot) { return record.textures[slot] >= 0; };
        const auto path = [&](Slot slot)
        { return folder + file.textureNames[static_cast<std::size_t>(record.textures[slot])]; };
        std::string base, alpha, second, normalMap, environment;
        std::int32_t renderClass = rc::kOpaque;
        if (has(Slot::Base))
            base = path(Slot::Base);
        if (has(Slot::Alpha))
        {
            alpha = path(Slot::Alpha);
            renderClass = rc::kAlpha;
        }
        // A colour key cuts holes in the base image, so the material is classed as alpha even
        // without an alpha texture.
        if (row.colourKeyed)
            renderClass = rc::kAlpha;
        // Over a base the extra layer is drawn in a later pass, so the material itself goes back
        // to opaque, even if an alpha slot had just made it kAlpha. Without a base the layer is
        // all there is, and it gets the layer's own class.
        if (has(Slot::AddedLayer))
        {
            second = path(Slot::AddedLayer);
            renderClass = has(Slot::Base) ? rc::kOpaque : rc::kAddedLayer;
        }
        // Both layer kinds share the one second path, and the added layer wins when a record has
        // both.
        if (has(Slot::MultipliedLayer) && !has(Slot::AddedLayer))
        {
            second = path(Slot::MultipliedLayer);
            renderClass = has(Slot::Base) ? rc::kOpaque : rc::kMultipliedLayer;
        }
        // The reflection texture travels in the alpha path, replacing an alpha texture chosen
        // above. It needs a base.
        if (has(Slot::Reflection) && has(Slot::Base))
        {
            alpha = path(Slot::Reflection);
            renderClass = rc::kReflective;
        }
        // Overrides kReflective, so reflective is false below and the material gets neither a
        // plane nor a render target.
        if (has(Slot::EnvironmentMap) && has(Slot::Reflection))
        {
            environment = path(Slot::EnvironmentMap);
            renderClass = rc::kEnvironmentMapped;
        }
        if (has(Slot::NormalMap) && !has(Slot::Reflection))
        {
            normalMap = path(Slot::NormalMap);
            renderClass = rc::kNormalMapped;
        }

        // A reflective material gets a material of its own: its plane and target are its own.
        const bool reflective = renderClass == rc::kReflective;
        Material* material = nullptr;
        // A colour-keyed material is requested by base path and key alone; the other paths are not
        // passed on. Without a cache, material stays null, yet the row is still filled in so the
        // geometry can look it up.
        if (cache)
            material = FromId<Material>(
                row.colourKeyed
                    ? cache->AddColorKeyedTexture(device, base, true, row.colourKey, reflective, true)
                    : cache->AddMaterial(device, base, alpha, second, normalMap, environment, reflective,
                                         true));
        if (material)
        {
            // With an alpha slot the merged alpha is the alpha slot's, not the base image's: a
            // layer that made the class 0 keeps it.
            if (renderClass == rc::kOpaque && material->mainHasAlpha && !has(Slot::Alpha))
                renderClass = rc::kAlpha;
            // noDepthWrite is tested first, so a record with both flags becomes kAlphaNoDepthWrite
            // and not kAlphaEarly.
            if (renderClass == rc::kAlpha && record.noDepthWrite)
                renderClass = rc::kAlphaNoDepthWrite;
            else if (renderClass == rc::kAlpha && record.earlyAlpha)
                renderClass = rc::kAlphaEarly;
            if (has(Slot::MultipliedLayer))
                material->secondLayerKind = rc::kMultipliedLayer;

            DeviceMaterial& colours = material->deviceMaterial;
            SetColour(colours.diffuse, &record.colours[0], 1.0f);
            SetColour(colours.ambient, &record.colours[3], 1.0f);
            SetColour(colours.specular, &record.colours[6], record.specularLevel);
            SetColour(colours.emissive, &record.colours[9], 1.0f);
            // Scales glossiness to the specular exponent: 0.25 gives a power of 25.
            colours.power = record.glossiness * 100.0f;
            material->sceneValue = record.opacity;

            // Stage 0 moves the base texture and stage 1 the second layer, which DrawSecondLayers
            // animates from stages[1].
            for (int stage = 0; stage < 2; ++stage)
            {
                const auto& animation = record.stages[static_cast<std::size_t>(stage)];
                if (animation.flipbook)
                    material->SetStageFlipbook(stage, FlipbookCells(animation.columns),
                                               FlipbookCells(animation.rows), animation.frameTime);
                if (animation.scroll)
                    material->SetStageScroll(stage, animation.uSpeed, animation.vSpeed);
            }
        }

        Material*& entry = materials[static_cast<std::size_t>(record.index)];
        // A second record of the same index replaces the first, whose reference would
        // otherwise be lost for good.
        if (entry && cache)
            cache->ReleaseTexture(IdOf(entry));
        entry = material;

        // Has to run before the block below, which may raise the class to kReflectiveNoDepthWrite
        // and would make this test fail.
        if (material && renderClass == rc::kReflective)
        {
            material->SetReflective(1);
            if (reflectionTargets)
                material->CreateRenderTarget(device, static_cast<std::uint32_t>(side), 0);
        }
        if (material && renderClass == rc::kNormalMapped)
            material->AllowNormalMap(true);
        // Reflective and environment-mapped materials carry their blending in flags on the
        // Material, which ApplyMaterialAndDraw reads, because their class does not tell whether
        // they blend.
        if (renderClass == rc::kReflective || renderClass == rc::kEnvironmentMapped)
        {
            const std::int32_t raised = renderClass == rc::kReflective ? rc::kReflectiveNoDepthWrite
                                                                       : rc::kEnvironmentMappedNoDepthWrite;
            const bool placeholder = material && material->mainIsPlaceholder;
            std::int32_t finalClass = renderClass;
            if (record.noDepthWrite)
            {
                if (material)
                    material->depthWriteWhenBlended = false;
                finalClass = raised;
            }
            // With a placeholder for a main texture the material is drawn additively, so only its
            // reflection or environment shows up as added light. Otherwise an alpha slot selects
            // ordinary alpha blending.
            if (material && placeholder)
            {
                if (has(Slot::Alpha))
                    material->depthWriteWhenBlended = false;
                material->additive = true;
            }
            else if (material && has(Slot::Alpha))
                material->alphaBlended = true;
            renderClass = finalClass;
        }

        row.renderClass = renderClass;
        // The slot is the class's count before this record: with two already counted, the row gets
        // slot 2 and the counter becomes 3. This must follow the last change of renderClass, or
        // the slot would belong to another class's lists.
        row.slot = static_cast<std::int32_t>(counters[static_cast<std::size_t>(renderClass)]++);
        table[static_cast<std::size_t>(record.index)] = row;
    }
}
