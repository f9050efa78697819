#pragma once

// What a continued game changed in its save when it saved again with no time passed. The bytes differ for
// reasons the game's rules give, and this names them: a level's lists take what is made at their head, so
// a snapshot laid back and stored again lists its creatures and items (and a pack its items) the other way
// round; followers are placed afresh near the hero and the hero stood on the floor again; an item laid back
// on the ground takes a fresh turn; what a creature holds moves with its pose. Anything else is named as the
// record it lies in, so a change no rule explains shows.

#include "app/ByteWriter.h"
#include "characters/CharacterRecord.h"
#include "world/client/SaveFile.h"
#include "world/level/VisitedLevel.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace save_changes
{
inline std::vector<uint8_t> BytesOf(const CharacterRecord& record)
{
    ByteWriter out;
    record.Write(out);
    return out.Take();
}

inline std::vector<uint8_t> BytesOf(const ItemRecord& record)
{
    ByteWriter out;
    record.Write(out);
    return out.Take();
}

// An item without its place and turn, its contents likewise.
inline void Unplace(ItemRecord& item)
{
    item.position = {};
    item.orientation = Matrix{};
    for (ItemRecord& inner : item.contents)
        Unplace(inner);
}

// A pack taken in slot order, as the record would be had it not been listed the other way round.
inline CharacterRecord InSlotOrder(const CharacterRecord& record)
{
    CharacterRecord sorted(record);
    std::stable_sort(sorted.items.begin(), sorted.items.end(),
                     [](const ItemRecord& a, const ItemRecord& b) { return a.slot < b.slot; });
    return sorted;
}

inline CharacterRecord WithoutItemPlaces(const CharacterRecord& record)
{
    CharacterRecord unplaced = InSlotOrder(record);
    for (ItemRecord& item : unplaced.items)
        Unplace(item);
    return unplaced;
}

inline CharacterRecord WithoutHeight(const CharacterRecord& record)
{
    CharacterRecord unplaced = WithoutItemPlaces(record);
    unplaced.position.y = 0.0f;
    unplaced.world.m[3][1] = 0.0f;
    return unplaced;
}

inline CharacterRecord WithoutPlace(const CharacterRecord& record)
{
    CharacterRecord unplaced = WithoutItemPlaces(record);
    unplaced.position = {};
    unplaced.world = Matrix{};
    return unplaced;
}

// How one creature's record changed, the mildest explanation first; empty when it did not.
inline std::string CreatureChange(const CharacterRecord& before, const CharacterRecord& after)
{
    if (BytesOf(before) == BytesOf(after))
        return {};
    if (BytesOf(InSlotOrder(before)) == BytesOf(InSlotOrder(after)))
        return "its pack in the other order";
    if (BytesOf(WithoutItemPlaces(before)) == BytesOf(WithoutItemPlaces(after)))
        return "what it holds moved with its pose";
    if (BytesOf(WithoutHeight(before)) == BytesOf(WithoutHeight(after)))
        return "stood on the floor anew";
    if (BytesOf(WithoutPlace(before)) == BytesOf(WithoutPlace(after)))
        return "placed afresh";
    return "its record";
}

// Each record's bytes (as a key that ignores the given differences), sorted: two lists holding the same
// records in any order give the same keys.
template <typename Record, typename Key>
std::vector<std::vector<uint8_t>> SortedKeys(const std::vector<std::unique_ptr<Record>>& records, Key key)
{
    std::vector<std::vector<uint8_t>> keys;
    for (const std::unique_ptr<Record>& record : records)
        keys.push_back(key(*record));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// How a snapshot's list changed: the same records in another order, the same but for what the loose key
// leaves out (named by `loosely`), or records that differ.
template <typename Record, typename Loose>
std::string ListChange(const std::vector<std::unique_ptr<Record>>& before,
                       const std::vector<std::unique_ptr<Record>>& after, const char* what, Loose loose,
                       const char* loosely)
{
    const auto exact = [](const Record& r) { return BytesOf(r); };
    bool same = before.size() == after.size();
    for (std::size_t i = 0; same && i < before.size(); ++i)
        same = BytesOf(*before[i]) == BytesOf(*after[i]);
    if (same)
        return {};
    const std::string count = std::to_string(after.size()) + " " + what;
    if (SortedKeys(before, exact) == SortedKeys(after, exact))
        return "the " + count + " in another order";
    const auto looseKey = [&](const Record& r) { return BytesOf(loose(r)); };
    if (SortedKeys(before, looseKey) == SortedKeys(after, looseKey))
        return "the " + count + " in another order, " + loosely;
    return std::string("the ") + what + " themselves (" + std::to_string(before.size()) + " then " +
           std::to_string(after.size()) + ")";
}

// A creature of a snapshot as a key: its master named by index is an index into a list now turned round.
inline CharacterRecord Unlinked(const CharacterRecord& record)
{
    CharacterRecord key = WithoutItemPlaces(record);
    key.masterIndex = -1;
    return key;
}

inline ItemRecord UnplacedItem(const ItemRecord& record)
{
    ItemRecord key(record);
    Unplace(key);
    return key;
}

// One line for each part of the save that changed, in the file's order; none when the bytes are the same.
inline std::vector<std::string> Describe(const SaveGameRecord& before, const SaveGameRecord& after)
{
    std::vector<std::string> changes;
    if (EncodeSaveGame(before) == EncodeSaveGame(after))
        return changes;
    SaveGameRecord switchesBefore, switchesAfter;
    switchesBefore.switches = before.switches;
    switchesAfter.switches = after.switches;
    if (EncodeSaveGame(switchesBefore) != EncodeSaveGame(switchesAfter))
        changes.push_back("the interface's switches");
    if (const std::string change = CreatureChange(before.hero, after.hero); !change.empty())
        changes.push_back("the hero: " + change);
    if (before.followers.size() != after.followers.size())
        changes.push_back("the followers: " + std::to_string(before.followers.size()) + " then " +
                          std::to_string(after.followers.size()));
    else
        for (std::size_t i = 0; i < before.followers.size(); ++i)
            if (const std::string change = CreatureChange(*before.followers[i], *after.followers[i]);
                !change.empty())
                changes.push_back("follower " + std::to_string(i) + ": " + change);
    for (const std::unique_ptr<VisitedLevel>& old : before.snapshots)
    {
        const VisitedLevel* now = nullptr;
        for (const std::unique_ptr<VisitedLevel>& candidate : after.snapshots)
            if (candidate->depth == old->depth)
                now = candidate.get();
        const std::string depth = "depth " + std::to_string(old->depth) + ": ";
        if (!now)
        {
            changes.push_back(depth + "no longer kept");
            continue;
        }
        if (now->width != old->width || now->height != old->height || now->cells != old->cells)
            changes.push_back(depth + "the explored cells");
        if (now->timeStamp != old->timeStamp)
            changes.push_back(depth + "the time it was first stored");
        const std::string creatures = ListChange(
            old->monsterRecords, now->monsterRecords, "creatures",
            [](const CharacterRecord& r) { return Unlinked(r); }, "their leaders named by the new order");
        if (!creatures.empty())
            changes.push_back(depth + creatures);
        const std::string items = ListChange(
            old->itemRecords, now->itemRecords, "items", [](const ItemRecord& r) { return UnplacedItem(r); },
            "some turned afresh on the ground");
        if (!items.empty())
            changes.push_back(depth + items);
    }
    for (const std::unique_ptr<VisitedLevel>& fresh : after.snapshots)
    {
        bool kept = false;
        for (const std::unique_ptr<VisitedLevel>& old : before.snapshots)
            kept = kept || old->depth == fresh->depth;
        if (!kept)
            changes.push_back("depth " + std::to_string(fresh->depth) + ": newly stored");
    }
    // The same parts in another order of the list.
    if (changes.empty())
        changes.push_back("the snapshots in another order");
    return changes;
}
} // namespace save_changes
