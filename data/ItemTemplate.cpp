/*
 * Builds item templates from the blocks of the data files, as a normal copy or as one of the
 * stronger deep variants. CreateItemTemplate reads the keys the constructor needs and decides
 * whether the block gets the variant at all; ReadItemBlock then fills in the rest on the finished
 * object. Both take their factors from the same variant table, so they must be called with the
 * same block and variant. A key that is absent leaves the field as it was, which makes the
 * template's initial values the defaults.
 */
#include "data/ItemTemplate.h"

#include "app/DataFile.h"
#include "app/StringUtils.h"
#include "data/Attack.h"
#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "data/KeyLines.h"
#include "data/QuestTextTable.h"
#include "data/SpellTables.h"
#include "data/TemplateReading.h"

#include <algorithm>

int32_t CategoryOfItemType(int32_t type)
{
    // Tested before the table is indexed; a type outside it is treated as goods.
    if (type < 0 || type >= kItemTypeCount)
        return static_cast<int32_t>(ItemCategory::Goods);
    return static_cast<int32_t>(kItemTypes[type].category);
}

ItemTemplate::ItemTemplate(std::string model, std::string collisionModel, std::string name, int32_t type,
                           int32_t value, bool collideable, bool takeable, bool destructible,
                           bool fliesWhenDropped, bool shadow, float scaleVariation)
    : model(std::move(model)), collisionModel(std::move(collisionModel)), name(ResolveLineBreaks(name)),
      collideable(collideable), scaleVariation(scaleVariation), shadow(shadow), type(type),
      category(CategoryOfItemType(type)), value(value), takeable(takeable), destructible(destructible),
      fliesWhenDropped(fliesWhenDropped)
{
    // Inside the constructor the plain name is the parameter with its line breaks unresolved, so
    // this-> is needed to reach the resolved member.
    singleLineName = this->name;
    std::replace(singleLineName.begin(), singleLineName.end(), '\n', ' ');
}

// Defined here because destroying the owned visual effects needs the complete type SpellSfx.
ItemTemplate::~ItemTemplate() = default;

void ItemTemplate::AddSfx(int32_t motion, std::string model, float duration, bool lasting, float speed,
                          float param, bool exclusive, bool extendsDuration)
{
    visualEffects.push_back(std::make_unique<SpellSfx>(motion, std::move(model), duration, lasting, speed,
                                                       param, exclusive, extendsDuration));
}

// Type and amount share an index in two lists, so nothing may be added to one alone. Unlike
// Item::AddKindBonus, a repeated type gets a second entry.
void ItemTemplate::AddDamageBonus(int32_t damageType, int32_t amount)
{
    damageBonusTypes.push_back(damageType);
    damageBonusAmounts.push_back(amount);
}

// Parallel lists as well: an amount belongs to the type at the same index.
void ItemTemplate::AddRequirement(int32_t type, int32_t amount)
{
    requirementTypes.push_back(type);
    requirementAmounts.push_back(amount);
}

void ItemTemplate::SetLight(std::string image, float radius, int32_t mode)
{
    lightImage = std::move(image);
    lightRadius = radius;
    lightMode = mode;
    // Set together with the values, so the flag tells a template with a light from one whose light
    // fields were never filled.
    hasLight = true;
}

void ItemTemplate::SetIcon(std::string image, std::string alphaImage)
{
    iconImage = std::move(image);
    iconAlphaImage = std::move(alphaImage);
}

// Sounds collect in lists, so a block may name several for the same event; each call adds one.
void ItemTemplate::AddActivateSound(std::string path)
{
    activateSounds.push_back(std::move(path));
}
void ItemTemplate::AddDeactivateSound(std::string path)
{
    deactivateSounds.push_back(std::move(path));
}
void ItemTemplate::AddAttackSound(std::string path)
{
    attackSounds.push_back(std::move(path));
}
void ItemTemplate::AddStrikeSound(std::string path)
{
    strikeSounds.push_back(std::move(path));
}
void ItemTemplate::AddMissSound(std::string path)
{
    missSounds.push_back(std::move(path));
}

