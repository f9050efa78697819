/*
 * Takes one quest with nearly every part filled in and checks that it survives copying, assignment
 * and a round trip through its stored bytes, then that reading refuses values out of range. Army
 * builds the quest and ExpectArmy checks it against the same literal values, so the two have to be
 * changed together. Bytes turns a quest into its stored form, which the reading tests hand to a
 * ByteReader over a buffer they keep alive. Army must itself stay within the limits that Read
 * enforces, because the refusal cases start from it and alter it.
 */
#include "characters/Quest.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "data/ItemRecord.h"
#include "world/level/Difficulty.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Gives every string its own text and each of the three rewards its own number, so a copy or a
// read that mixes up two of them shows in ExpectArmy. The flags are all set, which a newly made
// quest would not show for objectiveMet.
Quest Army()
{
    Quest q;
    q.depth = 7;
    q.kind = 5;
    q.giverName = "Mira";
    q.targetName = "Gorth the Vile";
    q.targetTemplate = "Orc";
    q.secondTargetName = "Goblin";
    q.title = "Mira's Quest";
    q.required = {1, 5, 1};
    q.progress = {1, 3, 0};
    q.rewardGold = 500;
    q.rewardExperience = 1200;
    q.rewardFame = 40;
    q.offerText = "offer";
    q.objectiveText = "objective";
    q.rewardText = "reward";
    q.reminderText = "reminder";
    q.targetPlaced = true;
    q.objectiveMet = true;
    q.completionAnnounced = true;
    q.rewardItem = std::make_unique<ItemRecord>();
    q.rewardItem->name = "Ring";
    // The effect hangs one level below the item record, so a copy that duplicates the record but
    // shares its effects can be told from a deep one.
    q.rewardItem->effects[0].push_back(std::make_unique<ItemEffect>(2, true, 0, -1000, 4.0f, 0.0f));
    q.requiredItem = std::make_unique<ItemRecord>();
    q.requiredItem->name = "Banner";
    return q;
}

// A failed ASSERT in here leaves only this helper, not the test that called it. The asserts stand
// before each use of an item pointer or an effect index, so a missing item is reported instead of
// being dereferenced.
void ExpectArmy(const Quest& q)
{
    EXPECT_EQ(7u, q.depth);
    EXPECT_EQ(5u, q.kind);
    EXPECT_EQ("Mira", q.giverName);
    EXPECT_EQ("Gorth the Vile", q.targetName);
    EXPECT_EQ("Orc", q.targetTemplate);
    EXPECT_EQ("Goblin", q.secondTargetName);
    EXPECT_EQ("Mira's Quest", q.title);
    // The outer parentheses keep the commas of the array type and its values from being taken as
    // separate macro arguments.
    EXPECT_EQ((std::array<uint32_t, 3>{1, 5, 1}), q.required);
    EXPECT_EQ((std::array<uint32_t, 3>{1, 3, 0}), q.progress);
    EXPECT_EQ(500, q.rewardGold);
    EXPECT_EQ(1200, q.rewardExperience);
    EXPECT_EQ(40, q.rewardFame);
    EXPECT_EQ("offer", q.offerText);
    EXPECT_EQ("objective", q.objectiveText);
    EXPECT_EQ("reward", q.rewardText);
    EXPECT_EQ("reminder", q.reminderText);
    EXPECT_TRUE(q.targetPlaced && q.objectiveMet && q.completionAnnounced);
    ASSERT_NE(nullptr, q.rewardItem);
    EXPECT_EQ("Ring", q.rewardItem->name);
    ASSERT_EQ(1u, q.rewardItem->effects[0].size());
    EXPECT_EQ(4.0f, q.rewardItem->effects[0][0]->value);
    ASSERT_NE(nullptr, q.requiredItem);
    EXPECT_EQ("Banner", q.requiredItem->name);
}
} // namespace

TEST(QuestTest, ANewQuestHoldsNothing)
{
    const Quest q;
    EXPECT_TRUE(q.giverName.empty() && q.title.empty() && q.reminderText.empty());
    EXPECT_EQ(nullptr, q.rewardItem);
    EXPECT_EQ(nullptr, q.requiredItem);
    EXPECT_FALSE(q.objectiveMet);
}

// A carried quest is a copy of the generator's: it keeps everything, item records included, when the
// source goes.
TEST(QuestTest, CopiesAreDeep)
{
    // The source lives on the heap so that it can be destroyed before the copies are examined. A
    // copy that still pointed into it would be reading freed memory by then.
    auto source = std::make_unique<Quest>(Army());
    const Quest copy(*source);
    Quest assigned;
    // Assignment has to replace a record the quest already owns, not just fill a null pointer.
    assigned.rewardItem = std::make_unique<ItemRecord>();
    assigned = *source;
    EXPECT_NE(source->rewardItem.get(), copy.rewardItem.get());
    EXPECT_NE(source->rewardItem->effects[0][0].get(), copy.rewardItem->effects[0][0].get());
    source.reset();
    ExpectArmy(copy);
    ExpectArmy(assigned);

    // The other half of copying: a quest without items must yield null pointers, neither following
    // them nor making empty records.
    Quest plain;
    plain.title = "plain";
    const Quest plainCopy(plain);
    EXPECT_EQ(nullptr, plainCopy.rewardItem);
    EXPECT_EQ(nullptr, plainCopy.requiredItem);
    EXPECT_EQ("plain", plainCopy.title);
}

