/*
 * Checks an item as an object lying in the level: the grid cells it blocks, its flight when
 * dropped, its rest on the floor, its traps, animations, collision and drawing. The tests set the
 * item's public state by hand, call one step such as Drop, Update or TriggerTrap, and then read
 * the item and the recording level. The level answers with scripted points, heights and characters
 * and keeps a log of calls, so counts show how often something was tried. Models, particles and
 * collision meshes are recording doubles too.
 */
#include "data/Item.h"

#include "app/HardwareInfo.h"
#include "app/Settings.h"
#include "data/MonsterTemplateSet.h"
#include "engine/effects/GlowManager.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/Path.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "support/NullDevice.h"
#include "support/TempFolder.h"
#include "tests/data/ItemDoubles.h"
#include "tests/data/RecordingServices.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The seed is fixed because drops, poison and idles draw random numbers.
class ItemWorldTest : public ::testing::Test
{
  public:
    void SetUp() override { GameSrand(3); }

    // The template is stored before the item is made, and the running number gives each one a name
    // of its own.
    std::unique_ptr<Item> Make(ItemType type)
    {
        templates.push_back(MakeTemplate("thing" + std::to_string(templates.size()), type, 10));
        return MakeItem(*templates.back());
    }

    // Declared before level and so destroyed after it: items the level has taken over go before
    // their templates do.
    std::vector<std::unique_ptr<ItemTemplate>> templates;
    RecordingLevel level;
};

TEST_F(ItemWorldTest, FootprintOfRadiusTwoMarksAndClearsTheSameCells)
{
    // Cells are 4 units wide, so x 40 is column 10 and z 20 is row 5. Radius 2 reaches two cells
    // to each side, 8 to 12 and 3 to 7, which is 5 x 5 = 25.
    std::unique_ptr<Item> item = Make(ItemType::Statue);
    item->inWorld = true;
    item->collideable = true;
    item->footprintRadius = 2;
    item->position = {40.0f, 0.0f, 20.0f};
    item->AddToOccupancy(level);
    ASSERT_EQ(level.occupancy.size(), 25u);
    for (const auto& [cell, count] : level.occupancy)
    {
        EXPECT_EQ(count, 1);
        EXPECT_GE(cell.first, 8);
        EXPECT_LE(cell.first, 12);
        EXPECT_GE(cell.second, 3);
        EXPECT_LE(cell.second, 7);
    }
    // The footprintMarked flag stops a second count. Without it one removal would leave the cells
    // blocked for good.
    item->AddToOccupancy(level);
    EXPECT_EQ(level.occupancy.begin()->second, 1) << "a marked footprint is not counted twice";

    // Moved and widened by hand: removal still clears what was counted.
    item->position = {100.0f, 0.0f, 100.0f};
    item->footprintRadius = 3;
    // Removal must use the cells noted when marking. Worked out afresh from x 100 and radius 3 it
    // would touch 49 other cells and leave the first 25 blocked.
    item->RemoveFromOccupancy(level);
    ASSERT_EQ(level.occupancy.size(), 25u);
    for (const auto& entry : level.occupancy)
        EXPECT_EQ(entry.second, 0);

    // Cells around (8, 8) would be new entries in the map, so an unchanged size proves that
    // nothing was touched.
    item->SetPosition(level, {8.0f, 0.0f, 8.0f});
    EXPECT_EQ(level.occupancy.size(), 25u) << "an unmarked item stays unmarked when moved";

    std::unique_ptr<Item> carried = Make(ItemType::Statue);
    carried->collideable = true;
    // inWorld was not set, so the item counts as carried and is refused although it is
    // collideable.
    carried->AddToOccupancy(level);
    EXPECT_FALSE(carried->footprintMarked) << "only items lying in the world mark the grid";
}

