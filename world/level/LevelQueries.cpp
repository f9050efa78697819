// What is in the way: object, combined and ray tests, the floor's height and normal and the maze's
// distortions, the view-cone searches, picking on the screen, and the homing step of spell instances.
#include "world/level/Level.h"

#include "characters/Character.h"
#include "data/HitTags.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "engine/scene/BoundingBox.h"
#include "world/dungeon/LevelCollision.h"
#include "world/maze/MazeSampling.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kDegreesToRadians = 0.017453292f;
// In a town the floor ray runs from this height down to the same depth below zero, so only a floor
// between y 100 and y -100 can be found.
constexpr float kFloorProbe = 100.0f;
// Added to both ends of a sight line, so the ray runs above the floor the two stand on instead of
// along it.
constexpr float kSightLift = 5.0f;
// Degrees per second, since SteerToward multiplies the rate by dt.
constexpr float kMaxTurnRate = 520.0f;
const Vec3 kWhite{1.0f, 1.0f, 1.0f};

bool IsCategory(const Item& item, ItemCategory category)
{
    return item.category == static_cast<int32_t>(category);
}

// A character's or an item's candidate hit, kept when it is nearer than the best so far.
struct NearestHit
{
    // The starting value doubles as the sign that nothing was hit: the callers compare best with
    // it after their loops instead of keeping a separate flag.
    float best = kNoHitDistance;
    bool Take(const Vec3& start, const Vec3& point)
    {
        const float d = Vec3Length(point - start);
        // A tie keeps the earlier candidate, and a distance that is not a number is refused as
        // well.
        if (!(d < best))
            return false;
        best = d;
        return true;
    }
};

// The collideable characters' part of the segment tests, carrying the nearest hit on.
void CharactersOnSegment(const PointerList<Character>& characters, const Vec3& start, const Vec3& end,
                         NearestHit& nearest, Vec3& point, Vec3& normal, int32_t& material,
                         Character*& character)
{
    for (auto* node = characters.Head(); node; node = node->next)
    {
        Character* c = node->element;
        Vec3 p, n;
        // Take comes last because it changes the best distance, so it may only see candidates that
        // were really hit. The out parameters are written only after it agrees, and a miss leaves
        // them as the caller had them.
        if (c->placement.collidable && c->IntersectSegment(start, end, p, n) && nearest.Take(start, p))
        {
            point = p;
            normal = n;
            material = HitTags::kCharacter;
            character = c;
        }
    }
}

// The candidate's place in the viewer's frame: the angle off straight ahead in degrees, and the distance in
// the viewer's ground plane.
void ViewerFrame(const Matrix& inverse, const Vec3& position, float& angle, float& distance)
{
    // The inverse of the viewer's world matrix puts the viewer at the origin looking along z. A
    // local position of (3, 7, 3) gives 45 degrees and a distance of about 4.24; the height of 7
    // counts for neither.
    const Vec3 local = Vec3TransformCoord(position, inverse);
    angle = std::fabs(std::atan2(local.x, local.z) * kRadiansToDegrees);
    distance = std::sqrt(local.x * local.x + local.z * local.z);
}

// The picking code's screen point: the projected point after the perspective divide, divided once more by
// its projected depth.
Vec3 ScreenPoint(const Vec3& position, const Matrix& viewProjection)
{
    // The transform already divides by w, so the division by p.z comes on top. A projected (0.95,
    // 0, 0.9) becomes x 1.056, which OnScreen refuses with an edge of 1.0 and accepts with 1.1.
    const Vec3 p = Vec3TransformCoord(position, viewProjection);
    return {p.x / p.z, p.y / p.z, p.z};
}

bool OnScreen(const Vec3& s, float edge)
{
    // The left edge itself is outside, while the right, top and bottom edges are inside.
    return s.x > -edge && s.x <= edge && s.y >= -edge && s.y <= edge;
}

