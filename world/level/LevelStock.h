#pragma once

// What the merchants' stock and the quests' items share when they roll their magic and draw templates.

#include "app/RandomUtils.h"
#include "app/WeightedTable.h"
#include "data/EffectTables.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A routine that adds magic may add none (an artifact, a draw that came to nothing), so the rolls that
// repeat it until the item shows some stop after this many calls and keep the item as it is.
inline constexpr int32_t kMaxMagicCalls = 100;

// A passive effect or a damage kind of its own: the item reads as magic.
inline bool ShowsMagic(const Item& item)
{
    return item.GetEffectCount(Activations::kPassive) > 0 || !item.damageKinds.empty();
}

// Random magic, penalties allowed, added until the item shows some, which identifies it; an item that can
// take no affix stops after the bound with false and stays as the rolls left it.
inline bool AddMagicUntilShown(Item& item, int32_t level)
{
    for (int32_t call = 0; call < kMaxMagicCalls; ++call)
    {
        item.AddRandomMagic(level, true, -1);
        if (ShowsMagic(item))
        {
            item.identified = true;
            return true;
        }
    }
    return false;
}

// A table that can pick nothing (no entry weighs anything) is left alone: its pick would be index 0 of a
// list that may hold no such template.
inline bool CanPick(const WeightedTable& table)
{
    for (int i = 0; i < table.Size(); ++i)
        if (table.Weight(i) > 0)
            return true;
    return false;
}

// One template drawn uniformly from the list; null for an empty list.
inline const ItemTemplate* DrawFrom(const std::vector<ItemTemplate*>& list)
{
    if (list.empty())
        return nullptr;
    return list[static_cast<std::size_t>(RandomInt(0, static_cast<int>(list.size()) - 1))];
}
