// An item lying in a level: placement, dropping and flight, its footprint in the occupancy grid, the
// per-frame update, traps and use.

#include "app/Material.h"
#include "app/RandomUtils.h"
#include "app/SoundEmitterList.h"
#include "data/CharacterServices.h"
#include "data/HitTags.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/LevelServices.h"
#include "data/ModelAttachments.h"
#include "data/MonsterTemplateSet.h"
#include "data/SoundSet.h"
#include "data/SpellDatabase.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleLookup.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/Marker.h"
#include "engine/scene/Path.h"
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// The ground probe runs from this height down to its negative, so a floor outside -100 to 100 is
// not hit by the ray.
constexpr float kProbeHeight = 100.0f;
// Below this height Update treats the item as fallen out of the level and places it anew.
constexpr float kLowestY = -100.0f;
constexpr float kGroundLift = 0.25f;
constexpr float kFlightSpeed = 60.0f;
// Compared with a landing height that already includes one unit above the floor, so a flight is
// redrawn wherever the floor lies above 5.
constexpr float kHighestLanding = 6.0f;
// On high ground every drawn target may be too high; the last one is kept after this many draws.
constexpr int kMaxDropRedraws = 16;
constexpr float kTrapRadius = 8.0f;
// Glows of an item taken out of the world are moved here instead of being released, so
// UpdateAttachedEffects can bring them back once the item is drawn again.
const Vec3 kParked{-1000.0f, -1000.0f, -1000.0f};

bool IsCategory(const Item& item, ItemCategory category)
{
    return item.category == static_cast<int32_t>(category);
}

// Matrices here multiply row vectors, so the translation sits in the fourth row and in A * B the
// transform A applies first.
Vec3 Translation(const Matrix& m)
{
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}
} // namespace

// Moves the item and carries its grid marks along. The mark state is read first because
// RemoveFromOccupancy clears the flag, and AddToOccupancy does nothing while the flag is still
// set. An item that was not marked before the move stays unmarked.
void Item::SetPosition(LevelServices& level, const Vec3& where)
{
    const bool wasMarked = footprintMarked;
    if (wasMarked)
        RemoveFromOccupancy(level);
    position = where;
    UpdateWorldMatrix();
    if (wasMarked)
        AddToOccupancy(level);
    if (ambientEmitter)
        ambientEmitter->position = position;
}

// Takes a full world matrix apart: the orientation is the same matrix with its translation row
// cleared, the position is that row. The grid marks are not touched here; the next Update takes
// them off the old place and sets them at the new one.
void Item::SetTransform(const Matrix& matrix)
{
    worldMatrix = matrix;
    orientation = matrix;
    orientation.m[3][0] = orientation.m[3][1] = orientation.m[3][2] = 0.0f;
    position = Translation(matrix);
}

// Drops a vertical ray through the item and stands it on what it hits. Two failed probes lead
// either to one random free spot or to the level's floor height, so the method ends with the item
// grounded in either case.
void Item::PlaceOnGround(LevelServices& level)
{
    // The search for a random free spot runs once; after that the floor height below the item decides, where
    // an endless search could otherwise follow on a level without floor.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Weapons other than crossbows, and shields, are laid on their side by a quarter turn
        // about Z. This replaces the orientation, so a yaw set earlier is lost for them.
        if ((IsCategory(*this, ItemCategory::Weapon) || type == static_cast<int32_t>(ItemType::Shield)) &&
            type != static_cast<int32_t>(ItemType::Crossbow))
            orientation = MatrixRotationZ(math::kPi / 2.0f);
        position.y = kProbeHeight;
        bool settled = false;
        for (int probe = 0; probe < 2 && !settled; ++probe)
        {
            // The second probe is shifted slightly sideways, for a ray that slipped through a seam
            // or met another item at the first spot.
            if (probe == 1)
            {
                position.x += 0.1f;
                position.z += 0.15f;
            }
            Vec3 hit, normal;
            int32_t code = 0;
            // A hit on another item does not count as ground, or items would come to rest on top
            // of each other.
            if (level.Raycast({position.x, kProbeHeight, position.z}, {position.x, -kProbeHeight, position.z},
                              hit, normal, code) &&
                code != HitTags::kItem)
            {
                position = hit;
                grounded = true;
                settled = true;
            }
        }
        if (!settled)
        {
            // Only a position with both x and z below 10 is sent to a random spot, and only on the
            // first attempt: (0, 0) is moved, while (50, 5) keeps its place and takes the floor
            // height. The continue then probes again at the new spot.
            if (attempt == 0 && position.x < 10.0f && position.z < 10.0f)
            {
                position = level.FindRandomFreePosition();
                continue;
            }
            position.y = level.FloorHeightAt(position.x, position.z);
            grounded = true;
        }
        break;
    }
    // Fixtures stand exactly on the ground; other items are raised a little, so one on a floor at
    // height 0 ends at 0.25.
    if (!IsCategory(*this, ItemCategory::Fixture))
        position.y += kGroundLift;
    UpdateWorldMatrix();
}

