#pragma once

#include "app/CacheList.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "data/EffectTables.h"
#include "data/GameServices.h"
#include "data/ItemEffect.h"
#include "data/ItemModel.h"
#include "data/ItemRecord.h"
#include "data/ModelAttachments.h"
#include "engine/scene/BoundingBox.h"
#include "platform/core/Math.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Attack;
struct BitmapFont;
class Camera;
class SceneLighting;
class CharacterServices;
class GraphicsDevice;
class ItemDatabase;
class ItemTemplate;
class LevelServices;
class Material;
class NameGenerator;
class Path;
class SoundSet;
class SpellDatabase;
struct Glow;
struct SoundEmitter;
struct SpellSfx;

// Trap kinds a chest can carry.
namespace TrapKinds
{
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kExplosion = 1;
inline constexpr int32_t kPoison = 2;
inline constexpr int32_t kCursedSword = 4;
} // namespace TrapKinds

// Grade percent by grade 0 to 3; the grade words are kItemGradeNames.
inline constexpr int32_t kGradePercents[] = {0, 20, 40, 60};

// One concrete thing of the world: a weapon, armour, ring, potion, gem, gold pile, chest, fixture or portal.
// It has exactly one holder at a time (a level's item list, an inventory slot, another item's contents, the
// interface's cursor), which deletes it; holders pass the pointer, never a copy. The item owns its models,
// sound sets, attacks, effects, contents, widgets and box, and one cache reference on every sample, texture
// and material it loaded. Loads that fail leave nothing behind and the item works without them.
class Item
{
  public:
    // Every field at its plain default; the gamble factor is drawn from the generator. The item keeps the
    // bundle by reference and makes everything it loads through it.
    explicit Item(const GameServices& services);
    ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // Creation (ItemCreation.cpp).
    static std::unique_ptr<Item> CreateFromTemplate(const GameServices& services, const ItemTemplate& source);
    static std::unique_ptr<Item> CreateGold(const GameServices& services, int32_t amount);
    static std::unique_ptr<Item> CreatePortal(const GameServices& services, const std::string& name,
                                              const Vec3& position, const Vec3& boxMinimum,
                                              const Vec3& boxMaximum, int32_t type);
    void SetTrap(int32_t kind);

    // Contents: chest contents, or the gems in an item's sockets.
    void AddContent(std::unique_ptr<Item> item);
    Item* AddTemplateContent(const ItemTemplate& source);
    Item* AddGoldContent(int32_t amount);
    // The first occurrence goes, the last content taking its place; null when the item is not held here.
    std::unique_ptr<Item> RemoveContent(Item* item);
    // Every content item goes to the level, in order, at this item's position.
    void SpillContents(LevelServices& level);

    // Saved form. ApplyRecord restores an item just built from the template the record names; it refuses,
    // changing nothing, a record nested deeper than kMaxRecordDepth or holding more than kMaxRecordItems.
    void FillRecord(ItemRecord& record, int32_t slotCode, uint8_t flag) const;
    bool ApplyRecord(const ItemRecord& record, const ItemDatabase& database);

    // Magic properties, grades and names (ItemMagic.cpp).
    void AddRandomMagic(int32_t level, bool allowPenalties, int32_t minimumLevel);
    void MakeUnique(const NameGenerator& names, int32_t level, bool allowPenalties, int32_t minimumLevel);
    void RollGrade(int32_t tier);
    void ClearMagic();
    void BuildName();
    void UpdateMagicLevel();
    void AddKindBonus(int32_t damageType, int32_t amount);
    void RemoveKindBonus(int32_t damageType, int32_t amount);

    // Values, sockets, gems and effects (ItemValues.cpp).
    int32_t GetArmorValue() const;
    int32_t GetMinDamage() const;
    int32_t GetMaxDamage() const;
    uint32_t GetValue() const;
    uint32_t GetSellPrice() const;
    uint32_t GetEnchantCost() const;
    uint32_t GetGamblePrice() const;
    void RollSockets(bool force);
    // The sockets no gem fills yet; never below 0, whatever a damaged save put inside.
    int32_t GetFreeSocketCount() const;
    void ApplyGems();
    // What one gem in a socket adds: its effects, its element as damage on a weapon and as four times the
    // resistance on anything else.
    void ApplyGem(const Item& gem);
    void BreakGems();
    void AddEffect(const ItemEffect& effect);
    void AddEffectOwned(std::unique_ptr<ItemEffect> effect);
    void RemoveEffectValue(const ItemEffect& effect);
    void ClearEffects();
    float SumEffectValues(int32_t list, int32_t type) const;
    bool HasNegativeEffect() const;
    bool CanBeUsedBy(CharacterServices& character) const;
    bool CanIdentify(const Item& target) const;
    void UseOnItem(LevelServices& level, CharacterServices& character, Item& target);
    bool CanWriteSpells(const SpellDatabase& spells, CharacterServices& character) const;

