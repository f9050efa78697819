/*
 * Turns the particle definitions into emitters and materials, gives birth to particles by chance,
 * and draws them in passes grouped by blend. The types, emitters and materials are parallel lists:
 * one type number indexes all three, so they must be filled in the same order. Both public emit
 * calls meet in EmitWithChance, which draws the random birth values and hands the particle to the
 * type's emitter. Update, ClearAll and the render calls then work on the emitters through a
 * short-lived EffectTypeTable over the lists.
 */
#include "engine/effects/ParticleManager.h"

#include "app/DataFile.h"
#include "app/Material.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/effects/EffectDefinitions.h"
#include "engine/effects/EffectDrawing.h"
#include "engine/effects/EffectTypeTable.h"
#include "platform/core/Random.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>

namespace
{
// The second-layer kind that multiplies the frame by the layer.
constexpr int32_t kMultiplyLayer = 7;
// A second layer drawn multiplied, or added (every other kind).
bool Multiplied(const Material& m)
{
    // Together with Added this splits the types three ways: no second layer, multiplied, or added.
    // No type meets both tests, so Render's three passes never draw a type twice.
    return m.hasSecondLayer && m.secondLayerKind == kMultiplyLayer;
}
bool Added(const Material& m)
{
    return m.hasSecondLayer && m.secondLayerKind != kMultiplyLayer;
}
// Indexed by the clamped detail value. A type with frequency 0.4 is born at 0.1, 0.3 or 0.4 for
// details 0, 1 and 2.
constexpr float kDetailFactors[3] = {0.25f, 0.75f, 1.0f};

using effects::BlendValue;

ParticleType ReadType(const DataBlock& block)
{
    using namespace effects;
    // Starts from the defaults in ParticleType. Most reads pass the current field as the fallback,
    // so a key left out of the block keeps its default.
    ParticleType t;
    // Stored in upper case because the lookup by name compares upper-cased text.
    t.name = UpperCase(ReadText(block, "NAME", ""));
    t.frequency = ReadFloat(block, "FREQUENCY", t.frequency);
    if (const DataBlock* texture = block.FindChild("TEXTURE"))
    {
        const std::vector<std::string>& v = texture->values;
        // A short line names what it has; the rest stays without a texture.
        if (v.size() > 0)
            t.colourTexture = TextureName(v[0]);
        if (v.size() > 1)
            t.alphaTexture = TextureName(v[1]);
        if (v.size() > 2)
            t.secondTexture = TextureName(v[2]);
        if (v.size() > 3)
        {
            // A fourth value replaces the third, even when it yields an empty name. Only a name
            // that is not empty makes the type multiplicative.
            t.secondTexture = TextureName(v[3]);
            t.multiplicative = !t.secondTexture.empty();
        }
    }
    t.blur = ReadFlag(block, "BLUR", false);
    t.doubleSided = ReadFlag(block, "DOUBLESIDED", false);
    t.directed = ReadFlag(block, "DIRECTED", false);
    t.size = ReadFloat(block, "SIZE", t.size);
    t.maximumParticles = ReadInt(block, "MAXIMUM_PARTICLES", t.maximumParticles);
    t.fadeSpeed = ReadFloat(block, "FADE_SPEED", t.fadeSpeed);
    // This is the number of frames along one side of the texture, not the total: the emitter
    // squares it, so 4 means a sheet of 16.
    t.frames = ReadInt(block, "FRAMES", t.frames);
    t.frameSpeed = ReadFloat(block, "FRAME_SPEED", t.frameSpeed);
    t.gravity = ReadVector(block, "GRAVITY", t.gravity);
    t.scaleSpeed = ReadFloat(block, "SCALE_SPEED", t.scaleSpeed);
    t.minRotationSpeed = ReadFloat(block, "MIN_ROTATION_SPEED", t.minRotationSpeed);
    t.maxRotationSpeed = ReadFloat(block, "MAX_ROTATION_SPEED", t.maxRotationSpeed);
    t.minStartingOffset = ReadVector(block, "MIN_STARTING_OFFSET", t.minStartingOffset);
    t.maxStartingOffset = ReadVector(block, "MAX_STARTING_OFFSET", t.maxStartingOffset);
    t.minStartingVelocity = ReadVector(block, "MIN_STARTING_VELOCITY", t.minStartingVelocity);
    t.maxStartingVelocity = ReadVector(block, "MAX_STARTING_VELOCITY", t.maxStartingVelocity);
    t.minStartingScale = ReadFloat(block, "MIN_STARTING_SCALE", t.minStartingScale);
    t.maxStartingScale = ReadFloat(block, "MAX_STARTING_SCALE", t.maxStartingScale);
    t.minStartingZOrientation = ReadFloat(block, "MIN_STARTING_ZORIENTATION", t.minStartingZOrientation);
    t.maxStartingZOrientation = ReadFloat(block, "MAX_STARTING_ZORIENTATION", t.maxStartingZOrientation);
    t.minStartingOpacity = ReadFloat(block, "MIN_STARTING_OPACITY", t.minStartingOpacity);
    t.maxStartingOpacity = ReadFloat(block, "MAX_STARTING_OPACITY", t.maxStartingOpacity);
    t.minLifetime = ReadFloat(block, "MIN_LIFETIME", t.minLifetime);
    t.maxLifetime = ReadFloat(block, "MAX_LIFETIME", t.maxLifetime);
    // Counted in flipbook wraps, not seconds. A particle that draws 0 here lives by its lifetime
    // instead.
    t.minAnimationLifetime = ReadInt(block, "MIN_ANIMATION_LIFETIME", t.minAnimationLifetime);
    t.maxAnimationLifetime = ReadInt(block, "MAX_ANIMATION_LIFETIME", t.maxAnimationLifetime);
    t.minStartingFrame = ReadInt(block, "MIN_STARTING_FRAME", t.minStartingFrame);
    t.maxStartingFrame = ReadInt(block, "MAX_STARTING_FRAME", t.maxStartingFrame);
    return t;
}

using effects::NonNegative;
} // namespace

