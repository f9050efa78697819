#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ByteReader;
class ByteWriter;
class Character;
class Item;
class LevelServices;
struct CharacterRecord;
struct ItemRecord;

// The largest side of a stored map: four cells per maze cell of the largest maze the generator makes.
inline constexpr int32_t kMaxSnapshotSide = 1024;
// An item record of this name is a pile of gold (its value the amount), never an item.
inline constexpr const char* kGoldRecordName = "Gold";
// The stored form of a snapshot without cells or records.
inline constexpr std::size_t kSnapshotBytes = 24;

// The explored cells of one level's map: the live map of the level being played, and the snapshot the hero
// keeps of a level it left, which also holds the records of the monsters and the items left there. The
// snapshot owns its records. The outer ring of cells (first and last column and row) is never read or written
// through Get and Set: it reads 0 and stays as Clear or Fill left it.
class VisitedLevel
{
  public:
    // Every cell 0; a negative side counts as 0.
    VisitedLevel(int32_t depth, int32_t width, int32_t height);
    // Size and depth, the inner cells and copies of the records; the ring stays 0 and the owner sets the
    // time stamp.
    VisitedLevel(const VisitedLevel& other);
    VisitedLevel& operator=(const VisitedLevel&) = delete;
    ~VisitedLevel();

    // Every cell 0, and no records.
    void Clear();
    void Fill();
    // 0 on the ring and outside.
    uint8_t Get(int32_t x, int32_t y) const;
    // Nothing on the ring and outside.
    void Set(int32_t x, int32_t y, uint8_t value);
    // Copies the inner cells of a map of the same size; another size changes nothing.
    void CopyCells(const VisitedLevel& other);

    // A new record of an item lying in the level (slot 0, not equipped), or of a character in it.
    ItemRecord& AddItemRecord(const Item& item);
    CharacterRecord& AddMonsterRecord(const Character& character, const LevelServices& level);

    // The stored form: depth, size, time stamp, the cells column by column, the monster and the item records.
    void Save(ByteWriter& out) const;
    // Reads into a fresh snapshot, replacing size, depth and cells and appending the records. False, with the
    // reader failed, for a side outside 0 to kMaxSnapshotSide, a depth outside the town to the deepest depth,
    // a time stamp that is not finite or below 0, a list longer than what is left, a damaged record, a
    // monster record naming no earlier record as its master, or one of the hero, or a pile of gold below 0.
    bool Load(ByteReader& in);

    int32_t width;
    int32_t height;
    int32_t depth;
    // Column by column: the cell (x, y) is at x * height + y; 1 explored, 0 not.
    std::vector<uint8_t> cells;
    std::vector<std::unique_ptr<CharacterRecord>> monsterRecords;
    std::vector<std::unique_ptr<ItemRecord>> itemRecords;
    // The hero's age in seconds when the level was first stored.
    float timeStamp = 0.0f;

  private:
    bool IsInner(int32_t x, int32_t y) const { return x >= 1 && y >= 1 && x < width - 1 && y < height - 1; }
};
