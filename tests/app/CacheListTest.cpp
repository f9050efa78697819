#include "app/CacheList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A resource that logs its own destruction, and may hold a reference in another list.
struct Thing
{
    std::string name;
    std::vector<std::string>* graveyard;
    CacheList<Thing>* heldList = nullptr;
    ResourceId held = 0;
    ~Thing()
    {
        graveyard->push_back(name);
        if (heldList)
            heldList->Release(held);
    }
};

class CacheListTest : public ::testing::Test
{
  protected:
    Thing* Make(const std::string& name) { return new Thing{name, &graveyard}; }
    std::vector<std::string> graveyard;
};

TEST_F(CacheListTest, ReleasedEntryLivesUntilPurgeAndIsSharedAgain)
{
    CacheList<Thing> list;
    const ResourceId id = list.Add(Make("a"), "A");
    EXPECT_EQ(list.Share("A"), id);
    EXPECT_EQ(list.FindId(id)->count, 2);
    list.Release(id);
    list.Release(id);
    EXPECT_EQ(list.FindId(id)->count, 0);
    EXPECT_TRUE(graveyard.empty()) << "a release never destroys";

    EXPECT_EQ(list.Share("A"), id) << "found again before the purge";
    list.Release(id);
    list.Purge();
    EXPECT_EQ(graveyard, std::vector<std::string>{"a"});
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_EQ(list.Share("A"), 0u);
}

TEST_F(CacheListTest, ReleaseOfUnknownIdsChangesNothingAndCountsMayGoNegative)
{
    CacheList<Thing> list;
    const ResourceId id = list.Add(Make("a"), "A");
    list.Release(0);
    list.Release(id + 1);
    EXPECT_EQ(list.FindId(id)->count, 1);
    list.Release(id);
    list.Release(id);
    EXPECT_EQ(list.FindId(id)->count, -1);
    list.Purge();
    EXPECT_TRUE(graveyard.empty()) << "only a count of exactly 0 is purged";
    EXPECT_EQ(list.Add(nullptr, "B"), 0u);
    EXPECT_EQ(list.Size(), 1u);
}

TEST_F(CacheListTest, PurgeMovesTheLastEntryIntoEachFreedPlace)
{
    CacheList<Thing> list;
    std::vector<ResourceId> ids;
    for (const char* name : {"a", "b", "c", "d", "e"})
        ids.push_back(list.Add(Make(name), name));
    list.Release(ids[0]); // a
    list.Release(ids[4]); // e: moved into a's place, then purged there too
    list.Release(ids[1]); // b
    list.Purge();
    EXPECT_EQ(graveyard, (std::vector<std::string>{"a", "e", "b"}));
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.At(0).key, "d");
    EXPECT_EQ(list.At(1).key, "c");
}

TEST_F(CacheListTest, DuplicateKeysShareTheFirstInListOrder)
{
    CacheList<Thing> list;
    const ResourceId first = list.Add(Make("first"), "K");
    const ResourceId second = list.Add(Make("second"), "K");
    ASSERT_NE(first, second);
    EXPECT_EQ(list.Share("K"), first);
    list.Release(first);
    list.Release(first);
    list.Purge();
    EXPECT_EQ(list.Share("K"), second);
}

// Purging a list that holds references into a later list frees both in one pass when the later list is
// purged after it; clearing drops everything whatever the counts.
TEST_F(CacheListTest, DestroyedResourcesGiveTheirReferencesBack)
{
    CacheList<Thing> models;
    CacheList<Thing> meshes;
    const ResourceId mesh = meshes.Add(Make("mesh"), "M");
    Thing* model = Make("model");
    model->heldList = &meshes;
    model->held = mesh;
    models.Release(models.Add(model, "X"));
    models.Purge();
    meshes.Purge();
    EXPECT_EQ(graveyard, (std::vector<std::string>{"model", "mesh"}));

    meshes.Add(Make("kept"), "K");
    meshes.Add(Make("negative"), "N");
    meshes.Release(meshes.FindKey("N")->id);
    meshes.Release(meshes.FindKey("N")->id);
    meshes.Clear();
    EXPECT_EQ(meshes.Size(), 0u);
    EXPECT_EQ(graveyard.size(), 4u);
}

TEST_F(CacheListTest, CustomDestroyerIsUsedForEveryEntry)
{
    int freed = 0;
    {
        CacheList<int> list(
            [&](int* value)
            {
                ++freed;
                delete value;
            });
        list.Add(new int(1), "one");
        list.Add(new int(2), "two");
    }
    EXPECT_EQ(freed, 2);
}

} // namespace
