/*
 * Exercises how an item is built from a template, how it owns other items, and how its state goes
 * out to a save record and comes back. Most tests build a template, turn it into an item through
 * recording doubles, then read back fields, the box, the orientation or what the fake model was
 * told to play. Record tests run in a fixed order: FillRecord on a live item, a lookup of the
 * template by the record's name, MakeItem, then ApplyRecord on the new item. A second fixture
 * swaps the recording models for a sample cache over a fake sound library, so that loading and
 * releasing sounds can be counted.
 */
#include "data/Item.h"

#include "app/RefManager.h"
#include "app/SoundEmitterList.h"
#include "data/Attack.h"
#include "data/ItemDatabase.h"
#include "data/SoundSet.h"
#include "engine/effects/GlowManager.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"
#include "support/WidgetFixture.h"
#include "tests/data/ItemDoubles.h"
#include "tests/data/RecordingServices.h"
#include "tests/support/FakeSoundLibrary.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using formats::BlockTextWriter;

namespace
{
// Tolerance for matrix entries that come out of rotations, where floating-point rounding keeps an
// exact 0 or 1 from being guaranteed.
constexpr float kNear = 1e-5f;

// Items made here see only the recording model factory. Tests that need a device or sounds set up
// their own services.
class ItemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Reseeding before each test keeps its random draws independent of which tests ran
        // earlier.
        GameSrand(1);
        // The database is opened by a relative name, so this directory must be the one
        // LoadDatabase saves into.
        SetProgramDirectoryForTesting(dir.Path());
    }
    // The setting outlives the fixture object, so it is replaced here, before dir is destroyed
    // with its members.
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // A chest, a ring, a sword and a gem, as the save loader finds them.
    std::unique_ptr<ItemDatabase> LoadDatabase()
    {
        BlockTextWriter w;
        w.Open("ITEM").Line("TYPE", "CHESTSMALL").Line("NAME", "Small Chest").Line("VALUE", 5).Close();
        w.Open("ITEM").Line("TYPE", "RING").Line("NAME", "Copper Ring").Line("VALUE", 150).Close();
        w.Open("ITEM")
            .Line("TYPE", "SWORD")
            .Line("NAME", "Short Sword")
            .Line("VALUE", 100)
            .Line("DAMAGE", 3, 7);
        // This block opens while the sword's ITEM is still open, so its Close ends only the effect
        // and the next Close ends the item. The passive STRENGTH of 2 is what the record tests
        // later find in effect list 0.
        w.Open("EFFECT").Line("TYPE", "STRENGTH").Line("ACTIVATION", "PASSIVE").Line("VALUE", 2).Close();
        w.Close();
        w.Open("ITEM").Line("TYPE", "GEM").Line("NAME", "Rough Garnet").Line("VALUE", 120).Close();
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed save is
        // reported and the load still runs.
        EXPECT_TRUE(w.Save(dir.Path() + "ITEMS/items.dat"));
        return std::make_unique<ItemDatabase>("ITEMS\\items.dat");
    }

    // This member hides the free function of the same name inside the tests, so the call needs the
    // leading colons, as do tests that pass other services.
    std::unique_ptr<Item> MakeItem(const ItemTemplate& source) const { return ::MakeItem(services, source); }

    TempFolder dir;
    RecordingModelFactory models;
    // Holds a pointer to models, not a copy, so specs a test adds later are still seen, provided
    // they are added before the item is made.
    const GameServices services = [this]
    {
        GameServices s;
        s.itemModels = &models;
        return s;
    }();
};

// Scale of an orientation: the length of its first row.
float ScaleOf(const Matrix& m)
{
    // Rotation keeps a row's length, so with a uniform scale the first row is enough and the
    // item's yaw does not affect the result.
    return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
}
} // namespace

TEST_F(ItemTest, PlainConstructorDefaults)
{
    const Item item(services);
    EXPECT_TRUE(item.takeable && item.shadow && item.fliesWhenDropped);
    EXPECT_FALSE(item.collideable || item.identified || item.interactive || item.unique);
    EXPECT_EQ(16.0f, item.activateRadius);
    EXPECT_EQ(6.0f, item.attackRadius);
    EXPECT_EQ(8.0f, item.strikeRadius);
    EXPECT_EQ(255, item.soundVolume);
    EXPECT_EQ(1, item.iconWidth);
    EXPECT_EQ(1, item.iconHeight);
    EXPECT_EQ(1, item.magicLevel);
    EXPECT_EQ(2, item.speed);
    EXPECT_EQ(kUnlimitedUses, item.uses);
    EXPECT_EQ(kUnlimitedUses, item.usesLeft);
    // The factor is checked as a range because its exact value is not part of the contract.
    EXPECT_GE(item.gambleFactor, 0.05f);
    EXPECT_LE(item.gambleFactor, 0.9f);
    EXPECT_EQ(1.0f, item.tint.x);
}

