#pragma once

#include "data/ItemEffect.h"
#include "data/SpellSfx.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataReadLog;
struct DataBlock;

// Item types (the TYPE keyword); templates and items store the index.
enum class ItemType : int32_t
{
    None = 0,
    StairsUp,
    StairsDown,
    TownPortal,
    DungeonPortal,
    FishingHole,
    Gold,
    Generic,
    Potion,
    WeaponRack,
    Container,
    ChestSmall,
    ChestMedium,
    ChestLarge,
    Sword,
    Club,
    Helmet,
    Shield,
    Spear,
    Bow,
    Belt,
    Necklace,
    Ring,
    Gloves,
    Boots,
    Shirt,
    Polearm,
    Scroll,
    Book,
    Spell,
    Axe,
    Hammer,
    Staff,
    Crossbow,
    Gem,
    PetFood,
    FishingPole,
    MagicAnvil,
    Shrine,
    Fountain,
    Throne,
    Statue,
    HealFountain,
    ManaFountain,
    StaminaFountain,
    WellnessFountain,
};
inline constexpr int32_t kItemTypeCount = 46;

// What kind of thing an item is; it always follows from the type, never from the file.
enum class ItemCategory : int32_t
{
    LevelFixture = 0, // stairs, portals, fishing holes
    Gold = 1,
    Goods = 2, // carried and used or sold
    Container = 3,
    Weapon = 4,
    Armor = 5,
    Jewellery = 6,
    Fixture = 7, // anvils, shrines, fountains, thrones, statues
};
inline constexpr int32_t kItemCategoryCount = 8;

struct ItemTypeInfo
{
    std::string_view keyword;
    ItemCategory category;
};

// clang-format off
inline constexpr ItemTypeInfo kItemTypes[] = {
    {"NONE", ItemCategory::LevelFixture}, {"STAIRSUP", ItemCategory::LevelFixture},
    {"STAIRSDOWN", ItemCategory::LevelFixture}, {"TOWNPORTAL", ItemCategory::LevelFixture},
    {"DUNGEONPORTAL", ItemCategory::LevelFixture}, {"FISHINGHOLE", ItemCategory::LevelFixture},
    {"GOLD", ItemCategory::Gold}, {"GENERIC", ItemCategory::Goods}, {"POTION", ItemCategory::Goods},
    {"WEAPONRACK", ItemCategory::Container}, {"CONTAINER", ItemCategory::Container},
    {"CHESTSMALL", ItemCategory::Container}, {"CHESTMEDIUM", ItemCategory::Container},
    {"CHESTLARGE", ItemCategory::Container}, {"SWORD", ItemCategory::Weapon}, {"CLUB", ItemCategory::Weapon},
    {"HELMET", ItemCategory::Armor}, {"SHIELD", ItemCategory::Armor}, {"SPEAR", ItemCategory::Weapon},
    {"BOW", ItemCategory::Weapon}, {"BELT", ItemCategory::Armor}, {"NECKLACE", ItemCategory::Jewellery},
    {"RING", ItemCategory::Jewellery}, {"GLOVES", ItemCategory::Armor}, {"BOOTS", ItemCategory::Armor},
    {"SHIRT", ItemCategory::Armor}, {"POLEARM", ItemCategory::Weapon}, {"SCROLL", ItemCategory::Goods},
    {"BOOK", ItemCategory::Goods}, {"SPELL", ItemCategory::Goods}, {"AXE", ItemCategory::Weapon},
    {"HAMMER", ItemCategory::Weapon}, {"STAFF", ItemCategory::Weapon}, {"CROSSBOW", ItemCategory::Weapon},
    {"GEM", ItemCategory::Goods}, {"PETFOOD", ItemCategory::Goods}, {"FISHINGPOLE", ItemCategory::Goods},
    {"MAGICANVIL", ItemCategory::Fixture}, {"SHRINE", ItemCategory::Fixture},
    {"FOUNTAIN", ItemCategory::Fixture}, {"THRONE", ItemCategory::Fixture}, {"STATUE", ItemCategory::Fixture},
    {"HEALFOUNTAIN", ItemCategory::Fixture}, {"MANAFOUNTAIN", ItemCategory::Fixture},
    {"STAMINAFOUNTAIN", ItemCategory::Fixture}, {"WELLNESSFOUNTAIN", ItemCategory::Fixture},
};
// clang-format on
static_assert(std::size(kItemTypes) == kItemTypeCount);
static_assert(kItemTypes[static_cast<int>(ItemType::Gold)].keyword == "GOLD");
static_assert(kItemTypes[static_cast<int>(ItemType::Sword)].keyword == "SWORD");
static_assert(kItemTypes[static_cast<int>(ItemType::Scroll)].keyword == "SCROLL");
static_assert(kItemTypes[static_cast<int>(ItemType::FishingPole)].keyword == "FISHINGPOLE");
static_assert(kItemTypes[static_cast<int>(ItemType::WellnessFountain)].keyword == "WELLNESSFOUNTAIN");

// The type keywords as an array, for MatchKeyword (the monster file's CAN_EQUIP reads them too).
struct ItemTypeKeywords
{
    std::string_view words[kItemTypeCount];
};
inline constexpr ItemTypeKeywords kItemTypeKeywords = []
{
    ItemTypeKeywords k{};
    for (int32_t i = 0; i < kItemTypeCount; ++i)
        k.words[i] = kItemTypes[i].keyword;
    return k;
}();

// The category of a type; a type out of range counts as goods, as an unknown TYPE word reads GENERIC.
int32_t CategoryOfItemType(int32_t type);

