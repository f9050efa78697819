/*
 * Checks that an item record, a tree of effects and nested contents, copies deeply, comes back
 * from its bytes unchanged and is refused when damaged. Chest supplies the sample and ExpectSame
 * walks two trees side by side, while Bytes and Read form the round trip. The refusal tests enter
 * from elsewhere: they fill a SavedItem, write it with the tools' writer and hand the bytes to the
 * same Read. Short names and an effect's elapsed time are not stored, so comparisons after reading
 * must allow for them.
 */
#include "data/ItemRecord.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "data/ItemRecordFile.h"
#include "tools/formats/SaveGameFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace
{
// Nests three deep, chest, sword and gem, with an effect in each of the chest's lists, so that a
// copy or a read that stops early is noticed.
ItemRecord Chest()
{
    ItemRecord r;
    r.slot = 23;
    r.equipped = 1;
    r.name = "Chest";
    r.shortName = "Chest";
    r.fullName = "Old Chest";
    r.usesLeft = 3;
    r.unique = 1;
    r.artifact = 1;
    r.trap = 2;
    r.identified = 1;
    r.activated = 1;
    r.interactive = 1;
    r.unopened = 1;
    r.destructible = 1;
    r.sockets = 2;
    r.value = 140;
    r.armor = 7;
    r.grade = 2;
    r.position = {1.0f, 2.0f, 3.0f};
    r.orientation = MatrixRotationY(0.5f);
    r.damageKinds = {4, 6};
    r.damageKindValues = {10, 12};
    r.effects[0].push_back(std::make_unique<ItemEffect>(5, true, 0, -1000, 8.0f, 1.5f));
    r.effects[1].push_back(std::make_unique<ItemEffect>(8, false, 1, 30, -2.0f, 0.0f));
    ItemRecord gem;
    gem.name = "Ruby";
    gem.effects[0].push_back(std::make_unique<ItemEffect>(0, true, 0, -1000, 3.0f, 0.0f));
    ItemRecord sword;
    sword.name = "Sword";
    sword.contents.push_back(std::move(gem));
    r.contents.push_back(std::move(sword));
    return r;
}

// Compares two trees item by item, calling itself for the contents. shortName is compared too,
// although Write does not store it, so a record read back needs a counterpart with the expected
// short names set first.
void ExpectSame(const ItemRecord& a, const ItemRecord& b)
{
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_EQ(a.equipped, b.equipped);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.shortName, b.shortName);
    EXPECT_EQ(a.fullName, b.fullName);
    EXPECT_EQ(a.usesLeft, b.usesLeft);
    EXPECT_EQ(a.unique, b.unique);
    EXPECT_EQ(a.artifact, b.artifact);
    EXPECT_EQ(a.trap, b.trap);
    EXPECT_EQ(a.identified, b.identified);
    EXPECT_EQ(a.activated, b.activated);
    EXPECT_EQ(a.interactive, b.interactive);
    EXPECT_EQ(a.unopened, b.unopened);
    EXPECT_EQ(a.destructible, b.destructible);
    EXPECT_EQ(a.sockets, b.sockets);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.armor, b.armor);
    EXPECT_EQ(a.grade, b.grade);
    EXPECT_EQ(a.position, b.position);
    // Compares bytes and not values, so that 0.0 and -0.0 count as different.
    EXPECT_EQ(0, std::memcmp(&a.orientation, &b.orientation, sizeof(Matrix)));
    EXPECT_EQ(a.damageKinds, b.damageKinds);
    EXPECT_EQ(a.damageKindValues, b.damageKindValues);
    for (std::size_t list = 0; list < a.effects.size(); ++list)
    {
        ASSERT_EQ(a.effects[list].size(), b.effects[list].size());
        for (std::size_t i = 0; i < a.effects[list].size(); ++i)
        {
            // Equal effects must be separate objects. This is the proof of a deep copy, and
            // comparing a record that has effects with itself would fail.
            EXPECT_NE(a.effects[list][i].get(), b.effects[list][i].get());
            EXPECT_EQ(a.effects[list][i]->type, b.effects[list][i]->type);
            EXPECT_EQ(a.effects[list][i]->value, b.effects[list][i]->value);
            EXPECT_EQ(a.effects[list][i]->duration, b.effects[list][i]->duration);
            EXPECT_EQ(a.effects[list][i]->valueWeight, b.effects[list][i]->valueWeight);
        }
    }
    ASSERT_EQ(a.contents.size(), b.contents.size());
    for (std::size_t i = 0; i < a.contents.size(); ++i)
        ExpectSame(a.contents[i], b.contents[i]);
}
} // namespace