TEST_F(ItemTest, RemovingContentMovesTheLastIntoItsPlace)
{
    Item chest(services);
    // The chest owns its contents through unique pointers, so these raw pointers stay valid when
    // the vector grows or is reordered.
    Item* first = chest.AddGoldContent(1);
    chest.AddGoldContent(2);
    Item* third = chest.AddGoldContent(3);
    // With contents 1, 2, 3, taking out the first moves 3 into slot 0 and leaves 3, 2. The order
    // of contents is therefore not kept by a removal. The caller receives ownership, which also
    // keeps first alive for the second call below.
    const std::unique_ptr<Item> removed = chest.RemoveContent(first);
    EXPECT_EQ(first, removed.get());
    ASSERT_EQ(2u, chest.contents.size());
    EXPECT_EQ(third, chest.contents[0].get());
    // An item the chest no longer holds is not found, and the result is null rather than an error.
    EXPECT_EQ(nullptr, chest.RemoveContent(first));
}

TEST_F(ItemTest, DestroyingASocketedSwordDestroysItsGems)
{
    // The glow manager owns glows; an item ends the ones it follows when it goes, so they show what went.
    Glow swordGlow, gemGlow;
    // The glows are declared before the sword and only pointed to, so they are still there to be
    // read once the sword is gone.
    auto sword = std::make_unique<Item>(services);
    sword->attached.tagGlows.push_back({&swordGlow, 0});
    auto gem = std::make_unique<Item>(services);
    gem->attached.markerGlows.push_back({&gemGlow, {}, 0});
    // Ownership of the gem passes to the sword, so the single reset below has to reach both glows.
    sword->AddContent(std::move(gem));
    sword.reset();
    EXPECT_TRUE(swordGlow.ended);
    EXPECT_TRUE(gemGlow.ended);
}

TEST_F(ItemTest, SpillingHandsEveryContentToTheLevelInOrder)
{
    Item chest(services);
    chest.position = {4, 0, 5};
    chest.AddGoldContent(10);
    chest.AddGoldContent(20);
    RecordingLevel level;
    chest.SpillContents(level);
    EXPECT_TRUE(chest.contents.empty());
    ASSERT_EQ(2u, level.items.size());
    // 10 before 20 shows that spilling walks the contents from the front, unlike the swap done by
    // a single removal.
    EXPECT_EQ(10u, level.items[0]->value);
    EXPECT_EQ(20u, level.items[1]->value);
    // The second item is handed over at the chest's own x, so spilling itself does not spread the
    // items along that axis.
    EXPECT_EQ(4.0f, level.itemPositions[1].x);
}

TEST_F(ItemTest, RecordKeepsEveryFieldInOrder)
{
    const auto db = LoadDatabase();
    auto sword = MakeItem(*db->FindByName("Short Sword"));
    sword->fullName = "Strong Short Sword";
    sword->usesLeft = 3;
    sword->grade = 2;
    sword->sockets = 1;
    sword->armor = 4;
    sword->trap = 2;
    sword->activated = true;
    sword->position = {1, 2, 3};
    sword->AddKindBonus(DamageTypes::kFire, 6);
    // Activation picks the list: this usage effect lands in effects[1], while the template's
    // passive one is in effects[0].
    sword->AddEffectOwned(std::make_unique<ItemEffect>(EffectTypes::kIdentify, true, Activations::kUsage,
                                                       kDurationInstant, 1.0f, 0.0f));
    sword->AddGoldContent(9);

    ItemRecord r;
    // The slot and the equipped flag are supplied by the caller; the item does not know where it
    // is kept.
    sword->FillRecord(r, 12, 1);
    EXPECT_EQ(12, r.slot);
    EXPECT_EQ(1, r.equipped);
    EXPECT_EQ("Short Sword", r.name);
    // Setting grade directly does not rebuild the names, so the short name is still the plain one
    // although the grade is 2.
    EXPECT_EQ("Short Sword", r.shortName);
    EXPECT_EQ("Strong Short Sword", r.fullName);
    EXPECT_EQ(3, r.usesLeft);
    EXPECT_EQ(0, r.unique);
    EXPECT_EQ(2, r.trap);
    EXPECT_EQ(1, r.identified);
    EXPECT_EQ(1, r.activated);
    EXPECT_EQ(1, r.sockets);
    EXPECT_EQ(100, r.value);
    EXPECT_EQ(4, r.armor);
    EXPECT_EQ(2, r.grade);
    EXPECT_EQ(2.0f, r.position.y);
    EXPECT_EQ(std::vector<int32_t>{DamageTypes::kFire}, r.damageKinds);
    EXPECT_EQ(std::vector<int32_t>{6}, r.damageKindValues);
    ASSERT_EQ(1u, r.effects[0].size());
    EXPECT_EQ(2.0f, r.effects[0][0]->value);
    ASSERT_EQ(1u, r.effects[1].size());
    // Compared with the number instead of the constant, so a change to the value of kIdentify
    // fails here.
    EXPECT_EQ(61, r.effects[1][0]->type);
    ASSERT_EQ(1u, r.contents.size());
    EXPECT_EQ("Gold", r.contents[0].name);
    EXPECT_EQ(9, r.contents[0].value);
    // Contents are numbered on their own: the gold gets slot 0, not the 12 given for the sword.
    EXPECT_EQ(0, r.contents[0].slot);
}

