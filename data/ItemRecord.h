#pragma once

#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteReader;
class ByteWriter;

// The saved form of one item, with its contents nested. The saved game writes and reads it; the fields are in
// the order the writer keeps them. An item fills it with Item::FillRecord and is restored from it with
// Item::ApplyRecord. A copy is deep: its effects and contents are its own, so a quest or a save may keep it
// after the source is gone.
struct ItemRecord
{
    ItemRecord() = default;
    ItemRecord(const ItemRecord& other);
    ItemRecord& operator=(const ItemRecord& other);
    ItemRecord(ItemRecord&&) = default;
    ItemRecord& operator=(ItemRecord&&) = default;

    // The stored form (ItemRecordFile.cpp), contents recursively. shortName is not stored: Read rebuilds it
    // from the name and the grade. Read fills a fresh record and answers false, with the reader failed, for a
    // record that is cut short, nests or holds too much, names a value outside its table, or holds a value
    // that is not finite.
    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);

    int32_t slot = 0;
    uint8_t equipped = 0;
    std::string name;
    std::string shortName;
    std::string fullName;
    int32_t usesLeft = 0;
    uint8_t unique = 0;
    uint8_t artifact = 0;
    int32_t trap = 0;
    uint8_t identified = 0;
    uint8_t activated = 0;
    uint8_t interactive = 0;
    uint8_t unopened = 0;
    uint8_t destructible = 0;
    int32_t sockets = 0;
    int32_t value = 0;
    int32_t armor = 0;
    int32_t grade = 0;
    Vec3 position;
    Matrix orientation;
    std::vector<int32_t> damageKinds;
    std::vector<int32_t> damageKindValues;
    std::array<std::vector<std::unique_ptr<ItemEffect>>, Activations::kCount> effects;
    std::vector<ItemRecord> contents;
};

// A chest holds items and an item holds gems: a deeper record, or one of more items than any holder could
// carry, comes from a damaged or crafted save and is refused whole.
inline constexpr int kMaxRecordDepth = 4;
inline constexpr int kMaxRecordItems = 4096;