// Lets the item fall from where it is now, with a random turn unless it is a fixture. Without
// flight it moves to the landing point at once; otherwise only the path is built here, and Update
// moves the item along it through UpdateFlight.
void Item::Drop(LevelServices& level)
{
    const float yaw = IsCategory(*this, ItemCategory::Fixture) ? 0.0f : RandomFloat(0.0f, 360.0f);
    // The yaw is multiplied on the right, so it turns the item about the world's vertical axis
    // after its own orientation, and an item lying flat stays flat.
    orientation = orientation * MatrixRotationY(yaw * math::kPi / 180.0f);
    if (!fliesWhenDropped)
    {
        Vec3 landing = level.RandomOpenPointNear(position, 4.0f);
        landing.y = level.FloorHeightAt(landing.x, landing.z) + 1.0f;
        // Played before SetPosition, so the sound comes from where the item was dropped and not
        // from where it lands.
        if (services.soundEmitters && dropSample)
            services.soundEmitters->PlaySoundAt(dropSample, position, soundVolume, soundRadius);
        SetPosition(level, landing);
        return;
    }
    if (services.soundEmitters && dropSample)
        services.soundEmitters->PlaySoundAt(dropSample, position, soundVolume, soundRadius);
    Vec3 landing;
    for (int draw = 0; draw < kMaxDropRedraws; ++draw)
    {
        landing = level.RandomOpenPointNear(position, 6.0f);
        landing.y = level.FloorHeightAt(landing.x, landing.z) + 1.0f;
        if (landing.y <= kHighestLanding)
            break;
    }
    // The path is kept between drops; without Clear the new points would be added behind those of
    // the last flight.
    if (!dropPath)
        dropPath = std::make_unique<Path>("DROP", false, Vec3{});
    else
        dropPath->Clear();
    // The middle point lifts the path into an arc: from height 2 to a landing at 1 the midpoint is
    // 1.5, raised to between 7.5 and 11.5.
    Vec3 middle = (position + landing) * 0.5f;
    middle.y += RandomFloat(6.0f, 10.0f);
    dropPath->AddPoint(position, -60.0f, 60.0f);
    dropPath->AddPoint(middle, -60.0f, 60.0f);
    dropPath->AddPoint(landing, -60.0f, 60.0f);
    flying = true;
    flightDistance = 0.0f;
    // UpdateFlight does not move the emitter, so it is put at the landing point straight away.
    if (ambientEmitter)
        ambientEmitter->position = landing;
}

// Advances the flight by distance, not by time fraction, so long and short drops move at the same
// speed: a frame of 0.05 seconds covers 3 units.
void Item::UpdateFlight(float seconds)
{
    // Without a path there is nothing to follow; the flight ends where the item is, with no
    // landing sound.
    if (!dropPath)
    {
        flying = false;
        return;
    }
    flightDistance += seconds * kFlightSpeed;
    if (flightDistance >= dropPath->TotalLength())
    {
        // Clamped to the path's length, so a long frame puts the item on the end of the path and
        // not beyond it.
        flightDistance = dropPath->TotalLength();
        flying = false;
        PlayLandSound();
    }
    dropPath->SmoothPositionAt(position, flightDistance);
    UpdateWorldMatrix();
}