// A copy owns its effects and contents, nested to any depth: it outlives its source unchanged.
TEST(ItemRecordTest, CopiesAreDeepAndOutliveTheirSource)
{
    auto source = std::make_unique<ItemRecord>(Chest());
    const ItemRecord copy(*source);
    // Starts with a name and an effect of its own, so that assignment must replace and not append;
    // a leftover would make the first list 2 long instead of 1.
    ItemRecord assigned;
    assigned.name = "Old";
    assigned.effects[0].push_back(std::make_unique<ItemEffect>(1, true, 0, 5, 1.0f, 0.0f));
    assigned = *source;
    ExpectSame(*source, copy);
    ExpectSame(*source, assigned);

    // With the source gone, a copy that shared its effects would read freed memory, so the
    // comparison is with a newly built chest.
    source.reset();
    const ItemRecord expected = Chest();
    ExpectSame(expected, copy);
    ExpectSame(expected, assigned);
    EXPECT_EQ(3.0f, copy.contents[0].contents[0].effects[0][0]->value);
}

namespace
{
std::vector<uint8_t> Bytes(const ItemRecord& record)
{
    ByteWriter out;
    record.Write(out);
    return out.Take();
}

// A record read back from bytes, and whether the reader took it and all of it.
struct ReadBack
{
    ItemRecord record;
    bool ok = false;
};
// Needs both a successful Read and no bytes left over. When ok is false, record may hold whatever
// was read up to then.
ReadBack Read(const std::vector<uint8_t>& bytes)
{
    ReadBack back;
    ByteReader in(bytes);
    back.ok = back.record.Read(in) && in.Remaining() == 0;
    return back;
}

// depth counts the box itself, so Nested(1) is a box alone and Nested(3) put into an item makes 4
// levels.
formats::SavedItem Nested(int depth)
{
    formats::SavedItem item;
    item.name = "Box";
    if (depth > 1)
        item.contents.push_back(Nested(depth - 1));
    return item;
}
} // namespace

TEST(ItemRecordTest, EmptyRecordsHaveTheirSmallestStoredSize)
{
    // Ties the two size constants to what is really written: a field added to the format must
    // change them as well.
    ByteWriter effect;
    WriteEffectEntry(effect, ItemEffect(0, true, 0, 0, 0.0f, 0.0f));
    EXPECT_EQ(kEffectEntryBytes, effect.Size());
    EXPECT_EQ(kItemRecordBytes, Bytes(ItemRecord()).size());
    // An empty string is its count alone.
    ItemRecord named;
    named.fullName = "x";
    EXPECT_EQ(kItemRecordBytes + 1, Bytes(named).size());
}

