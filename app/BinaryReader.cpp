/*
 * Turns a block of bytes in memory into numbers and strings, and loads whole files into such
 * blocks. The numeric reads, ReadBytes and Skip go through Take, which checks, copies and
 * advances, while the string reads and Seek test the bounds themselves. Each of them keeps
 * position at or below size, so size - position cannot wrap. The reader keeps only a pointer, so
 * the bytes must outlive it.
 */
#include "app/BinaryReader.h"

#include "platform/core/Paths.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

ByteReader::ByteReader(const void* bytes, std::size_t count)
    : data(static_cast<const std::uint8_t*>(bytes)), size(bytes ? count : 0)
{
}

bool ByteReader::Take(void* out, std::size_t count)
{
    // Comparing count with the bytes left cannot overflow, as position + count could. With size 10
    // and position 8, a count of 3 exceeds 2 and fails without moving position.
    if (failed || count > size - position)
    {
        failed = true;
        if (out && count)
            std::memset(out, 0, count);
        return false;
    }
    // Skip passes a null out, so nothing is copied but position still advances.
    if (out && count)
        std::memcpy(out, data + position, count);
    position += count;
    return true;
}

std::uint8_t ByteReader::ReadByte()
{
    std::uint8_t b = 0;
    Take(&b, 1);
    return b;
}

std::int8_t ByteReader::ReadSignedByte()
{
    return static_cast<std::int8_t>(ReadByte());
}

std::uint16_t ByteReader::ReadUShort()
{
    unsigned char b[2];
    if (!Take(b, 2))
        return 0;
    // The bytes 0x34, 0x12 give 0x34 | 0x1200 = 0x1234, whatever the host's byte order.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::int16_t ByteReader::ReadShort()
{
    return static_cast<std::int16_t>(ReadUShort());
}

std::uint32_t ByteReader::ReadUInt()
{
    unsigned char b[4];
    if (!Take(b, 4))
        return 0;
    // The casts come before the shifts because a byte promotes to signed int, where a top byte of
    // 0x80 or more would reach the sign bit.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::int32_t ByteReader::ReadInt()
{
    return static_cast<std::int32_t>(ReadUInt());
}

float ByteReader::ReadFloat()
{
    const std::uint32_t u = ReadUInt();
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

std::string ByteReader::ReadCString()
{
    // Nothing left (or no data at all) cannot hold the closing zero.
    if (failed || position == size)
    {
        failed = true;
        return {};
    }
    const void* end = std::memchr(data + position, 0, size - position);
    if (!end)
    {
        failed = true;
        return {};
    }
    const std::size_t length = static_cast<const std::uint8_t*>(end) - (data + position);
    std::string s(reinterpret_cast<const char*>(data + position), length);
    // The extra 1 steps over the zero byte: "ab" and its zero give length 2 and move position by
    // 3.
    position += length + 1;
    return s;
}

std::string ByteReader::ReadFixedString(std::size_t count)
{
    if (failed || count > size - position)
    {
        failed = true;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(data + position), count);
    position += count;
    return s;
}

std::string ByteReader::ReadPaddedString(std::size_t count)
{
    std::string s = ReadFixedString(count);
    // The full width is already consumed, so cutting the string does not disturb the next field.
    const std::size_t zero = s.find('\0');
    if (zero != std::string::npos)
        s.resize(zero);
    return s;
}

bool ByteReader::ReadBytes(void* out, std::size_t count)
{
    return Take(out, count);
}

bool ByteReader::Skip(std::size_t count)
{
    return Take(nullptr, count);
}

bool ByteReader::Seek(std::size_t offset)
{
    if (failed || offset > size)
    {
        failed = true;
        return false;
    }
    position = offset;
    return true;
}

bool ByteReader::CheckCount(std::int64_t count, std::size_t itemSize)
{
    if (failed || count < 0)
    {
        failed = true;
        return false;
    }
    const std::size_t left = size - position;
    const auto items = static_cast<std::uint64_t>(count);
    // Dividing avoids an overflowing product: with 10 bytes left and 4-byte items, 2 fit and a
    // count of 3 fails. An itemSize of 0 accepts any count that is not negative.
    if (itemSize != 0 && items > left / itemSize)
    {
        failed = true;
        return false;
    }
    return true;
}

std::int32_t ByteReader::ReadCount(std::size_t itemSize)
{
    const std::int32_t count = ReadInt();
    return CheckCount(count, itemSize) ? count : 0;
}

std::int32_t ByteReader::ReadShortCount(std::size_t itemSize)
{
    const std::int32_t count = ReadShort();
    return CheckCount(count, itemSize) ? count : 0;
}

bool ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& bytes, std::size_t maxBytes)
{
    bytes.clear();
    std::FILE* file = OpenGameFile(name, "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    // The size is checked before the buffer is allocated, and the file is rewound because
    // measuring it left the position at the end.
    ok = ok && length >= 0 && static_cast<unsigned long>(length) <= maxBytes &&
         std::fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        bytes.resize(static_cast<std::size_t>(length));
        ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}