TEST_F(ItemTest, ChestWithGoldAndRingRoundTrips)
{
    const auto db = LoadDatabase();
    auto chest = MakeItem(*db->FindByName("Small Chest"));
    chest->AddGoldContent(57);
    // The returned pointer is a view only; the chest already owns the ring.
    Item* ring = chest->AddTemplateContent(*db->FindByName("Copper Ring"));
    ring->AddEffectOwned(Passive(EffectTypes::kStrength, 7, 0.3f));
    ring->AddEffectOwned(Passive(EffectTypes::kPercentHp, 12, 0.5f));
    // The full name is derived from the effects present, so it has to be built after both have
    // been added.
    ring->BuildName();
    // An ordinary item made from a template starts out identified, so finding false after loading
    // proves that the flag came from the record.
    ring->identified = false;
    ASSERT_EQ("Mighty Copper Ring of the Jaguar", ring->fullName);
    chest->unopened = false;
    chest->SetTrap(1);

    ItemRecord record;
    chest->FillRecord(record, 0, 0);
    ASSERT_EQ(2u, record.contents.size());

    // Loading takes two steps: the template gives the item its model and base values, then the
    // record is laid over it. A record alone is not enough to make an item.
    auto loaded = MakeItem(*db->FindByName(record.name));
    ASSERT_TRUE(loaded->ApplyRecord(record, *db));
    EXPECT_FALSE(loaded->unopened);
    EXPECT_EQ(1, loaded->trap);
    ASSERT_EQ(2u, loaded->contents.size());
    const Item& gold = *loaded->contents[0];
    EXPECT_EQ("Gold", gold.name);
    EXPECT_EQ(57u, gold.value);
    EXPECT_EQ("57 gold", gold.fullName);
    const Item& ringBack = *loaded->contents[1];
    EXPECT_EQ("Mighty Copper Ring of the Jaguar", ringBack.fullName);
    EXPECT_FALSE(ringBack.identified);
    ASSERT_EQ(2, ringBack.GetEffectCount(0));
    EXPECT_EQ(7.0f, ringBack.GetEffect(0, 0)->value);
    EXPECT_EQ(0.5f, ringBack.GetEffect(0, 1)->valueWeight);
    // The result is 9 and not 18, so the levels of several effects are not added together.
    EXPECT_EQ(9, ringBack.magicLevel); // 12 / 50 x 40 and 7 / 30 x 40, both truncated to 9
}

TEST_F(ItemTest, RestoringTakesTheTemplatesEffectsAndValueNotTheRecords)
{
    const auto db = LoadDatabase();
    auto sword = MakeItem(*db->FindByName("Short Sword"));
    ItemRecord record;
    sword->FillRecord(record, 0, 0);
    // The record is altered in four ways: a value that must be ignored, an effect list that must
    // win even though it is empty, a grade that must reach the name, and a content with no
    // template.
    record.value = 99999;
    record.effects[0].clear();
    record.grade = 1;
    record.contents.emplace_back();
    record.contents.back().name = "No Such Thing";

    auto loaded = MakeItem(*db->FindByName(record.name));
    ASSERT_TRUE(loaded->ApplyRecord(record, *db));
    EXPECT_EQ(100u, loaded->value);
    EXPECT_EQ(0, loaded->GetEffectCount(0)); // the template's STRENGTH went with ClearEffects
    // Applying a grade rebuilds the short name, so the prefix appears although the record's own
    // short name lacks it.
    EXPECT_EQ("\bSuperior \bShort Sword", loaded->shortName);
    // An unknown content is skipped without failing the rest: ApplyRecord has already returned
    // true.
    EXPECT_TRUE(loaded->contents.empty());
}

TEST_F(ItemTest, RecordNestedPastTheLimitIsRefusedWhole)
{
    const auto db = LoadDatabase();
    // Four levels (a chest in a chest in a chest in a chest) load; a fifth is refused.
    for (const int depth : {4, 5})
    {
        SCOPED_TRACE(depth);
        ItemRecord record;
        record.name = "Small Chest";
        ItemRecord* innermost = &record;
        // The outer record counts as the first level, so the loop starts at 1 and a depth of 4
        // adds three nested chests. Each step appends to an empty vector of the newest record, so
        // the pointers to outer records are not disturbed.
        for (int i = 1; i < depth; ++i)
        {
            innermost->contents.emplace_back();
            innermost = &innermost->contents.back();
            innermost->name = "Small Chest";
        }
        // A marker that differs from the template's name. If a refused record had been partly
        // applied, it would show up on the chest.
        record.fullName = "kept?";
        auto chest = MakeItem(*db->FindByName("Small Chest"));
        const bool applied = chest->ApplyRecord(record, *db);
        EXPECT_EQ(depth <= kMaxRecordDepth, applied);
        EXPECT_EQ(applied ? "kept?" : "Small Chest", chest->fullName);
        // Counts direct contents only, hence 1 and not 3 at depth 4.
        EXPECT_EQ(applied ? 1u : 0u, chest->contents.size());
    }
}

