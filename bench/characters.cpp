// The per-frame rebuild of the effect totals for a crowded level: 100 characters, each with 8 timed effects
// (half of them curses, so the magic resistance rule runs), 4 template effects and every equipment slot the
// sample items can fill, each item with a passive effect. A frame runs the rebuild in each of its five
// sub-steps; the whole rebuild of a frame should stay under 0.5 ms. The effect pass runs over the same crowd.
// The characters load nothing: no cache, no models, no sounds.

#include <benchmark/benchmark.h>

#include "SampleItems.h"
#include "characters/Character.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "world/level/Level.h"

#include <memory>
#include <vector>

namespace
{
constexpr int kCharacters = 100;
constexpr int kSubSteps = 5;

std::unique_ptr<ItemEffect> MakeEffect(int32_t type, int32_t activation, int32_t duration, float value)
{
    return std::make_unique<ItemEffect>(type, true, activation, duration, value, 0.0f);
}

struct Crowd
{
    Crowd()
    {
        const ItemDatabase& db = SampleItems();
        for (int i = 0; i < kCharacters; ++i)
        {
            auto c = std::make_unique<Character>(NoBenchServices());
            Inventory& inventory = *c->inventory;
            for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
                inventory.SetSlotAvailable(slot, true);
            for (int32_t type = 0; type < kItemTypeCount; ++type)
                inventory.SetTypeAllowed(type, true);
            for (const auto& source : db.all)
            {
                const auto category = static_cast<ItemCategory>(source->category);
                if (category != ItemCategory::Weapon && category != ItemCategory::Armor &&
                    category != ItemCategory::Jewellery)
                    continue;
                std::unique_ptr<Item> item = Item::CreateFromTemplate(NoBenchServices(), *source);
                item->AddEffectOwned(MakeEffect(EffectTypes::kStrength + i % 10, Activations::kPassive,
                                                kDurationAlways, 2.0f));
                inventory.AddItemAuto(item, level);
            }
            inventory.AutoEquipAll(level, true);
            for (int e = 0; e < 8; ++e)
            {
                const float value = e % 2 == 0 ? -5.0f : 5.0f;
                c->ApplyEffect(level,
                               MakeEffect((e * 7 + i) % EffectTypes::kCount, Activations::kUsage, 30, value),
                               0, nullptr, false);
            }
            for (int e = 0; e < 4; ++e)
                c->AddTemplateEffect(
                    MakeEffect((e * 11 + i) % EffectTypes::kCount, e % 2, kDurationAlways, 3.0f), 0, nullptr);
            c->stats.resistances[DamageTypes::kMagic] = i % 60;
            characters.push_back(std::move(c));
        }
    }

    int EquippedSlots() const
    {
        int slots = 0;
        for (const auto& c : characters)
            for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
                slots += c->inventory->EquippedItem(slot) != nullptr ? 1 : 0;
        return slots;
    }

    Level level{NoBenchServices(), 1, ""};
    std::vector<std::unique_ptr<Character>> characters;
};

void BM_RecomputeEffectTotalsOfAFrame(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state)
    {
        for (int step = 0; step < kSubSteps; ++step)
            for (const auto& c : crowd.characters)
                c->RecomputeEffectTotals();
        benchmark::DoNotOptimize(crowd.characters.front()->effectState.effectTotals.data());
    }
    state.counters["equippedPerCharacter"] = static_cast<double>(crowd.EquippedSlots()) / kCharacters;
    state.SetItemsProcessed(state.iterations() * kCharacters * kSubSteps);
}
BENCHMARK(BM_RecomputeEffectTotalsOfAFrame)->Unit(benchmark::kMicrosecond);

// The effect pass of the same crowd, five sub-steps of a frame: the ages, the poison flag and the pushes of
// the timed effects.
void BM_EffectPassOfAFrame(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state)
    {
        for (int step = 0; step < kSubSteps; ++step)
            for (const auto& c : crowd.characters)
                c->UpdateEffects(crowd.level, 0.01f / kSubSteps);
        benchmark::DoNotOptimize(crowd.characters.front()->placement.knockback);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters * kSubSteps);
}
BENCHMARK(BM_EffectPassOfAFrame)->Unit(benchmark::kMicrosecond);
} // namespace