TEST_F(ItemWorldTest, FootprintsStayOnTheLevelsGrid)
{
    // A grid of 10 x 10 cells of 4 units.
    level.gridMin = {0.0f, 0.0f, 0.0f};
    level.gridMax = {40.0f, 0.0f, 40.0f};
    struct Case
    {
        const char* what;
        int32_t radius;
        Vec3 position;
        size_t cells;
    };
    // With the largest radius, column + radius overflows an int, so the range has to be clipped to
    // the grid first. In the corner, cell 0 with radius 2 spans -2 to 2, of which 0 to 2 is on the
    // grid: 3 x 3 = 9.
    const Case cases[] = {
        {"the largest radius covers the grid once", 2147483647, {20.0f, 0.0f, 20.0f}, 100},
        {"a huge radius from off the grid", 1000000, {-5000.0f, 0.0f, 9000.0f}, 100},
        {"a corner keeps its cells on the grid", 2, {2.0f, 0.0f, 2.0f}, 9},
        {"a negative radius marks no cell", -1, {20.0f, 0.0f, 20.0f}, 0},
        {"far off the grid nothing is asked", 2, {-500.0f, 0.0f, 20.0f}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The level is shared by the cases, so the counts of the one before are wiped.
        level.occupancy.clear();
        level.occupantCalls = 0;
        std::unique_ptr<Item> item = Make(ItemType::Statue);
        item->inWorld = true;
        item->collideable = true;
        item->footprintRadius = c.radius;
        item->position = c.position;
        item->AddToOccupancy(level);
        // The flag is set even when no cell was on the grid, and the removal that follows has to
        // cope with an empty footprint.
        EXPECT_TRUE(item->footprintMarked);
        EXPECT_EQ(level.occupancy.size(), c.cells);
        for (const auto& entry : level.occupancy)
            EXPECT_EQ(entry.second, 1);
        // Only a row of steps beside the grid is ever asked about on each side.
        EXPECT_LE(level.occupantCalls, 14 * 14);
        // The bound above is the 10 cells and two more at each end, 14 a side, whatever the
        // radius: a huge one must not cost a huge loop.
        item->RemoveFromOccupancy(level);
        for (const auto& entry : level.occupancy)
            EXPECT_EQ(entry.second, 0);
    }
}

TEST_F(ItemWorldTest, FlyingDropLandsAfterItsPathLength)
{
    std::unique_ptr<Item> item = Make(ItemType::Sword);
    item->position = {10.0f, 1.0f, 10.0f};
    // The landing point is 6 units away along x, so the path, which rises in between, must be
    // longer than 6.
    level.openPoints = {{16.0f, 0.0f, 10.0f}};
    item->Drop(level);
    ASSERT_TRUE(item->flying);
    ASSERT_NE(item->dropPath, nullptr);
    EXPECT_EQ(item->dropPath->Name(), "DROP");
    EXPECT_EQ(item->dropPath->PointCount(), 3u);
    const float length = item->dropPath->TotalLength();
    // An item flies 60 units a second, so the length of the path gives the time in the air.
    const float seconds = length / 60.0f;
    EXPECT_GT(length, 6.0f);

    // Just short of the time it is still in the air.
    const int frames = 20;
    // 19 of 20 equal steps leave one twentieth of the way to go.
    for (int i = 0; i < frames - 1; ++i)
        item->UpdateFlight(seconds / frames);
    EXPECT_TRUE(item->flying);
    // The last step is one percent longer, so rounding in the sum cannot leave the item just short
    // of the end.
    item->UpdateFlight(seconds / frames * 1.01f);
    EXPECT_FALSE(item->flying);
    // The overshoot is cut off: the distance stops at the length, and the item rests on the last
    // point.
    EXPECT_FLOAT_EQ(item->flightDistance, length);
    EXPECT_NEAR(item->position.x, 16.0f, 1e-3f);
    EXPECT_NEAR(item->position.y, 1.0f, 1e-3f);

    // A second drop reuses and clears the path.
    Path* path = item->dropPath.get();
    item->Drop(level);
    EXPECT_EQ(item->dropPath.get(), path);
    EXPECT_EQ(path->PointCount(), 3u);
}

TEST_F(ItemWorldTest, FlyingDropRedrawsHighTargetsABoundedNumberOfTimes)
{
    struct Case
    {
        const char* what;
        std::vector<float> floors;
        std::size_t draws;
        float landingY;
    };
    // An item lands 1 above the floor, and a target above y 6 is drawn again. Floor 9 gives 10,
    // refused, and floor 2 gives 3, taken. When there is nothing but high ground the draws end at
    // 16 and the last target is used, so a drop cannot hang.
    const Case cases[] = {
        {"second target is low enough", {9.0f, 2.0f}, 2, 3.0f},
        {"only high ground", {20.0f}, 16, 21.0f},
        {"y of exactly 6 is accepted", {5.0f}, 1, 6.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingLevel hills;
        hills.floorHeights = c.floors;
        std::unique_ptr<Item> item = Make(ItemType::Ring);
        item->Drop(hills);
        // The level logs one radius for each target asked for, so the size of the list is the
        // number of draws.
        EXPECT_EQ(hills.openRadii.size(), c.draws);
        Vec3 landing;
        // Point 2 is the last of the three on the path, the landing point.
        item->dropPath->PointAt(landing, 2);
        EXPECT_FLOAT_EQ(landing.y, c.landingY);
    }
}

TEST_F(ItemWorldTest, AnItemThatDoesNotFlyIsSetDownNearby)
{
    std::unique_ptr<Item> item = Make(ItemType::Potion);
    item->fliesWhenDropped = false;
    level.openPoints = {{3.0f, 0.0f, 4.0f}};
    level.floorHeight = 2.0f;
    item->Drop(level);
    EXPECT_FALSE(item->flying);
    ASSERT_EQ(level.openRadii.size(), 1u);
    EXPECT_EQ(level.openRadii[0], 4.0f);
    EXPECT_EQ(item->position.x, 3.0f);
    // The item is set 1 above the floor height of 2, just as a flying one would land.
    EXPECT_EQ(item->position.y, 3.0f);
}

TEST_F(ItemWorldTest, PlacingWithoutFloorSearchesOnceThenTakesTheFloorHeight)
{
    level.noFloor = true;
    level.floorHeight = 7.0f;
    level.randomFree = {2.0f, 0.0f, 3.0f}; // still near the corner: a second search would follow forever
    std::unique_ptr<Item> item = Make(ItemType::Sword);
    // The start is close to the corner of the level, which together with the missing floor calls
    // for a new place.
    item->position = {1.0f, 50.0f, 1.0f};
    item->PlaceOnGround(level);
    EXPECT_EQ(level.randomFreeAsked, 1);
    EXPECT_EQ(level.raycasts, 4);
    EXPECT_TRUE(item->grounded);
    // The height falls back to the level's floor height, 7, plus the 0.25 by which loose items are
    // raised.
    EXPECT_FLOAT_EQ(item->position.y, 7.25f);
    // The item's x axis points up in the world, which is a quarter roll.
    EXPECT_NEAR(item->orientation.m[0][1], 1.0f, 1e-5f) << "weapons lie flat";

    RecordingLevel floor;
    floor.floorHeight = 1.5f;
    std::unique_ptr<Item> fountain = Make(ItemType::Fountain);
    fountain->position = {30.0f, 0.0f, 30.0f};
    fountain->PlaceOnGround(floor);
    // The first ray finds the floor, so there is no search for another place.
    EXPECT_EQ(floor.raycasts, 1);
    EXPECT_FLOAT_EQ(fountain->position.y, 1.5f) << "fixtures are not raised";
}

TEST_F(ItemWorldTest, UpdateRescuesAFallenItemAndClosesAFountain)
{
    std::unique_ptr<Item> item = Make(ItemType::Gem);
    // Far below the level, as if the item had dropped through the floor. Update moves it to a
    // random free place and sets it on the ground there, 0.25 up.
    item->position = {20.0f, -150.0f, 20.0f};
    item->Update(level, 0.016f);
    EXPECT_EQ(level.randomFreeAsked, 1);
    EXPECT_FLOAT_EQ(item->position.x, 50.0f);
    EXPECT_FLOAT_EQ(item->position.y, 0.25f);

    // Comparisons with NaN are false, so a plain test for "too low" would let it through; it needs
    // a check of its own.
    item->position.y = std::nanf("");
    item->Update(level, 0.016f);
    EXPECT_EQ(level.randomFreeAsked, 2);
    EXPECT_TRUE(std::isfinite(item->position.y));

    std::unique_ptr<Item> fountain = Make(ItemType::Fountain);
    fountain->model =
        std::make_unique<RecordingItemModel>("f", ModelSpec{{"OPEN", "CLOSE", "IDLE"}, {}, {}, true});
    // Opening a fountain lasts until the next update, which clears the flag and queues the
    // closing. CLOSE must run once and IDLE loop after it, or the fountain would close over and
    // over.
    fountain->Activate(true);
    EXPECT_TRUE(fountain->activated);
    fountain->Update(level, 0.016f);
    EXPECT_FALSE(fountain->activated);
    const auto& queued = ModelOf(fountain->model)->queued;
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].name, "CLOSE");
    EXPECT_FALSE(queued[0].loop);
    EXPECT_EQ(queued[1].name, "IDLE");
    EXPECT_TRUE(queued[1].loop);

    std::unique_ptr<Item> shrine = Make(ItemType::Shrine);
    shrine->model = std::make_unique<RecordingItemModel>("s", ModelSpec{{"OPEN", "OPENED"}, {}, {}, true});
    // The playing state is set by hand, because the end of the opening is read from the model and
    // not from a timer.
    ModelOf(shrine->model)->playing = true;
    ModelOf(shrine->model)->playingName = "OPEN";
    shrine->Activate(true);
    shrine->Update(level, 0.016f);
    // Unlike the fountain, a shrine stays activated once opened.
    EXPECT_TRUE(shrine->activated);
    EXPECT_FALSE(shrine->openFinished) << "still opening";
    ModelOf(shrine->model)->playing = false;
    shrine->Update(level, 0.016f);
    EXPECT_TRUE(shrine->openFinished);
    // The phase is kept within one full turn.
    EXPECT_GE(fountain->lightPhase, 0.0f);
    EXPECT_LT(fountain->lightPhase, 2.0f * math::kPi);
}

