#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Little-endian readers for the model, animation, scene and saved-game formats. They take
// a stream the caller opened in binary mode and own nothing. A read past the end never
// fails loudly: numbers come back as 0, strings with what could be read, so a truncated
// file degrades into empty records instead of garbage.

std::int16_t ReadShort(std::FILE* file);
std::int32_t ReadInt(std::FILE* file);
float ReadFloat(std::FILE* file);
// 0 past the end.
std::uint8_t ReadByte(std::FILE* file);
std::int8_t ReadSignedByte(std::FILE* file);
// Bytes up to a zero byte (consumed, not stored) or the end of the file.
std::string ReadCString(std::FILE* file);
// count bytes exactly as stored, zero bytes included; shorter when the file ends first.
std::string ReadFixedString(std::FILE* file, int count);