// The screen box of a local box at a position, its x and y bounds divided by its nearest depth; false when
// all of it lies behind the eye.
bool ScreenBox(const Vec3& position, const Vec3& low, const Vec3& high, const Matrix& viewProjection,
               Vec3& minimum, Vec3& maximum)
{
    Vec3 corners[8];
    ComputeBoxCorners(low, high, corners);
    for (int i = 0; i < 8; ++i)
    {
        // The corners are only shifted by the position, never turned, so the box stays aligned to
        // the world's axes whichever way its owner faces.
        const Vec3 p = Vec3TransformCoord(position + corners[i], viewProjection);
        // The first corner seeds both bounds, so whatever the caller left in them has no
        // influence.
        if (i == 0)
            minimum = maximum = p;
        minimum = {std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
        maximum = {std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
    }
    if (!(maximum.z > 0.0f))
        return false;
    // With x from -0.2 to 0.4 and a nearest depth of 0.8 the bounds become -0.25 and 0.5. The
    // depth itself is left undivided, because the picking methods sort by minimum.z afterwards.
    minimum.x /= minimum.z;
    maximum.x /= minimum.z;
    minimum.y /= minimum.z;
    maximum.y /= minimum.z;
    return true;
}

bool Covers(const Vec3& minimum, const Vec3& maximum, float x, float y)
{
    return minimum.x <= x && x <= maximum.x && minimum.y <= y && y <= maximum.y;
}
// The object test first, then the geometry test; the nearer hit wins, and the geometry's tag and colour are
// written whenever it hits.
template <class GeometryTest>
bool NearestSegmentHit(Level& level, const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal,
                       int32_t& material, Vec3& colour, Character*& character, bool withObjects,
                       GeometryTest geometry)
{
    // Cleared first because the object tests write it only on a hit; a hit on geometry alone must
    // come back with no character.
    character = nullptr;
    float best = kNoHitDistance;
    if (withObjects && level.IntersectObjectsSegment(start, end, point, normal, material, character))
    {
        best = Vec3Length(point - start);
        colour = kWhite;
    }
    // The geometry test fills locals, so a wall behind a nearer object cannot overwrite the
    // object's point and normal.
    Vec3 p, n, c;
    uint32_t surface = 0;
    if (geometry(start, end, p, n, surface, c))
    {
        // With a character at distance 4 and a wall at 9, the character and its point come back
        // along with the wall's tag and colour. A character that is not null, rather than the
        // material, tells that a character was struck.
        material = static_cast<int32_t>(surface);
        colour = c;
        const float d = Vec3Length(p - start);
        // At equal distances the object keeps the hit.
        if (d < best)
        {
            best = d;
            point = p;
            normal = n;
            character = nullptr;
        }
    }
    return best != kNoHitDistance;
}
} // namespace

// Both loops share one NearestHit, so an item replaces a character only when it is strictly
// nearer, and then clears the character. On a miss nothing is written, so a caller that reads the
// character must set it beforehand.
bool Level::IntersectObjectsSegment(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal,
                                    int32_t& material, Character*& character)
{
    NearestHit nearest;
    CharactersOnSegment(contents.characters, start, end, nearest, point, normal, material, character);
    for (auto* node = contents.items.Head(); node; node = node->next)
    {
        const Item* item = node->element;
        Vec3 p, n;
        if (item->collideable && item->IntersectSegment(start, end, p, n) && nearest.Take(start, p))
        {
            point = p;
            normal = n;
            material = HitTags::kItem;
            character = nullptr;
        }
    }
    return nearest.best != kNoHitDistance;
}

bool Level::IntersectCharactersSegment(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal,
                                       int32_t& material, Character*& character)
{
    NearestHit nearest;
    CharactersOnSegment(contents.characters, start, end, nearest, point, normal, material, character);
    return nearest.best != kNoHitDistance;
}

// Candidates are ranked by the distance from the start to the contact point, not to the sphere's
// resting centre. SweptSphereTest measures its geometry hit the same way, which makes the two
// comparable.
bool Level::IntersectObjectsSweptSphere(const Vec3& start, const Vec3& end, float radius, Vec3& centre,
                                        Vec3& point, Vec3& normal, int32_t& material, Character*& character)
{
    NearestHit nearest;
    for (auto* node = contents.characters.Head(); node; node = node->next)
    {
        Character* c = node->element;
        Vec3 stop, contact, n;
        if (c->placement.collidable && c->IntersectSweptSphere(start, end, radius, stop, contact, n) &&
            nearest.Take(start, contact))
        {
            centre = stop;
            point = contact;
            normal = n;
            material = HitTags::kCharacter;
            character = c;
        }
    }
    for (auto* node = contents.items.Head(); node; node = node->next)
    {
        const Item* item = node->element;
        Vec3 stop, contact, n;
        if (item->collideable && item->IntersectSweptSphere(start, end, radius, contact, stop, n) &&
            nearest.Take(start, contact))
        {
            centre = stop;
            point = contact;
            normal = n;
            material = HitTags::kItem;
            character = nullptr;
        }
    }
    return nearest.best != kNoHitDistance;
}

// SegmentTest and SweptSphereTest ask only the candidates gathered here, so a gather whose box
// encloses the whole movement has to come before them. Raycast and IsLineClear do without it.
void Level::GatherCollisionCandidates(const Vec3& minimum, const Vec3& maximum)
{
    if (geometry.collision)
        geometry.collision->GatherCandidates(minimum, maximum);
}

bool Level::SegmentTest(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal, int32_t& material,
                        Vec3& colour, Character*& character, bool withObjects)
{
    return NearestSegmentHit(
        *this, start, end, point, normal, material, colour, character, withObjects,
        [this](const Vec3& from, const Vec3& to, Vec3& p, Vec3& n, uint32_t& surface, Vec3& c) {
            // Without collision geometry this counts as a miss, and the result rests on the
            // objects alone.
            return geometry.collision &&
                   geometry.collision->SegmentTestCandidates(from, to, p, n, surface, c);
        });
}

// Follows the same steps as NearestSegmentHit, with the sphere's resting centre carried along: it
// must always change together with point and normal, so that all three describe the same hit.
bool Level::SweptSphereTest(const Vec3& start, const Vec3& end, float radius, Vec3& centre, Vec3& point,
                            Vec3& normal, int32_t& material, Vec3& colour, Character*& character,
                            bool withObjects)
{
    character = nullptr;
    float best = kNoHitDistance;
    if (withObjects &&
        IntersectObjectsSweptSphere(start, end, radius, centre, point, normal, material, character))
    {
        best = Vec3Length(point - start);
        colour = kWhite;
    }
    Vec3 stop, contact, n, c;
    uint32_t surface = 0;
    if (geometry.collision &&
        geometry.collision->SweepSphereCandidates(start, end, radius, stop, contact, n, surface, c))
    {
        material = static_cast<int32_t>(surface);
        colour = c;
        const float d = Vec3Length(contact - start);
        if (d < best)
        {
            best = d;
            centre = stop;
            point = contact;
            normal = n;
            character = nullptr;
        }
    }
    return best != kNoHitDistance;
}

bool Level::Raycast(const Vec3& start, const Vec3& end, Vec3& point, Vec3& normal, int32_t& material,
                    Vec3& colour, Character*& character, bool withObjects)
{
    return NearestSegmentHit(
        *this, start, end, point, normal, material, colour, character, withObjects,
        [this](const Vec3& from, const Vec3& to, Vec3& p, Vec3& n, uint32_t& surface, Vec3& c)
        { return geometry.collision && geometry.collision->Raycast(from, to, p, n, surface, c); });
}

// Characters and items are left out, so hitCode is always a geometry tag. On a miss the point,
// normal and code keep the caller's values.
bool Level::Raycast(const Vec3& start, const Vec3& end, Vec3& hitPoint, Vec3& normal, int32_t& hitCode)
{
    Vec3 colour;
    Character* character = nullptr;
    return Raycast(start, end, hitPoint, normal, hitCode, colour, character, false);
}

// Only geometry blocks the line; characters and items do not, and a level without collision is
// clear everywhere.
bool Level::IsLineClear(const Vec3& from, const Vec3& to)
{
    Vec3 point, normal, colour;
    uint32_t surface = 0;
    return !geometry.collision || !geometry.collision->Raycast(from, to, point, normal, surface, colour);
}

// A town's floor is found by a ray, any other level's by sampling the maze. Both fall back to 0
// when there is no floor to find, so a caller cannot tell that case from a real floor at height 0.
float Level::FloorHeightAt(float x, float z)
{
    if (IsTown())
    {
        Vec3 point, normal, colour;
        int32_t material = 0;
        Character* character = nullptr;
        // Objects are switched off, otherwise somebody standing at x, z would be taken for the
        // floor.
        if (Raycast({x, kFloorProbe, z}, {x, -kFloorProbe, z}, point, normal, material, colour, character,
                    false))
            return point.y;
        return 0.0f;
    }
    return geometry.maze ? SampleFloorHeight(*geometry.maze, geometry.tileWidth, x, z) : 0.0f;
}

float Level::FloorHeightAtPoint(const Vec3& point)
{
    return FloorHeightAt(point.x, point.z);
}

Vec3 Level::FloorNormalAt(const Vec3& point)
{
    // The heights come through FloorHeightAt, so in a town each sampled height costs a ray cast.
    return HeightFieldNormal([this](float x, float z) { return FloorHeightAt(x, z); }, point.x, point.z,
                             geometry.tileWidth);
}

float Level::SampleOffsetX(float x, float z) const
{
    // The leading colons reach the free function; without them the member of the same name would
    // hide it.
    return geometry.maze ? ::SampleOffsetX(*geometry.maze, geometry.tileWidth, x, z) : 0.0f;
}

float Level::SampleOffsetZ(float x, float z) const
{
    return geometry.maze ? ::SampleOffsetZ(*geometry.maze, geometry.tileWidth, x, z) : 0.0f;
}

// Returns the first match in list order, which need not be the nearest, and does not test whether
// a wall stands between.
Item* Level::FindBreakableInView(const Matrix& viewer, float maxAngle, float maxDistance)
{
    const Matrix inverse = MatrixInverse(viewer);
    for (auto* node = contents.items.Head(); node; node = node->next)
    {
        Item* item = node->element;
        if (!item->destructible || !IsCategory(*item, ItemCategory::Container) || !item->unopened)
            continue;
        float angle = 0.0f, distance = 0.0f;
        ViewerFrame(inverse, item->position, angle, distance);
        if (angle <= maxAngle && distance <= maxDistance)
            return item;
    }
    return nullptr;
}

// Returns the first match in list order, not the nearest. A candidate must be in the cone or
// within nearRadius, and then have a clear line to the viewer.
Character* Level::FindVisibleCharacter(const Matrix& viewer, Alignment alignment, float nearRadius,
                                       float maxAngle, float maxDistance)
{
    const Matrix inverse = MatrixInverse(viewer);
    // Row 3 of the viewer's matrix holds its position.
    const Vec3 eye{viewer.m[3][0], viewer.m[3][1] + kSightLift, viewer.m[3][2]};
    for (auto* node = contents.characters.Head(); node; node = node->next)
    {
        Character* c = node->element;
        if (!c->IsAlive() || !c->ai.active || c->GetAlignment() != alignment)
            continue;
        // A pet with a master is passed over once its life is down to 1 or less, even while it
        // still counts as alive.
        if (c->party.isPet && c->party.master && c->stats.life <= 1.0f)
            continue;
        if (c->identity.isMimic && c->party.isStash)
            continue;
        float angle = 0.0f, distance = 0.0f;
        ViewerFrame(inverse, c->placement.position, angle, distance);
        const bool inCone = angle <= maxAngle && distance <= maxDistance;
        // Within nearRadius the direction does not matter. With a radius of 10 and a cone of 60
        // degrees, someone 8 units straight behind passes and someone 20 units behind does not.
        if (!inCone && !(distance <= nearRadius))
            continue;
        if (IsLineClear(eye, c->placement.position + Vec3{0.0f, kSightLift, 0.0f}))
            return c;
    }
    return nullptr;
}

void Level::CollectItemsOnScreen(const Matrix& view, const Matrix& projection)
{
    // The list is rebuilt from empty on each call, otherwise items still in view would be entered
    // again.
    contents.itemsInView.UnlinkAll();
    const Matrix viewProjection = view * projection;
    for (auto* node = contents.items.Head(); node; node = node->next)
    {
        Item* item = node->element;
        const bool pickable =
            item->takeable || (IsCategory(*item, ItemCategory::Container) && item->unopened);
        // Only the item's position is tested, not its box, so a large item drops out as soon as
        // its origin leaves the screen.
        if (pickable && !item->flying && OnScreen(ScreenPoint(item->position, viewProjection), 1.0f))
            contents.itemsInView.AddToFront(item);
    }
}

void Level::CollectCharactersOnScreen(const Matrix& view, const Matrix& projection)
{
    contents.charactersInView.UnlinkAll();
    const Matrix viewProjection = view * projection;
    for (auto* node = contents.characters.Head(); node; node = node->next)
    {
        Character* c = node->element;
        // Adding to the front leaves the view list in the reverse order of the level's list.
        if (c->IsAlive() && OnScreen(ScreenPoint(c->placement.position, viewProjection), 1.0f))
            contents.charactersInView.AddToFront(c);
    }
}

Item* Level::ItemUnderCursor(const Matrix& view, const Matrix& projection, float cursorX, float cursorY) const
{
    const Matrix viewProjection = view * projection;
    float best = kNoHitDistance;
    Item* result = nullptr;
    for (auto* node = contents.items.Head(); node; node = node->next)
    {
        Item* item = node->element;
        const bool container = IsCategory(*item, ItemCategory::Container);
        const bool fixture = IsCategory(*item, ItemCategory::Fixture);
        if ((container && !item->unopened) || (fixture && !item->interactive) || item->flying)
            continue;
        // The slightly wider edge keeps an item pickable when its origin is just off the screen
        // but part of its box is still on it.
        if (!OnScreen(ScreenPoint(item->position, viewProjection), 1.1f))
            continue;
        Vec3 low = item->box ? item->box->localMinimum : Vec3{};
        Vec3 high = item->box ? item->box->localMaximum : Vec3{};
        if (!IsCategory(*item, ItemCategory::LevelFixture))
        {
            // These limits only shrink: a box from -8 to 8 becomes -3 to 3, while one from -1 to 1
            // stays as it is. Level fixtures keep their full size.
            low.x = std::max(low.x, -3.0f);
            low.z = std::max(low.z, -3.0f);
            high.x = std::min(high.x, 3.0f);
            high.z = std::min(high.z, 3.0f);
            high.y = std::min(high.y, 5.0f);
        }
        Vec3 minimum, maximum;
        if (!ScreenBox(item->position, low, high, viewProjection, minimum, maximum))
            continue;
        float depthKey = minimum.z;
        // Fixtures give way to other items under the cursor: at depth 0.95 a fixture's key is
        // 1000.95 and loses to an ordinary item at 0.99.
        if (IsCategory(*item, ItemCategory::LevelFixture) || fixture)
            depthKey += 1000.0f;
        if (depthKey < best && Covers(minimum, maximum, cursorX, cursorY))
        {
            best = depthKey;
            result = item;
        }
    }
    return result;
}

Character* Level::CharacterUnderCursor(const Matrix& view, const Matrix& projection, float cursorX,
                                       float cursorY, const Character* excluded) const
{
    const Matrix viewProjection = view * projection;
    float best = kNoHitDistance;
    Character* result = nullptr;
    for (auto* node = contents.characters.Head(); node; node = node->next)
    {
        Character* c = node->element;
        if (!c->IsAlive() || c->ai.aiState == AiStates::kLeavingForTown ||
            c->ai.aiState == AiStates::kInTown || c == excluded)
            continue;
        // The box is set a collision radius below the character's position, and the same lowered
        // point decides whether the character is on screen.
        const Vec3 ground = c->placement.position - Vec3{0.0f, c->placement.collisionRadius, 0.0f};
        if (!OnScreen(ScreenPoint(ground, viewProjection), 1.1f))
            continue;
        Vec3 low = c->visuals.bounds ? c->visuals.bounds->localMinimum : Vec3{};
        Vec3 high = c->visuals.bounds ? c->visuals.bounds->localMaximum : Vec3{};
        // The bounds are shrunk first and then widened to a minimum, unlike the items' boxes,
        // which are capped. A half width of 4 becomes 2 and then 3, and one of 10 becomes 5 and
        // stays. A height of 8 becomes 6 and is cut to 4; without bounds the box still reaches 3
        // to each side and 3 up.
        low = {low.x * 0.5f, low.y * 0.75f, low.z * 0.5f};
        high = {high.x * 0.5f, high.y * 0.75f, high.z * 0.5f};
        low.x = std::min(low.x, -3.0f);
        low.z = std::min(low.z, -3.0f);
        high.x = std::max(high.x, 3.0f);
        high.z = std::max(high.z, 3.0f);
        high.y = std::clamp(high.y, 3.0f, 4.0f);
        // Scaled after the minimum is applied, so these boxes may be smaller than it: a half width
        // of 3 ends as 1.8.
        if (c->party.isMerchant || c->party.isQuestGiver)
        {
            low *= 0.6f;
            high *= 0.6f;
        }
        Vec3 minimum, maximum;
        if (!ScreenBox(ground, low, high, viewProjection, minimum, maximum))
            continue;
        float depthKey = minimum.z;
        // The check for null matters: without it, a call that excludes nobody would match every
        // character that has no master and push them all back.
        if (excluded && c->party.master == excluded)
            depthKey += 1000.0f;
        // The two additions can combine. Under one cursor, others come first, then neutrals at
        // 800, then the excluded character's followers at 1000, then neutral followers at 1800.
        if (c->GetAlignment() == Alignment::Neutral)
            depthKey += 800.0f;
        if (depthKey < best && Covers(minimum, maximum, cursorX, cursorY))
        {
            best = depthKey;
            result = c;
        }
    }
    return result;
}

// Turns the matrix about the vertical axis toward the direction, at a limited rate, and then sets
// it at the given position. Only the direction's x and z count, and its length does not matter.
void SteerToward(Matrix& world, const Vec3& position, float turnFactor, const Vec3& direction, float dt)
{
    const Vec3 forward = Vec3Normalize({world.m[2][0], 0.0f, world.m[2][2]});
    float delta = std::atan2(direction.x, direction.z) * kRadiansToDegrees -
                  std::atan2(forward.x, forward.z) * kRadiansToDegrees;
    // Brings the difference back to the shorter way round: from a heading of -170 to one of 170
    // the raw 340 becomes -20.
    if (delta > 180.0f)
        delta -= 360.0f;
    if (delta < -180.0f)
        delta += 360.0f;
    // The turn slows as the heading closes in. With a factor of 4, 90 degrees off gives 360
    // degrees per second, while 150 off would give 600 and is held at 520.
    const float rate = std::min(std::fabs(delta) * turnFactor, kMaxTurnRate);
    // The step never exceeds what is left, so a long frame cannot overshoot: 520 degrees per
    // second over half a second would be 260, but with 150 left it turns 150.
    float step = std::min(rate * dt, std::fabs(delta));
    if (delta < 0.0f)
        step = -step;
    // The rotation is multiplied on after the world matrix, so a translation left in place would
    // be swung around the world's origin. It is cleared here and written again from position
    // afterwards.
    world.m[3][0] = world.m[3][1] = world.m[3][2] = 0.0f;
    world = world * MatrixRotationY(step * kDegreesToRadians);
    world.m[3][0] = position.x;
    world.m[3][1] = position.y;
    world.m[3][2] = position.z;
}