    // 0 for a list that does not exist.
    int32_t GetEffectCount(int32_t list) const
    {
        return list >= 0 && list < Activations::kCount ? static_cast<int32_t>(effects[list].size()) : 0;
    }
    ItemEffect* GetEffect(int32_t list, int32_t index) const { return effects[list][index].get(); }

    // Texts (ItemTexts.cpp). The label and its backdrop are made with the bundle's device; the font is the
    // interface's, which keeps it.
    void BuildNameLabel(const Material* fontTexture, const BitmapFont* font);
    std::string DescriptionText(int32_t list) const;

    bool IsEquipment() const;

    // Lying in the world (ItemWorld.cpp).
    void SetPosition(LevelServices& level, const Vec3& where);
    void SetTransform(const Matrix& matrix);
    void PlaceOnGround(LevelServices& level);
    void Drop(LevelServices& level);
    void SetInWorld(bool flag);
    void SetAmbientSound(const std::string& path);
    void AddToOccupancy(LevelServices& level);
    void RemoveFromOccupancy(LevelServices& level);
    void UpdateDistanceTint(bool enabled, const Vec3& point, float radius);
    void Render(GraphicsDevice* device, SceneLighting* lighting, const Matrix& view, const Camera* camera);
    void RenderShadow(GraphicsDevice* device, const Matrix& shadow, const Camera* camera);
    void PlayTakeSound();
    void PlayLandSound();
    void UpdateFlight(float seconds);
    void Update(LevelServices& level, float seconds);
    void Activate(bool on);
    void TriggerTrap(LevelServices& level);
    void Break(LevelServices& level);
    void UseOn(LevelServices& level, CharacterServices& character);
    void AttachModelEffects();
    // Lets go of the glows and particle points AttachModelEffects took (the glows ended, so their manager
    // deletes them), before the manager deletes every glow at once: a kept pointer would outlive its glow.
    void DetachModelEffects();
    void UpdateAnimation(float seconds);
    bool IntersectSegment(const Vec3& start, const Vec3& end, Vec3& hitPoint, Vec3& normal) const;
    bool IntersectSweptSphere(const Vec3& start, const Vec3& end, float radius, Vec3& hitPoint, Vec3& centre,
                              Vec3& normal) const;
    void PlayRandomIdle();
    void UpdateAttachedEffects();
    void EmitTagParticles();
    // The world matrix is the orientation followed by the translation to the position; the box follows it.
    void UpdateWorldMatrix();

    // Placement and drawing.
    Vec3 position;
    Vec3 tint{1.0f, 1.0f, 1.0f};
    Matrix orientation = MatrixIdentity();
    Matrix worldMatrix = MatrixIdentity();
    std::unique_ptr<BoundingBox> box;
    const GameServices& services;
    std::unique_ptr<ModelHandle> model;
    std::unique_ptr<ModelHandle> openModel;
    std::unique_ptr<ModelHandle> closeModel;
    // The sun in the item's own space, as the last lit draw left it; straight down until then.
    Vec3 sunDirection{0.0f, -1.0f, 0.0f};
    std::unique_ptr<ItemCollisionMesh> collisionMesh;

    // Flags and fixed properties.
    bool interactive = false;
    bool identified = false;
    int32_t target = 0;
    bool useable = false;
    bool takeable = true;
    bool collideable = false;
    bool shadow = true;
    bool destructible = false;
    ResourceId lightTexture = 0;
    bool lightOn = false;
    int32_t lightMode = 0;
    float lightBaseRadius = 0.0f;
    float lightRadius = 0.0f;
    float lightAngle = 0.0f;
    float lightPhase = 0.0f;
    float activateRadius = 16.0f;
    float deactivateRadius = 16.0f;
    float attackRadius = 6.0f;
    float strikeRadius = 8.0f;
    bool drawn = false;
    bool hasOpenAnimation = false;
    bool hasCloseAnimation = false;
    bool activated = false;
    bool openFinished = false;
    int32_t trap = TrapKinds::kNone;
    bool unique = false;
    bool artifact = false;