TEST_F(ItemTest, RecordOfTooManyItemsIsRefused)
{
    const auto db = LoadDatabase();
    ItemRecord record;
    record.name = "Small Chest";
    // Together with the chest itself this makes kMaxRecordItems + 1 records.
    record.contents.resize(kMaxRecordItems);
    for (ItemRecord& inner : record.contents)
        inner.name = "Gold";
    auto chest = MakeItem(*db->FindByName("Small Chest"));
    EXPECT_FALSE(chest->ApplyRecord(record, *db));
    EXPECT_TRUE(chest->contents.empty());
}

TEST_F(ItemTest, RecordWithOutOfTableValuesLoadsSafely)
{
    const auto db = LoadDatabase();
    ItemRecord record;
    record.name = "Short Sword";
    // A grade outside the table falls back to 0, and a negative socket count is raised to 0.
    record.grade = 77;
    record.sockets = -3;
    // Kinds and values are matched by position: ice gets 4, 99 would get 5 but is no known kind,
    // and fire has no value left. Only ice survives.
    record.damageKinds = {DamageTypes::kIce, 99, DamageTypes::kFire};
    record.damageKindValues = {4, 5};
    // Type 500 is dropped while the valid effect after it is still loaded, so one bad entry does
    // not end the list.
    record.effects[0].push_back(Passive(500, 3));
    record.effects[0].push_back(Passive(EffectTypes::kStrength, 3));
    auto sword = MakeItem(*db->FindByName("Short Sword"));
    ASSERT_TRUE(sword->ApplyRecord(record, *db));
    EXPECT_EQ(0, sword->grade);
    EXPECT_EQ(0, sword->sockets);
    EXPECT_EQ(std::vector<int32_t>{DamageTypes::kIce}, sword->damageKinds);
    ASSERT_EQ(1, sword->GetEffectCount(0));
    EXPECT_EQ(EffectTypes::kStrength, sword->GetEffect(0, 0)->type);
}

TEST_F(ItemTest, RestoringAnOpenedChestPlaysOpenedAndDimsIt)
{
    const auto db = LoadDatabase();
    // The spec must be in place before the item is made, as that is when the model is created.
    models.specs["ITEMS/Small Chest.mdl"] = ModelSpec{{"IDLE", "OPEN", "OPENED"}};
    ItemRecord record;
    record.name = "Small Chest";
    record.activated = 1;
    record.destructible = 1;
    // Built by hand because the chest in the database file has no light, and the test needs one
    // that can go out.
    auto source = MakeTemplate("Small Chest", ItemType::ChestSmall, 5);
    source->hasLight = true;
    auto chest = MakeItem(*source);
    // Forced on so that the false seen after ApplyRecord can only come from restoring the opened
    // state.
    chest->collideable = true;
    ASSERT_TRUE(chest->lightOn);
    ASSERT_TRUE(chest->ApplyRecord(record, *db));
    EXPECT_FALSE(chest->collideable);
    EXPECT_TRUE(chest->openFinished);
    // Only the last animation counts here, since creating the item may already have started an
    // idle one.
    EXPECT_EQ("OPENED", ModelOf(chest->model)->played.back().name);
    EXPECT_TRUE(ModelOf(chest->model)->played.back().loop);
    EXPECT_FALSE(chest->lightOn); // unopened is clear in the record
}