ParticleManager::ParticleManager(GraphicsDevice* device, RefManager* cache, Settings* settings,
                                 const std::string& path)
    : settings(settings), cache(cache)
{
    // Parsing must come first, since CreateEmitters makes one emitter for each type it finds in
    // the list.
    ParseDefinitions(path);
    CreateEmitters(device);
}

ParticleManager::~ParticleManager()
{
    ReleaseAll();
}

void ParticleManager::ParseDefinitions(const std::string& path)
{
    effects::ReadTypeBlocks(path, "PARTICLE", ReadType, types);
}

// Appends one material and one emitter for each type, so both lists must be empty on entry for
// slot i to belong to type i.
void ParticleManager::CreateEmitters(GraphicsDevice* device)
{
    for (const ParticleType& t : types)
    {
        Material* material =
            effects::LoadTypeMaterial(cache, device, t.colourTexture, t.alphaTexture, t.secondTexture);
        // The kind is set on the material object itself, and Multiplied reads it there when Render
        // picks a pass.
        if (material && t.multiplicative)
            material->secondLayerKind = kMultiplyLayer;
        // Negative numbers from the data are passed through NonNegative because the emitter takes
        // unsigned counts; -1 converted directly would become a huge maximum.
        auto emitter = std::make_unique<ParticleEmitter>(
            device, settings, NonNegative(t.maximumParticles), t.size, t.gravity, t.scaleSpeed, t.fadeSpeed,
            NonNegative(t.frames), t.frameSpeed, t.multiplicative, t.doubleSided);
        // Needs both a second texture and a fade speed. The flag is handed to QuadDraw for each
        // draw of this emitter.
        if (!t.secondTexture.empty() && t.fadeSpeed != 0.0f)
            emitter->colourFade = true;
        if (t.directed)
            emitter->directed = true;
        // Pushed even when it is null, so that later types keep their numbers.
        materials.push_back(material);
        emitters.push_back(std::move(emitter));
    }
}

int32_t ParticleManager::FindByName(const std::string& name) const
{
    return effects::FindTypeByName(types, name);
}

