// The level's two short-lived records: world texts waiting for the interface, and fading arrow trails.
#include "world/level/Level.h"

#include "app/widgets/TextLabel.h"
#include "engine/scene/BoundingBox.h"

#include <cmath>

namespace
{
constexpr float kTrailFadePerSecond = 300.0f;
constexpr float kTrapTextScale = 0.75f;
constexpr float kTrapTextFade = 1.0f;
} // namespace

WorldText* Level::AddWorldText(Character* subject, Character* subjectOwner, const Vec3& position,
                               const std::string& text, float scale, bool highlighted, float fadeRate,
                               bool largeFont)
{
    auto* record = new WorldText;
    record->fadeRate = fadeRate;
    record->position = position;
    record->text = text;
    record->highlighted = highlighted;
    record->largeFont = largeFont;
    record->scale = scale;
    record->subject = subject;
    record->subjectOwner = subjectOwner;
    return contents.worldTexts.AddToFront(record);
}

void Level::AddWorldText(const std::string& text, const Vec3& position)
{
    AddWorldText(nullptr, nullptr, position, text, kTrapTextScale, false, kTrapTextFade, false);
}

ArrowTrail* Level::AddArrowTrail(const Vec3& from, const Vec3& to)
{
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // A shot straight up or down has no horizontal direction to look along: the trail keeps no turn.
    Matrix rotation = MatrixIdentity();
    if (length > 0.0f)
    {
        rotation = MatrixTranspose(MatrixLookAtLH(from, {to.x, from.y, to.z}, {0.0f, 1.0f, 0.0f}));
        rotation.m[0][3] = rotation.m[1][3] = rotation.m[2][3] = 0.0f;
    }
    rotation.m[3][0] = from.x;
    rotation.m[3][1] = from.y;
    rotation.m[3][2] = from.z;

    auto* trail = new ArrowTrail;
    trail->length = length;
    trail->world = MatrixScaling(1.0f, 1.0f, length) * rotation;
    trail->bounds = std::make_unique<BoundingBox>();
    // The box is laid out in world units along the shot, so it goes through the turn and the start only: the
    // model's scale along the shot would stretch it a second time (and squash a vertical shot's box to
    // nothing).
    trail->bounds->Set({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, length + 1.0f});
    trail->bounds->Transform(rotation);
    return contents.trails.AddToFront(trail);
}

void Level::UpdateTrails(float dt)
{
    if (dt == 0.0f)
        return;
    for (auto* node = contents.trails.Head(); node;)
    {
        auto* next = node->next;
        ArrowTrail* trail = node->element;
        trail->alpha -= dt * kTrailFadePerSecond;
        if (trail->alpha < 0.0f)
            trail->alpha = 0.0f;
        if (trail->alpha <= 0.0f)
            contents.trails.Remove(node);
        node = next;
    }
}