TEST_F(ItemWorldTest, ExplosionOpensTheNextBarrelWhichOpensTheOneAfter)
{
    std::unique_ptr<Item> chest = Make(ItemType::ChestSmall);
    std::unique_ptr<Item> first = Make(ItemType::Container);
    std::unique_ptr<Item> second = Make(ItemType::Container);
    // The unopened flag is what lets an item be opened at all; the blast clears it, and that keeps
    // the chain finite.
    for (Item* i : {chest.get(), first.get(), second.get()})
    {
        i->unopened = true;
        i->interactive = true;
        i->collideable = true;
        i->inWorld = true;
    }
    chest->SetTrap(TrapKinds::kExplosion);
    // The second barrel gets no trap, so there are two explosions in all and the chain stops
    // there.
    first->SetTrap(TrapKinds::kExplosion);
    first->AddContent(Make(ItemType::Gem));
    // The first barrel is in the list during its own blast as well. If it could be opened again,
    // the counts below would be more than two.
    level.breakables = {first.get(), second.get()};
    RecordingCharacter hero, bystander;
    bystander.alignment = Alignment::Neutral;
    RecordingCharacter blocker;
    // A blocking character takes no effect but gets a "Blocked!" text for each explosion.
    blocker.blocks = true;
    level.characters = {&hero, &bystander, &blocker};

    chest->TriggerTrap(level);

    for (Item* i : {chest.get(), first.get(), second.get()})
    {
        EXPECT_FALSE(i->unopened);
        EXPECT_TRUE(i->activated);
    }
    // A broken barrel no longer stands in the way.
    EXPECT_FALSE(first->collideable);
    EXPECT_FALSE(second->collideable);
    ASSERT_EQ(level.items.size(), 1u) << "the first barrel spilled its gem";
    EXPECT_TRUE(level.items[0]->flying);
    EXPECT_EQ(hero.taken.size(), 2u) << "two explosions reach the hero";
    EXPECT_EQ(hero.taken[0].effect->type, EffectTypes::kHpRecharge);
    // Damage is given as a negative recovery with an instant duration, not as an effect kind of
    // its own.
    EXPECT_EQ(hero.taken[0].effect->value, -10.0f);
    EXPECT_EQ(hero.taken[0].effect->duration, kDurationInstant);
    EXPECT_TRUE(bystander.taken.empty());
    EXPECT_TRUE(blocker.taken.empty());
    int trapped = 0, blocked = 0;
    for (const auto& text : level.texts)
    {
        // A comparison adds 1 when true and 0 when false.
        trapped += text.first == "TRAPPED!";
        blocked += text.first == "Blocked!";
    }
    EXPECT_EQ(trapped, 2);
    EXPECT_EQ(blocked, 2);
    EXPECT_EQ(level.instances.size(), 2u);
}

