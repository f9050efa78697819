/*
 * Builds and tears down items, manages the items held inside them, and converts them to and from
 * their saved records. FillRecord copies an item and its contents into a record tree; ApplyRecord
 * checks the size of the whole tree and then restores it level by level, creating each inner item
 * from its template first. Values that serve as table indexes are range-checked on the way in, so
 * a damaged record loses single parts instead of failing as a whole. Contents are owned by the
 * item that holds them, and pointers handed out to them are borrowed.
 */
#include "data/Item.h"

#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/SoundEmitterList.h"
#include "data/Attack.h"
#include "data/ItemDatabase.h"
#include "data/LevelServices.h"
#include "data/SoundSet.h"
#include "data/SpellSfx.h"
#include "engine/effects/GlowManager.h"
#include "engine/scene/Path.h"

#include <algorithm>
#include <cctype>

namespace
{
// Depth and size of a record tree, stopping as soon as either passes its limit.
bool RecordWithinLimits(const ItemRecord& record, int depth, int& count)
{
    // The count is shared by the whole tree and includes the outermost record, and both limits are
    // themselves still allowed.
    if (depth > kMaxRecordDepth || ++count > kMaxRecordItems)
        return false;
    for (const ItemRecord& inner : record.contents)
        if (!RecordWithinLimits(inner, depth + 1, count))
            return false;
    return true;
}

// Type and activation are accepted from 0 up to, but not including, their table sizes.
bool EffectFitsTables(const ItemEffect& effect)
{
    return effect.type >= 0 && effect.type < EffectTypes::kCount && effect.activation >= 0 &&
           effect.activation < Activations::kCount;
}
} // namespace

// The gamble factor is drawn between 0.05 and 0.9; the private constructor lets creation code
// choose another lower bound.
Item::Item(const GameServices& services) : Item(services, 0.05f) {}

Item::Item(const GameServices& services, float gambleLow)
    : services(services), gambleFactor(RandomFloat(gambleLow, 0.9f))
{
}

// The bundle is held by reference and used here, so it must outlive the item; its cache and
// emitter list may be null. Clearing the contents destroys the items inside as well.
Item::~Item()
{
    dropPath.reset();
    DropNameLabel();
    icon.reset();
    for (std::unique_ptr<SoundSet>* set :
         {&activationSounds, &attackSounds, &strikeSounds, &missSounds, &trapSounds})
        set->reset();
    leftAttack.reset();
    rightAttack.reset();
    contents.clear();
    spellEffects.clear();
    ClearEffects();
    if (ambientEmitter && services.soundEmitters)
        services.soundEmitters->Remove(ambientEmitter);
    if (services.cache)
    {
        for (const ResourceId sample : {takeSample, dropSample, landSample, useSample})
            services.cache->ReleaseSample(sample);
        services.cache->ReleaseTexture(lightTexture);
        services.cache->ReleaseTexture(iconMaterial);
    }
    collisionMesh.reset();
    openModel.reset();
    closeModel.reset();
    model.reset();
    box.reset();
    // The glow manager owns the glows and removes the ended ones.
    attached.Release();
}

bool Item::IsEquipment() const
{
    return category == static_cast<int32_t>(ItemCategory::Weapon) ||
           category == static_cast<int32_t>(ItemCategory::Armor) ||
           category == static_cast<int32_t>(ItemCategory::Jewellery);
}

// Nothing calls this on a plain field write, so code that sets position or orientation directly
// must call it afterwards to bring the matrix and box up to date.
void Item::UpdateWorldMatrix()
{
    worldMatrix = orientation * MatrixTranslation(position.x, position.y, position.z);
    if (box)
        box->Transform(worldMatrix);
}

void Item::DropNameLabel()
{
    nameLabel.reset();
    nameBackdrop.reset();
}

