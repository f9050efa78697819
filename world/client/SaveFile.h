#pragma once

// The saved game: one file, written whole every time and read back whole. No header, no version, no padding;
// little-endian. Its nine items: the map overlay switch (u8), the map zoom step (i32), always run (u8), show
// all items (u8), the twelve quick slots' spell names, the 19 context tips' shown flags (u8 each), the hero's
// record (with the game seed), the hero's followers (the pet first) and the hero's snapshots of left levels,
// each list a 32-bit count and its entries.
//
// The file is the player's and outside input: a file damaged anywhere (cut short, a count or a string longer
// than what is left, a value outside its table, a float that is not finite, bytes after the last snapshot)
// is refused whole and nothing of it is used. A save never destroys the previous one: the new file is
// written beside it and renamed over it only once it is complete, and only when it would read back.

#include "characters/CharacterRecord.h"
#include "data/TipDatabase.h"
#include "world/client/GameUiServices.h"
#include "world/level/VisitedLevel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteWriter;

// The first six items with empty quick slots.
inline constexpr std::size_t kSaveSwitchesBytes = 50;

// Items 1 to 6: what the interface keeps in the save.
struct SaveSwitches
{
    uint8_t mapShown = 0;
    int32_t mapZoom = 0;
    uint8_t alwaysRun = 0;
    uint8_t showAllItems = 0;
    // F1 to F12; empty for an empty slot.
    std::array<std::string, kQuickSlotCount> quickSlots;
    // In the tip table's order (TipContext).
    std::array<uint8_t, kTipContextCount> tipsShown{};
};

// A whole saved game as plain records.
struct SaveGameRecord
{
    SaveSwitches switches;
    CharacterRecord hero;
    std::vector<std::unique_ptr<CharacterRecord>> followers;
    std::vector<std::unique_ptr<VisitedLevel>> snapshots;
};

// The file's bytes; the running game passes the hero's own snapshot list.
void WriteSaveGame(ByteWriter& out, const SaveSwitches& switches, const CharacterRecord& hero,
                   const std::vector<std::unique_ptr<CharacterRecord>>& followers,
                   const std::vector<std::unique_ptr<VisitedLevel>>& snapshots);
std::vector<uint8_t> EncodeSaveGame(const SaveGameRecord& game);
// Fills a fresh record; false for a damaged file (the record is then to be thrown away). Besides every
// check of the records, the hero's record must be the hero's and no other record may be.
bool DecodeSaveGame(const std::vector<uint8_t>& bytes, SaveGameRecord& game);

// What the list of saved games shows of one: the hero and the first follower (the pet), none when the hero
// has no follower.
struct SavedHero
{
    CharacterRecord hero;
    std::unique_ptr<CharacterRecord> pet;
};
// Reads only the start of a saved game, up to the first follower, with every check the whole game's reader
// makes there; what follows is not looked at. False for a damaged start (the record is then to be thrown
// away).
bool DecodeSavedHero(const std::vector<uint8_t>& bytes, SavedHero& saved);
// The same from the file at the path (already resolved); false too when it cannot be read.
bool ReadSavedHeroFile(const std::string& path, SavedHero& saved);

enum class SaveWriteResult
{
    Written,
    // No living hero: a game is never saved then, and the last save stands.
    NoHero,
    // The bytes would not read back (a value the game holds that a save cannot keep): nothing is written.
    Unreadable,
    // The file could not be written; the previous save is as it was.
    Failed,
};
// True when a save was due and not written (the last save is kept): the player is to be told.
inline bool SaveFailed(SaveWriteResult result)
{
    return result == SaveWriteResult::Failed || result == SaveWriteResult::Unreadable;
}
// Replaces the save at the path (already resolved) with the bytes, through a temporary file beside it.
SaveWriteResult WriteSaveGameFile(const std::string& path, const std::vector<uint8_t>& bytes);

enum class SaveLoadResult
{
    Loaded,
    // No file of that name: a new game may start.
    Missing,
    // A file exists but cannot be read, or is damaged: it is refused and kept, and no new game may be
    // started over it.
    Unreadable,
    Damaged,
};
// Reads the save at the path (already resolved) into a fresh record, saying on the error stream why a file
// that exists was refused.
SaveLoadResult ReadSaveGameFile(const std::string& path, SaveGameRecord& game);
