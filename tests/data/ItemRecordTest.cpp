#include "data/ItemRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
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
    EXPECT_EQ(0, std::memcmp(&a.orientation, &b.orientation, sizeof(Matrix)));
    EXPECT_EQ(a.damageKinds, b.damageKinds);
    EXPECT_EQ(a.damageKindValues, b.damageKindValues);
    for (std::size_t list = 0; list < a.effects.size(); ++list)
    {
        ASSERT_EQ(a.effects[list].size(), b.effects[list].size());
        for (std::size_t i = 0; i < a.effects[list].size(); ++i)
        {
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
    ItemRecord assigned;
    assigned.name = "Old";
    assigned.effects[0].push_back(std::make_unique<ItemEffect>(1, true, 0, 5, 1.0f, 0.0f));
    assigned = *source;
    ExpectSame(*source, copy);
    ExpectSame(*source, assigned);

    source.reset();
    const ItemRecord expected = Chest();
    ExpectSame(expected, copy);
    ExpectSame(expected, assigned);
    EXPECT_EQ(3.0f, copy.contents[0].contents[0].effects[0][0]->value);
}