TEST_F(ItemTest, IconCellsAndSockets)
{
    struct Case
    {
        int width, height, sockets;
        int cellsWide, cellsHigh, socketsGot;
    };
    // A 48 x 96 icon is one cell by two, so SOCKETS 4 gives 2; an empty icon still takes a cell; no icon
    // is wider than the backpack's ten columns or taller than a merchant's eleven rows.
    const Case cases[] = {{48, 96, 4, 1, 2, 2},
                          {96, 144, 1, 2, 3, 1},
                          {49, 48, 3, 2, 1, 1},
                          {0, 0, 2, 1, 1, 1},
                          {-48, 0, 0, 1, 1, 0},
                          {48, 48, -2, 1, 1, 0},
                          {2147483647, 2147483600, 99, 10, 11, 11},
                          {480, 528, 20, 10, 11, 11},
                          {481, 529, 0, 10, 11, 0}};
    WidgetFixture f;
    // The fixture's services are const, so a copy is given the device that icon images are made
    // with.
    GameServices drawing = services;
    drawing.device = f.device;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto source = MakeTemplate("Buckler", ItemType::Shield, 70);
        source->SetIcon("ITEMS/buckler.png", "ITEMS/buckler_a.png");
        // The template's icon size is in pixels, while the item's fields of the same name are in
        // backpack cells.
        source->iconWidth = c.width;
        source->iconHeight = c.height;
        source->sockets = c.sockets;
        const auto item = ::MakeItem(drawing, *source);
        // The cell count is the pixel size divided by 48, rounded up and then held to its limits:
        // 49 gives 2, and 481 gives 11, cut to 10. For the largest int, adding 47 before dividing
        // would overflow, so the rounding must avoid that.
        EXPECT_EQ(c.cellsWide, item->iconWidth);
        EXPECT_EQ(c.cellsHigh, item->iconHeight);
        // Sockets are limited by the icon's height in cells, not by its area: 49 x 48 is two cells
        // by one, and 3 sockets become 1.
        EXPECT_EQ(c.socketsGot, item->sockets);
        // The icon image has the icon's pixel size, its top-left corner at the top-left of the 1024 x 768
        // screen, and the whole picture.
        ASSERT_TRUE(item->icon);
        // The image keeps the unclamped pixel size, even where the cell count was cut or raised.
        EXPECT_EQ(static_cast<float>(c.width), item->icon->GetWidth());
        EXPECT_EQ(static_cast<float>(c.height), item->icon->GetHeight());
        EXPECT_EQ(kAnchorTopLeft, item->icon->GetAnchor());
        EXPECT_EQ(FromId<Material>(item->iconMaterial), item->icon->material);
        // The origin is the middle of the screen with y pointing up, so the top-left corner is at
        // -1024 / 2 and 768 / 2.
        EXPECT_EQ(-512.0f, item->icon->GetTranslation().m[3][0]);
        EXPECT_EQ(384.0f, item->icon->GetTranslation().m[3][1]);
        const std::vector<WidgetVertex> quad = VerticesOf(item->icon->GetVertexBuffer());
        // Vertices 0 and 2 are opposite corners, so their texture coordinates are enough to show
        // that the whole picture is used.
        ASSERT_EQ(4u, quad.size());
        EXPECT_EQ(0.0f, quad[0].u);
        EXPECT_EQ(0.0f, quad[0].v);
        EXPECT_EQ(1.0f, quad[2].u);
        EXPECT_EQ(1.0f, quad[2].v);
    }
    // No ICON, no icon image.
    EXPECT_FALSE(::MakeItem(drawing, *MakeTemplate("Club", ItemType::Club, 5))->icon);
}

