// What lying items cost a frame: 500 collideable items of footprint radius 2 updated on a flat level with an
// occupancy grid (each update lifts and sets down 25 cells and flickers the light); and what filling a
// merchant's 110 cells of stock costs.
#include "SampleItems.h"
#include "data/CharacterServices.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/LevelServices.h"
#include "platform/core/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// 128 cells of 4 units make a level 512 units on each side.
constexpr int kGrid = 128;
constexpr float kCell = 4.0f;

// A flat level with a real count grid, as the running level keeps one.
class GridLevel final : public LevelServices
{
  public:
    GridLevel() : counts(kGrid * kGrid, 0) {}

    void AddSpellInstance(const SpellSfx&, CharacterServices*, CharacterServices*, const Vec3&, const Vec3&,
                          float) override
    {
    }
    // The position is set and the item put on the ground before it enters the occupancy grid, so
    // the cells are counted where it finally lies. The level then takes ownership. The returned
    // pointer stays valid when the list grows, because only the owning pointers move, not the
    // items.
    Item* AddItem(std::unique_ptr<Item> item, const Vec3& position) override
    {
        item->SetInWorld(true);
        item->SetPosition(*this, position);
        item->PlaceOnGround(*this);
        item->AddToOccupancy(*this);
        items.push_back(std::move(item));
        return items.back().get();
    }
    Item* CreateGold(int32_t, const Vec3&) override { return nullptr; }
    float GetCellSize() const override { return kCell; }
    void GetGridBounds(Vec3& minimum, Vec3& maximum) const override
    {
        minimum = {0.0f, 0.0f, 0.0f};
        maximum = {kGrid * kCell, 0.0f, kGrid * kCell};
    }
    // A count and not a flag, because footprints can share cells. Items 18 units apart at x 20 and
    // 38 stand in columns 5 and 9; reaching two cells each way, both cover column 7, which must
    // stay occupied when one of them is lifted.
    void AddOccupant(const Vec3& p) override
    {
        if (uint16_t* c = Cell(p))
            ++*c;
    }
    // Each removal has to match an earlier add at the same point: the count is unsigned and would
    // wrap from 0 to 65535.
    void RemoveOccupant(const Vec3& p) override
    {
        if (uint16_t* c = Cell(p))
            --*c;
    }
    // Ignores the end of the ray and always reports the floor straight below the start, with an
    // upward normal.
    bool Raycast(const Vec3& start, const Vec3&, Vec3& hit, Vec3& normal, int32_t& code) override
    {
        hit = {start.x, 0.0f, start.z};
        normal = {0.0f, 1.0f, 0.0f};
        code = 0;
        return true;
    }
    float FloorHeightAt(float, float) override { return 0.0f; }
    Vec3 FindRandomFreePosition() override { return {200.0f, 0.0f, 200.0f}; }
    Vec3 FindFreePositionNear(const Vec3& p, float) override { return p; }
    Vec3 RandomOpenPointNear(const Vec3& p, float) override { return p; }
    void AddWorldText(const std::string&, const Vec3&) override {}
    std::vector<CharacterServices*> CharactersInRadius(const Vec3&, float) override { return {}; }
    Item* FindBreakableInView(const Matrix&, float, float) override { return nullptr; }
    CharacterServices* CreateCharacter(const MonsterTemplate&, const Vec3&) override { return nullptr; }
    const MonsterTemplateSet* GetMonsterTemplates() const override { return nullptr; }
    const SpellDatabase* GetSpellDatabase() const override { return nullptr; }
    int32_t GetDepth() const override { return 1; }

    std::vector<std::unique_ptr<Item>> items;

  private:
    // Null for a point off the grid, which the callers skip. Rounding down matters at the edge: x
    // = -1 gives -0.25 and so cell -1, which is refused, where truncation would give cell 0.
    uint16_t* Cell(const Vec3& p)
    {
        const int x = static_cast<int>(std::floor(p.x / kCell));
        const int z = static_cast<int>(std::floor(p.z / kCell));
        if (x < 0 || z < 0 || x >= kGrid || z >= kGrid)
            return nullptr;
        // Row by row along z: column 9 of row 5 is entry 5 * 128 + 9 = 649.
        return &counts[static_cast<std::size_t>(z) * kGrid + static_cast<std::size_t>(x)];
    }
    std::vector<uint16_t> counts;
};

