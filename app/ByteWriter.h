#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// Little-endian bytes in the layouts ByteReader reads: the saved game is written with it, the format writers
// of the tools build every binary file on it, and tests use it directly for hand-made corrupt files.
class ByteWriter
{
  public:
    ByteWriter& U8(std::uint8_t v);
    ByteWriter& I8(std::int8_t v) { return U8(static_cast<std::uint8_t>(v)); }
    ByteWriter& U16(std::uint16_t v);
    ByteWriter& I16(std::int16_t v) { return U16(static_cast<std::uint16_t>(v)); }
    ByteWriter& U32(std::uint32_t v);
    ByteWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    ByteWriter& F32(float v);
    // The text followed by one zero byte.
    ByteWriter& CString(std::string_view text);
    // Exactly width bytes: the text cut to width, then zero padding.
    ByteWriter& Padded(std::string_view text, std::size_t width);
    ByteWriter& Bytes(const void* data, std::size_t count);
    ByteWriter& Bytes(const std::vector<std::uint8_t>& data) { return Bytes(data.data(), data.size()); }
    ByteWriter& Zeros(std::size_t count);

    // Overwrites 4 bytes already written (sizes and offsets known only later).
    void PatchI32(std::size_t offset, std::int32_t v);

    std::size_t Size() const { return bytes.size(); }
    const std::vector<std::uint8_t>& Data() const { return bytes; }
    std::vector<std::uint8_t> Take() { return std::move(bytes); }

  private:
    std::vector<std::uint8_t> bytes;
};