void Item::SetInWorld(bool flag)
{
    inWorld = flag;
    if (!flag)
    {
        // UpdateAttachedEffects no longer has to run for an item that is gone, so its glows must
        // be moved away here or they would keep shining at the old place.
        attached.MoveGlows(kParked);
        if (ambientEmitter && services.soundEmitters)
            services.soundEmitters->Remove(ambientEmitter);
        // The emitter belongs to the list, so the pointer is dropped with the removal; a set
        // pointer would also keep the branch below from adding a new emitter later.
        ambientEmitter = nullptr;
        return;
    }
    // The check for an existing emitter keeps a repeated call with true from starting the same
    // sound twice.
    if (!ambientEmitter && !ambientSound.empty() && services.soundEmitters)
        ambientEmitter = services.soundEmitters->Add(position, ambientSound, soundVolume, soundRadius);
}

// Replaces the looping sound. The old emitter has to be removed before its pointer is overwritten,
// or nothing could stop it afterwards; an empty path leaves the item silent.
void Item::SetAmbientSound(const std::string& path)
{
    if (ambientEmitter && services.soundEmitters)
        services.soundEmitters->Remove(ambientEmitter);
    ambientEmitter = nullptr;
    ambientSound = path;
    if (!path.empty() && services.soundEmitters)
        ambientEmitter = services.soundEmitters->Add(position, path, soundVolume, soundRadius);
}

