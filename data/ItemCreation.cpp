/*
 * Builds finished items in three ways: from a template with its random rolls, as a pile of gold
 * sized by its amount, and as a portal that has a box but no model. Without a cache or a model
 * factory in the services an item is still built here, only lacking the samples, textures or
 * models. Order matters in the long template path: attacks, collision, sockets and identification
 * are worked out from fields set earlier in the same function. SetTrap works on an item that
 * already exists and adds the sounds for the trap kind it is given.
 */
#include "data/Item.h"

#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/ItemTemplate.h"
#include "data/SoundSet.h"
#include "data/SpellSfx.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
struct AttackAnimations
{
    std::string_view left;
    std::string_view right;
};

// Maps the numeric item type to the names of the left and right attack animations. Types not
// listed, and numbers outside the enum, end in the default and get NONE for both, so the caller
// can build two attacks for every item without testing the type first.
AttackAnimations AttackAnimationsOf(int32_t type)
{
    switch (static_cast<ItemType>(type))
    {
    case ItemType::Sword:
    case ItemType::Club:
    case ItemType::Axe:
    case ItemType::Hammer:
        return {"LEFTSLASH", "RIGHTSLASH"};
    case ItemType::Spear:
        return {"LEFTSTAB", "RIGHTSTAB"};
    case ItemType::Bow:
        return {"BOW", "NONE"};
    case ItemType::Polearm:
        return {"LEFTPIKESTAB", "RIGHTPIKESTAB"};
    case ItemType::Staff:
        return {"NONE", "RIGHTPIKESTAB"};
    case ItemType::Crossbow:
        return {"NONE", "RIGHTCROSSBOW"};
    default:
        return {"NONE", "NONE"};
    }
}

inline constexpr Color kLightColorKey = 0xFFFF00FF;
inline constexpr int32_t kIconCellPixels = 48;

// Cells an icon covers, counted in 64 bits so a size near the int32 limit cannot overflow. A width or
// height of 0 (or less) still takes one cell, or the item could never be found in a grid.
int32_t IconCells(int32_t pixels, int32_t most)
{
    // Adding 47 before dividing rounds up: 48 pixels give 95 / 48 = 1 cell, 49 give 96 / 48 = 2.
    // The clamp needs `most` to be at least 1, since its limits must not cross.
    const int64_t cells = (int64_t{pixels} + kIconCellPixels - 1) / kIconCellPixels;
    return static_cast<int32_t>(std::clamp<int64_t>(cells, 1, most));
}

// Gives id 0 without asking the cache when there is no cache or the path is empty.
ResourceId LoadSample(RefManager* cache, const std::string& path)
{
    return cache && !path.empty() ? cache->AddSample(path, false) : 0;
}

// Without a model factory the result is null, so the factories below test the model before they
// read its bounds.
std::unique_ptr<ModelHandle> MakeModel(const GameServices& services, const std::string& path)
{
    ItemModelFactory* factory = services.itemModels;
    return factory ? factory->CreateModel(services.device, services.cache, services.settings, path) : nullptr;
}