namespace
{
constexpr float kFishingRarityFactor = 0.985f;
constexpr int32_t kVariantMaximumDepth = 32000;
// Compared with the block's own MAXIMUM_DEPTH: 12 still gets the deep variants, 11 does not.
constexpr int32_t kVariantMinimumMaximumDepth = 12;

const ItemVariantInfo& VariantInfo(ItemVariant variant)
{
    const int32_t index = static_cast<int32_t>(variant);
    // An index outside the table falls back to entry 0 instead of reading past its end.
    return kItemVariants[index >= 0 && index < kItemVariantCount ? index : 0];
}

// Prices and combat numbers are whole numbers from 0 up. Read as unsigned, a negative one would scale into a
// price of billions, so it counts as 0.
int32_t ReadAmount(const std::string& text)
{
    return std::max(ReadInt(text), 0);
}

int32_t ReadType(const DataBlock& block, DataReadLog* log)
{
    // Generic stands unless the block's TYPE replaces it.
    int32_t type = static_cast<int32_t>(ItemType::Generic);
    ReadKeywordKey(block, "TYPE", kItemTypeKeywords.words, kItemTypeCount, log, type);
    return type;
}

// A deep enough weapon or armour piece gets elite and legendary copies; everything else only the normal one.
bool VariantTakesBlock(const DataBlock& block, int32_t category, DataReadLog* log)
{
    if (category != static_cast<int32_t>(ItemCategory::Weapon) &&
        category != static_cast<int32_t>(ItemCategory::Armor))
        return false;
    const std::string* maximum = FirstValue(block, "MAXIMUM_DEPTH", log);
    // A block without a maximum depth has no lower end to its drops and counts as deep enough.
    return !maximum || ReadInt(*maximum) >= kVariantMinimumMaximumDepth;
}

int32_t ScaledFishingRarity(int32_t rarity, float factor)
{
    // Rarities from kRarityNeverRandom up mean the item is not drawn at random; scaling or the cap
    // below could bring them back into the draw, so they pass unchanged.
    if (rarity >= kRarityNeverRandom)
        return rarity;
    const int32_t scaled = ScaleInt(rarity, factor);
    // Applies to the normal variant too: a scaled 50 becomes 49.25 and is cut to 49. The cap keeps
    // the result from growing into the never-random range.
    return std::min(TruncateToInt(static_cast<float>(scaled) * kFishingRarityFactor), kRarityHighest);
}

// The renown a deep copy asks for, from its minimum depth after the offset; never above 20.
int32_t VariantRenown(ItemVariant variant, int32_t depth)
{
    // The offset can push the depth below zero; in 64 bits the subtraction cannot overflow.
    const int64_t below = static_cast<int64_t>(depth) - 15;
    // Depth 45 is 30 below, so an elite copy asks for 3 + 4 = 7, and 14 is its most. Shallow
    // depths can give a negative sum, which the outer max lifts to 0.
    if (variant == ItemVariant::Elite)
        return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(below / 10, 10) + 4, 0));
    // Here the clamping comes before the addition, so the result lies between 9 and 19: depth 45
    // gives 30 / 7 = 4 and asks for 13.
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(below / 7, 0), 10) + 9);
}

void ReadRange(const DataBlock& block, const char* key, float factor, DataReadLog* log, int32_t& low,
               int32_t& high)
{
    // Both ends come from one line with two values. Without such a line neither end changes, so a
    // range is never half read.
    if (const DataBlock* line = FindKeyLine(block, key, 2, log))
    {
        low = ScaleInt(ReadAmount(line->values[0]), factor);
        high = ScaleInt(ReadAmount(line->values[1]), factor);
    }
}

void ReadScaledDecimal(const DataBlock& block, const char* key, float factor, DataReadLog* log,
                       int32_t& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = TruncateToInt(ReadFloat(*v) * factor);
}

// The depth-like keys: minimums move down by the offset, maximums of the deep copies open to the bottom.
void ReadMinimum(const DataBlock& block, const char* key, int32_t offset, DataReadLog* log, int32_t& field)
{
    if (const std::string* v = FirstValue(block, key, log))
        field = AddClamped(ReadInt(*v), offset);
}

void ReadMaximum(const DataBlock& block, const char* key, ItemVariant variant, DataReadLog* log,
                 int32_t& field)
{
    // For a deep copy only the presence of the key counts; its number is replaced by 32000.
    // Without the key the field stays.
    if (const std::string* v = FirstValue(block, key, log))
        field = variant == ItemVariant::Normal ? ReadInt(*v) : kVariantMaximumDepth;
}
} // namespace

