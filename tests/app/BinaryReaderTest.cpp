#include "app/BinaryReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A stream holding exactly the given bytes, positioned at the start.
struct ByteStream
{
    explicit ByteStream(const std::string& bytes) : file(std::tmpfile())
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    ~ByteStream() { std::fclose(file); }
    std::FILE* file;
};
} // namespace

TEST(BinaryReaderTest, NumbersAreLittleEndian)
{
    ByteStream s(std::string("\xFF\xFF\x01\x02\x03\x04\x00\x00\x80\x3F\x80\xFF", 12));
    EXPECT_EQ(-1, ReadShort(s.file));
    EXPECT_EQ(0x04030201, ReadInt(s.file));
    EXPECT_EQ(1.0f, ReadFloat(s.file));
    EXPECT_EQ(0x80, ReadByte(s.file));
    EXPECT_EQ(-1, ReadSignedByte(s.file));
}

TEST(BinaryReaderTest, ShortReadsGiveZeroAndDropThePartialItem)
{
    ByteStream s(std::string("\x01\x02\x03", 3));
    EXPECT_EQ(0, ReadInt(s.file));
    EXPECT_EQ(0, ReadShort(s.file));
    EXPECT_EQ(0.0f, ReadFloat(s.file));
    EXPECT_EQ(0, ReadByte(s.file));
    EXPECT_EQ(0, ReadSignedByte(s.file));
    EXPECT_EQ("", ReadCString(s.file));
    EXPECT_EQ("", ReadFixedString(s.file, 4));

    EXPECT_EQ(0, ReadInt(nullptr));
    EXPECT_EQ(0, ReadByte(nullptr));
    EXPECT_EQ("", ReadCString(nullptr));
    EXPECT_EQ("", ReadFixedString(nullptr, 3));
}

TEST(BinaryReaderTest, StringsKeepZeroBytesOrStopAtThem)
{
    ByteStream fixed(std::string("ab\0\0\0cd", 7));
    const std::string five = ReadFixedString(fixed.file, 5);
    EXPECT_EQ(std::string("ab\0\0\0", 5), five);
    // The file ends before the count: what is there comes back.
    EXPECT_EQ("cd", ReadFixedString(fixed.file, 60000));
    EXPECT_EQ("", ReadFixedString(fixed.file, -1));

    ByteStream c(std::string("abc\0de", 6));
    EXPECT_EQ("abc", ReadCString(c.file));
    EXPECT_EQ("de", ReadCString(c.file));
}

TEST(ByteReaderTest, CountsAreCheckedAgainstTheBytesLeft)
{
    struct Case
    {
        const char* what;
        std::int32_t count;
        std::size_t itemSize;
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
        const auto u = static_cast<std::uint32_t>(c.count);
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(u >> (8 * i));
        ByteReader reader(bytes);
        const std::int32_t count = reader.ReadCount(c.itemSize);
        EXPECT_EQ(c.accepted, reader.Ok());
        EXPECT_EQ(c.accepted ? c.count : 0, count);
        if (!c.accepted)
        {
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
    EXPECT_TRUE(seek.Seek(11));
    EXPECT_FALSE(seek.Skip(1));
    EXPECT_TRUE(seek.Failed());

    ByteReader empty;
    EXPECT_EQ(0.0f, empty.ReadFloat());
    EXPECT_TRUE(empty.Failed());
}