TEST_F(ItemWorldTest, UseOnGivesCopiesOfTheUsageEffects)
{
    std::unique_ptr<Item> potion = Make(ItemType::Potion);
    potion->AddEffectOwned(
        std::make_unique<ItemEffect>(EffectTypes::kHpRecharge, true, Activations::kUsage, 5, 20.0f, 0.0f));
    potion->usesLeft = 2;
    RecordingCharacter drinker;
    // The depth of the level becomes the skill the effect is given with.
    level.depth = 4;
    potion->UseOn(level, drinker);
    ASSERT_EQ(drinker.taken.size(), 1u);
    EXPECT_EQ(drinker.taken[0].skill, 4);
    EXPECT_EQ(drinker.taken[0].source, nullptr);
    EXPECT_FALSE(drinker.taken[0].showVisuals) << "the item starts its own visuals";
    // The drinker must get an object of its own: the potion still has a use left and needs its
    // effect for the next one.
    EXPECT_NE(drinker.taken[0].effect.get(), potion->GetEffect(Activations::kUsage, 0));
    EXPECT_EQ(potion->usesLeft, 1);
}
TEST_F(ItemWorldTest, CreationAttachesParticlesOfKnownTypesOnly)
{
    RecordingModelFactory factory;
    // Two things decide: the marker's name has to begin with "particle", in either case, and its
    // type has to be known. "PARTICLE2" fails on the type, "light" on the name although SMOKE
    // exists.
    factory.markers["ITEMS/torch.mdl"] = {{"particle_smoke", "SMOKE", {1.0f, 2.0f, 3.0f}, MatrixIdentity()},
                                          {"PARTICLE2", "NOSUCH", {}, MatrixIdentity()},
                                          {"light", "SMOKE", {}, MatrixIdentity()}};
    factory.tags["ITEMS/torch.mdl"] = {{"GLOW1", "FLAME", {}, MatrixIdentity()},
                                       {"ParticleTip", "SPARK", {0.0f, 1.0f, 0.0f}, MatrixIdentity()}};
    // The table maps each type name to the number that the attached entries keep.
    TableParticles particles({{"SMOKE", 3}, {"SPARK", 5}});
    GameServices services;
    services.itemModels = &factory;
    services.particles = &particles;
    const auto source = MakeTemplate("torch", ItemType::Generic, 1);
    std::unique_ptr<Item> torch = Item::CreateFromTemplate(services, *source);
    ASSERT_NE(torch->model, nullptr);
    const AttachedEffects& attached = torch->attached;
    ASSERT_EQ(attached.markerParticles.size(), 1u);
    EXPECT_EQ(attached.markerParticles[0].type, 3);
    EXPECT_EQ(attached.markerParticles[0].position.z, 3.0f);
    // The pair is the index of the tag in the model, 1 because GLOW1 comes first, and the particle
    // type 5.
    EXPECT_EQ(attached.tagParticles, (std::vector<AttachedEffects::TagParticle>{{1, 5}}));
    EXPECT_TRUE(attached.tagGlows.empty()) << "no glow manager, no glows";

    torch->position = {10.0f, 0.0f, 0.0f};
    torch->orientation = MatrixIdentity();
    // Markers are placed through the world matrix, so it has to be rebuilt after the position is
    // changed by hand.
    torch->UpdateWorldMatrix();
    // Nothing renders the item here, so the flag is set directly.
    torch->drawn = true;
    torch->Update(level, 0.016f);
    ASSERT_EQ(particles.emitted.size(), 2u);
    EXPECT_EQ(particles.emitted[0].type, 3);
    // Item space plus position: the marker's x of 1 and the item's 10 make 11.
    EXPECT_FLOAT_EQ(particles.emitted[0].transform.m[3][0], 11.0f);
    EXPECT_FLOAT_EQ(particles.emitted[0].transform.m[3][2], 3.0f);
    EXPECT_EQ(particles.emitted[1].type, 5);
    EXPECT_FLOAT_EQ(particles.emitted[1].transform.m[3][1], 1.0f);
}