void ParticleManager::ReleaseAll()
{
    // The table gets the two lists and the cache that the materials came from. The types stay, so
    // Valid still accepts their numbers afterwards and Emitter has to make its own range check.
    effects::EffectTypeTable<ParticleEmitter>{emitters, materials}.Release(cache);
}

ParticleEmitter* ParticleManager::Emitter(int32_t type) const
{
    return type >= 0 && static_cast<size_t>(type) < emitters.size()
               ? emitters[static_cast<size_t>(type)].get()
               : nullptr;
}

Material* ParticleManager::TypeMaterial(int32_t type) const
{
    // Returns the pointer without adding a reference, so it must not be used beyond ReleaseAll.
    return type >= 0 && static_cast<size_t>(type) < materials.size() ? materials[static_cast<size_t>(type)]
                                                                     : nullptr;
}

float ParticleManager::DetailFactor(int detail)
{
    return kDetailFactors[std::clamp(detail, 0, 2)];
}

void ParticleManager::Emit(int32_t type, const Vec3& position, const Vec3& baseVelocity, float scale)
{
    if (!Valid(type))
        return;
    // The frequency is used as it stands here; the particle detail setting thins out only
    // EmitAtTransform.
    EmitWithChance(type, types[static_cast<size_t>(type)].frequency, nullptr, position, baseVelocity, scale);
}

void ParticleManager::EmitAtTransform(int32_t type, const Matrix& transform, const Vec3& baseVelocity,
                                      float scale)
{
    if (!Valid(type))
        return;
    // Without settings the full detail of 2 applies.
    const int detail = settings ? settings->GetInt(IntSetting::ParticleDetail) : 2;
    EmitWithChance(type, types[static_cast<size_t>(type)].frequency * DetailFactor(detail), &transform,
                   Vec3{}, baseVelocity, scale);
}

// Expects a type that Valid has accepted, as it indexes types directly. With a transform the
// position argument is ignored and the birth place comes from the matrix.
void ParticleManager::EmitWithChance(int32_t type, float chance, const Matrix* transform,
                                     const Vec3& position, const Vec3& baseVelocity, float scale)
{
    const int roll = GameRand() % 1000;
    // Rolls come in steps of a thousandth: 400 is 0.4 and fails against a chance of 0.25. A chance
    // of 1 or more passes every time, and a roll of 0 passes even a chance of 0.
    if (static_cast<float>(roll) * 0.001f > chance)
        return;
    const ParticleType& t = types[static_cast<size_t>(type)];
    Vec3 offset;
    // Each axis is drawn by itself, so the births fill the box between the two offset corners
    // rather than the line joining them.
    offset.x = RandomFloat(t.minStartingOffset.x, t.maxStartingOffset.x);
    offset.y = RandomFloat(t.minStartingOffset.y, t.maxStartingOffset.y);
    offset.z = RandomFloat(t.minStartingOffset.z, t.maxStartingOffset.z);
    Vec3 velocity;
    velocity.x = RandomFloat(t.minStartingVelocity.x, t.maxStartingVelocity.x);
    velocity.y = RandomFloat(t.minStartingVelocity.y, t.maxStartingVelocity.y);
    velocity.z = RandomFloat(t.minStartingVelocity.z, t.maxStartingVelocity.z);
    const float opacity = RandomFloat(t.minStartingOpacity, t.maxStartingOpacity);
    // Drawn as floats like the other values and turned into whole counts only when the particle is
    // made.
    const float animationLifetime =
        RandomFloat(static_cast<float>(t.minAnimationLifetime), static_cast<float>(t.maxAnimationLifetime));
    const float frame =
        RandomFloat(static_cast<float>(t.minStartingFrame), static_cast<float>(t.maxStartingFrame));
    const float rotationSpeed = RandomFloat(t.minRotationSpeed, t.maxRotationSpeed);
    const float rotation = RandomFloat(t.minStartingZOrientation, t.maxStartingZOrientation);
    // A life that is no number or below nothing would never reach its end: such a particle
    // lives for no time.
    float lifetime = RandomFloat(t.minLifetime, t.maxLifetime);
    if (!(lifetime >= 0.0f))
        lifetime = 0.0f;
    const float drawnScale = RandomFloat(t.minStartingScale, t.maxStartingScale);

    Vec3 bornAt = position + offset;
    // The base velocity is added before the transform is applied, which is why it has to be given
    // in the transform's own frame.
    Vec3 bornVelocity = velocity + baseVelocity;
    if (transform)
    {
        // Transformed as a direction: rotation and scale apply, but the matrix's translation does
        // not.
        bornVelocity = Vec3TransformNormal(bornVelocity, *transform);
        // Row 3 holds the translation. A matrix that doubles sizes and stands at (10, 0, 0) puts
        // an offset of (1, 0, 0) at (12, 0, 0).
        bornAt = Vec3{transform->m[3][0], transform->m[3][1], transform->m[3][2]} +
                 Vec3TransformNormal(offset, *transform);
    }
    // Negative draws (a data file may ask for them) are 0, never a wrapped count.
    auto* particle =
        new Particle(bornAt, bornVelocity, drawnScale * scale, lifetime, rotation, rotationSpeed,
                     effects::TruncateToCount(frame), effects::TruncateToCount(animationLifetime),
                     effects::TruncateToCount(opacity));
    // After ReleaseAll the table stays but the emitters are gone: nothing takes the particle.
    ParticleEmitter* emitter = Emitter(type);
    // An emitter that is disabled or full refuses the particle, and ownership then stays here, so
    // it must be deleted.
    if (!emitter || !emitter->AddParticle(particle))
        delete particle;
}

