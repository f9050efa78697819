/*
 * Reads glow types from a definitions file and runs the glows made from them. The manager keeps
 * types, materials and emitters in step, so one type number indexes all three. Spawn draws random
 * starting values and gives the glow to its type's emitter; Update then advances the phases, and
 * Render draws what it left, so Update has to run before new glows show. Types with a second
 * texture are drawn additively, the others alpha blended.
 */
#include "engine/effects/GlowManager.h"

#include "app/DataFile.h"
#include "app/Geometry.h"
#include "app/Material.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "engine/effects/EffectDefinitions.h"
#include "engine/effects/EffectDrawing.h"
#include "engine/effects/EffectTypeTable.h"
#include "engine/render/Camera.h"
#include "platform/device/GraphicsDevice.h"

#include <algorithm>
#include <cmath>

namespace
{
using effects::BlendValue;
using effects::NonNegative;

// Each default passed in is the field's own initial value, so the defaults live in GlowType alone.
// The name is stored in upper case because FindTypeByName compares against that.
GlowType ReadType(const DataBlock& block)
{
    using namespace effects;
    GlowType t;
    t.name = UpperCase(ReadText(block, "NAME", ""));
    if (const DataBlock* texture = block.FindChild("TEXTURE"))
    {
        // One line holds up to three names in the order colour, alpha, second; those left out stay
        // empty.
        const std::vector<std::string>& v = texture->values;
        if (v.size() > 0)
            t.colourTexture = TextureName(v[0]);
        if (v.size() > 1)
            t.alphaTexture = TextureName(v[1]);
        if (v.size() > 2)
            t.secondTexture = TextureName(v[2]);
    }
    t.blur = ReadFlag(block, "BLUR", false);
    t.size = ReadFloat(block, "SIZE", t.size);
    t.fadeSpeed = ReadFloat(block, "FADE_SPEED", t.fadeSpeed);
    t.frames = ReadInt(block, "FRAMES", t.frames);
    t.frameSpeed = ReadFloat(block, "FRAME_SPEED", t.frameSpeed);
    t.scaleSpeed = ReadFloat(block, "SCALE_SPEED", t.scaleSpeed);
    t.minRotationSpeed = ReadFloat(block, "MIN_ROTATION_SPEED", t.minRotationSpeed);
    t.maxRotationSpeed = ReadFloat(block, "MAX_ROTATION_SPEED", t.maxRotationSpeed);
    t.minScaleMagnitude = ReadFloat(block, "MIN_SCALE_MAGNITUDE", t.minScaleMagnitude);
    t.maxScaleMagnitude = ReadFloat(block, "MAX_SCALE_MAGNITUDE", t.maxScaleMagnitude);
    t.minFadeMagnitude = ReadFloat(block, "MIN_FADE_MAGNITUDE", t.minFadeMagnitude);
    t.maxFadeMagnitude = ReadFloat(block, "MAX_FADE_MAGNITUDE", t.maxFadeMagnitude);
    t.minStartingScale = ReadFloat(block, "MIN_STARTING_SCALE", t.minStartingScale);
    t.maxStartingScale = ReadFloat(block, "MAX_STARTING_SCALE", t.maxStartingScale);
    t.minStartingZOrientation = ReadFloat(block, "MIN_STARTING_ZORIENTATION", t.minStartingZOrientation);
    t.maxStartingZOrientation = ReadFloat(block, "MAX_STARTING_ZORIENTATION", t.maxStartingZOrientation);
    t.minStartingOpacity = ReadFloat(block, "MIN_STARTING_OPACITY", t.minStartingOpacity);
    t.maxStartingOpacity = ReadFloat(block, "MAX_STARTING_OPACITY", t.maxStartingOpacity);
    t.minStartingFrame = ReadInt(block, "MIN_STARTING_FRAME", t.minStartingFrame);
    t.maxStartingFrame = ReadInt(block, "MAX_STARTING_FRAME", t.maxStartingFrame);
    return t;
}

// Maps the sine from -1..1 onto low..high, with the phase in radians. For 100 to 200, phase 0
// gives 150 and a quarter turn gives 200.
float Pulse(float low, float high, float phase)
{
    return low + (high - low) * (std::sin(phase) + 1.0f) / 2.0f;
}
} // namespace