// Everything stored comes back exactly, floats bit for bit, and the bytes written again are the same.
TEST(ItemRecordTest, WriteReadWriteKeepsEveryStoredBit)
{
    ItemRecord chest = Chest();
    // -0.0 equals 0.0, and a denormal is easily flushed to 0 in arithmetic, so the position is
    // compared again by its bytes further down.
    chest.position = {-0.0f, std::numeric_limits<float>::denorm_min(), -kFarthestPlace};
    chest.orientation.m[3][1] = -1.5e-30f;
    // Giving most fields their own number makes a swapped pair visible. elapsed is set too,
    // although it is not stored, to show that it comes back as 0.
    ItemEffect& effect = *chest.effects[0][0];
    effect.name = "Might";
    effect.message = "You feel strong";
    effect.exclusive = true;
    effect.damageType = 6;
    effect.chanceOfSuccess = 55;
    effect.chanceBonus = -3;
    effect.chanceBonusPercent = 12;
    effect.durationBonus = 7;
    effect.durationBonusPercent = -8;
    effect.valueBonus = 0.25f;
    effect.valueBonusPercent = 1.5f;
    effect.value2 = -0.0f;
    effect.value2Bonus = 9.0f;
    effect.value2BonusPercent = 10.0f;
    effect.value3 = 11.0f;
    effect.value3Bonus = 12.0f;
    effect.value3BonusPercent = 13.0f;
    effect.elapsed = 4.0f;

    const std::vector<uint8_t> bytes = Bytes(chest);
    const ReadBack back = Read(bytes);
    ASSERT_TRUE(back.ok);
    // Covers what ExpectSame leaves out, such as the effect's bonuses: a stored field lost in
    // reading would change the second set of bytes.
    EXPECT_EQ(bytes, Bytes(back.record));
    // Grade 2 gives Exceptional; the nested items have grade 0, so their short names are the plain
    // names.
    ItemRecord expected(chest);
    expected.shortName = "\bExceptional \bChest";
    expected.contents[0].shortName = "Sword";
    expected.contents[0].contents[0].shortName = "Ruby";
    ExpectSame(expected, back.record);
    EXPECT_EQ(0, std::memcmp(&chest.position, &back.record.position, sizeof(Vec3)));

    const ItemEffect& read = *back.record.effects[0][0];
    EXPECT_EQ("Might", read.name);
    EXPECT_EQ("You feel strong", read.message);
    EXPECT_TRUE(read.exclusive && read.positive);
    EXPECT_EQ(6, read.damageType);
    EXPECT_EQ(55, read.chanceOfSuccess);
    EXPECT_EQ(-3, read.chanceBonus);
    EXPECT_EQ(12, read.chanceBonusPercent);
    EXPECT_EQ(7, read.durationBonus);
    EXPECT_EQ(-8, read.durationBonusPercent);
    EXPECT_EQ(1.5f, read.valueBonusPercent);
    EXPECT_TRUE(std::signbit(read.value2));
    EXPECT_EQ(13.0f, read.value3BonusPercent);
    EXPECT_EQ(1.5f, read.valueWeight);
    // What is not stored starts as a new effect has it.
    EXPECT_EQ(0.0f, read.elapsed);
    EXPECT_EQ(nullptr, read.source);
    EXPECT_EQ(nullptr, read.sourceSpell);
    EXPECT_TRUE(read.visualEffects.empty());
    // A usage effect of a damage type never set keeps the constructor's MAGIC.
    EXPECT_EQ(DamageTypes::kMagic, back.record.effects[1][0]->damageType);
}

// The short name is never stored: it is the name at grade 0, else the highlighted grade word and the name.
TEST(ItemRecordTest, ReadRebuildsTheShortNameFromTheGrade)
{
    struct Case
    {
        int32_t grade;
        const char* shortName;
    };
    const Case cases[] = {{0, "Sword"}, {1, "\bSuperior \bSword"}, {3, "\bFlawless \bSword"}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.grade);
        ItemRecord sword;
        sword.name = "Sword";
        // A wrong value on purpose: were it stored, it would come back.
        sword.shortName = "whatever it was";
        sword.grade = test.grade;
        const ReadBack back = Read(Bytes(sword));
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(test.shortName, back.record.shortName);
    }
}