void Item::StartIdleAnimation()
{
    if (!model)
        return;
    if (model->HasAnimation("IDLE"))
        model->PlayAnimationByName("IDLE", true, 1.0f);
    // Emptied first, so a second call does not list the same animations twice.
    idleAnimations.clear();
    const int count = model->GetAnimationCount();
    for (int i = 0; i < count; ++i)
    {
        const std::string animation = model->GetAnimationName(i);
        // Matches the first four letters in any case, so "Idle2" is listed as well as "IDLE". The
        // length test keeps the comparison inside short names, and the cast is needed because
        // toupper is undefined for negative char values.
        if (animation.size() >= 4 &&
            std::equal(animation.begin(), animation.begin() + 4, "IDLE",
                       [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
            idleAnimations.push_back(i);
    }
}

void Item::AddContent(std::unique_ptr<Item> item)
{
    // A null is ignored here because FillRecord dereferences each content without a test.
    if (item)
        contents.push_back(std::move(item));
}

// The returned pointer is borrowed; the item stays owned by the contents.
Item* Item::AddTemplateContent(const ItemTemplate& source)
{
    contents.push_back(CreateFromTemplate(services, source));
    return contents.back().get();
}

Item* Item::AddGoldContent(int32_t amount)
{
    contents.push_back(CreateGold(services, amount));
    return contents.back().get();
}

std::unique_ptr<Item> Item::RemoveContent(Item* item)
{
    const auto found = std::find_if(contents.begin(), contents.end(),
                                    [item](const std::unique_ptr<Item>& held) { return held.get() == item; });
    if (found == contents.end())
        return nullptr;
    // The item is moved out before its place is overwritten, or the assignment would delete it.
    // Order is not kept: removing B from A, B, C, D leaves A, D, C.
    std::unique_ptr<Item> removed = std::move(*found);
    *found = std::move(contents.back());
    contents.pop_back();
    return removed;
}

void Item::SpillContents(LevelServices& level)
{
    // The list is taken out first, so this item is already empty while the level adds and drops
    // the pieces.
    std::vector<std::unique_ptr<Item>> spilled = std::move(contents);
    contents.clear();
    // An item for which the level returns null is not dropped.
    for (std::unique_ptr<Item>& item : spilled)
        if (Item* lying = level.AddItem(std::move(item), position))
            lying->Drop(level);
}

// The slot code and flag come from the holder, as the item does not know its own place. Reusing a
// record is fine, since its lists are cleared before they are filled.
void Item::FillRecord(ItemRecord& record, int32_t slotCode, uint8_t flag) const
{
    record.slot = slotCode;
    record.equipped = flag;
    record.name = name;
    record.shortName = shortName;
    record.fullName = fullName;
    record.usesLeft = usesLeft;
    record.unique = unique;
    record.artifact = artifact;
    record.trap = trap;
    record.identified = identified;
    record.activated = activated;
    record.interactive = interactive;
    record.unopened = unopened;
    record.destructible = destructible;
    record.sockets = sockets;
    record.value = static_cast<int32_t>(value);
    record.armor = armor;
    record.grade = grade;
    record.position = position;
    record.orientation = orientation;
    record.damageKinds = damageKinds;
    record.damageKindValues = damageKindValues;
    for (int32_t list = 0; list < Activations::kCount; ++list)
    {
        record.effects[list].clear();
        // Each effect is copied, so the record stays valid after the item changes or is deleted.
        for (const std::unique_ptr<ItemEffect>& effect : effects[list])
            record.effects[list].push_back(std::make_unique<ItemEffect>(*effect));
    }
    record.contents.clear();
    record.contents.resize(contents.size());
    // Contents have no slot of their own, hence the zeros.
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i]->FillRecord(record.contents[i], 0, 0);
}

bool Item::ApplyRecord(const ItemRecord& record, const ItemDatabase& database)
{
    int count = 0;
    // The whole tree is measured before the first field is written, which is what leaves the item
    // unchanged on refusal. Inner records go straight to ApplyRecordChecked and are not measured
    // again.
    if (!RecordWithinLimits(record, 1, count))
        return false;
    return ApplyRecordChecked(record, database);
}

// Expects the limits to have been checked. Contents are added to those already held, not replaced,
// so applying a record twice would double them.
bool Item::ApplyRecordChecked(const ItemRecord& record, const ItemDatabase& database)
{
    // Effects the template gave the item must go, or they would add to the recorded ones.
    ClearEffects();
    position = record.position;
    orientation = record.orientation;
    name = record.name;
    shortName = record.shortName;
    fullName = record.fullName;
    armor = record.armor;
    usesLeft = record.usesLeft;
    unique = record.unique != 0;
    artifact = record.artifact != 0;
    // A grade the tables do not know would index past the grade words.
    grade = record.grade >= 0 && record.grade < kItemGradeCount ? record.grade : 0;
    // The short name follows the grade just checked: a recorded grade of -1 becomes 0 and gives
    // the plain name.
    if (grade != 0)
        shortName = "\b" + std::string(kItemGradeNames[grade]) + "\b" + name;
    else
        shortName = name;

    activated = record.activated != 0;
    unopened = record.unopened != 0;
    interactive = record.interactive != 0;
    destructible = record.destructible != 0;
    SetTrap(record.trap);
    identified = record.identified != 0;
    sockets = std::max(record.sockets, 0);
    damageKinds.clear();
    damageKindValues.clear();
    // Kinds and values are paired by index, so the shorter list sets the length: three kinds with
    // two values keep two pairs. A kind out of range drops its value too, which keeps the lists
    // aligned.
    const std::size_t kinds = std::min(record.damageKinds.size(), record.damageKindValues.size());
    for (std::size_t i = 0; i < kinds; ++i)
        if (record.damageKinds[i] >= 0 && record.damageKinds[i] < DamageTypes::kCount)
        {
            damageKinds.push_back(record.damageKinds[i]);
            damageKindValues.push_back(record.damageKindValues[i]);
        }
    for (int32_t list = 0; list < Activations::kCount; ++list)
        for (const std::unique_ptr<ItemEffect>& effect : record.effects[list])
            if (effect && EffectFitsTables(*effect))
                effects[list].push_back(std::make_unique<ItemEffect>(*effect));

    // The record carries no magic level, so it is worked out again once the effects are in place.
    UpdateMagicLevel();

    for (const ItemRecord& inner : record.contents)
    {
        // Gold needs no template lookup; the record's value is the amount.
        if (inner.name == "Gold")
        {
            AddGoldContent(inner.value);
            continue;
        }
        const ItemTemplate* source = database.FindByName(inner.name);
        // A name the database does not know loses that item and everything inside it, while the
        // remaining contents still load.
        if (!source)
            continue;
        std::unique_ptr<Item> item = CreateFromTemplate(services, *source);
        item->ApplyRecordChecked(inner, database);
        contents.push_back(std::move(item));
    }

    if (activated)
    {
        if (model && model->HasAnimation("OPEN"))
        {
            if (destructible)
                collideable = false;
            // An item saved as opened goes straight to its opened animation instead of playing the
            // opening again.
            model->PlayAnimationByName("OPENED", true, 1.0f);
        }
        openFinished = true;
    }

    UpdateWorldMatrix();

    // Fixtures count as opened by activated, containers by unopened, so an unopened chest keeps
    // its light and sound.
    const bool openedFixture = category == static_cast<int32_t>(ItemCategory::Fixture) && activated;
    const bool openedContainer = category == static_cast<int32_t>(ItemCategory::Container) && !unopened;
    if (openedFixture || openedContainer)
    {
        lightOn = false;
        if (ambientEmitter && services.soundEmitters)
            services.soundEmitters->Remove(ambientEmitter);
        // Cleared so that the destructor does not remove the same emitter a second time.
        ambientEmitter = nullptr;
    }
    return true;
}
