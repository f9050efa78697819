/*
 * Exercises a reference-counted resource list that owns what is added to it. Add starts an entry
 * at a count of one, Share finds it by key and raises the count, and Release lowers it without
 * freeing anything. Purge later destroys the entries whose count is exactly zero, while Clear and
 * the list's destructor destroy whatever is left. An id of 0 stands for "no entry" throughout, and
 * each destroyed Thing writes its name to a shared log, so the tests can check the order.
 */
#include "app/CacheList.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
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
    // While this is set, the destructor gives back one reference to the entry named by held. That
    // list must therefore still be alive when this Thing is destroyed.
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
    // The caller hands the new Thing to a list, which deletes it. heldList and held keep their
    // defaults, so a plain Thing releases nothing.
    Thing* Make(const std::string& name) { return new Thing{name, &graveyard}; }
    // Belongs to the fixture and so outlives the lists inside the test bodies, whose remaining
    // Things still write here as they are destroyed.
    std::vector<std::string> graveyard;
};

TEST_F(CacheListTest, ReleasedEntryLivesUntilPurgeAndIsSharedAgain)
{
    CacheList<Thing> list;
    const ResourceId id = list.Add(Make("a"), "A");
    // Sharing hands back the existing id rather than a new one, so two releases are needed to
    // match the Add and the Share.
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
    // Takes the count from 0 to -1. Nothing stops it at zero, and the entry then survives the
    // purge because its count is no longer 0.
    list.Release(id);
    EXPECT_EQ(list.FindId(id)->count, -1);
    list.Purge();
    EXPECT_TRUE(graveyard.empty()) << "only a count of exactly 0 is purged";
    // A null resource is refused and makes no entry, so the size stays at 1.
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
    // From a b c d e, a goes and e takes its place, giving e b c d. The same place is looked at
    // again, so e goes and d moves in, giving d b c. Then b goes and c moves in, leaving d c.
    // Stepping on after a move would leave e behind.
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
    // The Add and the Share each hold one reference, so it takes two releases to bring the first
    // entry to zero and let the second answer for the key.
    list.Release(first);
    list.Release(first);
    list.Purge();
    EXPECT_EQ(list.Share("K"), second);
}

// Lookups go through an index; whatever the purges did to the order, they give the entry a walk in
// list order would find first, for plain and composite keys.
TEST_F(CacheListTest, LookupsAnswerAsAWalkInListOrderThroughPurges)
{
    CacheList<Thing> list;
    std::vector<ResourceId> ids;
    const char* keys[] = {"K", "X", "K", "Y", "K", "X", "Z"};
    for (size_t i = 0; i < std::size(keys); ++i)
        ids.push_back(list.Add(Make(std::to_string(i)), keys[i]));
    // A plain search used as the reference answer; it returns 0 for an absent key, to compare with
    // a null FindKey.
    auto walk = [&](const std::string& key) -> ResourceId
    {
        for (size_t i = 0; i < list.Size(); ++i)
            if (list.At(i).key == key)
                return list.At(i).id;
        return 0;
    };
    auto check = [&]
    {
        for (const char* key : {"K", "X", "Y", "Z", "none"})
        {
            SCOPED_TRACE(key);
            const auto* found = list.FindKey(key);
            EXPECT_EQ(found ? found->id : 0u, walk(key));
        }
        // Compares addresses, so an id lookup that still points to an entry's place before a purge
        // moved it would fail.
        for (size_t i = 0; i < list.Size(); ++i)
            EXPECT_EQ(list.FindId(list.At(i).id), &list.At(i));
    };
    check();
    list.Release(ids[0]); // the first K: the last entry (Z) moves into its place
    list.Release(ids[3]); // Y
    // Z moves into the first place and the second X into Y's, leaving Z X K X K. The next purge
    // removes the K in the middle and the last K takes its place.
    list.Purge();
    check();
    list.Release(ids[2]);
    list.Purge();
    check();
    EXPECT_EQ(list.FindId(ids[0]), nullptr);
    EXPECT_EQ(list.Share("K"), walk("K"));

    CacheList<Thing, std::array<std::string, 2>> pairs;
    const ResourceId a = pairs.Add(Make("a"), {"A", ""});
    const ResourceId ab = pairs.Add(Make("ab"), {"A", "B"});
    EXPECT_EQ(pairs.Share({"A", "B"}), ab);
    // The parts of a composite key are compared by position: {"A", ""} and {"", "A"} are different
    // keys even though their joined text is the same.
    EXPECT_EQ(pairs.Share({"A", ""}), a);
    EXPECT_EQ(pairs.Share({"", "A"}), 0u);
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
    // Destroying the model releases the mesh, whose count drops from 1 to 0 just in time for the
    // next line. In the opposite order the mesh would stay until another purge.
    models.Purge();
    meshes.Purge();
    EXPECT_EQ(graveyard, (std::vector<std::string>{"model", "mesh"}));

    meshes.Add(Make("kept"), "K");
    meshes.Add(Make("negative"), "N");
    meshes.Release(meshes.FindKey("N")->id);
    meshes.Release(meshes.FindKey("N")->id);
    // The two entries stand at 1 and -1, neither of which Purge would take, and both go. With the
    // model and mesh before them the log reaches four.
    meshes.Clear();
    EXPECT_EQ(meshes.Size(), 0u);
    EXPECT_EQ(graveyard.size(), 4u);
}

TEST_F(CacheListTest, CustomDestroyerIsUsedForEveryEntry)
{
    // Declared outside the inner block because the destroyer holds a reference to it and runs when
    // the list is destroyed at the block's closing brace.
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
