#include "app/BinaryReader.h"

#include <cstddef>
#include <cstring>

namespace
{
// The whole item or nothing: a partly read number is dropped.
bool ReadExactly(std::FILE* file, unsigned char* bytes, size_t size)
{
    return file && std::fread(bytes, 1, size, file) == size;
}
} // namespace

std::int16_t ReadShort(std::FILE* file)
{
    unsigned char b[2];
    if (!ReadExactly(file, b, 2))
        return 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}

std::int32_t ReadInt(std::FILE* file)
{
    unsigned char b[4];
    if (!ReadExactly(file, b, 4))
        return 0;
    const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return static_cast<std::int32_t>(u);
}

float ReadFloat(std::FILE* file)
{
    unsigned char b[4];
    if (!ReadExactly(file, b, 4))
        return 0.0f;
    const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

std::uint8_t ReadByte(std::FILE* file)
{
    unsigned char b = 0;
    return ReadExactly(file, &b, 1) ? b : 0;
}

std::int8_t ReadSignedByte(std::FILE* file) { return static_cast<std::int8_t>(ReadByte(file)); }

std::string ReadCString(std::FILE* file)
{
    std::string s;
    if (!file)
        return s;
    int c;
    while ((c = std::fgetc(file)) != EOF && c != 0)
        s += static_cast<char>(c);
    return s;
}

std::string ReadFixedString(std::FILE* file, int count)
{
    std::string s;
    if (!file || count <= 0)
        return s;
    // The count comes from the file itself, so nothing is reserved up front: a corrupt
    // length costs at most what the file really holds.
    for (int i = 0; i < count; ++i)
    {
        const int c = std::fgetc(file);
        if (c == EOF)
            break;
        s += static_cast<char>(c);
    }
    return s;
}