// The preset quality grades; the words end in a blank, which a GRADE value must carry too.
inline constexpr std::string_view kItemGradeNames[] = {"", "Superior ", "Exceptional ", "Flawless "};
inline constexpr int32_t kItemGradeCount = 4;
static_assert(std::size(kItemGradeNames) == kItemGradeCount);

// The reading passes of the item file: the second and third make stronger, deeper, rarer copies of weapons
// and armour.
enum class ItemVariant : int32_t
{
    Normal = 0,
    Elite = 1,
    Legendary = 2,
};
inline constexpr int32_t kItemVariantCount = 3;

struct ItemVariantInfo
{
    std::string_view prefix;
    float valueFactor;
    float combatFactor;
    float requirementFactor;
    float rarityFactor;
    float fishingFactor;
    int32_t depthOffset;
};
inline constexpr ItemVariantInfo kItemVariants[] = {
    {"", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0},
    {"Elite ", 3.0f, 2.0f, 1.5f, 5.0f, 2.0f, 12},
    {"Legendary ", 6.0f, 4.0f, 2.0f, 10.0f, 4.0f, 30},
};
static_assert(std::size(kItemVariants) == kItemVariantCount);

inline constexpr int32_t kUnlimitedUses = -9999;
// The widest footprint an item file may give, in cells from its centre.
inline constexpr int32_t kMaxCollisionMaskRadius = 64;

// The fixed description of one kind of item, one per ITEM block and reading pass. Every item is built from
// one; templates never change after loading. The template owns its effects and visual-effect records.
class ItemTemplate
{
  public:
    // Sets the category from the type, turns every backslash-n of the name into a line break and keeps a
    // one-line copy of it with blanks in their place.
    ItemTemplate(std::string model, std::string collisionModel, std::string name, int32_t type, int32_t value,
                 bool collideable, bool takeable, bool destructible, bool fliesWhenDropped, bool shadow,
                 float scaleVariation);
    ~ItemTemplate();
    ItemTemplate(const ItemTemplate&) = delete;
    ItemTemplate& operator=(const ItemTemplate&) = delete;

    void AddSfx(int32_t motion, std::string model, float duration, bool lasting, float speed, float param,
                bool exclusive, bool extendsDuration);
    void AddDamageBonus(int32_t damageType, int32_t amount);
    void AddRequirement(int32_t type, int32_t amount);
    void SetLight(std::string image, float radius, int32_t mode);
    void SetIcon(std::string image, std::string alphaImage);
    void AddActivateSound(std::string path);
    void AddDeactivateSound(std::string path);
    void AddAttackSound(std::string path);
    void AddStrikeSound(std::string path);
    void AddMissSound(std::string path);

    int32_t grade = 0;
    std::string model;
    std::string openModel;
    std::string closeModel;
    std::string collisionModel;
    std::string name;
    std::string singleLineName;
    std::string description;
    std::string wornModel;
    bool unique = false;
    bool artifact = false;
    bool collideable;
    bool useable = false;
    bool purchaseable = true;
    float scaleVariation;
    bool shadow;
    int32_t type;
    int32_t category;
    int32_t collisionMaskRadius = 1; // at most kMaxCollisionMaskRadius; below 0 marks no cell
    int32_t toHitBonus = 0;
    int32_t value;
    int32_t uses = kUnlimitedUses;
    int32_t armorMin = 0;
    int32_t armorMax = 0;
    int32_t damageMin = 0;
    int32_t damageMax = 0;
    int32_t merchantMin = 0;
    int32_t merchantMax = 100;
    bool takeable;
    bool destructible;
    bool identified = false;
    // A SpellTargetKind: whom the usage effects reach.
    int32_t target = 0;
    bool fliesWhenDropped;
    std::string lightImage;
    // 1 pulses, 0 flickers; the light fields mean something only with hasLight.
    int32_t lightMode = 0;
    float lightRadius = 0.0f;
    bool hasLight = false;
    float activateRadius = 16.0f;
    float deactivateRadius = 16.0f;
    int32_t speed = 2;
    float attackRadius = 0.0f;
    float strikeRadius = 0.0f;
    std::string ambientSound;
    std::string takeSound;
    std::string dropSound;
    std::string landSound;
    std::string useSound;
    float baseSoundRadius = 32.0f;
    int32_t baseSoundVolume = 255;
    std::vector<std::string> activateSounds;
    std::vector<std::string> deactivateSounds;
    std::vector<std::string> attackSounds;
    std::vector<std::string> strikeSounds;
    std::vector<std::string> missSounds;
    std::vector<std::unique_ptr<ItemEffect>> effects;
    std::vector<int32_t> requirementTypes;
    std::vector<int32_t> requirementAmounts;
    std::string iconImage;
    std::string iconAlphaImage;
    int32_t iconWidth = 48;
    int32_t iconHeight = 48;
    std::vector<std::unique_ptr<SpellSfx>> visualEffects;
    std::vector<int32_t> damageBonusTypes;
    std::vector<int32_t> damageBonusAmounts;
    int32_t rarity = 1;
    int32_t fishingRarity = 1000;
    int32_t minDepth = 1;
    int32_t maxDepth = 32000;
    int32_t minFishingDepth = 1;
    int32_t maxFishingDepth = 32000;
    int32_t sockets = 0;
};

// One ITEM block in one reading pass, in two steps so the database files the template before the rest is
// read. Null when the pass gives nothing for the block (elite and legendary copies are made only of weapons
// and armour that reach depth 12).
std::unique_ptr<ItemTemplate> CreateItemTemplate(const DataBlock& block, ItemVariant variant,
                                                 DataReadLog* log);
void ReadItemBlock(ItemTemplate& item, const DataBlock& block, ItemVariant variant, DataReadLog* log);
