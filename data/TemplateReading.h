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

// What the item, spell and monster template readers share beyond the key readers of data/KeyLines.h.

// Every SFX line of that key, in file order; a line whose model is an unsafe name shows nothing and is left
// out.
void ReadSfxLines(const DataBlock& block, const std::string& key, std::size_t valuesRead, DataReadLog* log,
                  std::vector<std::unique_ptr<SpellSfx>>& out);
// The same rule for the SFX lines the effect reader took into effects.
void DropUnsafeSfx(std::vector<std::unique_ptr<ItemEffect>>& effects, DataReadLog* log);

// The rarity of an item or monster template as its file gives it, turned by the variant's factor: 1000 and
// above stay as written (the level population never picks those at random), everything below is scaled and
// held to 999.
inline constexpr int32_t kRarityNeverRandom = 1000;
inline constexpr int32_t kRarityHighest = 999;
int32_t ScaledRarity(int32_t rarity, float factor);

// An upper-cased copy, the form every template lookup by name compares.
std::string LookupKey(const std::string& name);