// The sheet is square: 4 frames per row make 16 frames with cells of 0.25, while 0 or 1 uses the
// whole texture. cellSize reads the member totalFrames, which must therefore stay declared before
// it.
GlowEmitter::GlowEmitter(GraphicsDevice* device, Settings* settings, float size, float scaleSpeed,
                         float fadeSpeed, float minScaleMagnitude, float maxScaleMagnitude,
                         float minFadeMagnitude, float maxFadeMagnitude, uint32_t framesPerRow,
                         float frameSpeed)
    : settings(settings), framesPerRow(framesPerRow), totalFrames(framesPerRow * framesPerRow),
      minScaleMagnitude(minScaleMagnitude), maxScaleMagnitude(maxScaleMagnitude),
      minFadeMagnitude(minFadeMagnitude), maxFadeMagnitude(maxFadeMagnitude), size(size),
      cellSize(totalFrames > 1 ? 1.0f / static_cast<float>(framesPerRow) : 1.0f), scaleSpeed(scaleSpeed),
      fadeSpeed(fadeSpeed), frameSpeed(frameSpeed)
{
    // Without a buffer the emitter stays disabled: Add refuses glows, and Update and Render return
    // at once.
    enabled = CreateVertexBuffer(device);
}

GlowEmitter::~GlowEmitter()
{
    glows.Clear();
    vertexBuffer.Drop();
}

bool GlowEmitter::CreateVertexBuffer(GraphicsDevice* device)
{
    vertexBuffer.Drop();
    if (!device)
        return false;
    // The quad's coordinates span a single cell; the flipbook moves that window with the texture
    // transform.
    vertexBuffer = DeviceHandle<VertexBuffer>(effects::CreateQuadBuffer(device, size, cellSize, false));
    return static_cast<bool>(vertexBuffer);
}

Glow* GlowEmitter::Add(Glow* glow)
{
    if (!enabled)
        return nullptr;
    glows.AddToFront(glow);
    return glow;
}

bool GlowEmitter::OpacityFading() const
{
    // Read again on each Render, so a change of the setting shows in the next one. Without
    // settings nothing fades.
    return fadeSpeed != 0.0f && settings && settings->GetInt(IntSetting::AlphaFade) != 0;
}

void GlowEmitter::Update(float seconds)
{
    if (!enabled)
        return;
    const float fadeStep = seconds * fadeSpeed;
    // frameSpeed is seconds per frame, so 0.05 s at 0.1 advances half a frame. The test also
    // avoids dividing by zero.
    const float frameStep = frameSpeed > 0.0f ? seconds / frameSpeed : 0.0f;
    // Drawing rounds to the nearest frame, so of 16 frames 15.5 would already show a seventeenth.
    // Wrapping there gives -0.5, which rounds to frame 0.
    const float lastFrame = static_cast<float>(totalFrames) - 0.5f;
    liveCount = 0;
    for (auto* node = glows.Head(); node;)
    {
        // Taken before the removal below, after which the node can no longer be read.
        auto* next = node->next;
        Glow& g = *node->element;
        ++liveCount;
        if (g.ended)
        {
            glows.Remove(node);
            node = next;
            continue;
        }
        g.fadePhase += fadeStep;
        // The limits come from the data file, so the result is held to the range of a byte.
        g.opacity = std::clamp(Pulse(minFadeMagnitude, maxFadeMagnitude, g.fadePhase), 0.0f, 255.0f);
        if (totalFrames > 1)
        {
            g.frame += frameStep;
            if (g.frame >= lastFrame)
                g.frame -= static_cast<float>(totalFrames);
        }
        g.rotation += seconds * g.rotationSpeed;
        // At speed 0 the glow keeps the scale it was spawned with; otherwise the scale is worked
        // out afresh from the phase.
        if (scaleSpeed != 0.0f)
        {
            g.scalePhase += seconds * scaleSpeed;
            g.scale = Pulse(minScaleMagnitude, maxScaleMagnitude, g.scalePhase);
        }
        node = next;
    }
}