    // Attached effects and sounds.
    AttachedEffects attached;
    SoundEmitter* ambientEmitter = nullptr;
    std::string ambientSound;
    ResourceId takeSample = 0;
    ResourceId dropSample = 0;
    ResourceId landSample = 0;
    ResourceId useSample = 0;
    int32_t soundVolume = 255;
    float soundRadius = 32.0f;
    std::vector<int32_t> idleAnimations;

    // Game values.
    uint32_t value = 0;
    int32_t toHitBonus = 0;
    int32_t armor = 0;
    int32_t armorMax = 0;
    int32_t damageMin = 0;
    uint32_t damageMax = 0;
    int32_t iconWidth = 1;
    int32_t iconHeight = 1;
    int32_t magicLevel = 1;
    int32_t speed = 2;
    int32_t usesLeft = -9999;
    int32_t uses = -9999;
    std::string fullName;
    std::string name;
    std::string shortName;
    std::string description;
    std::string wornModel;
    int32_t type = 0;
    int32_t category = 0;
    bool grounded = false;
    bool footprintMarked = false;
    // Where the footprint was marked and which steps of it lay on the grid, so that removing it visits
    // exactly the counted cells even when the item was moved or resized in between.
    Vec3 markedPosition;
    int32_t markedFirstX = 0, markedLastX = -1, markedFirstZ = 0, markedLastZ = -1;
    std::vector<std::unique_ptr<Item>> contents;
    std::unique_ptr<Path> dropPath;
    float flightDistance = 0.0f;
    bool flying = false;
    bool fliesWhenDropped = true;
    bool inWorld = false;
    bool unopened = false;
    std::unique_ptr<Attack> leftAttack;
    std::unique_ptr<Attack> rightAttack;
    std::unique_ptr<SoundSet> activationSounds;
    std::unique_ptr<SoundSet> attackSounds;
    std::unique_ptr<SoundSet> strikeSounds;
    std::unique_ptr<SoundSet> missSounds;
    std::unique_ptr<SoundSet> trapSounds;
    ResourceId iconMaterial = 0;
    // Sized by the icon's pixel size, drawn with the icon material.
    std::unique_ptr<UiImage> icon;
    std::unique_ptr<TextLabel> nameLabel;
    std::unique_ptr<UiImage> nameBackdrop;
    bool labelIdentified = false;
    std::array<std::vector<std::unique_ptr<ItemEffect>>, Activations::kCount> effects;
    std::vector<std::unique_ptr<SpellSfx>> spellEffects;
    std::vector<int32_t> requirementKinds;
    std::vector<int32_t> requirementAmounts;
    std::vector<int32_t> damageKinds;
    std::vector<int32_t> damageKindValues;
    int32_t sockets = 0;
    float gambleFactor;
    int32_t footprintRadius = 1;
    int32_t grade = 0;
    int32_t variant = 0;
    bool templateMagic = false;

  private:
    ModelHandle* ModelToDraw() const;
    Item(const GameServices& services, float gambleLow);
    bool ApplyRecordChecked(const ItemRecord& record, const ItemDatabase& database);
    void DropNameLabel();
    void StartIdleAnimation();
};

// A float value as a whole number, truncated toward zero; values past the range (a damaged save) stop at its
// ends and a value that is no number counts 0, so no conversion is ever undefined.
inline int32_t SaturatedInt(float x)
{
    if (!(x == x))
        return 0;
    if (x >= 2147483520.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(x);
}

// An int32 sum or difference held to the int32 range, as damaged saves can hold values at its ends.
inline int32_t ClampedInt(int64_t x)
{
    return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

// One use taken off a count of uses left: unlimited uses stay unlimited, and a count a damaged save left at
// the bottom of the range stays there.
int32_t UsesLeftAfterOne(int32_t usesLeft);

// The damage type a gem's ADDDAMAGETYPE effect names (its NAME, any case); fire when it names none.
int32_t GemDamageType(const std::string& effectName);

// The sign used throughout item magic: -1 below 0, else +1 (so the sign of 0 is +1).
inline int32_t MagicSign(float x)
{
    return x < 0.0f ? -1 : 1;
}