void ParticleManager::Update(float seconds)
{
    effects::EffectTypeTable<ParticleEmitter>{emitters, materials}.Update(seconds);
}

void ParticleManager::ClearAll()
{
    effects::EffectTypeTable<ParticleEmitter>{emitters, materials}.Clear();
}

void ParticleManager::Render(GraphicsDevice* device, const Matrix& view, const Camera* camera)
{
    const effects::EffectTypeTable<ParticleEmitter> table{emitters, materials};
    // Plain types come first and are blended by alpha: source times alpha plus frame times one
    // minus alpha.
    effects::BeginEffectPass(device, BlendValue(Blend::SrcAlpha), BlendValue(Blend::InvSrcAlpha));
    table.Draw(device, view, camera, types.size(), false,
               [&](size_t i) { return !materials[i]->hasSecondLayer; });

    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    // Zero and SrcColor multiply the frame by the drawn colour: 0.8 under a source of 0.5 becomes
    // 0.4, and white leaves it unchanged. This runs before the added pass, so added light is not
    // darkened by it.
    device->SetRenderState(RenderState::SrcBlend, BlendValue(Blend::Zero));
    device->SetRenderState(RenderState::DestBlend, BlendValue(Blend::SrcColor));
    device->SetTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate));
    // Both arguments are the texture, so stage 0 multiplies the texture's colour by itself: 0.5
    // becomes 0.25.
    device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::kTexture);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kDiffuse);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::kCurrent);
    table.Draw(device, view, camera, types.size(), true, [&](size_t i) { return Multiplied(*materials[i]); });

    device->SetRenderState(RenderState::SrcBlend, BlendValue(Blend::One));
    device->SetRenderState(RenderState::DestBlend, BlendValue(Blend::One));
    // Replaces the stage arguments of the multiplied pass; left alone, they would carry over and
    // the added types would have their texture squared as well.
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::kTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::kCurrent);
    table.Draw(device, view, camera, types.size(), true, [&](size_t i) { return Added(*materials[i]); });
    effects::EndEffectPass(device);
}

// Draws only added types marked for blur, adding them to the target from the start. Render draws
// the same types too, so a caller using both gets them in each.
void ParticleManager::RenderBlurred(GraphicsDevice* device, const Matrix& view, const Camera* camera)
{
    const effects::EffectTypeTable<ParticleEmitter> table{emitters, materials};
    effects::BeginEffectPass(device, BlendValue(Blend::One), BlendValue(Blend::One));
    // The test reads materials and types with one index, which relies on the lists staying
    // parallel.
    table.Draw(device, view, camera, types.size(), true,
               [&](size_t i) { return Added(*materials[i]) && types[i].blur; });
    effects::EndEffectPass(device);
}