void GlowEmitter::Render(GraphicsDevice* device, const Matrix& view, const Camera* camera)
{
    if (!enabled)
        return;
    // Depends on the view alone, so one matrix serves all glows of the emitter.
    const Matrix billboard = effects::BillboardFrom(view);
    const bool fading = OpacityFading();
    effects::QuadDraw quads(device, vertexBuffer.Get(), fading, colourFade, totalFrames, framesPerRow,
                            cellSize);
    for (auto* node = glows.Head(); node; node = node->next)
    {
        Glow& g = *node->element;
        // The box is widened by the glow's scaled edge length, so a glow whose centre lies just
        // outside still shows its visible part. A null camera turns culling off.
        if (camera && !PointInBoxExpanded(camera->frustum.boxMinimum, camera->frustum.boxMaximum, g.position,
                                          g.scale * size))
        {
            // A culled glow keeps this mark until the next Update computes its opacity again.
            g.opacity = -1.0f;
            continue;
        }
        quads.ShowFrame(g.frame);
        // Opacity goes into the alpha byte and leaves the colour black: 128 becomes 0x80000000.
        if (fading)
            device->SetRenderState(RenderState::TextureFactor, effects::OpacityByte(g.opacity) << 24);
        // The quad's placement is folded into the view matrix, so the device holds the last glow's
        // transform afterwards. Code that draws next with the plain view must set it again.
        device->SetTransform(TransformType::View,
                             effects::QuadTransform(g.scale, g.rotation, billboard, g.position, view));
        device->DrawPrimitive(PrimitiveType::TriangleFan, 0, 2);
    }
    quads.Finish();
}

void GlowEmitter::Clear()
{
    glows.Clear();
}

// Once disabled, the emitter takes no more glows, and pointers that owners still hold are dead.
void GlowEmitter::Release()
{
    vertexBuffer.Drop();
    glows.Clear();
    enabled = false;
}

GlowManager::GlowManager(GraphicsDevice* device, RefManager* cache, Settings* settings,
                         const std::string& path)
    : settings(settings), cache(cache)
{
    // The types must be read first, as one emitter is made for each of them.
    ParseGlows(path);
    CreateEmitters(device);
}

GlowManager::~GlowManager()
{
    ReleaseAll();
}

void GlowManager::ParseGlows(const std::string& path)
{
    effects::ReadTypeBlocks(path, "GLOW", ReadType, types);
}

void GlowManager::CreateEmitters(GraphicsDevice* device)
{
    for (const GlowType& t : types)
    {
        Material* material =
            effects::LoadTypeMaterial(cache, device, t.colourTexture, t.alphaTexture, t.secondTexture);
        auto emitter = std::make_unique<GlowEmitter>(
            device, settings, t.size, t.scaleSpeed, t.fadeSpeed, t.minScaleMagnitude, t.maxScaleMagnitude,
            t.minFadeMagnitude, t.maxFadeMagnitude, NonNegative(t.frames), t.frameSpeed);
        // The additive passes ignore alpha, so these glows can only fade by darkening their
        // colour.
        if (!t.secondTexture.empty() && t.fadeSpeed != 0.0f)
            emitter->colourFade = true;
        // A null material is stored as well; skipping it would shift the numbers of all later
        // types.
        materials.push_back(material);
        emitters.push_back(std::move(emitter));
    }
}

int32_t GlowManager::FindByName(const std::string& name) const
{
    return effects::FindTypeByName(types, name);
}

GlowEmitter* GlowManager::Emitter(int32_t type) const
{
    // The sign is tested before the cast, so the -1 of a failed FindByName gives null and not a
    // huge index.
    return type >= 0 && static_cast<size_t>(type) < emitters.size()
               ? emitters[static_cast<size_t>(type)].get()
               : nullptr;
}

