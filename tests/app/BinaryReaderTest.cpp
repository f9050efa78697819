#include "app/BinaryReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
