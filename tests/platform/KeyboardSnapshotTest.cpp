/*
 * Checks that reading the keyboard fills the whole table, both from the system source and from one
 * set by a test.
 */
#include "platform/core/KeyboardSnapshot.h"

#include "platform/core/VirtualKeys.h"

#include <gtest/gtest.h>

namespace
{
void ShiftAndCaps(std::uint8_t (&keys)[256])
{
    keys[key::kShift] = 0x80;
    keys[key::kCapsLock] = 0x01;
}
} // namespace

TEST(KeyboardSnapshotTest, SystemSnapshotWithoutVideoReportsNothingHeld)
{
    std::uint8_t keys[256];
    // The filler 0xAA has the held bit 0x80 set, so an entry left untouched would fail the check
    // below.
    for (auto& k : keys)
        k = 0xAA;
    ReadKeyboardSnapshot(keys);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(0, keys[i] & 0x80) << i;
}

TEST(KeyboardSnapshotTest, SourceCanBeReplacedAndStartsFromAClearedTable)
{
    SetKeyboardSnapshotSource(ShiftAndCaps);
    std::uint8_t keys[256];
    for (auto& k : keys)
        k = 0xAA;
    ReadKeyboardSnapshot(keys);
    // The source is shared by the process, so it is reset before the checks.
    SetKeyboardSnapshotSource(nullptr);
    EXPECT_EQ(0x80, keys[key::kShift]);
    EXPECT_EQ(0x01, keys[key::kCapsLock]);
    // ShiftAndCaps does not write this key; 0 instead of 0xAA shows the table was cleared first.
    EXPECT_EQ(0, keys[key::kA]);
}
