/*
 * Holds a level's explored cells in one flat array beside the records of what was left there, and
 * turns the whole into bytes and back. Get, Set and CopyCells keep to the inner cells, while Clear
 * and Fill cover the ring too. Save and Load have to agree on the order and width of every field.
 * Load relies on the reader's failed state: each check that goes wrong marks the reader, and the
 * final answer is read from it.
 */
#include "world/level/VisitedLevel.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "characters/Character.h"
#include "characters/CharacterRecord.h"
#include "data/Item.h"
#include "data/ItemRecord.h"
#include "data/ItemRecordFile.h"
#include "world/level/Difficulty.h"

#include <algorithm>

// Members are initialised in the order the class declares them, so the sides must stay declared
// ahead of the cells, whose size is computed from the clamped values.
VisitedLevel::VisitedLevel(int32_t depthIn, int32_t widthIn, int32_t heightIn)
    : width(std::max(widthIn, 0)), height(std::max(heightIn, 0)), depth(depthIn),
      cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
{
}

VisitedLevel::VisitedLevel(const VisitedLevel& other) : VisitedLevel(other.depth, other.width, other.height)
{
    // The delegated constructor has already made a grid of the same size, which CopyCells
    // requires.
    CopyCells(other);
    for (const std::unique_ptr<CharacterRecord>& record : other.monsterRecords)
        monsterRecords.push_back(std::make_unique<CharacterRecord>(*record));
    for (const std::unique_ptr<ItemRecord>& record : other.itemRecords)
        itemRecords.push_back(std::make_unique<ItemRecord>(*record));
}

// Defined here because deleting the records needs their complete types, which the header only
// declares.
VisitedLevel::~VisitedLevel() = default;

void VisitedLevel::Clear()
{
    std::fill(cells.begin(), cells.end(), uint8_t{0});
    monsterRecords.clear();
    itemRecords.clear();
}

void VisitedLevel::Fill()
{
    std::fill(cells.begin(), cells.end(), uint8_t{1});
}

uint8_t VisitedLevel::Get(int32_t x, int32_t y) const
{
    // With height 64 the cell (2, 5) is at 2 x 64 + 5 = 133. A map with a side below 3 has no
    // inner cell and reads 0 everywhere.
    return IsInner(x, y) ? cells[static_cast<std::size_t>(x) * height + y] : 0;
}

void VisitedLevel::Set(int32_t x, int32_t y, uint8_t value)
{
    if (IsInner(x, y))
        cells[static_cast<std::size_t>(x) * height + y] = value;
}

void VisitedLevel::CopyCells(const VisitedLevel& other)
{
    // The height is the stride of the array, so equal indices name the same cell only in maps of
    // equal size.
    if (other.width != width || other.height != height)
        return;
    for (int32_t x = 1; x < width - 1; ++x)
        for (int32_t y = 1; y < height - 1; ++y)
            cells[static_cast<std::size_t>(x) * height + y] =
                other.cells[static_cast<std::size_t>(x) * height + y];
}

ItemRecord& VisitedLevel::AddItemRecord(const Item& item)
{
    // The record lives on the heap, so the returned reference survives growth of the list, until
    // Clear or the snapshot's end deletes it.
    ItemRecord& record = *itemRecords.emplace_back(std::make_unique<ItemRecord>());
    item.FillRecord(record, 0, 0);
    return record;
}

CharacterRecord& VisitedLevel::AddMonsterRecord(const Character& character, const LevelServices& level)
{
    CharacterRecord& record = *monsterRecords.emplace_back(std::make_unique<CharacterRecord>());
    character.FillRecord(record, level);
    return record;
}

void VisitedLevel::Save(ByteWriter& out) const
{
    // Four fields of 4 bytes here and the two counts below add up to the 24 of kSnapshotBytes.
    out.I32(depth).I32(width).I32(height).F32(timeStamp);
    out.Bytes(cells);
    out.I32(static_cast<int32_t>(monsterRecords.size()));
    for (const std::unique_ptr<CharacterRecord>& record : monsterRecords)
        record->Write(out);
    out.I32(static_cast<int32_t>(itemRecords.size()));
    for (const std::unique_ptr<ItemRecord>& record : itemRecords)
        record->Write(out);
}

bool VisitedLevel::Load(ByteReader& in)
{
    // Depth and time stamp are stored before they are checked, so a refused load still changes
    // them.
    depth = in.ReadInt();
    const int32_t newWidth = in.ReadInt();
    const int32_t newHeight = in.ReadInt();
    timeStamp = ReadFiniteFloat(in);
    const bool sidesFit =
        newWidth >= 0 && newWidth <= kMaxSnapshotSide && newHeight >= 0 && newHeight <= kMaxSnapshotSide;
    // A depth the hero was in, first stored at an age the hero had.
    if (depth < 0 || depth > kDeepestDepth || timeStamp < 0.0f)
        in.Fail();
    // The cells and the two record counts behind them.
    if (!sidesFit || !in.CheckCount(static_cast<int64_t>(newWidth) * newHeight + 8, 1))
        in.Fail();
    // Leaves before the sides are taken over or the grid is allocated: a 10 by 10 map gets this
    // far only with at least 108 bytes left.
    if (in.Failed())
        return false;
    width = newWidth;
    height = newHeight;
    cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    in.ReadBytes(cells.data(), cells.size());

    const int32_t monsters = in.ReadCount(kCharacterRecordBytes);
    for (int32_t i = 0; i < monsters && in.Ok(); ++i)
    {
        CharacterRecord& record = *monsterRecords.emplace_back(std::make_unique<CharacterRecord>());
        // The index i is the record's place in the list only if the list was empty before the
        // load. It is what limits a master to earlier records.
        if (record.Read(in) && (!record.MasterIndexFits(i) || record.isHero != 0))
            in.Fail();
    }
    const int32_t items = in.ReadCount(kItemRecordBytes);
    for (int32_t i = 0; i < items && in.Ok(); ++i)
    {
        ItemRecord& record = *itemRecords.emplace_back(std::make_unique<ItemRecord>());
        // A pile of gold holds what was dropped, never a debt.
        if (record.Read(in) && record.name == kGoldRecordName && record.value < 0)
            in.Fail();
    }
    // Also catches a failure in the last record, after which no loop test follows.
    return in.Ok();
}