class Merchant final : public CharacterServices
{
  public:
    // Holds one effect at a time: the next call destroys the one before, so the returned pointer
    // is good only until then.
    ItemEffect* ApplyEffect(LevelServices&, std::unique_ptr<ItemEffect> effect, int32_t, CharacterServices*,
                            bool) override
    {
        kept = std::move(effect);
        return kept.get();
    }
    bool MeetsRequirement(int32_t, int32_t, bool) override { return true; }
    Vec3 GetPosition() const override { return {}; }
    int32_t FindFreeSpellSlot(int32_t) override { return -1; }
    bool KnowsSpellNamed(const std::string&) override { return false; }
    bool IsMerchant() const override { return true; }
    const Item* GetAttackItem() const override { return nullptr; }
    void AddStatistic(int32_t, int32_t) override {}
    void CancelAttack() override {}
    void OnItemPickedUp(Item&, LevelServices&) override {}
    bool IsAlive() const override { return true; }
    Alignment GetAlignment() const override { return Alignment::Good; }
    bool RollBlock() override { return false; }
    int32_t ScaleStatsToLevel(int32_t) override { return 0; }

    std::unique_ptr<ItemEffect> kept;
};

void BM_UpdateFiveHundredLyingItems(benchmark::State& state)
{
    const ItemDatabase& db = SampleItems();
    // A fixed seed gives every run the same random draws while the items are made.
    GameSrand(11);
    GridLevel level;
    for (int i = 0; i < 500; ++i)
    {
        std::unique_ptr<Item> item =
            Item::CreateFromTemplate(NoBenchServices(), *db.all[static_cast<std::size_t>(i) % db.all.size()]);
        // Both are set before the item is added, since adding it is what enters its footprint in
        // the grid.
        item->collideable = true;
        item->footprintRadius = 2;
        // Rows of 25 items, 18 units apart. Item 27 lies in column 2 of row 1, at x 56 and z 38;
        // the last one, 499, at x 452 and z 362, so whole footprints stay inside the 512 units.
        const Vec3 where{20.0f + static_cast<float>(i % 25) * 18.0f, 0.0f,
                         20.0f + static_cast<float>(i / 25) * 18.0f};
        level.AddItem(std::move(item), where);
    }
    for (auto _ : state)
    {
        // One iteration is one frame of a sixtieth of a second for all 500 items.
        for (const std::unique_ptr<Item>& item : level.items)
            item->Update(level, 1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_UpdateFiveHundredLyingItems)->Unit(benchmark::kMillisecond);

void BM_FillMerchantStock(benchmark::State& state)
{
    const ItemDatabase& db = SampleItems();
    // Borrowed pointers; the database keeps the templates.
    std::vector<const ItemTemplate*> stock;
    for (const auto& t : db.all)
        if (t->category == static_cast<int32_t>(ItemCategory::Weapon) ||
            t->category == static_cast<int32_t>(ItemCategory::Armor) ||
            t->category == static_cast<int32_t>(ItemCategory::Jewellery) ||
            t->type == static_cast<int32_t>(ItemType::Potion))
            stock.push_back(t.get());
    GameSrand(5);
    Merchant merchant;
    GridLevel level;
    std::size_t placed = 0;
    for (auto _ : state)
    {
        // A new inventory for each fill, so every iteration starts empty; making and destroying it
        // counts in the time.
        Inventory inv(&merchant, kCharacterBackpackCells);
        inv.SetSize(kMerchantBackpackCells);
        // More offers than the backpack has cells, so attempts on a crowded backpack are measured
        // too. The test for an empty stock also keeps the remainder below from dividing by zero.
        for (std::size_t i = 0; i < 200 && !stock.empty(); ++i)
        {
            std::unique_ptr<Item> item =
                Item::CreateFromTemplate(NoBenchServices(), *stock[i % stock.size()]);
            // The item is passed without being moved; whatever the pointer still owns afterwards
            // is destroyed at the end of this pass.
            if (inv.AddItemAuto(item, level))
                ++placed;
        }
    }
    // The total over all iterations, divided by their number when it is reported.
    state.counters["placed per fill"] =
        benchmark::Counter(static_cast<double>(placed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FillMerchantStock)->Unit(benchmark::kMicrosecond);
} // namespace