// Null means the block does not get this variant, so a caller has to test the result before
// passing it to ReadItemBlock.
std::unique_ptr<ItemTemplate> CreateItemTemplate(const DataBlock& block, ItemVariant variant,
                                                 DataReadLog* log)
{
    const ItemVariantInfo& info = VariantInfo(variant);
    const int32_t type = ReadType(block, log);
    if (variant != ItemVariant::Normal && !VariantTakesBlock(block, CategoryOfItemType(type), log))
        return nullptr;

    std::string name;
    // The prefix is joined without a space, so it must bring its own. A block without NAME gets no
    // prefix either.
    if (const std::string* v = FirstValue(block, "NAME", log))
        name = std::string(info.prefix) + *v;
    std::string model;
    ReadPathKey(block, "MODEL", log, model);
    std::string collision;
    ReadPathKey(block, "COLLISION", log, collision);
    bool collideable = false;
    ReadFlagKey(block, "COLLIDEABLE", log, collideable);
    int32_t value = 0;
    if (const std::string* v = FirstValue(block, "VALUE", log))
        value = ScaleInt(ReadAmount(*v), info.valueFactor);
    // Shadow, takeable and flies start as true, so a block has to switch them off; destructible
    // and collideable start as false and have to be switched on.
    bool shadow = true;
    ReadFlagKey(block, "SHADOW", log, shadow);
    bool takeable = true;
    ReadFlagKey(block, "TAKEABLE", log, takeable);
    bool destructible = false;
    ReadFlagKey(block, "DESTRUCTIBLE", log, destructible);
    bool flies = true;
    ReadFlagKey(block, "FLIES_WHEN_DROPPED", log, flies);
    float scaleVariation = 0.0f;
    ReadFloatKey(block, "SCALE_VARIATION", log, scaleVariation);
    return std::make_unique<ItemTemplate>(std::move(model), std::move(collision), std::move(name), type,
                                          value, collideable, takeable, destructible, flies, shadow,
                                          scaleVariation);
}