Material* GlowManager::TypeMaterial(int32_t type) const
{
    return type >= 0 && static_cast<size_t>(type) < materials.size() ? materials[static_cast<size_t>(type)]
                                                                     : nullptr;
}

Glow* GlowManager::Spawn(int32_t type, const Vec3& position, float scale)
{
    GlowEmitter* emitter = Emitter(type);
    if (!emitter || static_cast<size_t>(type) >= types.size())
        return nullptr;
    const GlowType& t = types[static_cast<size_t>(type)];
    auto* glow = new Glow;
    glow->position = position;
    // The starting opacity range supplies a sine phase, not an opacity. The 255 set below holds
    // only until the first Update.
    glow->fadePhase = RandomFloat(t.minStartingOpacity, t.maxStartingOpacity);
    // Dropping the fraction starts the flipbook on a whole frame: 2.7 becomes 2.
    glow->frame = std::trunc(
        RandomFloat(static_cast<float>(t.minStartingFrame), static_cast<float>(t.maxStartingFrame)));
    glow->scalePhase = RandomFloat(t.minStartingScale, t.maxStartingScale);
    glow->rotationSpeed = RandomFloat(t.minRotationSpeed, t.maxRotationSpeed);
    glow->rotation = RandomFloat(t.minStartingZOrientation, t.maxStartingZOrientation);
    glow->scale = RandomFloat(t.minStartingScale, t.maxStartingScale) * scale;
    glow->opacity = 255.0f;
    // A disabled emitter did not take the glow, so it is still owned here and has to be deleted.
    if (!emitter->Add(glow))
    {
        delete glow;
        return nullptr;
    }
    return glow;
}

void GlowManager::Update(float seconds)
{
    // The table is a temporary made of references, so it works on the manager's own lists and
    // copies nothing.
    effects::EffectTypeTable<GlowEmitter>{emitters, materials}.Update(seconds);
}

void GlowManager::ClearAll()
{
    effects::EffectTypeTable<GlowEmitter>{emitters, materials}.Clear();
}

void GlowManager::Render(GraphicsDevice* device, const Matrix& view, const Camera* camera)
{
    const effects::EffectTypeTable<GlowEmitter> table{emitters, materials};
    effects::BeginEffectPass(device, BlendValue(Blend::SrcAlpha), BlendValue(Blend::InvSrcAlpha));
    // The filter may use materials[i] unchecked because Draw calls Drawable first, which turns
    // away null materials.
    table.Draw(device, view, camera, types.size(), false,
               [&](size_t i) { return !materials[i]->hasSecondLayer; });
    // Only the blend factors change for the additive half; the rest of the pass set-up still
    // holds.
    device->SetRenderState(RenderState::SrcBlend, BlendValue(Blend::One));
    device->SetRenderState(RenderState::DestBlend, BlendValue(Blend::One));
    table.Draw(device, view, camera, types.size(), true,
               [&](size_t i) { return materials[i]->hasSecondLayer; });
    effects::EndEffectPass(device);
}

// Draws just the second textures of types flagged BLUR, additively. Render draws those types too,
// so the two calls do not replace each other.
void GlowManager::RenderBlurred(GraphicsDevice* device, const Matrix& view, const Camera* camera)
{
    const effects::EffectTypeTable<GlowEmitter> table{emitters, materials};
    effects::BeginEffectPass(device, BlendValue(Blend::One), BlendValue(Blend::One));
    table.Draw(device, view, camera, types.size(), true,
               [&](size_t i) { return materials[i]->hasSecondLayer && types[i].blur; });
    effects::EndEffectPass(device);
}

void GlowManager::ReleaseAll()
{
    // Release loops over the emitters and then empties that list, so the destructor's call after
    // an explicit one gives no reference back twice.
    effects::EffectTypeTable<GlowEmitter>{emitters, materials}.Release(cache);
}