// A save is outside input: one bad value anywhere in a record refuses the record.
TEST(ItemRecordTest, ReadRefusesADamagedRecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // A default effect that the rows put into a list and then change in one field, so a refusal
    // has a single cause.
    formats::SavedEffect plain;
    struct Case
    {
        const char* what;
        std::function<void(formats::SavedItem&)> change;
        bool accepted;
    };
    // Many limits are tried from both sides, such as type 72 against 73. The item itself counts:
    // 4095 contents make 4096 items, and Nested(3) inside it is 4 deep. Trap is not a plain range,
    // since 4 passes and 3 does not.
    const Case cases[] = {
        {"as written", [](formats::SavedItem&) {}, true},
        {"effect type 72", [&](formats::SavedItem& i) { i.passive = {plain}, i.passive[0].type = 72; }, true},
        {"effect type 73", [&](formats::SavedItem& i) { i.passive = {plain}, i.passive[0].type = 73; },
         false},
        {"effect type -1", [&](formats::SavedItem& i) { i.usage = {plain}, i.usage[0].type = -1; }, false},
        {"activation 7", [&](formats::SavedItem& i) { i.passive = {plain}, i.passive[0].activation = 7; },
         false},
        {"effect damage type 8",
         [&](formats::SavedItem& i) { i.passive = {plain}, i.passive[0].damageType = 8; }, false},
        {"effect value NaN",
         [&](formats::SavedItem& i) { i.passive = {plain}, i.passive[0].values[4] = nan; }, false},
        {"effect weight infinite",
         [&](formats::SavedItem& i) { i.passive = {plain}, i.passive[0].weight = infinity; }, false},
        {"damage kind 7",
         [](formats::SavedItem& i) {
             i.damageKinds = {{7, 1}};
         },
         true},
        {"damage kind 8",
         [](formats::SavedItem& i) {
             i.damageKinds = {{8, 1}};
         },
         false},
        {"grade 4", [](formats::SavedItem& i) { i.grade = 4; }, false},
        {"grade -1", [](formats::SavedItem& i) { i.grade = -1; }, false},
        {"position NaN", [&](formats::SavedItem& i) { i.position.y = nan; }, false},
        {"orientation infinite", [&](formats::SavedItem& i) { i.orientation[9] = -infinity; }, false},
        {"position at the farthest place held",
         [](formats::SavedItem& i) { i.position.x = -kFarthestHeldPlace; }, true},
        {"position beyond it", [](formats::SavedItem& i) { i.position.z = 4.0001e6f; }, false},
        {"orientation carrying the farthest place held",
         [](formats::SavedItem& i) { i.orientation[12] = kFarthestHeldPlace; }, true},
        {"orientation grown past any place", [](formats::SavedItem& i) { i.orientation[0] = 3e38f; }, false},
        {"the heirloom's slot", [](formats::SavedItem& i) { i.slot = -1; }, true},
        {"slot -2", [](formats::SavedItem& i) { i.slot = -2; }, false},
        {"the largest backpack's last slot", [](formats::SavedItem& i) { i.slot = 126; }, true},
        {"past it", [](formats::SavedItem& i) { i.slot = 127; }, false},
        {"11 sockets", [](formats::SavedItem& i) { i.sockets = 11; }, true},
        {"12 sockets", [](formats::SavedItem& i) { i.sockets = 12; }, false},
        {"sockets -1", [](formats::SavedItem& i) { i.sockets = -1; }, false},
        {"a cursed sword's trap", [](formats::SavedItem& i) { i.trap = 4; }, true},
        {"trap 3", [](formats::SavedItem& i) { i.trap = 3; }, false},
        {"nested 4 deep", [](formats::SavedItem& i) { i.contents = {Nested(3)}; }, true},
        {"nested 5 deep", [](formats::SavedItem& i) { i.contents = {Nested(4)}; }, false},
        {"4096 items", [](formats::SavedItem& i) { i.contents.assign(4095, formats::SavedItem()); }, true},
        {"4097 items", [](formats::SavedItem& i) { i.contents.assign(4096, formats::SavedItem()); }, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        formats::SavedItem item;
        item.name = "Chest";
        test.change(item);
        // The bytes come from the tools' writer and not from ItemRecord::Write, so damaged values
        // can be put in through plain fields. The first row shows that this writer's undamaged
        // form is accepted, which gives the refusals their meaning.
        EXPECT_EQ(test.accepted, Read(formats::RecordBytes(item, formats::WriteSavedItem)).ok);
    }

    // Counts and strings longer than what is left: 0 name "Chest" | 7 full name | 9 ... | 121 damage pairs.
    const std::vector<uint8_t> good = formats::RecordBytes(Nested(2), formats::WriteSavedItem);
    // The patched record is a box in a box. The outer name takes 2 + 3 bytes, and 4-byte counts,
    // low byte first, lie at 119, 123 and 131; lengthen the name and those offsets grow with it.
    struct Patch
    {
        const char* what;
        std::size_t offset;
        std::vector<uint8_t> bytes;
    };
    const Patch patches[] = {
        {"name longer than the record", 0, {0xFF, 0xFF}},
        {"damage pairs 0x7FFFFFFF", 119, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"passive effects -1", 123, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"contents 2", 131, {0x02, 0x00, 0x00, 0x00}},
    };
    for (const Patch& patch : patches)
    {
        SCOPED_TRACE(patch.what);
        std::vector<uint8_t> bytes = good;
        // Overwrites in place, so the length stays right and the count alone is false. Contents
        // goes from 1 to 2, and the second item is not there.
        std::copy(patch.bytes.begin(), patch.bytes.end(), bytes.begin() + patch.offset);
        EXPECT_FALSE(Read(bytes).ok);
    }
    for (std::size_t size = 0; size < good.size(); ++size)
    {
        // Read itself has to fail for every cut length from 0 up; the helper's check for leftover
        // bytes plays no part here.
        ByteReader in(good.data(), size);
        ItemRecord record;
        EXPECT_FALSE(record.Read(in)) << size;
    }
}
