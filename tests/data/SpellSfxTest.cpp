/*
 * Checks how one SFX line of a data file becomes a SpellSfx. Each line is written as text, read
 * back into a block and passed to ReadSfxLine, whose fields are compared with a table of cases. A
 * second test covers lines too short to hold a model, which give null and a note in the log.
 */
#include "data/SpellSfx.h"
#include "data/KeyLines.h"

#include "DataFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using formats::BlockTextWriter;

namespace
{
TEST(SpellSfxTest, LinesOfSixToEightValues)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> values;
        // Upper limit on the values the reader looks at. With 7, an eighth value of 1 is ignored
        // and extendsDuration stays false.
        std::size_t valuesRead;
        // Given as a number, not an enum name, so renumbering the motions makes these cases fail.
        int32_t motion;
        // Only a value of exactly 1 sets a flag. A 2 reads as false, and so does a value the line
        // leaves out.
        bool lasting, exclusive, extendsDuration;
    };
    const Case cases[] = {
        {"six values",
         {"BEAM", "2.5", "1", "3", "0.25", "SPELLS\\EFFECTS\\BOLT\\bolt.mdl"},
         8,
         4,
         true,
         false,
         false},
        {"lasting 2 is not lasting",
         {"BEAM", "2.5", "2", "3", "0.25", "bolt.mdl"},
         8,
         4,
         false,
         false,
         false},
        {"seven values", {"FOLLOWTARGET", "2.5", "1", "3", "0.25", "bolt.mdl", "1"}, 8, 6, true, true, false},
        {"eight values",
         {"STATIONARY", "2.5", "0", "3", "0.25", "bolt.mdl", "1", "1"},
         8,
         2,
         false,
         true,
         true},
        {"eighth value 2",
         {"STATIONARY", "2.5", "0", "3", "0.25", "bolt.mdl", "0", "2"},
         8,
         2,
         false,
         false,
         false},
        {"the monster file never reads the eighth",
         {"STATIONARY", "2.5", "0", "3", "0.25", "bolt.mdl", "1", "1"},
         7,
         2,
         false,
         true,
         false},
        {"motion in small letters", {"beam", "2.5", "1", "3", "0.25", "bolt.mdl"}, 8, 4, true, false, false},
        {"mixed case motion",
         {"ProjectileCharacterErratic", "2.5", "1", "3", "0.25", "bolt.mdl"},
         8,
         10,
         true,
         false,
         false},
        {"unknown motion is stationary at the target",
         {"SPIRAL", "2.5", "1", "3", "0.25", "bolt.mdl"},
         8,
         0,
         true,
         false,
         false},
        {"a motion with a blank in front is not matched",
         {" BEAM", "2.5", "1", "3", "0.25", "bolt.mdl"},
         8,
         0,
         true,
         false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlockTextWriter writer;
        writer.Value("SFX", c.values);
        const auto file = ReadBack(writer);
        const DataBlock* line = file->FindBlock("SFX");
        ASSERT_NE(line, nullptr);
        DataReadLog log("test.dat");
        const std::unique_ptr<SpellSfx> sfx = ReadSfxLine(*line, &log, c.valuesRead);
        ASSERT_NE(sfx, nullptr);
        EXPECT_EQ(sfx->motion, c.motion);
        // The model name is kept as written, backslashes included.
        EXPECT_EQ(sfx->model, c.values[5]);
        // All cases share 2.5, 3 and 0.25 in the second, fourth and fifth places, so these checks
        // hold for every row.
        EXPECT_FLOAT_EQ(sfx->duration, 2.5f);
        EXPECT_FLOAT_EQ(sfx->speed, 3.0f);
        EXPECT_FLOAT_EQ(sfx->param, 0.25f);
        EXPECT_EQ(sfx->lasting, c.lasting);
        EXPECT_EQ(sfx->exclusive, c.exclusive);
        EXPECT_EQ(sfx->extendsDuration, c.extendsDuration);
        // An unknown motion falls back to 0 without a note, so even those lines leave the log
        // empty.
        EXPECT_EQ(log.Count(), 0);
    }
}

TEST(SpellSfxTest, LineWithoutAModelIsSkippedAndNoted)
{
    BlockTextWriter writer;
    // The first line has five values and stops just before the model. The second has no values at
    // all.
    writer.Line("SFX", "BEAM", "2.5", "1", "3", "0.25").Value("SFX", {});
    const auto file = ReadBack(writer);
    DataReadLog log("test.dat");
    for (int n = 0; n < 2; ++n)
    {
        SCOPED_TRACE(n);
        const DataBlock* line = file->FindBlock("SFX", n);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(ReadSfxLine(*line, &log), nullptr);
    }
    // One note for each skipped line.
    EXPECT_EQ(log.Count(), 2);
    EXPECT_NE(log.Summary().find("test.dat"), std::string::npos);
    // The log is optional: a null one changes nothing about the result.
    EXPECT_EQ(ReadSfxLine(*file->FindBlock("SFX"), nullptr), nullptr) << "a reader without a log";
}
} // namespace
