/*
 * Checks a reader that walks a byte buffer in little-endian order and turns bad input into a
 * lasting failed state instead of an exception. Reads move a shared position forward; once one
 * does not fit, the reader reports nothing remaining and later reads give zero or empty values.
 * Callers can therefore run a series of reads and check Ok once at the end.
 */
#include "app/BinaryReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(ByteReaderTest, CountsAreCheckedAgainstTheBytesLeft)
{
    struct Case
    {
        const char* what;
        std::int32_t count;
        std::size_t itemSize;
        // Includes the four bytes of the count itself, so the items have bufferSize - 4 bytes. In
        // the "one byte short" case 2 * 4 = 8 bytes are wanted and 7 are left.
        std::size_t bufferSize;
        bool accepted;
    };
    const Case cases[] = {
        {"a thousand ints in ten bytes", 1000, 4, 10, false},
        {"exactly what is left", 1, 4, 4 + 4, true},
        {"one byte short", 2, 4, 4 + 7, false},
        {"zero items", 0, 4, 4, true},
        {"negative count", -1, 4, 64, false},
        {"most negative count", INT32_MIN, 1, 64, false},
        {"huge count of huge items", INT32_MAX, 0x10000000, 64, false},
        {"zero-sized items", 1000, 0, 4, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes(c.bufferSize, 0);
        // The unsigned copy makes the shifts below well defined for negative counts; -1 is stored
        // as four 0xFF bytes.
        const auto u = static_cast<std::uint32_t>(c.count);
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(u >> (8 * i));
        ByteReader reader(bytes);
        const std::int32_t count = reader.ReadCount(c.itemSize);
        EXPECT_EQ(c.accepted, reader.Ok());
        EXPECT_EQ(c.accepted ? c.count : 0, count);
        if (!c.accepted)
        {
            // A refused count gives up the rest of the buffer too, so a loop that goes on reading
            // gets zeros and not misplaced data.
            EXPECT_EQ(0u, reader.Remaining());
            EXPECT_EQ(0, reader.ReadByte());
        }
    }
}

TEST(ByteReaderTest, FailureIsStickyAndNothingPartialIsRead)
{
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ByteReader reader(bytes, sizeof bytes);
    EXPECT_EQ(0x04030201, reader.ReadInt());
    EXPECT_EQ(2u, reader.Remaining());
    EXPECT_EQ(0, reader.ReadInt()); // two bytes left: the whole number or nothing
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(0, reader.ReadShort()); // would fit, but the reader has failed
    EXPECT_EQ(0u, reader.Remaining());
    EXPECT_FALSE(reader.Seek(0));
}

TEST(ByteReaderTest, StringsAndPositions)
{
    // ReadCString consumes its terminator and stops at 3. The padded read takes five bytes, drops
    // the zeros and stops at 8, and the fixed read keeps its trailing zero.
    const char bytes[] = "ab\0cd\0\0\0xy"; // 11 bytes with the final zero
    ByteReader reader(bytes, 11);
    EXPECT_EQ("ab", reader.ReadCString());
    EXPECT_EQ(3u, reader.Position());
    EXPECT_EQ("cd", reader.ReadPaddedString(5));
    EXPECT_EQ(std::string("xy\0", 3), reader.ReadFixedString(3));
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(0u, reader.Remaining());

    ByteReader unterminated("abc", 3);
    EXPECT_EQ("", unterminated.ReadCString());
    EXPECT_TRUE(unterminated.Failed());

    ByteReader seek(bytes, 11);
    // The end of the buffer is a valid position to seek to; moving one byte past it is what fails.
    EXPECT_TRUE(seek.Seek(11));
    EXPECT_FALSE(seek.Skip(1));
    EXPECT_TRUE(seek.Failed());

    ByteReader empty;
    EXPECT_EQ(0.0f, empty.ReadFloat());
    EXPECT_TRUE(empty.Failed());
}
