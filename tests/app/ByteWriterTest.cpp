/*
 * Pins the exact bytes a chained writer appends, then reads them back with ByteReader so that both
 * sides agree on one format. Patching rewrites earlier bytes without making the buffer longer.
 */
#include "app/ByteWriter.h"
#include "app/BinaryReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
TEST(ByteWriterTest, WritesTheLittleEndianLayoutTheReaderReads)
{
    ByteWriter out;
    out.I16(-2)
        .U16(0x0102)
        .I32(0x04030201)
        .F32(1.0f)
        .U8(0x80)
        .I8(-1)
        .CString("ab")
        .Padded("xyz", 2)
        .Padded("q", 3);
    // Low byte first: -2 becomes FE FF and 1.0f, whose bits are 0x3F800000, becomes 00 00 80 3F.
    // Padded cuts "xyz" to two bytes with no terminator and fills "q" with zeros to three.
    const std::vector<std::uint8_t> golden = {0xFE, 0xFF, 0x02, 0x01, 0x01, 0x02, 0x03, 0x04,
                                              0x00, 0x00, 0x80, 0x3F, 0x80, 0xFF, 'a',  'b',
                                              0x00, 'x',  'y',  'q',  0x00, 0x00};
    EXPECT_EQ(out.Data(), golden);

    ByteReader in(out.Data());
    EXPECT_EQ(in.ReadShort(), -2);
    EXPECT_EQ(in.ReadUShort(), 0x0102);
    EXPECT_EQ(in.ReadInt(), 0x04030201);
    EXPECT_EQ(in.ReadFloat(), 1.0f);
    EXPECT_EQ(in.ReadByte(), 0x80);
    EXPECT_EQ(in.ReadSignedByte(), -1);
    EXPECT_EQ(in.ReadCString(), "ab");
    EXPECT_EQ(in.ReadFixedString(2), "xy");
    EXPECT_EQ(in.ReadPaddedString(3), "q");
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ByteWriterTest, PatchOverwritesOnlyBytesAlreadyWritten)
{
    ByteWriter out;
    out.I32(0).U8(7);
    out.PatchI32(0, -1);
    // Only offsets 3 and 4 exist for this patch, so 04 and 03 are stored and the two high bytes
    // are dropped.
    out.PatchI32(3, 0x01020304);
    EXPECT_EQ(out.Data(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x04, 0x03}));
}
} // namespace