Vec3 Min(const Vec3& a, const Vec3& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 Max(const Vec3& a, const Vec3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
} // namespace

std::unique_ptr<Item> Item::CreateFromTemplate(const GameServices& services, const ItemTemplate& source)
{
    std::unique_ptr<Item> item(new Item(services, 0.1f));
    Item& it = *item;
    GraphicsDevice* const device = services.device;
    RefManager* const cache = services.cache;
    Settings* const settings = services.settings;
    SoundEmitterList* const soundEmitters = services.soundEmitters;

    // The sets are made even without a cache; only adding paths to them depends on it.
    it.activationSounds = std::make_unique<SoundSet>(cache, settings, soundEmitters);
    it.attackSounds = std::make_unique<SoundSet>(cache, settings, soundEmitters);
    it.strikeSounds = std::make_unique<SoundSet>(cache, settings, soundEmitters);
    it.missSounds = std::make_unique<SoundSet>(cache, settings, soundEmitters);
    it.trapSounds = std::make_unique<SoundSet>(cache, settings, soundEmitters);
    if (cache)
    {
        for (const std::string& path : source.attackSounds)
            it.attackSounds->Add(0, path, false);
        for (const std::string& path : source.strikeSounds)
            it.strikeSounds->Add(0, path, false);
        for (const std::string& path : source.missSounds)
            it.missSounds->Add(0, path, false);
        for (const std::string& path : source.activateSounds)
            it.activationSounds->Add(0, path, false);
        // Deactivation sounds share the activation set and are told apart by the number 1 instead
        // of 0.
        for (const std::string& path : source.deactivateSounds)
            it.activationSounds->Add(1, path, false);
    }

    for (const std::unique_ptr<ItemEffect>& effect : source.effects)
        it.AddEffect(*effect);
    it.templateMagic = !source.effects.empty();
    it.UpdateMagicLevel();

    it.footprintRadius = source.collisionMaskRadius;
    it.requirementKinds = source.requirementTypes;
    it.requirementAmounts = source.requirementAmounts;
    // Brings the amounts to the length of the kinds, so one index serves both lists. With three
    // kinds and the amounts 10 and 5 the result is 10, 5, 0; surplus amounts are dropped.
    it.requirementAmounts.resize(it.requirementKinds.size(), 0);
    it.toHitBonus = source.toHitBonus;
    it.type = source.type;
    it.category = source.category;
    it.value = static_cast<uint32_t>(source.value);
    it.uses = source.uses;
    it.usesLeft = source.uses;
    it.useable = source.useable;
    if (it.category == static_cast<int32_t>(ItemCategory::Fixture))
        it.interactive = true;
    it.wornModel = source.wornModel;
    if (it.category == static_cast<int32_t>(ItemCategory::Container))
        it.unopened = true;
    // Types and amounts are paired by position, so the shorter list sets the count and an entry
    // without a partner is ignored.
    const std::size_t bonuses = std::min(source.damageBonusTypes.size(), source.damageBonusAmounts.size());
    for (std::size_t i = 0; i < bonuses; ++i)
        it.AddKindBonus(source.damageBonusTypes[i], source.damageBonusAmounts[i]);

    // Every artifact also counts as unique, whatever the template's own flag says.
    it.unique = source.unique || source.artifact;
    it.artifact = source.artifact;
    it.identified = source.identified;
    it.target = source.target;
    it.speed = source.speed;
    it.attackRadius = source.attackRadius;
    it.strikeRadius = source.strikeRadius;

    // Armor is rolled once per item, so two items of one template can differ; `armorMax` keeps the
    // template's upper limit, not the roll.
    it.armor = RandomInt(source.armorMin, source.armorMax);
    it.armorMax = source.armorMax;
    it.damageMin = source.damageMin;
    it.damageMax = static_cast<uint32_t>(source.damageMax);

    // Each record is copied, because the template keeps ownership of its own.
    for (const std::unique_ptr<SpellSfx>& sfx : source.visualEffects)
        it.spellEffects.push_back(std::make_unique<SpellSfx>(*sfx));

    // The attacks are built from the type, speed, radii, damage and hit bonus set above, so this
    // has to stay below those assignments. A later change to these fields does not pass through
    // here again.
    const AttackAnimations animations = AttackAnimationsOf(it.type);
    const float speedFactor = SpeedGradeFactor(it.speed);
    it.leftAttack =
        std::make_unique<Attack>(std::string(animations.left), true, it.attackRadius, it.strikeRadius,
                                 it.damageMin, source.damageMax, it.toHitBonus, speedFactor);
    it.rightAttack =
        std::make_unique<Attack>(std::string(animations.right), true, it.attackRadius, it.strikeRadius,
                                 it.damageMin, source.damageMax, it.toHitBonus, speedFactor);

    it.name = source.name;
    it.variant = 0;
    // The loop does not stop at the first match: if several prefixes fit the name, the one with
    // the highest index wins. The comparison is case-sensitive.
    for (int32_t v = 0; v < kItemVariantCount; ++v)
        if (it.name.starts_with(kItemVariants[v].prefix))
            it.variant = v;

    // A grade outside the table becomes 0, which keeps the index into `kItemGradeNames` on the
    // next line within bounds.
    it.grade = source.grade >= 0 && source.grade < kItemGradeCount ? source.grade : 0;
    // A grade other than 0 puts its word between two backspace characters directly before the
    // name, with no space added; grade 0 leaves the name as it is.
    it.shortName = it.grade != 0 ? "\b" + std::string(kItemGradeNames[it.grade]) + "\b" + it.name : it.name;
    it.fullName = it.name;
    it.description = source.description;

    it.takeable = source.takeable;
    it.destructible = source.destructible;
    it.fliesWhenDropped = source.fliesWhenDropped;
    if (source.hasLight)
    {
        it.lightOn = true;
        if (cache && !source.lightImage.empty())
            it.lightTexture =
                cache->AddColorKeyedTexture(device, source.lightImage, true, kLightColorKey, false, false);
        // Both radii start equal; the base value keeps the template's radius apart from the
        // current one.
        it.lightBaseRadius = source.lightRadius;
        it.lightRadius = source.lightRadius;
        it.lightMode = source.lightMode;
    }
    it.collideable = source.collideable;
    it.shadow = source.shadow;

    it.model = MakeModel(services, source.model);
    if (!source.openModel.empty())
        it.openModel = MakeModel(services, source.openModel);
    if (!source.closeModel.empty())
        it.closeModel = MakeModel(services, source.closeModel);

    it.StartIdleAnimation();
    // Looked up once and kept as flags; both are false when there is no model.
    it.hasOpenAnimation = it.model && it.model->HasAnimation("OPEN");
    it.hasCloseAnimation = it.model && it.model->HasAnimation("CLOSE");

    Vec3 boxMin, boxMax;
    // The choice depends on the name, not on the loading: the model's bounds are used only if the
    // template names no collision model.
    if (!source.collisionModel.empty())
    {
        if (ItemModelFactory* factory = services.itemModels)
            it.collisionMesh = factory->LoadCollisionMesh(device, cache, source.collisionModel);
        if (it.collisionMesh)
        {
            boxMin = it.collisionMesh->GetBoundsMin();
            boxMax = it.collisionMesh->GetBoundsMax();
        }
    }
    else if (it.model)
    {
        boxMin = it.model->GetBoundsMin();
        boxMax = it.model->GetBoundsMax();
    }
    // A wider box is easier to pick; the fixed corners keep even the smallest item clickable.
    boxMin.x *= 2.0f;
    boxMin.z *= 2.0f;
    boxMax.x *= 2.0f;
    boxMax.z *= 2.0f;
    // For example, a model reaching from -0.5 to 0.5 in x is doubled to -1 to 1 and then widened
    // to -2 to 2, while one from -3 to 3 ends at -6 to 6. Height is not doubled, but the box
    // reaches down to 0 and up to 2 at least.
    boxMin = Min(boxMin, {-2.0f, 0.0f, -2.0f});
    boxMax = Max(boxMax, {2.0f, 2.0f, 2.0f});
    it.box = std::make_unique<BoundingBox>();
    it.box->Set(boxMin, boxMax);

    // Weapons and shields lie on their side; a crossbow's stock keeps it flat.
    Matrix tilt = MatrixIdentity();
    const bool liesOnSide = (it.category == static_cast<int32_t>(ItemCategory::Weapon) ||
                             it.type == static_cast<int32_t>(ItemType::Shield)) &&
                            it.type != static_cast<int32_t>(ItemType::Crossbow);
    if (liesOnSide)
        tilt = MatrixRotationZ(math::kPi / 2.0f);
    // Fixtures keep a fixed heading; everything else is turned at random.
    const float yawDegrees =
        it.category == static_cast<int32_t>(ItemCategory::Fixture) ? 0.0f : RandomFloat(0.0f, 360.0f);
    // The variation only enlarges: 0.2 gives a scale between 1.0 and 1.2.
    const float scale = 1.0f + RandomFloat(0.0f, source.scaleVariation);
    // Matrix products depend on their order. With the tilt and the yaw swapped, an item lying on
    // its side would end up in a different pose.
    it.orientation =
        MatrixScaling(scale, scale, scale) * tilt * MatrixRotationY(yawDegrees * math::kPi / 180.0f);
    it.UpdateWorldMatrix();

    // Overrides the template's flag set above, so it must come after it and after the loading:
    // with neither a collision mesh nor a static mesh in the model, there is nothing to collide
    // with.
    if (!it.collisionMesh && !(it.model && it.model->HoldsStaticMesh()))
        it.collideable = false;

    it.activateRadius = source.activateRadius;
    it.deactivateRadius = source.deactivateRadius;
    it.soundVolume = source.baseSoundVolume;
    it.soundRadius = source.baseSoundRadius;
    it.ambientSound = source.ambientSound;
    it.takeSample = LoadSample(cache, source.takeSound);
    it.dropSample = LoadSample(cache, source.dropSound);
    it.landSample = LoadSample(cache, source.landSound);
    it.useSample = LoadSample(cache, source.useSound);
    it.AttachModelEffects();

    if (!source.iconImage.empty())
    {
        if (cache)
            it.iconMaterial =
                cache->AddMaterial(device, source.iconImage, source.iconAlphaImage, "", "", "", false, false);
        // The item stores its icon size in grid cells, while the image below is created with the
        // template's size in pixels.
        it.iconWidth = IconCells(source.iconWidth, kMaxIconColumns);
        it.iconHeight = IconCells(source.iconHeight, kMaxIconRows);
        it.icon = std::make_unique<UiImage>(device, FromId<Material>(it.iconMaterial), 0.0f, 0.0f,
                                            static_cast<float>(source.iconWidth),
                                            static_cast<float>(source.iconHeight), 0.0f, 0.0f, 1.0f, 1.0f,
                                            kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
    }

    // Sockets are limited by the icon's height in cells, so that height must be known first. With
    // a height of 2, a template asking for 5 sockets gets 2, and a negative number gives 0.
    it.sockets = std::clamp(source.sockets, 0, it.iconHeight);

    // Only unique items and artifacts can stay unidentified; for all others the template's flag is
    // overruled.
    if (!it.artifact && !it.unique)
        it.identified = true;
    return item;
}

// Makes a pile whose coin count is stored in `value` and spelled out in `fullName`, while `name`
// stays the same for every amount.
std::unique_ptr<Item> Item::CreateGold(const GameServices& services, int32_t amount)
{
    // A pile below nothing (a damaged save) would turn into four billion coins and a mirrored model.
    amount = std::max(amount, 0);
    auto item = std::make_unique<Item>(services);
    Item& it = *item;
    it.type = static_cast<int32_t>(ItemType::Gold);
    it.category = static_cast<int32_t>(ItemCategory::Gold);
    it.value = static_cast<uint32_t>(amount);
    it.identified = true;
    it.name = "Gold";
    it.fullName = std::to_string(amount) + " gold";
    it.collideable = false;
    it.shadow = false;
    it.takeable = true;
    it.fliesWhenDropped = false;

    it.model = MakeModel(services, "ITEMS/gold.mdl");
    it.StartIdleAnimation();
    it.box = std::make_unique<BoundingBox>();
    // The box takes the model's unscaled bounds, before the pile's scale is known; without a model
    // it is set from two default corners.
    if (it.model)
        it.box->Set(it.model->GetBoundsMin(), it.model->GetBoundsMax());
    else
        it.box->Set({}, {});

    const float yawDegrees = RandomFloat(0.0f, 360.0f);
    // A bigger pile is drawn bigger, up to three times the smallest.
    const float scale = std::min(static_cast<float>(amount) * 0.004f + 0.5f, 1.5f);
    // An amount of 0 gives scale 0.5, 100 gives 0.9, and from 250 on it stays at 1.5.
    it.orientation = MatrixScaling(scale, scale, scale) * MatrixRotationY(yawDegrees * math::kPi / 180.0f);
    it.UpdateWorldMatrix();

    it.takeSample = LoadSample(services.cache, "SOUNDS/ITEMS/gold.wav");
    it.dropSample = LoadSample(services.cache, "SOUNDS/ITEMS/gold.wav");
    it.AttachModelEffects();
    return item;
}

// Makes an interactive item that cannot be taken and has no model, so its box comes from the
// caller. `portalType` is stored as the item's type unchecked.
std::unique_ptr<Item> Item::CreatePortal(const GameServices& services, const std::string& portalName,
                                         const Vec3& where, const Vec3& boxMinimum, const Vec3& boxMaximum,
                                         int32_t portalType)
{
    auto item = std::make_unique<Item>(services);
    Item& it = *item;
    it.interactive = true;
    it.identified = true;
    it.type = portalType;
    it.category = static_cast<int32_t>(ItemCategory::LevelFixture);
    it.fullName = portalName;
    it.collideable = false;
    it.takeable = false;
    it.shadow = false;
    it.fliesWhenDropped = false;
    it.position = where;
    it.box = std::make_unique<BoundingBox>();
    it.box->Set(boxMinimum, boxMaximum);
    it.orientation = MatrixIdentity();
    // Called last, once both position and orientation are set.
    it.UpdateWorldMatrix();
    return item;
}

// Stores the kind before anything can return, so the trap is set even if its kind has no sounds
// here or there is no cache.
void Item::SetTrap(int32_t kind)
{
    trap = kind;
    const char* const* paths = nullptr;
    // The lists differ in length and end in a null pointer, which is what stops the loop at the
    // bottom; a list without it would be read past its end.
    static const char* const kExplosion[] = {"SOUNDS\\FX\\explode1.wav", "SOUNDS\\FX\\explode2.wav",
                                             "SOUNDS\\FX\\explode3.wav", nullptr};
    static const char* const kPoison[] = {"SOUNDS\\FX\\poison1.wav", "SOUNDS\\FX\\poison2.wav", nullptr};
    static const char* const kCursedSword[] = {"SOUNDS\\FX\\cursedsword.wav", nullptr};
    switch (kind)
    {
    case TrapKinds::kExplosion:
        paths = kExplosion;
        break;
    case TrapKinds::kPoison:
        paths = kPoison;
        break;
    case TrapKinds::kCursedSword:
        paths = kCursedSword;
        break;
    default:
        return;
    }
    if (!services.cache)
        return;
    // An item from CreateFromTemplate already has this set; for one without it, the set is made on
    // first need.
    if (!trapSounds)
        trapSounds = std::make_unique<SoundSet>(services.cache, services.settings, services.soundEmitters);
    for (; *paths; ++paths)
        trapSounds->Add(0, *paths, false);
}