// Expects a template from CreateItemTemplate. Several keys here depend on ones read earlier, so
// the order of the calls is part of the result.
void ReadItemBlock(ItemTemplate& item, const DataBlock& block, ItemVariant variant, DataReadLog* log)
{
    const ItemVariantInfo& info = VariantInfo(variant);

    ReadKeywordKey(block, "TARGET", kSpellTargetKindKeywords.words, kSpellTargetKindCount, log, item.target);
    ReadPathKey(block, "OPEN_MODEL", log, item.openModel);
    ReadPathKey(block, "CLOSE_MODEL", log, item.closeModel);
    ReadFlagKey(block, "ARTIFACT", log, item.artifact);
    // After ARTIFACT: an artifact's effects are weighed into its price as they are read.
    ReadEffectBlocks(block, "EFFECT", ItemFileEffectKeys(item.artifact), log, item.effects);
    for (const DataBlock* line : KeyLines(block, "DAMAGE_BONUS", 2, log))
    {
        // MatchKeyword answers below 0 for a word it does not know; the bonus then counts as fire
        // damage rather than being dropped.
        const int32_t match = MatchKeyword(line->values[0], kDamageTypeNames);
        item.AddDamageBonus(match < 0 ? DamageTypes::kFire : match,
                            ScaleInt(ReadAmount(line->values[1]), info.combatFactor));
    }
    ReadSfxLines(block, "SFX", kSfxLineMaxValues, log, item.visualEffects);
    ReadPathKey(block, "ANIMATED_MODEL", log, item.wornModel);
    ReadTextKey(block, "DESCRIPTION", log, item.description);
    ReadRange(block, "ARMOR", info.combatFactor, log, item.armorMin, item.armorMax);
    ReadRange(block, "DAMAGE", info.combatFactor, log, item.damageMin, item.damageMax);
    ReadIntKey(block, "COLLISION_MASK_RADIUS", log, item.collisionMaskRadius);
    // The footprint is walked every frame: no item covers more cells than a level could hold.
    item.collisionMaskRadius = std::min(item.collisionMaskRadius, kMaxCollisionMaskRadius);
    // To-hit bonus and sockets grow by the same combat factor as armour and damage.
    ReadScaledDecimal(block, "TOHITBONUS", info.combatFactor, log, item.toHitBonus);
    ReadScaledDecimal(block, "SOCKETS", info.combatFactor, log, item.sockets);
    if (const std::string* v = FirstValue(block, "SPEED", log))
    {
        const int32_t grade = FindSpeedGrade(*v);
        // An unknown speed word counts as normal speed.
        item.speed = grade < 0 ? kSpeedGradeNormal : grade;
    }
    for (const DataBlock* line : KeyLines(block, "REQUIRES", 2, log))
    {
        // An unknown requirement is kept as one on strength, so a misspelt word still leaves the
        // item with a demand.
        const int32_t match = MatchKeyword(line->values[0], kRequirementTypeKeywords.words);
        item.AddRequirement(match < 0 ? static_cast<int32_t>(RequirementType::Strength) : match,
                            TruncateToInt(ReadFloat(line->values[1]) * info.requirementFactor));
    }
    if (const std::string* v = FirstValue(block, "GRADE", log))
        item.grade = std::max(MatchKeyword(*v, kItemGradeNames), 0);
    // Needs all three values. PULSE in any case gives mode 1, any other word mode 0.
    if (const DataBlock* line = FindKeyLine(block, "LIGHT", 3, log))
        if (IsUsableDataPath("LIGHT", line->values[0], log))
            item.SetLight(line->values[0], ReadFloat(line->values[1]),
                          StringToUpper(line->values[2]) == "PULSE" ? 1 : 0);
    if (const DataBlock* line = FindKeyLine(block, "ICON", 1, log))
    {
        const std::vector<std::string>& v = line->values;
        if (IsUsableDataPath("ICON", v[0], log))
        {
            // The alpha image is optional, and without it an empty path is stored.
            item.SetIcon(v[0], v.size() >= 2 ? DataPathValue("ICON", v[1], log) : std::string());
            // The size is taken only when width and height are both there; a line of three values
            // leaves it as it was.
            if (v.size() >= 4)
            {
                item.iconWidth = ReadInt(v[2]);
                item.iconHeight = ReadInt(v[3]);
            }
        }
    }
    ReadFloatKey(block, "ACTIVATE_RADIUS", log, item.activateRadius);
    ReadFloatKey(block, "DEACTIVATE_RADIUS", log, item.deactivateRadius);
    ReadFloatKey(block, "ATTACK_RADIUS", log, item.attackRadius);
    ReadFloatKey(block, "STRIKE_RADIUS", log, item.strikeRadius);
    // The loop variable is a non-const reference so that each path can be moved into the template
    // instead of copied.
    for (std::string& path : EveryValue(block, "ACTIVATE_SOUND", true, log))
        item.AddActivateSound(std::move(path));
    for (std::string& path : EveryValue(block, "DEACTIVATE_SOUND", true, log))
        item.AddDeactivateSound(std::move(path));
    ReadPathKey(block, "TAKE_SOUND", log, item.takeSound);
    ReadPathKey(block, "DROP_SOUND", log, item.dropSound);
    ReadPathKey(block, "LAND_SOUND", log, item.landSound);
    ReadPathKey(block, "USE_SOUND", log, item.useSound);
    ReadPathKey(block, "AMBIENT_SOUND", log, item.ambientSound);
    ReadFloatKey(block, "BASE_SOUND_RADIUS", log, item.baseSoundRadius);
    ReadIntKey(block, "BASE_SOUND_VOLUME", log, item.baseSoundVolume);
    for (std::string& path : EveryValue(block, "ATTACK_SOUND", true, log))
        item.AddAttackSound(std::move(path));
    for (std::string& path : EveryValue(block, "STRIKE_SOUND", true, log))
        item.AddStrikeSound(std::move(path));
    for (std::string& path : EveryValue(block, "MISS_SOUND", true, log))
        item.AddMissSound(std::move(path));
    ReadIntKey(block, "USES", log, item.uses);
    ReadFlagKey(block, "USEABLE", log, item.useable);
    ReadFlagKey(block, "PURCHASEABLE", log, item.purchaseable);
    ReadFlagKey(block, "UNIQUE", log, item.unique);
    ReadFlagKey(block, "IDENTIFIED", log, item.identified);
    if (const std::string* v = FirstValue(block, "RARITY", log))
        item.rarity = ScaledRarity(ReadInt(*v), info.rarityFactor);
    if (const std::string* v = FirstValue(block, "FISHING_RARITY", log))
        item.fishingRarity = ScaledFishingRarity(ReadInt(*v), info.fishingFactor);

    // The fishing depths follow the drop depths unless their own keys, read after, say otherwise.
    const bool hasMinimumDepth = FirstValue(block, "MINIMUM_DEPTH", nullptr) != nullptr;
    ReadMinimum(block, "MINIMUM_DEPTH", info.depthOffset, log, item.minDepth);
    // Copies the depth after its offset, so the fishing minimum must not be shifted again; only a
    // fishing key of its own, read below, brings its own offset.
    if (hasMinimumDepth)
        item.minFishingDepth = item.minDepth;
    // Looked up without the log, as ReadMaximum reads the same key again with it.
    if (FirstValue(block, "MAXIMUM_DEPTH", nullptr))
    {
        ReadMaximum(block, "MAXIMUM_DEPTH", variant, log, item.maxDepth);
        item.maxFishingDepth = item.maxDepth;
    }
    // These have to follow the copies above, which would otherwise overwrite the block's own
    // fishing depths.
    ReadMinimum(block, "MINIMUM_FISHING_DEPTH", info.depthOffset, log, item.minFishingDepth);
    ReadMaximum(block, "MAXIMUM_FISHING_DEPTH", variant, log, item.maxFishingDepth);
    ReadMinimum(block, "MERCHANT_MINIMUM", info.depthOffset, log, item.merchantMin);
    ReadMaximum(block, "MERCHANT_MAXIMUM", variant, log, item.merchantMax);

    // Uses the minimum depth as already shifted, so it must come after ReadMinimum. A deep copy
    // whose block gives no minimum depth asks for no renown.
    if (variant != ItemVariant::Normal && hasMinimumDepth)
        item.AddRequirement(static_cast<int32_t>(RequirementType::Renown),
                            VariantRenown(variant, item.minDepth));
}
