#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A bounded little-endian reader over bytes held in memory: binary loaders read the
// whole file first, then parse it through one of these. It always knows how many bytes
// are left, and its failure is sticky: once any read runs past the end (or a count is
// refused) every later read gives 0 and Failed() stays true, so a loader may read a whole
// section and check once at its end. Counts read from a file are checked against the
// bytes left before anything is allocated for them.
class ByteReader
{
  public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size);
    explicit ByteReader(const std::vector<std::uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

    std::size_t Size() const { return size; }
    std::size_t Position() const { return position; }
    std::size_t Remaining() const { return failed ? 0 : size - position; }
    bool Failed() const { return failed; }
    bool Ok() const { return !failed; }
    // Marks the data bad (a loader's own consistency check); sticky like a short read.
    void Fail() { failed = true; }

    std::uint8_t ReadByte();
    std::int8_t ReadSignedByte();
    std::int16_t ReadShort();
    std::uint16_t ReadUShort();
    std::int32_t ReadInt();
    std::uint32_t ReadUInt();
    float ReadFloat();
    // Bytes up to a zero byte, which is consumed; a string the data ends inside fails.
    std::string ReadCString();
    // count bytes as stored, zero bytes included; fails whole when fewer are left.
    std::string ReadFixedString(std::size_t count);
    // Like ReadFixedString, cut at the first zero byte (zero-padded name fields).
    std::string ReadPaddedString(std::size_t count);
    bool ReadBytes(void* out, std::size_t count);
    bool Skip(std::size_t count);
    // Absolute position; past the end fails.
    bool Seek(std::size_t offset);

    // True when count items of itemSize bytes each fit in what is left. A negative count,
    // or one that does not fit, fails the reader.
    bool CheckCount(std::int64_t count, std::size_t itemSize);
    // A signed 32-bit count followed by count items of at least itemSize bytes each; 0
    // (and the reader failed) when the count is negative or the items cannot fit.
    std::int32_t ReadCount(std::size_t itemSize);
    // The same for a 16-bit count.
    std::int32_t ReadShortCount(std::size_t itemSize);

  private:
    bool Take(void* out, std::size_t count);

    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    bool failed = false;
};

// Reads a whole game file (through the path service) into bytes. False when it is
// missing, unreadable or larger than maxBytes; bytes is then empty.
bool ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& bytes,
                   std::size_t maxBytes = std::size_t(512) << 20);