namespace
{
// The steps from -radius to radius along one axis whose points can lie on the grid, with one to spare on
// each side for rounding: the level ignores points off the grid, so leaving those out changes no count,
// while a huge radius no longer walks cells that are not there. A negative radius, like a position that is
// no number, has no steps.
std::pair<int32_t, int32_t> StepsOnGrid(float centre, int32_t radius, float cell, float low, float high)
{
    // With centre 10, radius 3, cell 2 and a grid from 0 to 12, the grid allows steps -6 to 2 and
    // the radius -3 to 3, which leaves -3 to 2.
    const double first = std::max(-static_cast<double>(radius), std::ceil((low - centre) / cell) - 1.0);
    const double last = std::min(static_cast<double>(radius), std::floor((high - centre) / cell) + 1.0);
    // With radius -3 the first step would be at least 3 and the last at most -3; the pair 0, -1
    // makes the caller's loop run zero times.
    if (!(first <= last))
        return {0, -1};
    // Both ends now lie between -radius and radius, so the casts back from double cannot overflow.
    return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

// Whole-numbered steps, so that rounding of a running float sum never leaves out the last row of cells.
template <typename Visit>
void VisitFootprint(const Vec3& centre, float cell, int32_t firstX, int32_t lastX, int32_t firstZ,
                    int32_t lastZ, Visit visit)
{
    // The counters are 64 bits wide because a last step equal to the largest 32-bit value could
    // never be passed by a 32-bit counter. The area is a square: radius 1 in the middle of the
    // grid visits nine points.
    for (int64_t i = firstX; i <= lastX; ++i)
        for (int64_t j = firstZ; j <= lastZ; ++j)
            visit(
                Vec3{centre.x + static_cast<float>(i) * cell, 0.0f, centre.z + static_cast<float>(j) * cell});
}
} // namespace

// Counts the item into the level's grid once. Position and step ranges are stored along with it,
// so RemoveFromOccupancy can take back exactly the same points even after the item has moved or
// its radius has changed.
void Item::AddToOccupancy(LevelServices& level)
{
    if (!inWorld || !collideable || footprintMarked)
        return;
    const float cell = level.GetCellSize();
    markedPosition = position;
    // Starts with empty ranges, which stay that way when the level has no usable cell size.
    markedFirstX = markedFirstZ = 0;
    markedLastX = markedLastZ = -1;
    if (cell > 0.0f)
    {
        Vec3 gridMin, gridMax;
        level.GetGridBounds(gridMin, gridMax);
        std::tie(markedFirstX, markedLastX) =
            StepsOnGrid(position.x, footprintRadius, cell, gridMin.x, gridMax.x);
        std::tie(markedFirstZ, markedLastZ) =
            StepsOnGrid(position.z, footprintRadius, cell, gridMin.z, gridMax.z);
        VisitFootprint(position, cell, markedFirstX, markedLastX, markedFirstZ, markedLastZ,
                       [&level](const Vec3& p) { level.AddOccupant(p); });
    }
    // Set even if no point was counted, so each successful add is paired with one remove.
    footprintMarked = true;
}

// Walks the stored footprint, not the current one. The cell size is read again, so the counts only
// cancel out if it is the same as when the marks were set.
void Item::RemoveFromOccupancy(LevelServices& level)
{
    if (!footprintMarked)
        return;
    const float cell = level.GetCellSize();
    if (cell > 0.0f)
        VisitFootprint(markedPosition, cell, markedFirstX, markedLastX, markedFirstZ, markedLastZ,
                       [&level](const Vec3& p) { level.RemoveOccupant(p); });
    footprintMarked = false;
}

// Darkens the item with the square of its horizontal distance to the point: at radius 10 a
// distance of 5 gives 1 - 0.25 = 0.75, and from 10 on the item is black. Render writes the result
// into the materials.
void Item::UpdateDistanceTint(bool enabled, const Vec3& point, float radius)
{
    if (!drawn)
        return;
    if (!enabled || radius <= 0.0f)
    {
        tint = {1.0f, 1.0f, 1.0f};
        return;
    }
    // The distance is capped at the radius, or the tint would turn negative farther out.
    const float d = std::min(HorizontalDistance(position, point), radius);
    const float t = 1.0f - (d / radius) * (d / radius);
    tint = {t, t, t};
}

void Item::PlayTakeSound()
{
    if (services.soundEmitters && takeSample)
        services.soundEmitters->PlaySoundAt(takeSample, position, soundVolume, soundRadius);
}

void Item::PlayLandSound()
{
    if (services.soundEmitters && landSample)
        services.soundEmitters->PlaySoundAt(landSample, position, soundVolume, soundRadius);
}

// Runs one frame. The grid marks come off first and go back on last, so whatever moves the item in
// between, it is counted where it ends up and its own marks do not affect the search for a free
// spot.
void Item::Update(LevelServices& level, float seconds)
{
    RemoveFromOccupancy(level);
    // A height that is not a number fails every comparison, so the finite check is needed beside
    // the lower limit.
    if (position.y < kLowestY || !std::isfinite(position.y))
    {
        position = level.FindRandomFreePosition();
        PlaceOnGround(level);
    }
    if (flying)
        UpdateFlight(seconds);
    // Render sets this flag; items that have not been drawn skip the cost of animation, particles
    // and glows.
    if (drawn)
    {
        UpdateAnimation(seconds);
        EmitTagParticles();
    }

    constexpr float kTwoPi = 2.0f * math::kPi;
    if (lightMode == 0)
    {
        // Mode 0 flickers: the phase runs at a random speed and in roughly three frames of ten
        // also jumps a little forwards or back. Other modes pulse evenly.
        lightPhase += seconds * RandomFloat(2.0f, 5.0f);
        if (RandomFloat(0.0f, 10.0f) > 7.0f)
            lightPhase += RandomFloat(-0.2f, 0.2f);
    }
    else
        lightPhase += seconds * 3.0f;
    // A long frame can carry the phase past several turns; fmod brings it back in one step.
    if (lightPhase >= kTwoPi || lightPhase < 0.0f)
    {
        // fmod keeps the sign of its input, so a phase of -0.1 stays negative and needs one turn
        // added, giving about 6.18.
        lightPhase = std::fmod(lightPhase, kTwoPi);
        if (lightPhase < 0.0f)
            lightPhase += kTwoPi;
    }
    // The radius swings upwards from twice the base: with base 4 it runs from 8 to 18 in mode 0
    // and from 8 to 23 otherwise.
    lightRadius = lightBaseRadius * 2.0f + std::fabs(std::sin(lightPhase)) * (lightMode == 0 ? 10.0f : 15.0f);
    // The inner sine is scaled to 10 radians, so the angle sways several times per phase turn, yet
    // never by more than one degree.
    if (lightMode == 0)
        lightAngle = std::sin(10.0f * std::sin(lightPhase)) * math::kPi / 180.0f;

    if (activated && model)
    {
        // A model with a closing animation shuts itself again on the next Update after being
        // activated. One without it stays open, and openFinished tells ModelToDraw when the
        // opening has played out.
        if (model->HasAnimation("CLOSE"))
        {
            activated = false;
            model->QueueAnimationByName("CLOSE", false, 0.0f, 1.0f);
            model->QueueAnimationByName("IDLE", true, 0.0f, 1.0f);
            if (activationSounds)
                activationSounds->PlayRandom(1, position, soundVolume, soundRadius);
        }
        else if (!openFinished && !model->IsAnimationPlaying("OPEN"))
            openFinished = true;
    }
    AddToOccupancy(level);
}

// The argument only chooses between sound 0 and sound 1; the state changes are the same for both.
// The ambient sound ends here for good unless SetInWorld or SetAmbientSound starts it again.
void Item::Activate(bool on)
{
    activated = true;
    interactive = false;
    unopened = false;
    lightOn = false;
    if (activationSounds)
        activationSounds->PlayRandom(on ? 0 : 1, position, soundVolume, soundRadius);
    if (ambientEmitter && services.soundEmitters)
        services.soundEmitters->Remove(ambientEmitter);
    ambientEmitter = nullptr;
}

// Opens the item, spills its contents and then sets off its trap, if it has one. An explosion can
// call this method on other items, so calls may nest.
void Item::TriggerTrap(LevelServices& level)
{
    if (IsCategory(*this, ItemCategory::Container))
    {
        unopened = false;
        lightOn = false;
    }
    interactive = false;
    activated = true;
    if (model)
    {
        // The opening plays once and the looping opened pose is queued behind it, so the model
        // holds that pose afterwards.
        model->QueueAnimationByName("OPEN", false, 0.0f, 1.0f);
        model->QueueAnimationByName("OPENED", true, 0.0f, 1.0f);
    }
    if (activationSounds)
        activationSounds->PlayRandom(0, position, soundVolume, soundRadius);
    SpillContents(level);

    if (trap != TrapKinds::kNone)
    {
        level.AddWorldText("TRAPPED!", position + Vec3{0.0f, 10.0f, 0.0f});
        if (trapSounds)
            trapSounds->PlayRandom(0, position, 255, 50.0f);
        // Missing, dead and neutral characters are spared by both area traps.
        const auto struck = [](CharacterServices* c)
        { return c && c->IsAlive() && c->GetAlignment() != Alignment::Neutral; };
        if (trap == TrapKinds::kExplosion)
        {
            const SpellSfx blast(0, "EFFECTS\\EXPLOSION\\explosion.ams", 0.0f, false, 0.0f, 0.0f, false,
                                 false);
            level.AddSpellInstance(blast, nullptr, nullptr, position, position, 0.0f);
            for (CharacterServices* c : level.CharactersInRadius(position, kTrapRadius))
            {
                if (!struck(c))
                    continue;
                // A successful block cancels the whole hit, not just a part of it.
                if (c->RollBlock())
                {
                    level.AddWorldText("Blocked!", c->GetPosition() + Vec3{0.0f, 10.0f, 0.0f});
                    continue;
                }
                auto burn = std::make_unique<ItemEffect>(
                    EffectTypes::kHpRecharge, false, Activations::kPassive, kDurationInstant, -10.0f, 0.0f);
                c->ApplyEffect(level, std::move(burn), level.GetDepth(), nullptr, false);
            }
            // Each barrel found is opened before the next search, which then no longer finds it; a level that
            // answers with one already opened (or this chest) ends the chain instead of looping on it.
            std::vector<Item*> opened{this};
            while (Item* other = level.FindBreakableInView(worldMatrix, 360.0f, kTrapRadius))
            {
                if (std::find(opened.begin(), opened.end(), other) != opened.end())
                    break;
                opened.push_back(other);
                other->TriggerTrap(level);
                // Cleared before the next frame, since Update would otherwise put the footprint
                // back that is removed on the next line.
                other->collideable = false;
                other->RemoveFromOccupancy(level);
            }
        }
        else if (trap == TrapKinds::kPoison)
        {
            const SpellSfx cloud(0, "EFFECTS\\POISON\\poison.ams", 0.0f, false, 0.0f, 0.0f, false, false);
            level.AddSpellInstance(cloud, nullptr, nullptr, position, position, 0.0f);
            for (CharacterServices* c : level.CharactersInRadius(position, kTrapRadius))
            {
                if (!struck(c))
                    continue;
                if (c->RollBlock())
                {
                    level.AddWorldText("Blocked!", c->GetPosition() + Vec3{0.0f, 10.0f, 0.0f});
                    continue;
                }
                // Even without a block about half of those in range escape: a draw of 49 poisons,
                // a draw of 50 does not.
                if (RandomInt(0, 100) >= 50)
                    continue;
                auto poison = std::make_unique<ItemEffect>(EffectTypes::kHpRecharge, false,
                                                           Activations::kUsage, 20, -45.0f, 0.0f);
                poison->message = "Poisoned!";
                poison->name = "POISON";
                // The spell is only linked when the level has a database; the poison works from
                // its own values either way.
                if (const SpellDatabase* spells = level.GetSpellDatabase())
                    poison->sourceSpell = spells->FindByName("POISON");
                c->ApplyEffect(level, std::move(poison), level.GetDepth(), nullptr, false);
            }
        }
        else if (trap == TrapKinds::kCursedSword)
        {
            // The template set, the template and the new character may each be missing, and then
            // nothing appears. The sword is scaled to the level's depth after it is created.
            const MonsterTemplateSet* monsters = level.GetMonsterTemplates();
            if (const MonsterTemplate* sword = monsters ? monsters->FindByName("Cursed Sword") : nullptr)
                if (CharacterServices* c =
                        level.CreateCharacter(*sword, level.FindFreePositionNear(position, 4.0f)))
                    c->ScaleStatsToLevel(level.GetDepth());
        }
    }
    // Grid marks already set remain until the next Update or until Break removes them.
    if (destructible)
        collideable = false;
}

// Unlike TriggerTrap alone, this makes the item passable whether or not it is destructible, and
// frees its cells at once instead of on the next Update.
void Item::Break(LevelServices& level)
{
    TriggerTrap(level);
    collideable = false;
    RemoveFromOccupancy(level);
}

// Spends one use and applies the item's usage effects and spells to the character, who is passed
// to each spell as both parties.
void Item::UseOn(LevelServices& level, CharacterServices& character)
{
    const Vec3 where = character.GetPosition();
    if (services.soundEmitters && useSample)
        services.soundEmitters->PlaySoundAt(useSample, where, soundVolume, soundRadius);
    usesLeft = UsesLeftAfterOne(usesLeft);
    // ApplyEffect takes ownership, so each effect is copied and the item keeps its own for later
    // uses.
    for (const std::unique_ptr<ItemEffect>& effect : effects[Activations::kUsage])
        character.ApplyEffect(level, std::make_unique<ItemEffect>(*effect), level.GetDepth(), nullptr, false);
    for (const std::unique_ptr<SpellSfx>& sfx : spellEffects)
        level.AddSpellInstance(*sfx, &character, &character, where, where, 0.0f);
}

void Item::AttachModelEffects()
{
    if (model)
        attached.Attach(*model, services.particles, services.glows);
}

void Item::DetachModelEffects()
{
    attached.Release();
}

// Moves the glows along with the item. Opened fixtures and containers are left out, as in
// EmitTagParticles, so their glows stay where they last were.
void Item::UpdateAttachedEffects()
{
    const bool openedFixture = IsCategory(*this, ItemCategory::Fixture) && activated;
    const bool openedContainer = IsCategory(*this, ItemCategory::Container) && !unopened;
    if (openedFixture || openedContainer || !model)
        return;
    for (const AttachedEffects::TagGlow& g : attached.tagGlows)
    {
        Matrix tag;
        // The tag transform is relative to the model and follows its current animation pose; the
        // world matrix then carries it into the level.
        g.glow->position = Translation(model->GetTagTransform(tag, g.tag) * worldMatrix);
    }
    for (const AttachedEffects::MarkerGlow& g : attached.markerGlows)
        g.glow->position = Vec3TransformCoord(g.position, worldMatrix);
}

// Models with one channel and no opening animation get a new idle in 5 of 1000 calls, or whenever
// nothing plays. The random draw comes before the IsPlaying test, so swapping the two would change
// how much of the seeded stream is used.
void Item::UpdateAnimation(float seconds)
{
    if (!model)
        return;
    // The project generator stands in for the C library's, so idle choices follow the one seeded stream.
    if (!model->HasAnimation("OPEN") && model->GetChannelCount() == 1 &&
        (GameRand() % 1000 < 5 || !model->IsPlaying()))
        PlayRandomIdle();
    model->Update(seconds);
}

void Item::PlayRandomIdle()
{
    if (!model || idleAnimations.empty())
        return;
    const int count = static_cast<int>(idleAnimations.size());
    // A single idle is simply looped; with several, or while one is playing, a choice is queued to
    // follow.
    if (count == 1 && !model->IsPlaying())
    {
        model->PlayAnimationByName(model->GetAnimationName(idleAnimations[0]), true, 1.0f);
        return;
    }
    int i = static_cast<int>(RandomFloat(0.0f, static_cast<float>(count)));
    // The draw may return its upper end: with three idles 2.7 picks index 2, but 3.0 would be past
    // the list and falls back to 0.
    if (i >= count || i < 0)
        i = 0;
    model->QueueAnimationByName(model->GetAnimationName(idleAnimations[static_cast<std::size_t>(i)]), false,
                                0.2f, 1.0f);
}

namespace
{
// Cheap test before the mesh is searched. It compares the box around the segment, widened by grow,
// with the item's box, so it can let a diagonal near miss through but does not reject a real hit.
// Touching counts as overlap.
bool SegmentBoxOverlaps(const BoundingBox& box, const Vec3& a, const Vec3& b, float grow)
{
    return std::min(a.x, b.x) - grow <= box.worldMaximum.x &&
           std::max(a.x, b.x) + grow >= box.worldMinimum.x &&
           std::min(a.y, b.y) - grow <= box.worldMaximum.y &&
           std::max(a.y, b.y) + grow >= box.worldMinimum.y &&
           std::min(a.z, b.z) - grow <= box.worldMaximum.z && std::max(a.z, b.z) + grow >= box.worldMinimum.z;
}
} // namespace

// Tests the segment against the collision mesh in the item's own space and turns the result back.
// The output arguments are only written on a hit.
bool Item::IntersectSegment(const Vec3& start, const Vec3& end, Vec3& hitPoint, Vec3& normal) const
{
    if (!collideable || !collisionMesh || !box || !SegmentBoxOverlaps(*box, start, end, 0.0f))
        return false;
    const Matrix inverse = MatrixInverse(orientation);
    Vec3 point, localNormal;
    // The position is subtracted first and only the rotation undone, so transforming the points as
    // directions is enough.
    if (!collisionMesh->Raycast(Vec3TransformNormal(start - position, inverse),
                                Vec3TransformNormal(end - position, inverse), point, localNormal))
        return false;
    hitPoint = Vec3TransformNormal(point, orientation) + position;
    normal = Vec3TransformNormal(localNormal, orientation);
    return true;
}

// Works like IntersectSegment for a moving sphere. The radius goes into the item's space
// unchanged, which holds only while the orientation does not scale.
bool Item::IntersectSweptSphere(const Vec3& start, const Vec3& end, float radius, Vec3& hitPoint,
                                Vec3& centre, Vec3& normal) const
{
    if (!collideable || !collisionMesh || !box || !SegmentBoxOverlaps(*box, start, end, radius))
        return false;
    const Matrix inverse = MatrixInverse(orientation);
    Vec3 contact, localCentre, localNormal;
    if (!collisionMesh->SweepSphere(Vec3TransformNormal(start - position, inverse),
                                    Vec3TransformNormal(end - position, inverse), radius, contact,
                                    localCentre, localNormal))
        return false;
    hitPoint = Vec3TransformNormal(contact, orientation) + position;
    centre = Vec3TransformNormal(localCentre, orientation) + position;
    normal = Vec3TransformNormal(localNormal, orientation);
    return true;
}

// Picks the model for the current state: openModel before activation, closeModel once the opening
// has finished, and the animated model in between or where the others are not set. Callers check
// model first, as it is the fallback.
ModelHandle* Item::ModelToDraw() const
{
    if (!activated && openModel)
        return openModel.get();
    if (activated && openFinished && closeModel)
        return closeModel.get();
    return model.get();
}

void Item::Render(GraphicsDevice* device, SceneLighting* lighting, const Matrix& view, const Camera* camera)
{
    if (!model)
        return;
    // Without a camera or a box the item is drawn without this test.
    if (camera && box && BoxInFrustum(camera->frustum.planes, box->worldCorners) == FrustumResult::Outside)
        return;
    UpdateWorldMatrix();
    // From here on Update animates the item, UpdateDistanceTint colours it and RenderShadow draws
    // its shadow.
    drawn = true;
    ModelHandle* drawnModel = ModelToDraw();
    // The materials are the cache's and shared by every item of the model, so each item writes its tint just
    // before it draws; only the diffuse colour is the tint's, the alpha stays the file's.
    for (int slot = 0; slot < drawnModel->GetMaterialCount(); ++slot)
        if (Material* material = drawnModel->GetMaterialTexture(slot))
        {
            material->deviceMaterial.diffuse.r = tint.x;
            material->deviceMaterial.diffuse.g = tint.y;
            material->deviceMaterial.diffuse.b = tint.z;
        }
    if (lighting)
    {
        lighting->Apply(device, worldMatrix);
        // The sun is turned into the item's own space, because the model is lit before its world
        // transform. Without lighting the last direction is kept.
        sunDirection = Vec3TransformNormal(lighting->GetSunDirection(), MatrixInverse(orientation));
    }
    // An item is drawn once a frame, so every draw poses the model afresh.
    drawnModel->Render(device, worldMatrix * view, sunDirection, true);
}

// Depends on Render having marked the item as drawn, so it belongs after Render; it uses the world
// matrix as it stands.
void Item::RenderShadow(GraphicsDevice* device, const Matrix& shadow, const Camera* camera)
{
    if (!drawn || !model)
        return;
    if (camera && box && BoxInFrustum(camera->frustum.planes, box->worldCorners) == FrustumResult::Outside)
        return;
    ModelToDraw()->RenderSimple(device, worldMatrix * shadow, true);
}

void Item::EmitTagParticles()
{
    const bool openedFixture = IsCategory(*this, ItemCategory::Fixture) && activated;
    const bool openedContainer = IsCategory(*this, ItemCategory::Container) && !unopened;
    if (openedFixture || openedContainer || !model)
        return;
    if (services.particles)
    {
        for (const AttachedEffects::MarkerParticle& p : attached.markerParticles)
        {
            // Combines the marker's own rotation with the item's, then overwrites the translation
            // with the marker's point in the world, since the orientation carries none.
            Matrix at = p.frame * orientation;
            const Vec3 where = Vec3TransformCoord(p.position, worldMatrix);
            at.m[3][0] = where.x;
            at.m[3][1] = where.y;
            at.m[3][2] = where.z;
            services.particles->EmitAtTransform(p.type, at, {}, 1.0f);
        }
        for (const AttachedEffects::TagParticle& p : attached.tagParticles)
        {
            Matrix tag;
            services.particles->EmitAtTransform(p.type, model->GetTagTransform(tag, p.tag) * worldMatrix, {},
                                                1.0f);
        }
    }
    // Outside the particle check, so the glows follow the item even when there is no particle
    // service.
    UpdateAttachedEffects();
}