TEST_F(ItemWorldTest, SpilledContentsAreDropped)
{
    std::unique_ptr<Item> chest = Make(ItemType::ChestLarge);
    chest->unopened = true;
    chest->position = {4.0f, 0.0f, 4.0f};
    chest->AddContent(Make(ItemType::Ring));
    chest->AddContent(Make(ItemType::Potion));
    level.openPoints = {{6.0f, 0.0f, 4.0f}};
    // No trap is set, so this just opens the chest and spills what is in it.
    chest->TriggerTrap(level);
    ASSERT_EQ(level.items.size(), 2u);
    for (std::size_t i = 0; i < level.items.size(); ++i)
    {
        EXPECT_TRUE(level.items[i]->flying);
        // The contents start out from the chest at x 4 and fly on to the open point at x 6.
        EXPECT_EQ(level.itemPositions[i].x, 4.0f) << "handed to the level at the chest";
    }
    EXPECT_TRUE(chest->contents.empty());
    EXPECT_TRUE(level.texts.empty()) << "an untrapped chest says nothing";
}

TEST_F(ItemWorldTest, PoisonSparesTheNeutralAndTheDead)
{
    std::unique_ptr<Item> chest = Make(ItemType::ChestMedium);
    chest->unopened = true;
    chest->SetTrap(TrapKinds::kPoison);
    RecordingCharacter neutral, dead;
    neutral.alignment = Alignment::Neutral;
    dead.alive = false;
    // Each character is rolled for separately. Twenty make it very unlikely that all or none are
    // hit, and the fixed seed keeps the outcome the same from run to run.
    std::vector<RecordingCharacter> crowd(20);
    level.characters = {&neutral, &dead};
    for (RecordingCharacter& c : crowd)
        level.characters.push_back(&c);
    chest->TriggerTrap(level);
    EXPECT_TRUE(neutral.taken.empty());
    EXPECT_TRUE(dead.taken.empty());
    int poisoned = 0;
    for (const RecordingCharacter& c : crowd)
        for (const auto& taken : c.taken)
        {
            ++poisoned;
            EXPECT_EQ(taken.effect->value, -45.0f);
            EXPECT_EQ(taken.effect->duration, 20);
            EXPECT_EQ(taken.effect->message, "Poisoned!");
            EXPECT_EQ(taken.effect->name, "POISON");
        }
    EXPECT_GT(poisoned, 0);
    // Exact numbers would tie the test to the order of random draws, so just the two extremes are
    // ruled out.
    EXPECT_LT(poisoned, 20) << "about half are poisoned";
}
TEST_F(ItemWorldTest, IdleAnimationsStartWhenTheModelRestsAndAdvanceEachFrame)
{
    std::unique_ptr<Item> statue = Make(ItemType::Statue);
    statue->model = std::make_unique<RecordingItemModel>("s", ModelSpec{{"IDLE", "IDLE_LOOK"}, {}, {}, true});
    // The entries are positions in the model's list of animations, not names.
    statue->idleAnimations = {0, 1};
    statue->drawn = true;
    RecordingItemModel& model = *ModelOf(statue->model);
    statue->Update(level, 0.5f);
    ASSERT_EQ(model.queued.size(), 1u) << "a resting model picks an idle";
    EXPECT_EQ(model.crossFades[0], 0.2f);
    // With several idles to choose from one plays through a single time, so that another can be
    // picked when the model rests again.
    EXPECT_FALSE(model.queued[0].loop);
    EXPECT_FLOAT_EQ(model.advanced, 0.5f);

    // One idle on a resting model loops at once.
    statue->idleAnimations = {0};
    statue->PlayRandomIdle();
    ASSERT_EQ(model.played.size(), 1u);
    EXPECT_EQ(model.played[0].name, "IDLE");
    EXPECT_TRUE(model.played[0].loop);

    // A chest with an opening is never idled, and an undrawn item is not animated.
    std::unique_ptr<Item> chest = Make(ItemType::ChestSmall);
    // Having an OPEN animation is what keeps this chest still: an idle would move a lid that is
    // meant to wait for the player.
    chest->model = std::make_unique<RecordingItemModel>("c", ModelSpec{{"IDLE", "OPEN"}, {}, {}, true});
    chest->idleAnimations = {0};
    chest->drawn = true;
    chest->Update(level, 0.1f);
    EXPECT_TRUE(ModelOf(chest->model)->queued.empty());
    EXPECT_TRUE(ModelOf(chest->model)->played.empty());
    chest->drawn = false;
    chest->Update(level, 0.1f);
    // The figure is left from the first update; had the undrawn one advanced the model it would be
    // 0.2.
    EXPECT_FLOAT_EQ(ModelOf(chest->model)->advanced, 0.1f);
}
TEST_F(ItemWorldTest, SegmentsMeetTheCollisionMeshInItemSpace)
{
    std::unique_ptr<Item> rack = Make(ItemType::WeaponRack);
    // The mesh covers the same space as the box set below, so what the box lets through is also a
    // fair question to the mesh.
    auto mesh = std::make_unique<RecordingCollisionMesh>(Vec3{-1.0f, 0.0f, -1.0f}, Vec3{1.0f, 2.0f, 1.0f});
    RecordingCollisionMesh* raw = mesh.get();
    rack->collisionMesh = std::move(mesh);
    rack->collideable = true;
    rack->position = {10.0f, 0.0f, 0.0f};
    rack->orientation = MatrixRotationY(math::kPi / 2.0f);
    rack->box = std::make_unique<BoundingBox>();
    rack->box->Set({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f});
    // The segment is taken into item space through the world matrix, which must match the position
    // and turn set above.
    rack->UpdateWorldMatrix();

    Vec3 hit, normal;
    ASSERT_TRUE(rack->IntersectSegment({10.0f, 1.0f, -5.0f}, {10.0f, 1.0f, 5.0f}, hit, normal));
    ASSERT_EQ(raw->asked.size(), 1u);
    // World z runs along item x after a quarter turn.
    EXPECT_NEAR(std::fabs(raw->asked[0].first.x), 5.0f, 1e-4f);
    EXPECT_NEAR(raw->asked[0].first.z, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.x, 10.0f, 1e-4f);
    EXPECT_NEAR(hit.y, 1.0f, 1e-4f);
    // The box is entered at z -1, yet 0 is expected: the point comes from the mesh, and the box
    // serves as a first filter.
    EXPECT_NEAR(hit.z, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(normal.z), 1.0f, 1e-4f) << "item +x turned back into the world";

    // The box spans x 9 to 11, so a segment at x 20 is turned away before the mesh is asked.
    EXPECT_FALSE(rack->IntersectSegment({20.0f, 1.0f, -5.0f}, {20.0f, 1.0f, 5.0f}, hit, normal))
        << "box missed";
    Vec3 centre;
    EXPECT_TRUE(
        rack->IntersectSweptSphere({12.5f, 1.0f, -5.0f}, {12.5f, 1.0f, 5.0f}, 2.0f, hit, centre, normal))
        << "the box grows by the radius";
    EXPECT_NEAR(centre.x, 12.5f, 1e-4f);
    // The same segment that hit above now passes, since the flag is checked whatever the geometry
    // says.
    rack->collideable = false;
    EXPECT_FALSE(rack->IntersectSegment({10.0f, 1.0f, -5.0f}, {10.0f, 1.0f, 5.0f}, hit, normal));
}
TEST_F(ItemWorldTest, DrawingPicksTheModelAndTintsIt)
{
    std::unique_ptr<Item> chest = Make(ItemType::ChestSmall);
    // Three models are given so that each stage can be told apart by which of them recorded a
    // draw.
    chest->model = std::make_unique<RecordingItemModel>("main", ModelSpec{});
    chest->openModel = std::make_unique<RecordingItemModel>("open", ModelSpec{});
    chest->closeModel = std::make_unique<RecordingItemModel>("close", ModelSpec{});
    chest->position = {4.0f, 0.0f, 0.0f};
    chest->RenderShadow(nullptr, MatrixIdentity(), nullptr);
    EXPECT_TRUE(ModelOf(chest->openModel)->simpleRenders.empty()) << "no shadow before it is drawn";

    chest->drawn = true;
    // The viewer is 5 units away, half the range of 10, and that leaves a tint of 0.75.
    chest->UpdateDistanceTint(true, {4.0f, 0.0f, 5.0f}, 10.0f);
    EXPECT_FLOAT_EQ(chest->tint.x, 0.75f);
    chest->Render(nullptr, nullptr, MatrixIdentity(), nullptr);
    ASSERT_EQ(ModelOf(chest->openModel)->renders.size(), 1u) << "before activation: the open model";
    EXPECT_FLOAT_EQ(ModelOf(chest->openModel)->material.deviceMaterial.diffuse.r, 0.75f);
    // UpdateWorldMatrix was not called here, so the draw itself has to pick up the position.
    EXPECT_FLOAT_EQ(ModelOf(chest->openModel)->renders[0].m[3][0], 4.0f);

    chest->activated = true;
    chest->Render(nullptr, nullptr, MatrixIdentity(), nullptr);
    EXPECT_EQ(ModelOf(chest->model)->renders.size(), 1u) << "opening: the main model";
    // After the opening has ended the chest is shown with the close model, and the shadow must
    // follow the same choice.
    chest->openFinished = true;
    chest->Render(nullptr, nullptr, MatrixIdentity(), nullptr);
    chest->RenderShadow(nullptr, MatrixTranslation(0.0f, -1.0f, 0.0f), nullptr);
    EXPECT_EQ(ModelOf(chest->closeModel)->renders.size(), 1u);
    ASSERT_EQ(ModelOf(chest->closeModel)->simpleRenders.size(), 1u);
    EXPECT_FLOAT_EQ(ModelOf(chest->closeModel)->simpleRenders[0].m[3][1], -1.0f);

    // With tinting off the item goes back to full brightness and does not keep the last value.
    chest->UpdateDistanceTint(false, {}, 10.0f);
    EXPECT_FLOAT_EQ(chest->tint.y, 1.0f);
}
TEST_F(ItemWorldTest, ALitDrawGivesTheSunInTheItemsOwnSpaceAndAnUnlitOneKeepsIt)
{
    TempFolder dir;
    HardwareInfo hardware;
    Settings settings{hardware, dir.Path(), dir.Path()};
    SceneLighting lighting(&settings);
    lighting.sunDirection = {1.0f, 0.0f, 0.0f};
    // A reference-counted device, so it is given back with Release at the end and not deleted.
    NullDevice* device = NullDevice::CreateStandalone();
    std::unique_ptr<Item> statue = Make(ItemType::Statue);
    statue->model = std::make_unique<RecordingItemModel>("s", ModelSpec{});
    statue->orientation = MatrixRotationY(math::kPi / 2.0f);
    const Matrix view = MatrixTranslation(0.0f, 0.0f, 10.0f);

    // Unlit, lit, unlit again: the third draw shows that the direction is kept on the item and is
    // not reset when there is no lighting.
    statue->Render(device, nullptr, view, nullptr);
    statue->Render(device, &lighting, view, nullptr);
    statue->Render(device, nullptr, view, nullptr);
    const RecordingItemModel& model = *ModelOf(statue->model);
    ASSERT_EQ(model.lights.size(), 3u);
    EXPECT_EQ(model.lights[0], (Vec3{0.0f, -1.0f, 0.0f})) << "straight down before any lit draw";
    // A sun along +x falls along +z of an item turned a quarter round.
    EXPECT_NEAR(model.lights[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(model.lights[1].z, 1.0f, 1e-5f);
    // Compared exactly, because the stored direction is handed on and not worked out again.
    EXPECT_EQ(model.lights[2], model.lights[1]);
    EXPECT_FLOAT_EQ(model.renders[1].m[3][2], 10.0f) << "the model is drawn with world x view";
    device->Release();
}

TEST_F(ItemWorldTest, CursedSwordTrapRaisesAMonsterToTheLevelDepth)
{
    TempFolder dir;
    // The monster file is found relative to the program folder, so this covers the load and is
    // undone right after it.
    SetProgramDirectoryForTesting(dir.Path());
    formats::BlockTextWriter writer;
    writer.Open("MONSTER");
    writer.Line("NAME", "Cursed Sword");
    writer.Close();
    ASSERT_TRUE(writer.Save(dir.Path() + "MONSTERS/monsters.dat"));
    const MonsterTemplateSet monsters(nullptr, "MONSTERS\\monsters.dat");
    SetProgramDirectoryForTesting("");
    ASSERT_NE(monsters.FindByName("Cursed Sword"), nullptr);

    RecordingCharacter sword;
    level.monsters = &monsters;
    // This is what the level hands back when asked for a new character, so the scaling can be read
    // from it.
    level.createdCharacter = &sword;
    level.depth = 9;
    std::unique_ptr<Item> chest = Make(ItemType::ChestLarge);
    chest->unopened = true;
    chest->position = {3.0f, 0.0f, 3.0f};
    chest->SetTrap(TrapKinds::kCursedSword);
    // The monster appears where the chest stands and is raised to depth 9.
    chest->TriggerTrap(level);
    ASSERT_EQ(level.created.size(), 1u);
    EXPECT_EQ(level.created[0].first, monsters.FindByName("Cursed Sword"));
    EXPECT_EQ(level.created[0].second.x, 3.0f);
    EXPECT_EQ(sword.scaledTo, 9);

    // Without the template the trap only says so.
    RecordingLevel bare;
    std::unique_ptr<Item> other = Make(ItemType::ChestLarge);
    other->SetTrap(TrapKinds::kCursedSword);
    other->TriggerTrap(bare);
    EXPECT_TRUE(bare.created.empty());
    EXPECT_EQ(bare.texts.size(), 1u);
}
TEST_F(ItemWorldTest, TakenOutOfTheWorldItsGlowsAreParkedAndABrokenItemLeavesTheGrid)
{
    std::unique_ptr<Item> lamp = Make(ItemType::Generic);
    // Glows are held by plain pointer and not owned, so ordinary locals will do.
    Glow tagGlow, markerGlow;
    lamp->attached.tagGlows.push_back({&tagGlow, 0});
    lamp->attached.markerGlows.push_back({&markerGlow, {}, 0});
    lamp->inWorld = true;
    // The glows are moved far outside the level and not destroyed, so the item can show them again
    // when it is put back.
    lamp->SetInWorld(false);
    EXPECT_FALSE(lamp->inWorld);
    EXPECT_EQ(tagGlow.position.x, -1000.0f);
    EXPECT_EQ(markerGlow.position.y, -1000.0f);
    // The glows are declared after the lamp and so die first; clearing the lists keeps the lamp
    // from reaching them when it is destroyed.
    lamp->attached.tagGlows.clear();
    lamp->attached.markerGlows.clear();

    std::unique_ptr<Item> barrel = Make(ItemType::Container);
    barrel->unopened = true;
    barrel->inWorld = true;
    barrel->collideable = true;
    barrel->AddToOccupancy(level);
    ASSERT_TRUE(barrel->footprintMarked);
    // Breaking ends collision and must also release the cells. Left marked, they would block the
    // way where nothing stands.
    barrel->Break(level);
    EXPECT_FALSE(barrel->collideable);
    EXPECT_FALSE(barrel->footprintMarked);
    EXPECT_FALSE(barrel->unopened);
    for (const auto& entry : level.occupancy)
        EXPECT_EQ(entry.second, 0);
}
} // namespace
