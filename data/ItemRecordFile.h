#pragma once

// The stored forms the saved game shares between its records: strings, effect entries and item records
// (ItemRecord::Write and Read). Little-endian, no padding; a string is a 16-bit byte count and its bytes.
//
// A save is outside input: every reader here checks what it reads and fails the ByteReader (sticky) on a
// string or a list longer than what is left, a value outside the table it indexes, or a float that is not
// finite, so the caller rejects the whole file after one check at its end.

#include "data/ItemRecord.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ByteReader;
class ByteWriter;
class ItemEffect;

// The smallest stored forms, every string and list empty: what a count read from a save is checked against
// before anything is made for it.
inline constexpr std::size_t kEffectEntryBytes = 82;
inline constexpr std::size_t kItemRecordBytes = 132;
// A longer string is cut to this many bytes when written.
inline constexpr std::size_t kRecordStringMaxBytes = 65535;
// No level reaches this far from its origin: a stored place beyond it is no place the game made (a float
// there still tells a step of a frame from none).
inline constexpr float kFarthestPlace = 1.0e6f;
// What a creature holds is placed and turned by its holder's place, its turn (a merchant's carries the place
// again) and its size: an item's place and turn reach a few times as far.
inline constexpr float kFarthestHeldPlace = 4.0f * kFarthestPlace;

void WriteRecordString(ByteWriter& out, const std::string& text);
// A count of 0 leaves the string as it was.
void ReadRecordString(ByteReader& in, std::string& text);
// Fails the reader for a value that is not finite.
float ReadFiniteFloat(ByteReader& in);
// Three floats; a matrix row by row.
void WriteRecordVec3(ByteWriter& out, const Vec3& v);
void WriteRecordMatrix(ByteWriter& out, const Matrix& m);
// A place: fails the reader for an element that is not finite or lies beyond the limit either way.
Vec3 ReadPlace(ByteReader& in, float limit);
// A turn row by row: fails the reader for an element of the first three rows beyond turnLimit or of the last
// (the place it carries) beyond placeLimit; an element that is not finite fails it too unless keepBroken,
// which leaves it as read for the caller to mend.
Matrix ReadTurn(ByteReader& in, float turnLimit, float placeLimit, bool keepBroken);

// The 23 values of one effect: the timer, its source, its spell and its visuals are not stored.
void WriteEffectEntry(ByteWriter& out, const ItemEffect& effect);
// Null, with the reader failed, for an entry cut short, with a type, activation or damage type outside its
// table, or with a value that is not finite.
std::unique_ptr<ItemEffect> ReadEffectEntry(ByteReader& in);

// A 32-bit count and that many entries.
void WriteEffectList(ByteWriter& out, const std::vector<std::unique_ptr<ItemEffect>>& effects);
// Appends to the list; false (the reader failed) at the first bad entry.
bool ReadEffectList(ByteReader& in, std::vector<std::unique_ptr<ItemEffect>>& effects);