TEST_F(ItemTest, WeaponsAndShieldsLieOnTheirSideCrossbowsDoNot)
{
    struct Case
    {
        ItemType type;
        bool tilted;
    };
    const Case cases[] = {{ItemType::Sword, true},     {ItemType::Staff, true},   {ItemType::Shield, true},
                          {ItemType::Crossbow, false}, {ItemType::Helmet, false}, {ItemType::Potion, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        const auto item = MakeItem(*MakeTemplate("Thing", c.type, 1));
        // The model's up axis ends up level when the item lies on its side; the yaw never tips it.
        EXPECT_NEAR(c.tilted ? 0.0f : 1.0f, item->orientation.m[1][1], kNear);
        // The yaw decides how a level axis is split between x and z, so only the combined length
        // of the two can be checked.
        EXPECT_NEAR(c.tilted ? 1.0f : 0.0f, std::hypot(item->orientation.m[1][0], item->orientation.m[1][2]),
                    kNear);
    }
}

TEST_F(ItemTest, FixturesFaceAheadAndScaleVariesWithinTheTemplatesRange)
{
    auto shrine = MakeTemplate("Shrine", ItemType::Shrine, 1);
    const auto fixture = MakeItem(*shrine);
    // A first entry of 1 means no yaw and no scaling, as any turn about the up axis would make it
    // smaller.
    EXPECT_NEAR(1.0f, fixture->orientation.m[0][0], kNear);
    EXPECT_TRUE(fixture->interactive);

    auto barrel = MakeTemplate("Barrel", ItemType::Container, 1);
    barrel->scaleVariation = 0.5f;
    // Each item gets its own scale, so a number of them are made to test both ends: with a
    // variation of 0.5 the scale may run from 1 to 1.5 but never below 1.
    for (int i = 0; i < 20; ++i)
    {
        const float scale = ScaleOf(MakeItem(*barrel)->orientation);
        EXPECT_GE(scale, 1.0f - kNear);
        EXPECT_LE(scale, 1.5f + kNear);
    }
    EXPECT_TRUE(MakeItem(*barrel)->unopened);
}

TEST_F(ItemTest, GoldIsScaledByItsAmount)
{
    // The expected scales follow 0.5 + 0.004 x amount, capped at 1.5: 100 gives 0.9, 250 just
    // reaches 1.5, and 1000 would give 4.5 but stays at 1.5.
    struct Case
    {
        int32_t amount;
        float scale;
    };
    const Case cases[] = {{1, 0.504f}, {100, 0.9f}, {250, 1.5f}, {1000, 1.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amount);
        const auto gold = Item::CreateGold(services, c.amount);
        EXPECT_NEAR(c.scale, ScaleOf(gold->orientation), 1e-4f);
        EXPECT_EQ(static_cast<uint32_t>(c.amount), gold->value);
        EXPECT_EQ(std::to_string(c.amount) + " gold", gold->fullName);
        EXPECT_EQ("Gold", gold->name);
        EXPECT_FALSE(gold->collideable || gold->shadow || gold->fliesWhenDropped);
        EXPECT_TRUE(gold->identified && gold->takeable);
        EXPECT_EQ(static_cast<int32_t>(ItemCategory::Gold), gold->category);
        ASSERT_TRUE(gold->model);
        EXPECT_EQ("ITEMS/gold.mdl", ModelOf(gold->model)->path);
        // The pile's box is the model's, not enlarged.
        EXPECT_EQ(-1.0f, gold->box->localMinimum.x);
    }
}

TEST_F(ItemTest, GoldBelowNothingIsAnEmptyPile)
{
    // The value is unsigned, so a negative amount has to be raised to 0 before it is stored; -57
    // would otherwise wrap to 4294967239.
    const auto gold = Item::CreateGold(services, -57);
    EXPECT_EQ(0u, gold->value);
    EXPECT_EQ("0 gold", gold->fullName);
    EXPECT_NEAR(0.5f, ScaleOf(gold->orientation), 1e-4f);
}

TEST_F(ItemTest, PortalIsAModelLessMarker)
{
    const auto portal = Item::CreatePortal(services, "Town Portal", {10, 0, 20}, {-1, 0, -1}, {1, 3, 1},
                                           static_cast<int32_t>(ItemType::TownPortal));
    EXPECT_FALSE(portal->model);
    EXPECT_TRUE(portal->interactive && portal->identified);
    EXPECT_FALSE(portal->takeable || portal->collideable);
    EXPECT_EQ("Town Portal", portal->fullName);
    // The box is given relative to the portal and moved to its position at creation: 10 - 1 is 9
    // in x, and 20 + 1 is 21 in z. No separate update call is needed.
    EXPECT_EQ(9.0f, portal->box->worldMinimum.x);
    EXPECT_EQ(21.0f, portal->box->worldMaximum.z);
    EXPECT_EQ(20.0f, portal->worldMatrix.m[3][2]);
}

TEST_F(ItemTest, VariantFollowsTheNamePrefix)
{
    // The prefix counts only as a whole word, so "Elitesword" stays at variant 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"Short Sword", 0}, {"Elite Short Sword", 1}, {"Legendary Short Sword", 2}, {"Elitesword", 0}};
    for (const auto& [name, variant] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(variant, MakeItem(*MakeTemplate(name, ItemType::Sword, 1))->variant);
    }
}

TEST_F(ItemTest, UniqueTemplatesKeepTheirIdentifiedFlag)
{
    auto plain = MakeTemplate("Club", ItemType::Club, 1);
    EXPECT_TRUE(MakeItem(*plain)->identified);
    auto unique = MakeTemplate("Grim Club", ItemType::Club, 1);
    unique->unique = true;
    // An ordinary item is identified at once, but a unique one takes the template's flag, which is
    // still false at this point.
    EXPECT_FALSE(MakeItem(*unique)->identified);
    unique->identified = true;
    EXPECT_TRUE(MakeItem(*unique)->identified);
    auto artifact = MakeTemplate("Old Club", ItemType::Club, 1);
    artifact->artifact = true;
    const auto item = MakeItem(*artifact);
    // The template's unique flag was not set: being an artifact makes the item unique, and so
    // unidentified as well.
    EXPECT_TRUE(item->unique && item->artifact && !item->identified);
}

TEST_F(ItemTest, ModelAnimationsAndBox)
{
    models.specs["ITEMS/Chest.mdl"] =
        ModelSpec{{"OPEN", "IDLE", "idle_2", "Idler", "CLOSE", "IDL"}, {-3, -1, -0.5f}, {0.5f, 3, 4}, false};
    const auto chest = MakeItem(*MakeTemplate("Chest", ItemType::ChestLarge, 1));
    const RecordingItemModel& model = *ModelOf(chest->model);
    ASSERT_EQ(1u, model.played.size());
    EXPECT_EQ("IDLE", model.played[0].name);
    EXPECT_TRUE(model.played[0].loop);
    EXPECT_EQ(1.0f, model.played[0].speed);
    // Idle animations are matched by the prefix "idle" in either case: indices 1, 2 and 3 qualify,
    // while "IDL" at 5 is too short.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), chest->idleAnimations);
    EXPECT_TRUE(chest->hasOpenAnimation && chest->hasCloseAnimation);
    // x and z doubled, then grown to hold (-2, 0, -2) and (2, 2, 2).
    EXPECT_EQ(-6.0f, chest->box->localMinimum.x);
    EXPECT_EQ(-1.0f, chest->box->localMinimum.y);
    // -0.5 doubled is only -1, so the minimum extent takes over and gives -2. On the other side 4
    // doubled is 8 and stands.
    EXPECT_EQ(-2.0f, chest->box->localMinimum.z);
    EXPECT_EQ(2.0f, chest->box->localMaximum.x);
    EXPECT_EQ(3.0f, chest->box->localMaximum.y);
    EXPECT_EQ(8.0f, chest->box->localMaximum.z);
    // A model without a static mesh and no collision mesh collides with nothing.
    EXPECT_FALSE(chest->collideable);
}

TEST_F(ItemTest, CollisionMeshGivesTheBoxAndKeepsItCollideable)
{
    models.specs["ITEMS/rack_col.mdl"] = ModelSpec{{}, {-1, 0, -1}, {1, 5, 1}, true};
    auto rack = MakeTemplate("Rack", ItemType::WeaponRack, 1);
    rack->collisionModel = "ITEMS/rack_col.mdl";
    // Made larger than the collision mesh and without a static mesh, so both the box and the flag
    // reveal which model was used.
    models.specs["ITEMS/Rack.mdl"] = ModelSpec{{}, {-9, 0, -9}, {9, 9, 9}, false};
    const auto item = MakeItem(*rack);
    // The height of 5 comes from the collision mesh, not 9 from the visible one. Its x of 1 is
    // doubled to 2 as for other boxes, and y is left alone.
    EXPECT_EQ(5.0f, item->box->localMaximum.y);
    EXPECT_EQ(2.0f, item->box->localMaximum.x);
    EXPECT_TRUE(item->collideable);
}

TEST_F(ItemTest, MissingModelLeavesAWorkingItem)
{
    models.missing["ITEMS/Ghost.mdl"] = true;
    const auto item = MakeItem(*MakeTemplate("Ghost", ItemType::Sword, 1));
    EXPECT_FALSE(item->model);
    EXPECT_FALSE(item->collideable);
    // With no model to measure, the box is left at the minimum extent that other items are grown
    // to hold.
    EXPECT_EQ(-2.0f, item->box->localMinimum.x);
    EXPECT_EQ(2.0f, item->box->localMaximum.y);
}

TEST_F(ItemTest, AttacksFollowTheTypeTable)
{
    // A hand with no attack of its own is named "NONE" but still has an attack object, so callers
    // can read both hands for any of these types, even a ring.
    struct Case
    {
        ItemType type;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {ItemType::Sword, "LEFTSLASH", "RIGHTSLASH"},         {ItemType::Hammer, "LEFTSLASH", "RIGHTSLASH"},
        {ItemType::Spear, "LEFTSTAB", "RIGHTSTAB"},           {ItemType::Bow, "BOW", "NONE"},
        {ItemType::Polearm, "LEFTPIKESTAB", "RIGHTPIKESTAB"}, {ItemType::Staff, "NONE", "RIGHTPIKESTAB"},
        {ItemType::Crossbow, "NONE", "RIGHTCROSSBOW"},        {ItemType::Ring, "NONE", "NONE"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.left);
        auto source = MakeTemplate("Weapon", c.type, 1);
        source->damageMin = 2;
        source->damageMax = 9;
        source->speed = 4;
        source->toHitBonus = 3;
        source->attackRadius = 5;
        const auto item = MakeItem(*source);
        EXPECT_EQ(c.left, item->leftAttack->animationName);
        EXPECT_EQ(c.right, item->rightAttack->animationName);
        // Damage, range and speed are filled in regardless of the animation, so these checks hold
        // for "NONE" as well.
        EXPECT_TRUE(item->leftAttack->armed);
        EXPECT_EQ(9, item->rightAttack->damageMax);
        EXPECT_EQ(3, item->rightAttack->toHitBonus);
        EXPECT_EQ(5.0f, item->leftAttack->attackRadius);
        EXPECT_EQ(1.2f, item->leftAttack->speedFactor);
    }
}

TEST_F(ItemTest, TemplateEffectsMergeAndSetTheMagicLevel)
{
    auto source = MakeTemplate("Ring", ItemType::Ring, 1);
    // Two passive effects of one type become a single effect with the sum, 6 + 9 = 15. The ice
    // bonuses below merge the same way to 5, but in the damage lists instead of the effect lists.
    source->effects.push_back(Passive(EffectTypes::kStrength, 6));
    source->effects.push_back(Passive(EffectTypes::kStrength, 9));
    source->AddDamageBonus(DamageTypes::kIce, 3);
    source->AddDamageBonus(DamageTypes::kIce, 2);
    const auto ring = MakeItem(*source);
    ASSERT_EQ(1, ring->GetEffectCount(0));
    EXPECT_EQ(15.0f, ring->GetEffect(0, 0)->value);
    EXPECT_TRUE(ring->templateMagic);
    EXPECT_EQ(20, ring->magicLevel); // 15 / 30 x 40
    EXPECT_EQ(std::vector<int32_t>{5}, ring->damageKindValues);
    EXPECT_FALSE(MakeItem(*MakeTemplate("Plain", ItemType::Ring, 1))->templateMagic);
}

TEST_F(ItemTest, TrapsLoadTheirSounds)
{
    Item chest(services);
    // This fixture supplies neither a cache nor a sound player; the kind is stored all the same
    // and no sound list is made.
    chest.SetTrap(3);
    EXPECT_EQ(3, chest.trap);
    EXPECT_FALSE(chest.trapSounds);
    chest.SetTrap(0);
    EXPECT_EQ(0, chest.trap);
}

namespace
{
// Items with a real cache over the fake sound library, so loaded samples can be counted.
class ItemSoundTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameSrand(1);
        ASSERT_TRUE(fake.Init(44100, 16, 0));
        std::filesystem::create_directories(folder.Path() + "SOUNDS/FX");
        // No poison sounds are among these files, which the trap test relies on.
        for (const char* name : {"SOUNDS/FX/explode1.wav", "SOUNDS/FX/explode2.wav", "SOUNDS/FX/explode3.wav",
                                 "SOUNDS/FX/cursedsword.wav", "SOUNDS/take.wav", "SOUNDS/swing1.wav",
                                 "SOUNDS/swing2.wav", "SOUNDS/open.wav", "SOUNDS/close.wav"})
            ASSERT_TRUE(WriteWavFile(folder.Path() + name, 22050, 1, 20));
    }

    // Returns -1 for a sample the cache does not know, which keeps it apart from one that is
    // cached with no users left.
    int References(ResourceId sample)
    {
        const auto* entry = cache.Samples().FindId(sample);
        return entry ? entry->count : -1;
    }

    // The order of these members matters. The cache needs folder's path when it is built, and
    // destruction runs backwards, so the player goes before the cache and the cache before the
    // library it loads through.
    FakeSoundLibrary fake;
    ScopedSoundLibrary useFake{fake};
    TempFolder folder;
    RefManager cache{nullptr, nullptr, folder.Path()};
    SoundEmitterList player{&cache};
    const GameServices services = [this]
    {
        GameServices s;
        s.cache = &cache;
        s.soundEmitters = &player;
        return s;
    }();
};
} // namespace

