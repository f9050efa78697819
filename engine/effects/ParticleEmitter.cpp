/*
 * Moves, ages, draws and removes the live particles of one type. Particles enter through
 * AddParticle, Update steps them and drops the dead, and Render draws the rest. Opacity links the
 * two passes: Render gives a culled particle a negative one, which Update then takes as a reason
 * to remove it.
 */
#include "engine/effects/ParticleEmitter.h"

#include "app/Geometry.h"
#include "app/Settings.h"
#include "engine/effects/EffectDrawing.h"
#include "engine/render/Camera.h"
#include "platform/device/GraphicsDevice.h"

#include <cmath>

namespace
{
// Without alpha fading a particle this faint is as good as gone.
constexpr float kVisibleOpacity = 75.0f;
constexpr float kMinimumScale = 0.001f;
// Sideways speed below which a directed particle counts as flying straight up or down.
constexpr float kUpright = 0.001f;
} // namespace

Particle::Particle(const Vec3& position, const Vec3& velocity, float scale, float lifetime, float rotation,
                   float rotationSpeed, uint32_t frame, uint32_t animationLifetime, uint32_t opacity)
    : position(position), velocity(velocity), scale(scale), lifetime(lifetime), rotation(rotation),
      rotationSpeed(rotationSpeed), opacity(static_cast<float>(opacity)), frame(static_cast<float>(frame)),
      animationLifetime(animationLifetime), moving(Vec3Length(velocity) > 0.0f)
{
}

// framesPerRow is the side of a square sheet: 4 gives 16 frames with cells 0.25 wide, while 0 or 1
// shows the whole texture. The buffer is built last because it needs size, cellSize and
// doubleSided.
ParticleEmitter::ParticleEmitter(GraphicsDevice* device, Settings* settings, uint32_t maximum, float size,
                                 const Vec3& gravity, float scaleSpeed, float fadeSpeed,
                                 uint32_t framesPerRow, float frameSpeed, bool multiplicative,
                                 bool doubleSided)
    : settings(settings), gravity(gravity), maximum(maximum), framesPerRow(framesPerRow),
      totalFrames(framesPerRow * framesPerRow), size(size),
      cellSize(totalFrames > 1 ? 1.0f / static_cast<float>(framesPerRow) : 1.0f), scaleSpeed(scaleSpeed),
      fadeSpeed(fadeSpeed), frameSpeed(frameSpeed), multiplicative(multiplicative), doubleSided(doubleSided)
{
    enabled = CreateVertexBuffer(device);
}

ParticleEmitter::~ParticleEmitter()
{
    particles.Clear();
    vertexBuffer.Drop();
}

bool ParticleEmitter::CreateVertexBuffer(GraphicsDevice* device)
{
    vertexBuffer.Drop();
    if (!device)
        return false;
    vertexBuffer = DeviceHandle<VertexBuffer>(effects::CreateQuadBuffer(device, size, cellSize, doubleSided));
    return static_cast<bool>(vertexBuffer);
}

bool ParticleEmitter::AddParticle(Particle* particle)
{
    if (!enabled || liveCount >= maximum)
        return false;
    // Set whatever the birth velocity was, so gravity also pulls a particle born at rest.
    particle->moving = true;
    particles.AddToFront(particle);
    return true;
}

bool ParticleEmitter::OpacityFading() const
{
    return fadeSpeed != 0.0f && settings && settings->GetInt(IntSetting::AlphaFade) != 0;
}

