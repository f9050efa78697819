/*
 * Checks how spell instances start, move, strike, end and let go of their emitters. The first test
 * is a table of scenarios, each in a new room: it adds instances through the level, steps them
 * with UpdateSpellInstances and reads positions, times, victims and texts. Further tests take
 * characters away during or between updates and start an instance through the LevelServices
 * interface. The last two write small model files first and check which markers or tags become
 * particles and glows. An update may erase an instance, so its pointer is read only while the
 * level still holds it.
 */
#include "world/level/SpellInstance.h"

#include "engine/effects/GlowManager.h"
#include "engine/model/ModelInstance.h"
#include "tests/support/RandScript.h"
#include "tests/world/level/SpellFixtures.h"
#include "tools/formats/ParticleWriter.h"
#include "world/dungeon/LevelCollision.h"

#include <cmath>
#include <functional>

namespace
{
const std::vector<std::string> kRoom = {"#########", "#.......#", "#.......#", "#.......#", "#########"};

// The tree is built after the mesh is added, since one built earlier would not contain the wall.
// Bolts here start at x = 20 and fly 10 per second along +x, so a wall at 25 lies halfway through
// a one-second step.
void AddWall(Level& level, float at)
{
    level.geometry.collision->AddMesh(WallAt(at), MatrixIdentity(), 3);
    level.geometry.collision->BuildTree();
}

// Catches NaN as well as infinity in all cells, wherever a division by a zero length may have
// spread.
bool IsFinite(const Matrix& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

TEST_F(SpellTest, SpellInstanceEdgeCases)
{
    struct Case
    {
        const char* name;
        std::function<void(Level&)> run;
    };
    const Vec3 start{20, 0, -20};
    const Vec3 aim{60, 0, -20};
    // The lambdas capture start and aim by reference, which holds because they run before the test
    // returns. An ASSERT that fails inside one leaves that lambda alone, so the later cases still
    // run.
    const std::vector<Case> cases = {
        {"dt 0 neither moves, ages nor erases",
         [&](Level& level)
         {
             SpellInstance* flying =
                 level.AddSpellInstance(Visual(SfxMotion::ProjectileLocation, 5.0f, true, 10.0f), nullptr,
                                        nullptr, start, aim, 0.0f, nullptr);
             // This one has no time left from the start, which shows that expiry needs a step
             // above 0 and not just a remaining time of 0.
             level.AddSpellInstance(Visual(SfxMotion::Stationary, 0.0f), nullptr, nullptr, start, start, 0.0f,
                                    nullptr);
             level.UpdateSpellInstances(0.0f);
             EXPECT_EQ(CountInstances(level), 2);
             EXPECT_EQ(flying->position, start);
             EXPECT_EQ(flying->remainingTime, 5.0f);
         }},
        {"duration 0 goes after the first update, negative stays until finished",
         [&](Level& level)
         {
             // A time of -1 is not counted down and is still -1 after 1.5 seconds, while a time of
             // 0 goes in the first step. The negative projectile stays alive but stands still,
             // although its speed of 10 would have carried it 15 units.
             SpellInstance* lasting = level.AddSpellInstance(Visual(SfxMotion::Stationary, -1.0f), nullptr,
                                                             nullptr, start, start, 0.0f, nullptr);
             level.AddSpellInstance(Visual(SfxMotion::Stationary, 0.0f), nullptr, nullptr, start, start, 0.0f,
                                    nullptr);
             SpellInstance* parked =
                 level.AddSpellInstance(Visual(SfxMotion::ProjectileLocation, -1.0f, true, 10.0f), nullptr,
                                        nullptr, start, aim, 0.0f, nullptr);
             for (int i = 0; i < 3; ++i)
                 level.UpdateSpellInstances(0.5f);
             ASSERT_EQ(CountInstances(level), 2);
             EXPECT_EQ(lasting->remainingTime, -1.0f);
             EXPECT_EQ(parked->position, start) << "a projectile with negative time does not move";
             // Setting the flag erases nothing by itself; the next update does, which leaves just
             // the parked projectile.
             lasting->finished = true;
             level.UpdateSpellInstances(0.5f);
             EXPECT_EQ(CountInstances(level), 1);
         }},
        {"a non-looping effect without an animation plays once",
         [&](Level& level)
         {
             // The 5 seconds do not count here: with lasting false and no animation to wait for,
             // the first step of 0.1 ends it.
             level.AddSpellInstance(Visual(SfxMotion::Stationary, 5.0f, false), nullptr, nullptr, start,
                                    start, 0.0f, nullptr);
             level.UpdateSpellInstances(0.1f);
             EXPECT_EQ(CountInstances(level), 0);
         }},
        {"an exclusive restart ends the old one on the same target and model only",
         [&](Level& level)
         {
             KeepingCharacter* a = AddKeeping(level, start);
             KeepingCharacter* b = AddKeeping(level, start);
             const SpellSfx shield =
                 Visual(SfxMotion::Stationary, 5.0f, true, 0.0f, "SPELLS/shield.mdl", true);
             const SpellSfx other = Visual(SfxMotion::Stationary, 5.0f, true, 0.0f, "SPELLS/other.mdl", true);
             SpellInstance* old = level.AddSpellInstance(shield, nullptr, a, start, start, 0.0f, nullptr);
             SpellInstance* onB = level.AddSpellInstance(shield, nullptr, b, start, start, 0.0f, nullptr);
             SpellInstance* otherModel =
                 level.AddSpellInstance(other, nullptr, a, start, start, 0.0f, nullptr);
             EXPECT_EQ(old->remainingTime, 5.0f);
             // The restart only sets the old instance's time to 0. It stays in the list and
             // readable until the next update erases it, which turns four instances into three.
             level.AddSpellInstance(shield, nullptr, a, start, start, 0.0f, nullptr);
             EXPECT_EQ(old->remainingTime, 0.0f);
             EXPECT_EQ(onB->remainingTime, 5.0f);
             EXPECT_EQ(otherModel->remainingTime, 5.0f);
             level.UpdateSpellInstances(0.1f);
             EXPECT_EQ(CountInstances(level), 3);
         }},
        {"a lasting, extending record adds the duration bonus",
         [&](Level& level)
         {
             SpellSfx visual = Visual(SfxMotion::Stationary, 5.0f);
             visual.extendsDuration = true;
             EXPECT_EQ(
                 level.AddSpellInstance(visual, nullptr, nullptr, start, start, 2.5f, nullptr)->remainingTime,
                 7.5f);
             // The extending flag is still set, so it is the missing lasting alone that drops the
             // bonus of 2.5.
             visual.lasting = false;
             EXPECT_EQ(
                 level.AddSpellInstance(visual, nullptr, nullptr, start, start, 2.5f, nullptr)->remainingTime,
                 5.0f);
         }},
        {"a follow effect follows, sinks while its pet is in town and ends with its character",
         [&](Level& level)
         {
             KeepingCharacter* pet = AddKeeping(level, {30, 0, -10});
             pet->visuals.scale = 2.0f;
             SpellInstance* aura = level.AddSpellInstance(Visual(SfxMotion::FollowTarget, 5.0f), nullptr, pet,
                                                          start, start, 0.0f, nullptr);
             EXPECT_EQ(aura->scale, 2.0f);
             pet->placement.position = {32, 0, -12};
             level.UpdateSpellInstances(0.1f);
             // Row 3 of the world matrix is the translation: column 0 is x, column 1 the height.
             EXPECT_EQ(aura->world.m[3][0], 32.0f);
             pet->ai.aiState = AiStates::kInTown;
             level.UpdateSpellInstances(0.1f);
             // The pet's own height is 0, so the whole y is the drop. The instance is lowered
             // here, not ended.
             EXPECT_EQ(aura->world.m[3][1], -SpellInstance::kAwayDrop);
             pet->ai.aiState = AiStates::kDead;
             level.UpdateSpellInstances(0.1f);
             EXPECT_EQ(CountInstances(level), 0);
             SpellInstance* orphan = level.AddSpellInstance(Visual(SfxMotion::FollowOwner, 5.0f), nullptr,
                                                            nullptr, start, start, 0.0f, nullptr);
             // Update is called on the instance itself, because UpdateSpellInstances would erase
             // it and finished could not be read.
             orphan->Update(level, 0.1f);
             EXPECT_TRUE(orphan->finished) << "a follow effect without its character ends";
         }},
        {"a character projectile into a wall vanishes without payload",
         [&](Level& level)
         {
             AddWall(level, 25.0f);
             KeepingCharacter* caster = AddKeeping(level, start, Alignment::Good);
             KeepingCharacter* behind = AddSolid(level, {40, 0, -20});
             auto spell = MakeSpell(SpellTargetKind::Character, Alignment::Evil);
             spell->AddPayloadEffect(Effect(EffectTypes::kStrength, 1.0f));
             level.AddSpellInstance(Visual(SfxMotion::ProjectileCharacter, 5.0f, true, 10.0f), caster,
                                    nullptr, start, aim, 0.0f, spell.get());
             // The step from x = 20 to 30 meets the wall at 25. Nothing is released, so there is
             // neither an effect nor a failure text, and the instance goes with most of its 5
             // seconds unused.
             level.UpdateSpellInstances(1.0f);
             EXPECT_EQ(CountInstances(level), 0);
             EXPECT_TRUE(behind->kept.empty());
             EXPECT_TRUE(level.contents.worldTexts.IsEmpty());
         }},
        {"a location projectile releases at the wall and strikes every fitting character in range",
         [&](Level& level)
         {
             AddWall(level, 25.0f);
             KeepingCharacter* caster = AddKeeping(level, start, Alignment::Good);
             // The wall ends the flight, but the release happens at the end of the step, x = 30.
             // From there near is 3 away on the ground, friendly 1 and far 6, against a range of
             // 5, so friendly is left out by alignment alone. Measured from the wall at 25, near
             // would be 8 away and missed.
             KeepingCharacter* near = AddKeeping(level, {33, 40, -20});
             KeepingCharacter* friendly = AddKeeping(level, {31, 0, -20}, Alignment::Good);
             KeepingCharacter* far = AddKeeping(level, {36, 0, -20});
             auto spell = MakeSpell(SpellTargetKind::Area, Alignment::Evil, 5.0f);
             spell->AddPayloadEffect(Effect(EffectTypes::kStrength, 1.0f));
             level.AddSpellInstance(Visual(SfxMotion::ProjectileLocation, 5.0f, true, 10.0f), caster, nullptr,
                                    start, aim, 0.0f, spell.get());
             level.UpdateSpellInstances(1.0f);
             EXPECT_EQ(CountInstances(level), 0);
             EXPECT_EQ(near->kept.size(), 1u) << "released at x = 30, past the wall, height ignored";
             ASSERT_EQ(near->attackers.size(), 1u);
             EXPECT_EQ(near->attackers[0], caster);
             EXPECT_TRUE(friendly->kept.empty());
             EXPECT_TRUE(far->kept.empty());
         }},
        {"an area projectile crossing a wrong-aligned character flies on",
         [&](Level& level)
         {
             KeepingCharacter* caster = AddKeeping(level, start, Alignment::Good);
             // The ally's box lies on the path from 20 to 30, so the segment does meet it. A Good
             // caster's Evil spell does not fit a Good character, and the bolt covers its full 10
             // units.
             KeepingCharacter* ally = AddSolid(level, {25, 0, -20}, Alignment::Good);
             auto spell = MakeSpell(SpellTargetKind::Projectile, Alignment::Evil, 5.0f);
             spell->AddPayloadEffect(Effect(EffectTypes::kStrength, 1.0f));
             SpellInstance* bolt =
                 level.AddSpellInstance(Visual(SfxMotion::ProjectileLocation, 5.0f, true, 10.0f), caster,
                                        nullptr, start, aim, 0.0f, spell.get());
             level.UpdateSpellInstances(1.0f);
             ASSERT_EQ(CountInstances(level), 1);
             EXPECT_FLOAT_EQ(bolt->position.x, 30.0f);
             EXPECT_FLOAT_EQ(bolt->remainingTime, 4.0f);
             EXPECT_TRUE(ally->kept.empty());
         }},
        {"a homing projectile strikes its target; an EVIL caster's GOOD spell takes EVIL victims",
         [&](Level& level)
         {
             // The spell's alignment is relative to the caster: Good stands for the caster's own
             // side, which for an Evil caster means Evil characters.
             KeepingCharacter* caster = AddKeeping(level, start, Alignment::Evil);
             KeepingCharacter* ally = AddKeeping(level, {30, 0, -20}, Alignment::Evil);
             auto spell = MakeSpell(SpellTargetKind::Character, Alignment::Good);
             spell->AddPayloadEffect(Effect(EffectTypes::kHpRecharge, 5.0f));
             level.AddSpellInstance(Visual(SfxMotion::ProjectileCharacter, 5.0f, true, 10.0f), caster, ally,
                                    start, ally->placement.position, 0.0f, spell.get());
             // Half a second at speed 10 brings the bolt from 20 to 25; the second half puts it on
             // the target at 30, where it releases and ends.
             level.UpdateSpellInstances(0.5f);
             EXPECT_EQ(CountInstances(level), 1) << "5 away, beyond twice the radius";
             level.UpdateSpellInstances(0.5f);
             EXPECT_EQ(CountInstances(level), 0);
             EXPECT_EQ(ally->kept.size(), 1u);
             EXPECT_TRUE(ally->attackers.empty()) << "a spell on its own side provokes nothing";
         }},
        {"a refused victim shows the plain failure text",
         [&](Level& level)
         {
             KeepingCharacter* caster = AddKeeping(level, start, Alignment::Good);
             KeepingCharacter* strong = AddKeeping(level, {26, 0, -20});
             // A value of 5 without bonuses cannot reach level 30, so the payload is refused. The
             // bolt gets to 25 in half a second, 1 away from the target at 26 and close enough to
             // strike.
             strong->stats.level = 30;
             auto spell = MakeSpell(SpellTargetKind::Character, Alignment::Evil);
             spell->AddPayloadEffect(Effect(EffectTypes::kTurnAlignment, 5.0f));
             level.AddSpellInstance(Visual(SfxMotion::ProjectileCharacter, 5.0f, true, 10.0f), caster, strong,
                                    start, strong->placement.position, 0.0f, spell.get());
             level.UpdateSpellInstances(0.5f);
             EXPECT_TRUE(strong->kept.empty());
             EXPECT_EQ(CountTexts(level, "Failed!", false), 1);
             EXPECT_EQ(strong->attackers.size(), 1u) << "provoked all the same";
         }},
        {"an erratic projectile starts up to 60 degrees off its aim",
         [&](Level& level)
         {
             // The script has to be in place before the instance is added, because the direction
             // is drawn at the start and not in an update.
             ScopedRandScript draw({0});
             SpellInstance* bolt =
                 level.AddSpellInstance(Visual(SfxMotion::ProjectileLocationErratic, 5.0f, true, 10.0f),
                                        nullptr, nullptr, start, aim, 0.0f, nullptr);
             // Row 2 is the forward direction. The aim is +x, so a turn of 60 degrees leaves cos
             // 60 = 0.5 in x and sin 60 = 0.8660254 in z; fabs leaves the side of the turn open.
             EXPECT_NEAR(bolt->world.m[2][0], 0.5f, 1e-5f) << "the lowest draw turns it the full 60 degrees";
             EXPECT_NEAR(std::fabs(bolt->world.m[2][2]), 0.8660254f, 1e-5f);
             EXPECT_EQ((Vec3{bolt->world.m[3][0], bolt->world.m[3][1], bolt->world.m[3][2]}), start);
         }},
        {"a projectile aimed at its own position or straight up keeps +z and gives no NaN",
         [&](Level& level)
         {
             // None of the three aims has a horizontal part, so normalising it would divide by
             // zero and spread NaN into the matrix and the position.
             SpellInstance* onSpot =
                 level.AddSpellInstance(Visual(SfxMotion::ProjectileLocation, 5.0f, true, 10.0f), nullptr,
                                        nullptr, start, start, 0.0f, nullptr);
             SpellInstance* upward =
                 level.AddSpellInstance(Visual(SfxMotion::ProjectileCharacterErratic, 5.0f, true, 10.0f),
                                        nullptr, nullptr, start, start + Vec3{0, 10, 0}, 0.0f, nullptr);
             SpellInstance* downward =
                 level.AddSpellInstance(Visual(SfxMotion::ProjectileCharacter, 5.0f, true, 10.0f), nullptr,
                                        nullptr, start, start - Vec3{0, 10, 0}, 0.0f, nullptr);
             // The upward bolt is left out because its erratic motion turns the default +z by a
             // random angle, and no draw is scripted here.
             for (SpellInstance* s : {onSpot, downward})
                 EXPECT_EQ((Vec3{s->world.m[2][0], s->world.m[2][1], s->world.m[2][2]}), (Vec3{0, 0, 1}));
             level.UpdateSpellInstances(0.5f);
             for (SpellInstance* s : {onSpot, upward, downward})
             {
                 EXPECT_TRUE(IsFinite(s->world));
                 EXPECT_TRUE(std::isfinite(s->position.x) && std::isfinite(s->position.z));
                 // Half a second still covers 5 units over the ground, so the height in an aim is
                 // dropped and takes no speed away.
                 EXPECT_NEAR(HorizontalDistance(s->position, start), 5.0f, 1e-4f);
             }
             EXPECT_FLOAT_EQ(onSpot->position.z, -15.0f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto level = Dungeon(kRoom);
        c.run(*level);
    }
}

TEST_F(SpellTest, ABlowThatEndsAnotherVictimLeavesItUntouched)
{
    auto level = Dungeon(kRoom);
    KeepingCharacter* caster = AddKeeping(*level, {20, 0, -20}, Alignment::Good);
    // The order of adding matters. New characters go to the front, so first, added last, is struck
    // first, and its hook deletes second while second still waits in the same strike. Both are in
    // range: the release at x = 40 is 0 from second and 2 from first. Applying the payload to
    // second afterwards would touch a deleted object.
    KeepingCharacter* second = AddKeeping(*level, {40, 0, -20});
    KeepingCharacter* first = AddKeeping(*level, {40, 0, -22});
    first->onEffect = [second](Level& l) { l.DeleteCharacter(second); };
    auto spell = MakeSpell(SpellTargetKind::Area, Alignment::Evil, 5.0f);
    spell->AddPayloadEffect(Effect(EffectTypes::kStrength, 1.0f));
    level->AddSpellInstance(Visual(SfxMotion::ProjectileLocation, 5.0f, true, 10.0f), caster, nullptr,
                            {30, 0, -20}, {40, 0, -20}, 0.0f, spell.get());
    level->UpdateSpellInstances(1.0f);
    EXPECT_EQ(first->kept.size(), 1u);
    EXPECT_FALSE(level->ContainsCharacter(second));
    EXPECT_EQ(CountInstances(*level), 0);
}

TEST_F(SpellTest, ALeavingCharacterIsClearedFromEveryInstance)
{
    auto level = Dungeon(kRoom);
    KeepingCharacter* caster = AddKeeping(*level, {20, 0, -20});
    KeepingCharacter* target = AddKeeping(*level, {30, 0, -20});
    SpellInstance* a =
        level->AddSpellInstance(Visual(SfxMotion::Stationary, 5.0f), caster, target, {}, {}, 0.0f, nullptr);
    SpellInstance* b =
        level->AddSpellInstance(Visual(SfxMotion::Stationary, 5.0f), target, caster, {}, {}, 0.0f, nullptr);
    // The returned pointer keeps the character alive to the end of the test, so the clearing comes
    // from leaving the level and not from destruction. It is the target of one instance and the
    // caster of the other, which covers both roles, and the remaining pointers must stay as they
    // were.
    std::unique_ptr<Character> gone = level->RemoveCharacter(target);
    EXPECT_EQ(a->caster, caster);
    EXPECT_EQ(a->target, nullptr);
    EXPECT_EQ(b->caster, nullptr);
    EXPECT_EQ(b->target, caster);
}

TEST_F(SpellTest, TheDataSeamStartsAnInstanceWithoutASpell)
{
    auto level = Dungeon(kRoom);
    KeepingCharacter* drinker = AddKeeping(*level, {20, 0, -20});
    LevelServices& seam = *level;
    // Both points are passed as zero; a StationaryTarget visual takes its target's place instead
    // when it starts.
    seam.AddSpellInstance(Visual(SfxMotion::StationaryTarget, 2.0f), drinker, drinker, {}, {}, 0.0f);
    ASSERT_EQ(CountInstances(*level), 1);
    const SpellInstance* started = level->contents.spellInstances.Head()->element;
    EXPECT_EQ(started->spell, nullptr);
    EXPECT_EQ(started->caster, drinker);
    EXPECT_EQ(started->position, drinker->placement.position) << "placed on its target";
}

// A marker or a tag: its name, its data text and (markers only) its position.
struct Point
{
    std::string name;
    std::string data;
    formats::Vec3f position;
};

class SpellAttachmentTest : public SpellTest
{
  protected:
    SpellAttachmentTest()
    {
        // These are the known names: SMOKE is particle type 3 and FLARE the one glow. The glow
        // file is written now because each test builds its GlowManager from glowPath.
        world.particles.types = {{"SMOKE", 3}};
        formats::EffectDescription flare;
        flare.name = "FLARE";
        glowPath = world.folder.Write("PARTICLES/glows.dat", formats::WriteGlowDefinitions({flare}).Str());
    }

    void WriteMarkedMesh(const std::string& path, const std::vector<Point>& points) const
    {
        formats::StaticMeshFile file;
        file.objects.push_back(QuadObject(content::BoxQuads({-1, -1, -1}, {1, 1, 1})));
        // Markers keep the order of the list, so a marker's index in the file is its index in
        // points, which the tests compare.
        for (const Point& p : points)
        {
            formats::MarkerRecord marker;
            marker.name = p.name;
            marker.position = p.position;
            marker.data = p.data;
            file.records.markers.push_back(marker);
        }
        world.Write(path, formats::WriteStaticMesh(file));
    }

    void WriteTaggedModel(const std::string& path, const std::vector<Point>& points) const
    {
        formats::SkinnedMeshFile mesh;
        mesh.bones = {{"ROOT", -1, {0, 0, 0}, {32767, 0, 0, 0, 32767, 0, 0, 0, 32767}}};
        // A tag gets only the name and the data; the position of a Point is ignored here.
        for (const Point& p : points)
            mesh.tags.push_back({p.name, p.data});
        world.Write(path, formats::WriteSkinnedMesh(mesh));
    }

    std::string glowPath;
};

// Two of the six may attach. Index 0 matches although its name is partly lower case, and SMOKE is
// known, so it becomes a particle. Index 2 starts with GLOW and names FLARE, so it becomes a glow.
// Index 1 falls short of the prefix by one letter, 3 and 4 have fitting names but unknown data,
// and 5 has known data but a name of neither kind.
const std::vector<Point> kPoints = {
    {"particleSmoke", "SMOKE", {1, 2, 3}}, {"GLO", "FLARE", {}},    {"GLOWTIP", "FLARE", {4, 0, 0}},
    {"PARTICLE2", "NOSUCH", {}},           {"GLOW3", "nosuch", {}}, {"light", "SMOKE", {}},
};

TEST_F(SpellAttachmentTest, MarkersOfAStaticMeshAttachByTheirNamesAndKnownTypes)
{
    // The manager has to be registered before the instance is added, because attaching happens at
    // that moment. The services outlive this local object, so their pointer is set back to null at
    // the end.
    GlowManager glows(world.device, &world.cache, &world.settings, glowPath);
    world.services.glows = &glows;
    WriteMarkedMesh("SPELLS/marked.mdl", kPoints);
    auto level = Dungeon(kRoom);
    SpellInstance* s =
        level->AddSpellInstance(Visual(SfxMotion::Stationary, 5.0f, true, 0.0f, "SPELLS/marked.mdl"), nullptr,
                                nullptr, {20, 0, -20}, {}, 0.0f, nullptr);
    ASSERT_NE(s->model->GetStaticMesh(), nullptr);
    const AttachedEffects& attached = s->attached;
    ASSERT_EQ(attached.markerParticles.size(), 1u) << "lower case counts, unknown types do not";
    EXPECT_EQ(attached.markerParticles[0].type, 3);
    EXPECT_EQ(attached.markerParticles[0].position, (Vec3{1, 2, 3}));
    ASSERT_EQ(attached.markerGlows.size(), 1u) << "GLO is too short, GLOWTIP is a glow";
    EXPECT_EQ(attached.markerGlows[0].marker, 2);
    EXPECT_TRUE(attached.tagParticles.empty());
    EXPECT_TRUE(attached.tagGlows.empty());

    level->UpdateSpellInstances(0.1f);
    ASSERT_EQ(world.particles.emitted.size(), 1u);
    EXPECT_EQ(world.particles.emitted[0].type, 3);
    EXPECT_EQ(world.particles.emitted[0].rate, 1.0f);
    // The marker's offset is added to the instance's place: 20 + 1 = 21 in x and -20 + 3 = -17 in
    // z. The glow's offset of 4 gives x = 24 in the same way.
    EXPECT_FLOAT_EQ(world.particles.emitted[0].transform.m[3][0], 21.0f);
    EXPECT_FLOAT_EQ(world.particles.emitted[0].transform.m[3][2], -17.0f);
    EXPECT_EQ(attached.markerGlows[0].glow->position, (Vec3{24, 0, -20}));

    // Fetched before the clearing, since attached goes with the instance while the glow itself can
    // still be read afterwards.
    Glow* glow = attached.markerGlows[0].glow;
    level->ClearSpellInstances();
    EXPECT_TRUE(glow->ended) << "the instance ends its glows when it goes";
    world.services.glows = nullptr;
}

TEST_F(SpellAttachmentTest, TagsOfAnAnimatedModelAttachWithTheirGlowsOutOfSight)
{
    GlowManager glows(world.device, &world.cache, &world.settings, glowPath);
    world.services.glows = &glows;
    WriteTaggedModel("SPELLS/tagged.sms", kPoints);
    auto level = Dungeon(kRoom);
    auto* s = level->AddSpellInstance(Visual(SfxMotion::Stationary, 5.0f, true, 0.0f, "SPELLS/tagged.sms"),
                                      nullptr, nullptr, {20, 0, -20}, {}, 0.0f, nullptr);
    ASSERT_NE(s->model->GetSkinnedModel(), nullptr);
    const AttachedEffects& attached = s->attached;
    EXPECT_EQ(attached.tagParticles, (std::vector<AttachedEffects::TagParticle>{{0, 3}}));
    ASSERT_EQ(attached.tagGlows.size(), 1u);
    EXPECT_EQ(attached.tagGlows[0].tag, 2);
    // No update has run yet, and a tag's glow starts at the hidden place instead of at the
    // instance.
    EXPECT_EQ(attached.tagGlows[0].glow->position, AttachedEffects::kHiddenGlow);
    EXPECT_TRUE(attached.markerParticles.empty());
    EXPECT_TRUE(attached.markerGlows.empty());

    Glow* glow = attached.tagGlows[0].glow;
    // Releasing ends the glows and empties both lists while the instance stays in the level, so
    // the glow pointer is taken first.
    s->ReleaseEmitters();
    EXPECT_TRUE(glow->ended);
    EXPECT_TRUE(attached.tagGlows.empty() && attached.tagParticles.empty());
    level->ClearSpellInstances();
    world.services.glows = nullptr;
}
} // namespace