TEST_F(ItemSoundTest, TrapKindsAppendTheirSounds)
{
    Item chest(services);
    chest.SetTrap(3);
    EXPECT_EQ(3, chest.trap);
    EXPECT_FALSE(chest.trapSounds);
    chest.SetTrap(TrapKinds::kExplosion);
    ASSERT_TRUE(chest.trapSounds);
    // The sound list is created by the first kind that has sounds, with the three explosion
    // samples in group 0.
    EXPECT_EQ(3u, chest.trapSounds->Samples(0).size());
    chest.SetTrap(TrapKinds::kCursedSword);
    // Changing the kind appends to the list and does not replace it: 3 + 1 = 4.
    EXPECT_EQ(4u, chest.trapSounds->Samples(0).size());
    chest.SetTrap(TrapKinds::kPoison); // the poison sounds are not there: nothing is added
    EXPECT_EQ(TrapKinds::kPoison, chest.trap);
    EXPECT_EQ(4u, chest.trapSounds->Samples(0).size());
}

TEST(ItemSampleContentTest, EveryTrapSoundsWithTheSampleContent)
{
    FakeSoundLibrary fake;
    ScopedSoundLibrary useFake{fake};
    ASSERT_TRUE(fake.Init(44100, 16, 0));
    TempFolder folder;
    content::ContentTree tree(folder.Path());
    // The files must be written before a trap is set, because SetTrap is what loads them.
    content::BuildSoundContent(tree);
    ASSERT_TRUE(tree.Ok());
    RefManager cache{nullptr, nullptr, folder.Path()};
    SoundEmitterList player{&cache};
    GameServices services;
    services.cache = &cache;
    services.soundEmitters = &player;
    for (const auto& [kind, sounds] :
         {std::pair{TrapKinds::kExplosion, 3u}, std::pair{TrapKinds::kPoison, 2u},
          std::pair{TrapKinds::kCursedSword, 1u}})
    {
        SCOPED_TRACE(kind);
        // A new chest for each kind, as sounds would otherwise pile up from one kind to the next.
        Item chest(services);
        chest.SetTrap(kind);
        ASSERT_TRUE(chest.trapSounds);
        EXPECT_EQ(sounds, chest.trapSounds->Samples(0).size());
    }
}

