/*
 * Appends values to one growing byte vector, lowest byte first, whatever the host's byte order.
 * Wider writers build on simpler ones, as F32 does on U32 and Padded on Zeros, and the appending
 * calls return the writer so they can be chained. PatchI32 instead rewrites bytes in place and
 * never changes the length.
 */
#include "app/ByteWriter.h"

#include <cstring>

ByteWriter& ByteWriter::U8(std::uint8_t v)
{
    bytes.push_back(v);
    return *this;
}

ByteWriter& ByteWriter::U16(std::uint16_t v)
{
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

ByteWriter& ByteWriter::U32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::F32(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return U32(u);
}

ByteWriter& ByteWriter::CString(std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return *this;
}

ByteWriter& ByteWriter::Padded(std::string_view text, std::size_t width)
{
    // "abc" at width 5 gets two zeros; text that fills the width gets no closing zero.
    const std::size_t used = text.size() < width ? text.size() : width;
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(used));
    return Zeros(width - used);
}

ByteWriter& ByteWriter::Bytes(const void* data, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
    return *this;
}

ByteWriter& ByteWriter::Zeros(std::size_t count)
{
    bytes.insert(bytes.end(), count, 0);
    return *this;
}

void ByteWriter::PatchI32(std::size_t offset, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    // Bytes past the end are dropped: at offset 6 of 8, only two are written.
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}
