/*
 * Replaces the character and level interfaces with versions that record calls in public members
 * and answer from values the test sets beforehand. A test fills in the answers, runs the game data
 * code against the objects, then inspects the recorded lists and counters. Effects and items
 * handed over are owned here; the other pointers are borrowed and must outlive their use. Nothing
 * resets the records, so they build up over an object's life.
 */
#pragma once

#include "data/CharacterServices.h"
#include "data/HitTags.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/LevelServices.h"
#include "tests/support/TableParticles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Stand-ins for the character and the level that keep every call the game data makes of them.

class RecordingCharacter final : public CharacterServices
{
  public:
    // Owns the effect but merely points at the level and the source, so a record should not be
    // read through those pointers after they are gone.
    struct TakenEffect
    {
        LevelServices* level;
        int32_t skill;
        std::unique_ptr<ItemEffect> effect;
        CharacterServices* source;
        bool showVisuals;
    };

    ItemEffect* ApplyEffect(LevelServices& level, std::unique_ptr<ItemEffect> effect, int32_t skill,
                            CharacterServices* source, bool showVisuals) override
    {
        // The effect lives on the heap, so the pointer returned stays valid when the vector grows.
        // A reference to the TakenEffect record itself would not.
        taken.push_back({&level, skill, std::move(effect), source, showVisuals});
        return taken.back().effect.get();
    }

    // Answers from `meets` in call order (true once it runs out) and keeps every question.
    bool MeetsRequirement(int32_t kind, int32_t amount, bool reduce) override
    {
        asked.push_back({kind, amount, reduce});
        // The question is stored first, so its index is the size less one. With meets = {false},
        // the first call answers false and the second true. Clearing asked also starts the answers
        // over.
        const std::size_t n = asked.size() - 1;
        return n < meets.size() ? meets[n] : true;
    }

    Vec3 GetPosition() const override { return position; }
    int32_t FindFreeSpellSlot(int32_t school) override
    {
        schoolsAsked.push_back(school);
        return freeSlot;
    }
    bool KnowsSpellNamed(const std::string& name) override
    {
        spellsAsked.push_back(name);
        // Being present as a key is what counts; the bool stored with the name is not read.
        return known.count(name) != 0;
    }

    struct Requirement
    {
        int32_t kind;
        int32_t amount;
        bool reduce;
        // Lets a test compare the whole asked list with an expected one.
        bool operator==(const Requirement&) const = default;
    };

    std::vector<TakenEffect> taken;
    std::vector<bool> meets;
    std::vector<Requirement> asked;
    Vec3 position;
    int32_t freeSlot = 0;
    std::vector<int32_t> schoolsAsked;
    std::vector<std::string> spellsAsked;
    std::map<std::string, bool> known;

    bool IsMerchant() const override { return merchant; }
    const Item* GetAttackItem() const override { return attackItem; }
    // A statistic seen for the first time starts at zero, so the map holds sums and not single
    // calls.
    void AddStatistic(int32_t statistic, int32_t amount) override { statistics[statistic] += amount; }
    // Dropping the item makes later GetAttackItem calls return null, so code that asks again sees
    // the attack as over.
    void CancelAttack() override
    {
        ++attacksCancelled;
        attackItem = nullptr;
    }
    void OnItemPickedUp(Item& item, LevelServices&) override { pickedUp.push_back(&item); }
    bool IsAlive() const override { return alive; }
    Alignment GetAlignment() const override { return alignment; }
    bool RollBlock() override { return blocks; }
    // Keeps just the latest depth and changes no stats. The initial -1 in scaledTo shows that no
    // call has come.
    int32_t ScaleStatsToLevel(int32_t depth) override
    {
        scaledTo = depth;
        return 0;
    }

    bool merchant = false;
    const Item* attackItem = nullptr;
    std::map<int32_t, int64_t> statistics;
    int attacksCancelled = 0;
    std::vector<Item*> pickedUp;
    bool alive = true;
    Alignment alignment = Alignment::Evil;
    bool blocks = false;
    int32_t scaledTo = -1;
};

class RecordingLevel final : public LevelServices
{
  public:
    // Positions are copied, while the effect and the two characters are kept as pointers.
    struct SpellInstance
    {
        const SpellSfx* sfx;
        CharacterServices* caster;
        CharacterServices* target;
        Vec3 from, to;
        float extraSeconds;
    };

    void AddSpellInstance(const SpellSfx& sfx, CharacterServices* caster, CharacterServices* target,
                          const Vec3& from, const Vec3& to, float extraSeconds) override
    {
        instances.push_back({&sfx, caster, target, from, to, extraSeconds});
    }

    // Keeps the item, as the level's list would, with where it was put.
    Item* AddItem(std::unique_ptr<Item> item, const Vec3& position) override
    {
        // items and itemPositions grow together, so the same index in both describes one item. The
        // returned pointer survives growth of the list because the item itself does not move.
        items.push_back(std::move(item));
        itemPositions.push_back(position);
        return items.back().get();
    }

    // Notes the amount and place but makes no item, so callers get null back.
    Item* CreateGold(int32_t amount, const Vec3& position) override
    {
        gold.push_back({amount, position});
        return nullptr;
    }

