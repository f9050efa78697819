#pragma once

#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataReadLog;
class ItemEffect;
struct DataBlock;
struct SpellSfx;

// Small readings the item, spell and monster template readers share, on top of the key-line rule of
// data/KeyLines.h. Helpers of the game data folder, not used elsewhere.

// The first value of the first whole line of the key, or null.
const std::string* FirstValue(const DataBlock& block, const std::string& key, DataReadLog* log);

// Each sets the field from the first whole line of the key and leaves it alone when there is none.
void ReadIntKey(const DataBlock& block, const std::string& key, DataReadLog* log, int32_t& field);
void ReadFloatKey(const DataBlock& block, const std::string& key, DataReadLog* log, float& field);
void ReadFlagKey(const DataBlock& block, const std::string& key, DataReadLog* log, bool& field);
void ReadTextKey(const DataBlock& block, const std::string& key, DataReadLog* log, std::string& field);
// A file name: an unsafe one leaves the field as if the key were missing.
void ReadPathKey(const DataBlock& block, const std::string& key, DataReadLog* log, std::string& field);
// A keyword: a word the table does not know leaves the field.
void ReadKeywordKey(const DataBlock& block, const std::string& key, const std::string_view* table,
                    std::size_t count, DataReadLog* log, int32_t& field);

// The first value of every whole line of the key, in file order; with `paths`, unsafe names are left out.
std::vector<std::string> EveryValue(const DataBlock& block, const std::string& key, bool paths,
                                    DataReadLog* log);

// Every SFX line of that key, in file order; a line whose model is an unsafe name shows nothing and is left
// out.
void ReadSfxLines(const DataBlock& block, const std::string& key, std::size_t valuesRead, DataReadLog* log,
                  std::vector<std::unique_ptr<SpellSfx>>& out);
// The same rule for the SFX lines the effect reader took into effects.
void DropUnsafeSfx(std::vector<std::unique_ptr<ItemEffect>>& effects, DataReadLog* log);

// Three numbers of a line from `first` on as a vector; the caller has checked the line holds them.
Vec3 ReadVector(const std::vector<std::string>& values, std::size_t first);

// An upper-cased copy, the form every template lookup by name compares.
std::string LookupKey(const std::string& name);
