/*
 * Checks TipDatabase against tip files written on the spot with BlockTextWriter. The fixture
 * points the program directory at a temporary folder, Save puts TIPS/tips.dat there, and a test
 * then builds a TipDatabase from the relative name, so saving has to come before construction. The
 * answers are compared with the lines written, and DrawCounter shows how many random draws a tip
 * costs.
 */
#include "data/TipDatabase.h"

#include "DrawCounter.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

class TipDatabaseTest : public ::testing::Test
{
  protected:
    void SetUp() override { SetProgramDirectoryForTesting(dir.Path()); }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // A failed ASSERT in here leaves only Save, so the calling test still runs on to its own
    // checks.
    void Save(const formats::BlockTextWriter& writer)
    {
        ASSERT_TRUE(writer.Ok());
        ASSERT_TRUE(writer.Save(dir.Path() + "TIPS/tips.dat"));
    }

    TempFolder dir;
};
} // namespace

TEST_F(TipDatabaseTest, GeneralAndContextTips)
{
    // The texts hold a backslash followed by b or n, which loading turns into character 8 or a
    // line feed. Decoys stand between the good lines: lower-case keys, a TIP without text, an
    // unknown context and a TIP inside a block. Context names, unlike keys, match in either case.
    formats::BlockTextWriter writer;
    writer.Line("TIP", "Press \\bI\\b to open your pack.")
        .Line("tip", "lower case is no key")
        .Line("TIP", "Two lines\\nof advice", "ignored")
        .Raw("<TIP>")
        .Line("CONTEXT_TIP", "inventory", "Drag items\\nto equip them.")
        .Line("CONTEXT_TIP", "SHOPPING", "first shop text")
        .Line("CONTEXT_TIP", "INVENTROY", "misspelt, ignored")
        .Line("CONTEXT_TIP", "STASH")
        .Line("CONTEXT_TIP", "SHOPPING", "second shop text")
        .Line("CONTEXT_TIP", "Stash", "Your \\bstash\\b keeps items safe.")
        .Line("context_tip", "GEM", "lower-case key, ignored")
        .Open("TIP")
        .Line("TIP", "nested, not top level")
        .Close();
    Save(writer);

    // The backslash in this name has to reach the file that Save wrote with a slash.
    const TipDatabase tips("TIPS\\tips.dat");
    EXPECT_EQ((Texts{"Press \x08I\x08 to open your pack.", "Two lines\nof advice"}), tips.GeneralTips());
    EXPECT_EQ("Drag items\nto equip them.", tips.GetContextTip(TipContext::Inventory));
    // SHOPPING occurs twice, and the later line replaces the earlier.
    EXPECT_EQ("second shop text", tips.GetContextTip(TipContext::Shopping));
    EXPECT_EQ("Your \x08stash\x08 keeps items safe.", tips.GetContextTip(TipContext::Stash));
    for (int context = 0; context < kTipContextCount; ++context)
    {
        const auto c = static_cast<TipContext>(context);
        if (c != TipContext::Inventory && c != TipContext::Shopping && c != TipContext::Stash)
        {
            EXPECT_EQ("", tips.GetContextTip(c)) << context;
        }
    }
    // One past the last context gives an empty text too, not a read beyond the table.
    EXPECT_EQ("", tips.GetContextTip(static_cast<TipContext>(kTipContextCount)));
}

TEST_F(TipDatabaseTest, EveryContextNameReachesItsIndex)
{
    // The order must be that of TipContext, because the position is cast to the enum. Too many
    // names fail to compile, but too few leave null pointers at the end.
    const char* names[kTipContextCount] = {
        "INVENTORY", "PETINVENTORY", "IDENTIFY",   "INVENTORYFULL", "HEALTHLOW", "SHOPPING", "LEVELUP",
        "LEVELUP2",  "SPELL",        "WRITESPELL", "GAMBLE",        "WELCOME",   "FISH",     "GEM",
        "STATS",     "PETFLEE",      "STAMINA",    "PETFULL",       "STASH",
    };
    formats::BlockTextWriter writer;
    // Each text carries its index, so swapped names show up: STASH, at position 18, must return
    // "tip 18".
    for (int i = 0; i < kTipContextCount; ++i)
        writer.Line("CONTEXT_TIP", names[i], "tip " + std::to_string(i));
    Save(writer);
    const TipDatabase tips("TIPS/tips.dat");
    for (int i = 0; i < kTipContextCount; ++i)
        EXPECT_EQ("tip " + std::to_string(i), tips.GetContextTip(static_cast<TipContext>(i))) << names[i];
}

TEST_F(TipDatabaseTest, ResetShownClearsTheFlagsOnly)
{
    formats::BlockTextWriter writer;
    writer.Line("CONTEXT_TIP", "GEM", "Gems fit in sockets.");
    Save(writer);
    TipDatabase tips("TIPS/tips.dat");
    for (bool flag : tips.shown)
        EXPECT_FALSE(flag);
    // Setting every flag first exposes a reset that misses one.
    tips.shown.fill(true);
    tips.ResetShown();
    for (bool flag : tips.shown)
        EXPECT_FALSE(flag);
    EXPECT_EQ("Gems fit in sockets.", tips.GetContextTip(TipContext::Gem));
}

TEST_F(TipDatabaseTest, RandomTipDrawsOnlyWhenThereIsAChoice)
{
    {
        formats::BlockTextWriter writer;
        writer.Line("TIP", "only tip");
        Save(writer);
        const TipDatabase tips("TIPS/tips.dat");
        const DrawCounter counter(11u);
        EXPECT_EQ("only tip", tips.GetRandomTip());
        EXPECT_EQ(0, counter.DrawsSoFar());
    }
    {
        formats::BlockTextWriter writer;
        writer.Line("TIP", "one").Line("TIP", "two");
        Save(writer);
        const TipDatabase tips("TIPS/tips.dat");
        std::set<std::string> seen;
        // One draw shows one tip, so both can only turn up over several seeds.
        for (unsigned seed = 1; seed <= 20; ++seed)
        {
            const DrawCounter counter(seed);
            seen.insert(tips.GetRandomTip());
            EXPECT_EQ(1, counter.DrawsSoFar());
        }
        EXPECT_EQ((std::set<std::string>{"one", "two"}), seen);
    }
    {
        const TipDatabase none("TIPS/missing.dat");
        const DrawCounter counter(12u);
        EXPECT_EQ("", none.GetRandomTip());
        EXPECT_EQ(0, counter.DrawsSoFar());
        EXPECT_TRUE(none.GeneralTips().empty());
        EXPECT_EQ("", none.GetContextTip(TipContext::Welcome));
    }
}

TEST_F(TipDatabaseTest, UnsafeNamesCountAsMissing)
{
    formats::BlockTextWriter writer;
    writer.Line("TIP", "outside");
    // Save has a fixed target, so this file is written directly into the program directory. A name
    // like /outside.dat, merely appended to that directory, would find it and load a tip.
    ASSERT_TRUE(writer.Save(dir.Path() + "outside.dat"));
    for (const char* name : {"../outside.dat", "TIPS/../outside.dat", "/outside.dat", "C:outside.dat"})
    {
        SCOPED_TRACE(name);
        const TipDatabase tips(name);
        EXPECT_TRUE(tips.GeneralTips().empty());
    }
}