void ParticleEmitter::Update(float seconds)
{
    if (!enabled)
        return;
    const float fadeStep = seconds * fadeSpeed;
    // At 0.1 seconds per frame, an update of 0.05 seconds advances half a frame.
    const float frameStep = frameSpeed > 0.0f ? seconds / frameSpeed : 0.0f;
    // With 16 frames the wrap comes at 15.5 and leaves -0.5, so the stored frame can be slightly
    // negative.
    const float lastFrame = static_cast<float>(totalFrames) - 0.5f;
    const bool fading = OpacityFading();
    // Counts the particles that die in this pass too; the room they leave shows only after the
    // next update.
    liveCount = 0;
    for (auto* node = particles.Head(); node;)
    {
        // Read before Remove can take the node away.
        auto* next = node->next;
        Particle& p = *node->element;
        bool dead = false;
        ++liveCount;
        p.opacity += fadeStep;
        if (p.opacity > 255.0f)
            p.opacity = 255.0f;
        if (p.opacity < 0.0f || (!fading && p.opacity < kVisibleOpacity))
        {
            p.opacity = 0.0f;
            dead = true;
        }
        if (totalFrames > 1)
        {
            p.frame += frameStep;
            if (p.frame >= lastFrame)
            {
                ++p.cycles;
                p.frame -= static_cast<float>(totalFrames);
                if (p.animationLifetime > 0 && p.cycles >= p.animationLifetime)
                    dead = true;
            }
        }
        p.rotation += seconds * p.rotationSpeed;
        p.age += seconds;
        // An animation lifetime above 0 replaces the lifetime in seconds: the particle then ends
        // after that many wraps.
        if (p.animationLifetime == 0 && p.age >= p.lifetime)
            dead = true;
        if (p.moving)
        {
            // Velocity changes before position, so this step already falls: from rest at gravity
            // -10, 0.1 seconds gives speed -1 and a move of -0.1.
            p.velocity += gravity * seconds;
            p.position += p.velocity * seconds;
        }
        p.scale += seconds * scaleSpeed;
        // Shrinking stops here and does not end the particle.
        if (p.scale < kMinimumScale)
            p.scale = kMinimumScale;
        if (dead)
            particles.Remove(node);
        node = next;
    }
}

void ParticleEmitter::Render(GraphicsDevice* device, const Matrix& view, const Camera* camera)
{
    if (!enabled)
        return;
    const Matrix billboard = effects::BillboardFrom(view);
    const bool fading = OpacityFading();
    effects::QuadDraw quads(device, vertexBuffer.Get(), fading, colourFade, totalFrames, framesPerRow,
                            cellSize);
    const uint32_t primitives = doubleSided ? 4 : 2;
    for (auto* node = particles.Head(); node; node = node->next)
    {
        Particle& p = *node->element;
        if (camera && !PointInBoxExpanded(camera->frustum.boxMinimum, camera->frustum.boxMaximum, p.position,
                                          p.scale * size))
        {
            // Leaving this camera's box ends the particle at the next Update, unless a positive
            // fade step lifts the opacity back over the limit first.
            p.opacity = -1.0f;
            continue;
        }
        quads.ShowFrame(p.frame);
        if (fading)
        {
            // Opacity fills the top byte: 0x80 becomes 0x80FFFFFF for a multiplicative type and
            // 0x80000000 otherwise.
            uint32_t factor = effects::OpacityByte(p.opacity) << 24;
            if (multiplicative)
                factor |= 0xFFFFFFu;
            device->SetRenderState(RenderState::TextureFactor, factor);
        }
        Matrix orientation = billboard;
        if (directed)
        {
            const Vec3 d = Vec3Normalize(p.velocity);
            // The y axis cannot serve as up when the direction runs along it, as the look-at axes
            // would collapse; z takes its place.
            const bool upright = std::fabs(p.velocity.x) < kUpright && std::fabs(p.velocity.z) < kUpright;
            const Vec3 up = upright ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f};
            // The look-at matrix from the origin is a pure rotation, so its transpose is its
            // inverse and turns the quad to face along the velocity.
            orientation = MatrixTranspose(MatrixLookAtLH(Vec3{}, d, up));
        }
        device->SetTransform(TransformType::View,
                             effects::QuadTransform(p.scale, p.rotation, orientation, p.position, view));
        device->DrawPrimitive(PrimitiveType::TriangleFan, 0, primitives);
    }
    quads.Finish();
}

void ParticleEmitter::Clear()
{
    particles.Clear();
}

void ParticleEmitter::Release()
{
    // Unlike Clear this is final: nothing sets enabled again, not even a new CreateVertexBuffer.
    vertexBuffer.Drop();
    particles.Clear();
    enabled = false;
}
