/*
 * Checks that a null window gives a depth of sixteen bits.
 */
#include "app/Desktop.h"

#include <gtest/gtest.h>

TEST(DesktopTest, NoWindowFallsBackToSixteenBits)
{
    EXPECT_EQ(16, GetDesktopBitsPerPixel(nullptr));
}
