/*
 * Copies a live character into a CharacterRecord, lays such a record back onto a fresh one, and
 * keeps the list of levels the hero has left. Spells and items are stored by name and looked up
 * again on the way back, so an item whose template is gone is dropped. StoreVisitedLevel replaces
 * the snapshot of the level's depth, records leaders ahead of their minions, then thins the list
 * by number and by age. That list in `journey` is shared with the lookups, whose pointers last
 * only as long as the snapshot stays in it.
 */
#include "characters/Character.h"

#include "app/StringUtils.h"
#include "characters/CharacterRecord.h"
#include "characters/Player.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/LevelServices.h"
#include "data/SpellDatabase.h"
#include "data/SpellTemplate.h"
#include "world/level/Level.h"
#include "world/level/VisitedLevel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace
{
constexpr float kHalfTurn = 3.14159265f;
// Seconds of the hero's age a snapshot is kept, and the number of snapshots above which the oldest goes.
constexpr float kSnapshotLifetime = 1800.0f;
constexpr std::size_t kSnapshotCap = 20;

// A hero loaded before any level exists still takes its items back: what the inventory tells a level about
// them then goes nowhere.
class NoLevel final : public LevelServices
{
  public:
    void AddSpellInstance(const SpellSfx&, CharacterServices*, CharacterServices*, const Vec3&, const Vec3&,
                          float) override
    {
    }
    // The item is taken over and destroyed on return, so nothing handed to this level survives.
    Item* AddItem(std::unique_ptr<Item>, const Vec3&) override { return nullptr; }
    Item* CreateGold(int32_t, const Vec3&) override { return nullptr; }
    float GetCellSize() const override { return 1.0f; }
    void GetGridBounds(Vec3& minimum, Vec3& maximum) const override { minimum = maximum = Vec3{}; }
    void AddOccupant(const Vec3&) override {}
    void RemoveOccupant(const Vec3&) override {}
    bool Raycast(const Vec3&, const Vec3&, Vec3&, Vec3&, int32_t&) override { return false; }
    float FloorHeightAt(float, float) override { return 0.0f; }
    Vec3 FindRandomFreePosition() override { return {}; }
    Vec3 FindFreePositionNear(const Vec3& point, float) override { return point; }
    Vec3 RandomOpenPointNear(const Vec3& point, float) override { return point; }
    void AddWorldText(const std::string&, const Vec3&) override {}
    std::vector<CharacterServices*> CharactersInRadius(const Vec3&, float) override { return {}; }
    Item* FindBreakableInView(const Matrix&, float, float) override { return nullptr; }
    CharacterServices* CreateCharacter(const MonsterTemplate&, const Vec3&) override { return nullptr; }
    const MonsterTemplateSet* GetMonsterTemplates() const override { return nullptr; }
    const SpellDatabase* GetSpellDatabase() const override { return nullptr; }
    int32_t GetDepth() const override { return 0; }
};

// One NaN or infinity spoils the whole matrix. CharacterRecord::Read lets such a matrix through,
// so ApplyRecord has to test it.
bool IsFiniteMatrix(const Matrix& m)
{
    for (const auto& row : m.m)
        for (const float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

bool IsDyingOrDead(const Character& character)
{
    return character.ai.aiState == AiStates::kDying || character.ai.aiState == AiStates::kDead;
}

// A depth the hero still has business in keeps its snapshot: a quest's targets, or the level the open town
// portal leads back to.
bool IsHeldDepth(const Character::Journey& journey, int32_t depth)
{
    if (journey.portalOpen && journey.portalDepth == depth)
        return true;
    if (journey.masterQuest && static_cast<int64_t>(journey.masterQuest->depth) == depth)
        return true;
    return std::any_of(journey.quests.begin(), journey.quests.end(),
                       [depth](const std::unique_ptr<Quest>& quest)
                       { return static_cast<int64_t>(quest->depth) == depth; });
}
} // namespace

// Expects an empty record: effects, items and quests are appended, so filling the same record
// twice would hold them twice. The level gives only the depth.
void Character::FillRecord(CharacterRecord& r, const LevelServices& level) const
{
    r.templateName = identity.templateName;
    r.ownTemplateName = identity.ownTemplateName;
    r.isHero = IsHero() ? 1 : 0;
    r.statistics = stats.statistics;
    r.age = age;
    r.transformTimer = identity.transformTimer;
    r.summonTimeLeft = effectState.summonTimeLeft;
    r.scale = visuals.scale;
    r.bravery = ai.bravery;
    r.name = identity.name;
    r.nameCopy = identity.name;
    r.generation = identity.generation;
    r.isMerchant = party.isMerchant ? 1 : 0;
    r.merchantKind = party.merchantKind;
    // A character can't know its place among other records; StoreVisitedLevel sets a minion's
    // index afterwards.
    r.masterIndex = -1;
    r.gameSeed = 0;
    r.townTripTimer = journey.townTripTimer;
    r.depth = level.GetDepth();
    r.isBoss = identity.isBoss ? 1 : 0;
    r.gender = identity.gender;
    r.hairIndex = identity.hairIndex;
    r.headIndex = identity.headIndex;
    r.portalOpen = journey.portalOpen ? 1 : 0;
    r.portalDepth = journey.portalDepth;
    r.portalPosition = journey.portalPosition;
    r.position = placement.position;
    r.world = placement.world;
    r.level = stats.level;
    r.experience = stats.experience;
    r.fame = stats.fame;
    r.fameRank = stats.fameRank;
    r.life = stats.life;
    r.maxLife = stats.maxLife;
    r.stamina = stats.stamina;
    r.maxStamina = stats.maxStamina;
    r.mana = stats.mana;
    r.maxMana = stats.maxMana;
    r.toHit = stats.toHit;
    r.toHitSaved = stats.toHitSaved;
    r.armor = stats.armor;
    r.armorSaved = stats.armorSaved;
    r.experienceValue = stats.experienceValue;
    r.fameValue = stats.fameValue;
    r.statPoints = stats.statPoints;
    r.skillPoints = stats.skillPoints;
    r.resistances = stats.resistances;
    r.skills = stats.skills;
    for (std::size_t row = 0; row < r.spellSlotNames.size(); ++row)
        for (std::size_t slot = 0; slot < r.spellSlotNames[row].size(); ++slot)
        {
            // A pointer to a template means nothing in a later run, so the name is kept and looked
            // up again by ApplyRecord.
            const SpellTemplate* spell = spells.spellSlots[row][slot];
            r.spellSlotNames[row][slot] = spell ? spell->name : std::string();
        }
    r.activeSpellName = spells.activeSpell ? spells.activeSpell->name : std::string();
    r.strength = stats.strength;
    r.strengthSaved = stats.strengthSaved;
    r.dexterity = stats.dexterity;
    r.dexteritySaved = stats.dexteritySaved;
    r.vitality = stats.vitality;
    r.vitalitySaved = stats.vitalitySaved;
    r.magic = stats.magic;
    r.magicSaved = stats.magicSaved;
    r.walkSpeed = placement.walkSpeed;
    r.runSpeed = placement.runSpeed;
    // The purse is unsigned; the record keeps its bits, which read back to the same purse.
    r.gold = static_cast<int32_t>(inventory->GetGold());
    for (std::size_t list = 0; list < r.effects.size(); ++list)
        for (const std::unique_ptr<ItemEffect>& effect : effectState.effects[list])
            r.effects[list].push_back(std::make_unique<ItemEffect>(*effect));
    for (const std::unique_ptr<InventoryEntry>& entry : inventory->Entries())
        entry->item->FillRecord(r.items.emplace_back(), entry->slot, entry->equipped ? 1 : 0);
    for (const std::unique_ptr<Quest>& quest : journey.quests)
        r.quests.push_back(std::make_unique<Quest>(*quest));
    r.masterQuest = journey.masterQuest ? std::make_unique<Quest>(*journey.masterQuest) : nullptr;
    r.difficulty = identity.difficulty;
}

// Meant for a freshly built character, since gold, items and quests are added to what it already
// holds. The level may be null, as for a hero loaded before one exists. Models, transformation and
// effect totals come late because they build on the fields and items laid on before.
void Character::ApplyRecord(Level* level, const MonsterTemplateSet& monsterTemplates,
                            const CharacterRecord& r, const ItemDatabase& itemTemplates)
{
    // Only a Player is built with a head: whether this one was tells the class before the record's head
    // index is laid on.
    const bool builtAsHero = IsHero();

    // The record brings its own effects further down; those left from the build would count on top
    // of them.
    ClearEffects();
    if (level)
        UnlinkFromLevel(*level);

    identity.difficulty = r.difficulty;
    age = r.age;
    identity.isBoss = r.isBoss != 0;
    journey.townTripTimer = r.townTripTimer;
    if (journey.townTripTimer > 0.0f)
        SetState(AiStates::kInTown);

    stats.resistances = r.resistances;
    // Gold added counts as gathered for the hero; the saved statistics then replace that count.
    inventory->AddGold(static_cast<uint32_t>(r.gold));
    stats.statistics = r.statistics;
    // The saved value for this type is overruled, so this has to follow the copy of the
    // resistances: the family decides, 0 for the undead and 100 for everyone else.
    stats.resistances[DamageTypes::kUndead] = StringToUpper(identity.family) == "UNDEAD" ? 0 : 100;

    placement.position = r.position;
    // A broken turn is replaced by half a turn about the vertical axis. UpdateAxes has to come
    // after it, so that the axes agree with the new matrix.
    placement.world = IsFiniteMatrix(r.world) ? r.world : MatrixRotationY(kHalfTurn);
    UpdateAxes();

    identity.templateName = r.templateName;
    identity.ownTemplateName = r.ownTemplateName;
    identity.transformTimer = r.transformTimer;
    effectState.summonTimeLeft = r.summonTimeLeft;
    // The record has no loot flag; time left on a summoning is what tells that the creature drops
    // nothing.
    if (effectState.summonTimeLeft > 0.0f)
        combat.dropsLoot = false;
    identity.name = r.name;

    identity.generation = r.generation;
    SetMerchant(r.isMerchant != 0);
    SetMerchantKind(r.merchantKind);
    identity.gender = r.gender;
    identity.headIndex = r.headIndex;
    identity.hairIndex = r.hairIndex;
    visuals.scale = r.scale;
    ai.bravery = r.bravery;
    journey.savedDepth = r.depth;
    journey.portalOpen = r.portalOpen != 0;
    journey.portalDepth = r.portalDepth;
    journey.portalPosition = r.portalPosition;
    stats.level = r.level;
    stats.experience = r.experience;
    stats.life = r.life;
    stats.maxLife = r.maxLife;
    stats.fame = r.fame;
    stats.fameRank = r.fameRank;
    stats.stamina = r.stamina;
    stats.maxStamina = r.maxStamina;
    stats.mana = r.mana;
    stats.maxMana = r.maxMana;
    stats.toHit = r.toHit;
    stats.toHitSaved = r.toHitSaved;
    stats.armor = r.armor;
    stats.armorSaved = r.armorSaved;
    stats.experienceValue = r.experienceValue;
    stats.fameValue = r.fameValue;
    stats.statPoints = r.statPoints;
    stats.skillPoints = r.skillPoints;
    stats.skills = r.skills;

    const SpellDatabase* spellTable = services.spellTemplates;
    for (std::size_t row = 0; row < r.spellSlotNames.size(); ++row)
        for (std::size_t slot = 0; slot < r.spellSlotNames[row].size(); ++slot)
        {
            const std::string& spellName = r.spellSlotNames[row][slot];
            spells.spellSlots[row][slot] =
                spellTable && !spellName.empty() ? spellTable->FindByName(spellName) : nullptr;
        }
    spells.activeSpell = nullptr;
    const std::string activeName = StringToUpper(r.activeSpellName);
    // The active spell is sought only among the slots just filled, ignoring case; a name that sits
    // in no slot leaves no spell active.
    for (const auto& row : spells.spellSlots)
        for (const SpellTemplate* spell : row)
            if (spell && StringToUpper(spell->name) == activeName)
            {
                spells.activeSpell = spell;
                break;
            }

    stats.strength = r.strength;
    stats.strengthSaved = r.strengthSaved;
    stats.dexterity = r.dexterity;
    stats.dexteritySaved = r.dexteritySaved;
    stats.vitality = r.vitality;
    stats.vitalitySaved = r.vitalitySaved;
    stats.magic = r.magic;
    stats.magicSaved = r.magicSaved;
    placement.walkSpeed = r.walkSpeed;
    placement.runSpeed = r.runSpeed;

    for (std::size_t list = 0; list < r.effects.size(); ++list)
        for (const std::unique_ptr<ItemEffect>& effect : r.effects[list])
            effectState.effects[list].push_back(std::make_unique<ItemEffect>(*effect));

    NoLevel noLevel;
    LevelServices& itemLevel = level ? static_cast<LevelServices&>(*level) : noLevel;
    for (const ItemRecord& itemRecord : r.items)
    {
        // An item without a template, or whose record can't be applied, is left out, and the rest
        // of the inventory still loads.
        const ItemTemplate* source = itemTemplates.FindByName(itemRecord.name);
        if (!source)
            continue;
        std::unique_ptr<Item> item = Item::CreateFromTemplate(services, *source);
        if (!item->ApplyRecord(itemRecord, itemTemplates))
            continue;
        // The worn mark goes by slot, so it may follow only a placement that worked. An item that
        // isn't taken is destroyed with the local pointer.
        if (inventory->PlaceItem(item, itemRecord.slot, itemLevel) && itemRecord.equipped != 0)
            inventory->MarkEquipped(itemRecord.slot);
    }

    // The cast holds only for a character built as a Player, which the flag taken at the start
    // tells. IsHero is asked again because the record's head index has been laid on since.
    if (builtAsHero && IsHero())
        static_cast<Player*>(this)->LoadModels();

    if (identity.transformTimer != 0.0f)
    {
        // A transformed creature is saved under the name of its borrowed shape. Its own name goes
        // back first, so that the transform finds a difference: own WOLF, stored BEAR and a timer
        // of 30 give WOLF here, then BEAR with 30.
        identity.templateName = identity.ownTemplateName;
        TransformIfDifferent(level, monsterTemplates, r.templateName, identity.transformTimer, false);
    }

    for (const std::unique_ptr<Quest>& quest : r.quests)
        journey.quests.push_back(std::make_unique<Quest>(*quest));
    journey.masterQuest = r.masterQuest ? std::make_unique<Quest>(*r.masterQuest) : nullptr;

    // Comes last, when items and effects are all in place, so that the totals count them.
    inventory->RecomputeEffectTotals();
}

bool Character::HasVisitedLevel(int32_t depth) const
{
    return FindVisitedLevel(depth) != nullptr;
}

// The journey still owns the snapshot, and the pointer dies when that snapshot is removed or
// replaced. StoreVisitedLevel replaces by depth, so the first match is enough.
VisitedLevel* Character::FindVisitedLevel(int32_t depth) const
{
    for (const std::unique_ptr<VisitedLevel>& snapshot : journey.visitedLevels)
        if (snapshot->depth == depth)
            return snapshot.get();
    return nullptr;
}

void Character::RemoveVisitedLevelAt(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(journey.visitedLevels.size()))
        return;
    journey.visitedLevels.erase(journey.visitedLevels.begin() + index);
}

// The old snapshot of this depth goes and the new one joins the end, so the list runs in order of
// last storing, not of first visit. Thinning comes after that.
void Character::StoreVisitedLevel(const Level& level)
{
    std::vector<std::unique_ptr<VisitedLevel>>& snapshots = journey.visitedLevels;
    std::optional<float> firstStamp;
    const auto old =
        std::find_if(snapshots.begin(), snapshots.end(),
                     [&level](const std::unique_ptr<VisitedLevel>& s) { return s->depth == level.depth; });
    if (old != snapshots.end())
    {
        // The first stamp survives a return visit and has to be read before the erase destroys it:
        // a level stored at age 100 and again at 1500 keeps 100, and runs out after 1900.
        firstStamp = (*old)->timeStamp;
        snapshots.erase(old);
    }

    if (level.grids.exploredMap)
    {
        auto snapshot = std::make_unique<VisitedLevel>(*level.grids.exploredMap);
        // The hero looks snapshots up by the level's depth, whatever the map was made with.
        snapshot->depth = level.depth;
        snapshot->timeStamp = firstStamp.value_or(age);
        const bool town = level.depth == 0;
        if (!town)
            for (auto* node = level.contents.items.Head(); node; node = node->next)
                if (node->element->category != 0)
                    snapshot->AddItemRecord(*node->element);

        // Leaders go first, so that a minion's record can name its master's, which it follows again when
        // the level is rebuilt; `recorded` runs beside the records of the first pass.
        std::vector<const Character*> recorded;
        for (auto* node = level.contents.characters.Head(); node; node = node->next)
        {
            const Character& other = *node->element;
            // Anyone with a master waits for the second pass. The dying and dead are passed over
            // in both, so they don't come back when the level is rebuilt.
            if (&other == this || other.party.master || other.party.isQuestGiver || IsDyingOrDead(other))
                continue;
            if (other.party.isMerchant && town && other.party.merchantKind != MerchantKinds::kStash)
                continue;
            snapshot->AddMonsterRecord(other, level);
            // Pushed once for each record of this pass; otherwise the positions used as master
            // indices below would name the wrong leader.
            recorded.push_back(&other);
        }
        for (auto* node = level.contents.characters.Head(); node; node = node->next)
        {
            const Character& other = *node->element;
            // The hero's own followers are left out: they belong to the hero's save, not to the
            // level.
            if (&other == this || !other.party.master || other.party.master == this ||
                other.party.isMerchant || other.party.isQuestGiver || IsDyingOrDead(other))
                continue;
            // With leaders A and B recorded in that order, a minion of B gets 1. A master that was
            // passed over, or is a minion itself, isn't in the list, and its follower gets -1.
            const auto master = std::find(recorded.begin(), recorded.end(), other.party.master);
            snapshot->AddMonsterRecord(other, level).masterIndex =
                master != recorded.end() ? static_cast<int32_t>(master - recorded.begin()) : -1;
        }
        snapshots.push_back(std::move(snapshot));
    }

    // The twenty-first snapshot sets off the removal of one, searched from the front and so the
    // one stored longest ago. When all are town or held depths none goes, and the list stays above
    // the cap.
    if (snapshots.size() > kSnapshotCap)
    {
        const auto oldest = std::find_if(snapshots.begin(), snapshots.end(),
                                         [this](const std::unique_ptr<VisitedLevel>& s)
                                         { return s->depth != 0 && !IsHeldDepth(journey, s->depth); });
        if (oldest != snapshots.end())
            snapshots.erase(oldest);
    }

    std::erase_if(snapshots,
                  [this, &level](const std::unique_ptr<VisitedLevel>& s)
                  {
                      // A stamp of 100 goes once the age passes 1900. The level being left is
                      // spared even when its kept first stamp has run out, so an immediate return
                      // still finds it.
                      return s->timeStamp + kSnapshotLifetime < age && s->depth != level.depth &&
                             s->depth != 0 && !IsHeldDepth(journey, s->depth);
                  });
}