TEST_F(ItemSoundTest, TemplateSoundsLoadAndAreGivenBack)
{
    auto source = MakeTemplate("Door", ItemType::Shrine, 1);
    source->takeSound = "SOUNDS/take.wav";
    // This file does not exist. The item must still be made, with 0 as the sample's id.
    source->useSound = "SOUNDS/missing.wav";
    source->AddAttackSound("SOUNDS/swing1.wav");
    source->AddAttackSound("SOUNDS/swing2.wav");
    source->AddActivateSound("SOUNDS/open.wav");
    source->AddDeactivateSound("SOUNDS/close.wav");
    auto item = Item::CreateFromTemplate(services, *source);
    EXPECT_EQ(2u, item->attackSounds->Samples(0).size());
    // Activation and deactivation sounds share one list, in groups 0 and 1.
    EXPECT_EQ(1u, item->activationSounds->Samples(0).size());
    EXPECT_EQ(1u, item->activationSounds->Samples(1).size());
    EXPECT_EQ(0u, item->useSample);
    // Copied out because the item is destroyed before the count is read again.
    const ResourceId take = item->takeSample;
    ASSERT_NE(0u, take);
    EXPECT_EQ(1, References(take));
    item.reset();
    // 0 and not -1: the item gave back its reference, but the sample itself is still in the cache.
    EXPECT_EQ(0, References(take));
}