namespace
{
// Stores a quest in a writer of its own and hands the bytes to the caller, so each call starts
// from an empty buffer.
std::vector<uint8_t> Bytes(const Quest& quest)
{
    ByteWriter out;
    quest.Write(out);
    return out.Take();
}
} // namespace

TEST(QuestTest, TheStoredFormKeepsEverything)
{
    const std::vector<uint8_t> empty = Bytes(Quest());
    // The size is asserted first because the two indexes below rely on it.
    ASSERT_EQ(kQuestRecordBytes, empty.size());
    // Neither a required nor a reward item: two presence bytes of 0 end it.
    EXPECT_EQ(0, empty[65]);
    EXPECT_EQ(0, empty[66]);

    const std::vector<uint8_t> bytes = Bytes(Army());
    Quest back;
    ByteReader in(bytes);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(0u, in.Remaining());
    ExpectArmy(back);
    // Writing the quest again also compares stored values that ExpectArmy does not look at, such
    // as the duration of the reward's effect.
    EXPECT_EQ(bytes, Bytes(back));

    // Tries every shorter length, from 0 bytes up to one less than the whole, so the data runs out
    // at each possible place once. Each try reads into a new quest, so nothing is carried over
    // from the failed read before it.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        ByteReader cut(bytes.data(), size);
        Quest quest;
        EXPECT_FALSE(quest.Read(cut)) << size;
    }
}

// A string stored empty leaves what the quest held; the item records are always replaced.
TEST(QuestTest, ReadKeepsAStringStoredEmpty)
{
    // The stored quest and the one read into differ in opposite ways. The empty title leaves "Old
    // title" standing, the missing reward item removes the one already there, and the nameless
    // required item gives way to "Banner".
    Quest stored = Army();
    stored.title.clear();
    stored.rewardItem.reset();
    Quest quest;
    quest.title = "Old title";
    quest.rewardItem = std::make_unique<ItemRecord>();
    quest.requiredItem = std::make_unique<ItemRecord>();
    const std::vector<uint8_t> bytes = Bytes(stored);
    ByteReader in(bytes);
    ASSERT_TRUE(quest.Read(in));
    EXPECT_EQ("Old title", quest.title);
    EXPECT_EQ("Gorth the Vile", quest.targetName);
    EXPECT_EQ(nullptr, quest.rewardItem);
    ASSERT_NE(nullptr, quest.requiredItem);
    EXPECT_EQ("Banner", quest.requiredItem->name);
}

// A quest holds what the generator gives: a kind of its table, a depth a quest can lie at, counts and
// rewards no larger than it draws. The master quest at the deepest quest depth pays the most.
TEST(QuestTest, ReadRefusesWhatTheGeneratorNeverGives)
{
    // Being constexpr, this value can be used inside the lambdas below without a capture. They
    // must stay captureless, or they would no longer convert to the plain function pointer in
    // Case.
    constexpr int32_t kMostReward = kMasterQuestRewardFactor * kMostQuestGoldPerLevel *
                                    (kDeepestDepth + static_cast<int32_t>(kQuestDepthReach));
    // The change is applied to a fresh Army quest, so what it sets is the only possible cause of a
    // refusal.
    struct Case
    {
        const char* what;
        void (*change)(Quest&);
        bool accepted;
    };
    // Most limits come in pairs, the last value accepted and the first one refused: kind 6 and 7,
    // or the follower limit and one more. The count 0xFFFFFFFF would turn into -1 in a signed
    // comparison and slip under an upper limit, so it shows that the check is unsigned.
    const Case cases[] = {
        {"as made", [](Quest&) {}, true},
        {"the master quest", [](Quest& q) { q.kind = 6; }, true},
        {"kind 7", [](Quest& q) { q.kind = 7; }, false},
        {"the deepest quest depth", [](Quest& q) { q.depth = kDeepestDepth + kQuestDepthReach; }, true},
        {"a depth past it", [](Quest& q) { q.depth = kDeepestDepth + kQuestDepthReach + 1; }, false},
        {"ten kills", [](Quest& q) { q.required[0] = kMostQuestKills; }, true},
        {"four billion kills", [](Quest& q) { q.required[0] = 0xFFFFFFFFu; }, false},
        {"nine followers", [](Quest& q) { q.required[1] = kMostQuestFollowers; }, true},
        {"ten followers", [](Quest& q) { q.required[1] = kMostQuestFollowers + 1; }, false},
        {"two items", [](Quest& q) { q.required[2] = 2; }, false},
        {"the largest reward",
         [](Quest& q) { q.rewardGold = q.rewardExperience = q.rewardFame = kMostReward; }, true},
        {"gold past it", [](Quest& q) { q.rewardGold = kMostReward + 1; }, false},
        {"experience below 0", [](Quest& q) { q.rewardExperience = -1; }, false},
        {"fame INT_MAX", [](Quest& q) { q.rewardFame = INT32_MAX; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Quest stored = Army();
        c.change(stored);
        // The altered quest is written out just as it is, so the verdict compared below is that of
        // Read alone.
        const std::vector<uint8_t> bytes = Bytes(stored);
        ByteReader in(bytes);
        Quest quest;
        EXPECT_EQ(c.accepted, quest.Read(in));
    }
}
