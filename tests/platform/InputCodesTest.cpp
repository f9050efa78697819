/*
 * Pins key numbers and the packing of two 16-bit halves into one message parameter, including the
 * sign of each half.
 */
#include "platform/core/VirtualKeys.h"
#include "platform/core/WindowMessages.h"

#include <gtest/gtest.h>

// Saved key maps and the event translation depend on these exact numbers.
TEST(InputCodesTest, KeyNumbersAreTheSavedOnes)
{
    EXPECT_EQ(16, key::kShift);
    EXPECT_EQ(17, key::kControl);
    EXPECT_EQ(20, key::kCapsLock);
    EXPECT_EQ(44, key::kPrintScreen);
    EXPECT_EQ(72, key::Letter('H'));
    EXPECT_EQ(57, key::Digit(9));
    EXPECT_EQ(key::kF12, key::FunctionKey(12));
    EXPECT_EQ(192, key::kBackquote);
}

TEST(InputCodesTest, WheelParameterKeepsItsSign)
{
    // As 16 bits, -120 is 0xFF88, so reading it back without sign extension would give 65416.
    EXPECT_EQ(-120, msg::SignedHighWord(msg::MakeWheelParam(-120)));
    EXPECT_EQ(240, msg::SignedHighWord(msg::MakeWheelParam(240, 8)));
    EXPECT_EQ(8u, msg::LowWord(msg::MakeWheelParam(240, 8)));
    // The upper bits of -5 must be cut off, or they would overwrite the 7 in the high half.
    EXPECT_EQ(-5, msg::SignedLowWord(msg::MakeParam(static_cast<unsigned>(-5), 7)));
    EXPECT_EQ(7u, msg::HighWord(msg::MakeParam(static_cast<unsigned>(-5), 7)));
}