    float GetCellSize() const override { return cellSize; }
    void GetGridBounds(Vec3& minimum, Vec3& maximum) const override
    {
        minimum = gridMin;
        maximum = gridMax;
    }
    // Counts per cell, keyed by the cell's column and row; points off the grid are ignored but counted.
    void AddOccupant(const Vec3& p) override
    {
        ++occupantCalls;
        if (OnGrid(p))
            ++occupancy[CellOf(p)];
    }
    void RemoveOccupant(const Vec3& p) override
    {
        ++occupantCalls;
        if (OnGrid(p))
            --occupancy[CellOf(p)];
    }
    // The lower edges belong to the grid and the upper ones do not: with the default bounds x =
    // -1000 is on it and x = 1000 is off. Height plays no part.
    bool OnGrid(const Vec3& p) const
    {
        return p.x >= gridMin.x && p.x < gridMax.x && p.z >= gridMin.z && p.z < gridMax.z;
    }
    std::pair<int, int> CellOf(const Vec3& p) const
    {
        // Rounds down rather than toward zero, so cells on both sides of the origin stay equally
        // wide. With a cell size of 4, x = -0.5 falls in column -1 and x = 5 in column 1; a plain
        // cast would put -0.5 in column 0. The cell size must not be zero.
        return {static_cast<int>(std::floor(p.x / cellSize)), static_cast<int>(std::floor(p.z / cellSize))};
    }

    // A floor at `floorHeight` everywhere unless `noFloor`, when every ray meets an item or prop instead.
    bool Raycast(const Vec3& start, const Vec3&, Vec3& hitPoint, Vec3& normal, int32_t& hitCode) override
    {
        ++raycasts;
        // The hit lies straight below or above the start, whatever the direction, and ignores the
        // scripted floorHeights.
        hitPoint = {start.x, floorHeight, start.z};
        normal = {0.0f, 1.0f, 0.0f};
        hitCode = noFloor ? HitTags::kItem : 0;
        return true;
    }
    float FloorHeightAt(float x, float z) override
    {
        // Scripted heights are handed out in call order regardless of the point, the last one
        // repeating: {1, 2} answers 1, 2, 2. The emptiness check also keeps size() - 1 from
        // wrapping around.
        if (!floorHeights.empty())
        {
            const float h = floorHeights[std::min(floorAsked, floorHeights.size() - 1)];
            ++floorAsked;
            return h;
        }
        (void)x;
        (void)z;
        return floorHeight;
    }
    Vec3 FindRandomFreePosition() override
    {
        ++randomFreeAsked;
        return randomFree;
    }
    Vec3 FindFreePositionNear(const Vec3& point, float) override { return point; }
    // Answers from `openPoints` in turn (the last one repeating), else the point itself.
    Vec3 RandomOpenPointNear(const Vec3& point, float radius) override
    {
        // The radius is kept before the early return, so it is recorded even when no points were
        // supplied.
        openRadii.push_back(radius);
        if (openPoints.empty())
            return point;
        return openPoints[std::min(openAsked++, openPoints.size() - 1)];
    }
    void AddWorldText(const std::string& text, const Vec3& position) override
    {
        texts.push_back({text, position});
    }
    // Returns the whole list without measuring distance; the test decides who counts as near.
    std::vector<CharacterServices*> CharactersInRadius(const Vec3&, float radius) override
    {
        radii.push_back(radius);
        return characters;
    }
    // Each breakable answers once, in order, the way a level stops finding an opened barrel.
    Item* FindBreakableInView(const Matrix&, float, float) override
    {
        // The view arguments are ignored and the list is left unchanged. An item keeps coming back
        // until both its flags are off, so the code under test has to clear them to reach the next
        // one.
        for (Item* item : breakables)
            if (item->unopened || item->interactive)
                return item;
        return nullptr;
    }
    CharacterServices* CreateCharacter(const MonsterTemplate& source, const Vec3& position) override
    {
        created.push_back({&source, position});
        // Repeated calls return the same character, or null if the test set none.
        return createdCharacter;
    }
    const MonsterTemplateSet* GetMonsterTemplates() const override { return monsters; }
    const SpellDatabase* GetSpellDatabase() const override { return spells; }
    int32_t GetDepth() const override { return depth; }

    std::vector<SpellInstance> instances;
    std::vector<std::unique_ptr<Item>> items;
    std::vector<Vec3> itemPositions;
    std::vector<std::pair<int32_t, Vec3>> gold;
    float cellSize = 4.0f;
    Vec3 gridMin{-1000.0f, 0.0f, -1000.0f}, gridMax{1000.0f, 0.0f, 1000.0f};
    // Additions less removals. A matched pair leaves an entry of zero behind, not a missing key,
    // and a removal without an addition gives -1.
    std::map<std::pair<int, int>, int> occupancy;
    int occupantCalls = 0;
    float floorHeight = 0.0f;
    bool noFloor = false;
    int raycasts = 0;
    std::vector<float> floorHeights;
    std::size_t floorAsked = 0;
    Vec3 randomFree{50.0f, 0.0f, 50.0f};
    int randomFreeAsked = 0;
    std::vector<Vec3> openPoints;
    std::size_t openAsked = 0;
    std::vector<float> openRadii;
    std::vector<std::pair<std::string, Vec3>> texts;
    std::vector<CharacterServices*> characters;
    std::vector<float> radii;
    std::vector<Item*> breakables;
    std::vector<std::pair<const MonsterTemplate*, Vec3>> created;
    CharacterServices* createdCharacter = nullptr;
    const MonsterTemplateSet* monsters = nullptr;
    const SpellDatabase* spells = nullptr;
    int32_t depth = 1;
};
