/*
 * Builds the text and line colours for one item as seen by the hero. BuildItemTooltip works out
 * the pet and whether the item is magic, then runs the steps of ItemLines in a fixed order, each
 * appending its lines and their bands to the same tip. Bands are matched to lines by position
 * alone, so a step that adds a line without a band shifts the colours of all that follow. Price
 * runs first because it decides whether the item is a gamble, which later steps read to hold back
 * what the buyer should not see yet.
 */
#include "ui/TooltipItem.h"

#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "characters/ProgressTables.h"
#include "data/Attack.h"
#include "data/CharacterTypes.h"
#include "data/EffectTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/MonsterTemplate.h"
#include "data/MonsterTemplateSet.h"
#include "data/SpellDatabase.h"
#include "data/SpellTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// What the figures name of the weapon, armour and jewellery types: the damage a weapon deals of itself and
// the class it belongs to.
struct ClassInfo
{
    ItemType type;
    // -1 marks the types that deal no damage of their own; DamageName turns it into an empty
    // string.
    int32_t damageType;
    std::string_view className;
};
constexpr ClassInfo kClasses[] = {
    {ItemType::Sword, DamageTypes::kSlashing, "Sword Class"},
    {ItemType::Club, DamageTypes::kCrushing, "Club & Mace Class"},
    {ItemType::Spear, DamageTypes::kPiercing, "Spear Class"},
    {ItemType::Bow, DamageTypes::kPiercing, "Bow & Crossbow Class"},
    {ItemType::Polearm, DamageTypes::kPiercing, "Polearm Class"},
    {ItemType::Axe, DamageTypes::kSlashing, "Axe Class"},
    {ItemType::Hammer, DamageTypes::kCrushing, "Hammer Class"},
    {ItemType::Staff, DamageTypes::kCrushing, "Staff Class"},
    {ItemType::Crossbow, DamageTypes::kPiercing, "Bow & Crossbow Class"},
    {ItemType::Helmet, -1, "Helmet"},
    {ItemType::Shield, -1, "Shield"},
    {ItemType::Belt, -1, "Belt"},
    {ItemType::Gloves, -1, "Gloves"},
    {ItemType::Boots, -1, "Boots"},
    {ItemType::Shirt, -1, "Body Armor"},
    {ItemType::Necklace, -1, "Jewelry"},
    {ItemType::Ring, -1, "Jewelry"},
};

// Returns null for a type outside the table, such as a gem or a scroll, and Figures then adds no
// lines.
const ClassInfo* ClassOf(int32_t type)
{
    for (const ClassInfo& info : kClasses)
        if (static_cast<int32_t>(info.type) == type)
            return &info;
    return nullptr;
}

std::string Number(int64_t n)
{
    return std::to_string(n);
}

bool IsCategory(const Item& item, ItemCategory category)
{
    return item.category == static_cast<int32_t>(category);
}

bool IsType(const Item& item, ItemType type)
{
    return item.type == static_cast<int32_t>(type);
}

bool HasUsage(const Item& item, int32_t type)
{
    for (int32_t i = 0; i < item.GetEffectCount(Activations::kUsage); ++i)
        if (item.GetEffect(Activations::kUsage, i)->type == type)
            return true;
    return false;
}

// The range test guards the table lookup, as the numbers come from item data.
std::string DamageName(int32_t damageType)
{
    return damageType >= 0 && damageType < DamageTypes::kCount
               ? std::string(kDamageTypeTexts[damageType].damage)
               : std::string();
}

// The words and the band of each line, with who looks at the item.
struct ItemLines
{
    // The item and the facts are held by reference and must outlive this object, which lives only
    // for one BuildItemTooltip call.
    const Item& item;
    const TooltipFacts& facts;
    Character* hero;
    Character* pet;
    // True when the item has passive effects or added damage, whether or not it is identified.
    bool magic;
    // Set by Price for an unidentified item on a gambler's side; Name, Sockets and Magic depend on
    // it.
    bool gamble = false;
    TooltipText tip;

    // The owner is tested for null first, since a missing hero or pet is null too and would
    // otherwise match a missing owner.
    bool OwnedByParty() const
    {
        return facts.heldOwner && (facts.heldOwner == hero || facts.heldOwner == pet);
    }

    // Adds a buying price for a merchant's item or a selling price for the party's own. This is
    // the one step whose line ends in a line break instead of starting with one, because the name
    // follows it.
    void Price()
    {
        Character* owner = facts.heldOwner;
        if (!facts.sellOpen || !owner)
            return;
        if (!OwnedByParty())
        {
            // A stash trades nothing, so its items carry no price.
            if (owner->party.merchantKind == MerchantKinds::kStash)
                return;
            uint32_t price = 0;
            if (owner->party.merchantKind == MerchantKinds::kGambler && !item.identified)
            {
                gamble = true;
                price = item.GetGamblePrice();
                tip.text += "Gamble Price : " + Number(price) + "\n";
            }
            else
            {
                price = item.GetValue();
                tip.text += "Price : " + Number(price) + "\n";
            }
            // Without a hero or an inventory the gold counts as 0, and a price above 0 shows as
            // out of reach. A price equal to the gold is still payable.
            const uint32_t gold = hero && hero->inventory ? hero->inventory->GetGold() : 0;
            tip.bands.push_back(price > gold ? TooltipBands::kRefused : TooltipBands::kPrice);
            return;
        }
        // For the party's own items the owner's target stands for the other side of the trade;
        // with no target, or with a stash, there is no selling price.
        const Character* partner = owner->ai.target;
        if (partner && partner->party.merchantKind != MerchantKinds::kStash)
            tip.Add("Sell Price : " + Number(item.GetSellPrice()) + "\n", {TooltipBands::kPrice});
    }

    void Name()
    {
        // An unidentified magic item shows its short name, so the full one does not give it away.
        const std::string& name = magic && !item.identified ? item.shortName : item.fullName;
        tip.text += name;
        if (!magic || gamble)
        {
            tip.bands.push_back(TooltipBands::kNone);
            return;
        }
        // An item that is both an artifact and unique takes the artifact's colour.
        const int band = item.artifact ? TooltipBands::kPrice
                         : item.unique ? TooltipBands::kUnique
                                       : TooltipBands::kMagic;
        // A name may hold line breaks, and each of its lines needs a band: two breaks give three
        // bands.
        tip.bands.insert(tip.bands.end(), 1 + std::count(name.begin(), name.end(), '\n'), band);
    }

    void Sockets()
    {
        if (item.sockets <= 0 || gamble)
            return;
        // Only free sockets are counted; an item whose sockets are all filled gets no line.
        const int32_t free = item.GetFreeSocketCount();
        if (free >= 2)
            tip.Add("\nSocketed : " + Number(free) + " free sockets", {TooltipBands::kSocket});
        else if (free == 1)
            tip.Add("\nSocketed : 1 free socket", {TooltipBands::kSocket});
    }

    void AddedDamage()
    {
        if (!item.identified)
            return;
        // Kinds and amounts are parallel lists, so the shorter one sets the limit and an unpaired
        // entry is ignored.
        const std::size_t count = std::min(item.damageKinds.size(), item.damageKindValues.size());
        for (std::size_t i = 0; i < count; ++i)
            tip.Add("\n+" + Number(item.damageKindValues[i]) + " " + DamageName(item.damageKinds[i]),
                    {TooltipBands::kMagic});
    }

    void Figures()
    {
        const ClassInfo* info = ClassOf(item.type);
        if (!info)
            return;
        const std::string className(info->className);
        if (IsCategory(item, ItemCategory::Weapon))
        {
            if (IsTwoHanded(item.type))
                tip.Add("\nTwo Handed", {TooltipBands::kNone});
            tip.Add("\n" + DamageName(info->damageType), {TooltipBands::kNone});
            AddedDamage();
            // A speed outside the grade table leaves the grade blank, but the line stays, so the
            // bands still fit.
            const std::string_view speed = item.speed >= 0 && item.speed < kSpeedGradeCount
                                               ? kSpeedGradeNames[item.speed]
                                               : std::string_view();
            tip.Add("\nAttack Damage : " + Number(item.GetMinDamage()) + " - " + Number(item.GetMaxDamage()) +
                        "\n" + className + " - " + std::string(speed),
                    {TooltipBands::kNone, TooltipBands::kNone});
        }
        else if (IsCategory(item, ItemCategory::Armor))
        {
            tip.Add("\nDefense : " + Number(item.GetArmorValue()) + "\n" + className,
                    {TooltipBands::kNone, TooltipBands::kNone});
            // Armour lists added damage after its figures, while a weapon lists it before them,
            // next to its own damage.
            AddedDamage();
        }
        else if (IsCategory(item, ItemCategory::Jewellery))
        {
            tip.Add("\n" + className, {TooltipBands::kNone});
            AddedDamage();
        }
    }

    // Describes one effect of a gem by what installing it would do. An added-damage effect gives
    // two lines, for armour and for weapons; any other effect gives one.
    void GemLine(const ItemEffect& effect)
    {
        const int32_t v = SaturatedInt(effect.value);
        if (effect.type == EffectTypes::kAddDamageType)
        {
            // The same rule installs the gem: its element on a weapon, its resistance on anything else.
            const int32_t damageType = GemDamageType(effect.name);
            // Subtracting the piercing resistance turns the effect type into an index into
            // kDamageTypeTexts, with piercing resistance itself at 0.
            const int32_t resistance =
                kGemResistanceTypes[damageType] - EffectTypes::kPercentPiercingResistance;
            // The factor is applied before the value is cut to an integer, so a product too large
            // is capped instead of overflowing.
            const int32_t armour = SaturatedInt(effect.value * kGemResistanceFactor);
            tip.Add("\nAdds +" + Number(armour) + " " + std::string(kDamageTypeTexts[resistance].resistance) +
                        " to armor when installed\nAdds +" + Number(v) + " " + DamageName(damageType) +
                        " to weapon when installed",
                    {TooltipBands::kBonus, TooltipBands::kBonus});
            return;
        }
        const bool bonus = IsEffectGain(effect.type, static_cast<float>(v));
        const std::string name(ItemEffectName(effect.type, bonus));
        // Widened to 64 bits first, because the lowest 32-bit integer has no positive counterpart
        // of its own size.
        const std::string amount = Number(std::abs(static_cast<int64_t>(v)));
        std::string words;
        // The action types have no amount to show.
        if (!IsEffectTypeInRange(effect.type) || effect.type > EffectTypes::kLastPercent)
            words = name;
        else if (IsPercentEffect(effect.type))
            words = amount + name;
        else
            words = (bonus ? "+" : "-") + amount + " " + name;
        tip.Add("\nAdds " + words + " when installed",
                {bonus ? TooltipBands::kBonus : TooltipBands::kPenalty});
    }

    void Magic()
    {
        if (!magic)
            return;
        const int32_t passive = item.GetEffectCount(Activations::kPassive);
        // Gems come before the identified test, so their effects are listed even on an
        // unidentified gem.
        if (IsType(item, ItemType::Gem))
        {
            tip.Add("\nPlace on socketed item to install", {TooltipBands::kSocket});
            for (int32_t i = 0; i < passive; ++i)
                GemLine(*item.GetEffect(Activations::kPassive, i));
        }
        else if (item.identified && passive > 0)
        {
            // The description arrives as one string while the bands are added one per effect, so
            // it has to hold exactly one line for each passive effect, in the same order.
            tip.text += "\n" + item.DescriptionText(Activations::kPassive);
            for (int32_t i = 0; i < passive; ++i)
            {
                const ItemEffect& effect = *item.GetEffect(Activations::kPassive, i);
                tip.bands.push_back(IsEffectGain(effect.type, effect.value) ? TooltipBands::kBonus
                                                                            : TooltipBands::kPenalty);
            }
        }
        else if (!item.identified && !gamble)
        {
            tip.Add("\nNot Identified!\nIdentification Level : " + Number(item.magicLevel),
                    {TooltipBands::kUse, TooltipBands::kUse});
        }
    }

    void Requirements()
    {
        const bool equipment = item.IsEquipment();
        const std::size_t count = std::min(item.requirementKinds.size(), item.requirementAmounts.size());
        for (std::size_t i = 0; i < count; ++i)
        {
            const int32_t type = item.requirementKinds[i];
            const int32_t value = item.requirementAmounts[i];
            // Renown and lineage are never reduced for the hero and show their stored value.
            const bool fixed = type == static_cast<int32_t>(RequirementType::Renown) ||
                               type == static_cast<int32_t>(RequirementType::Lineage);
            // Only the number shown is reduced here. MeetsRequirement below gets the raw value
            // along with the equipment flag, so passing it the reduced one would change what is
            // tested.
            const int32_t shown = equipment && !fixed && hero ? hero->ReducedRequirement(value) : value;
            const std::string name(DisplayName(kRequirementTypes, type));
            std::string line;
            if (type == static_cast<int32_t>(RequirementType::Renown))
                // A renown past the ranks (a damaged save) reads as the nearest rank.
                line = "\nRequires Renown of " +
                       std::string(kFameRanks[std::clamp(value, 0, kMaxFameRank)].name);
            else if (type == static_cast<int32_t>(RequirementType::Level))
                line = "\nRequires " + name + " " + Number(shown);
            else
                line = "\nRequires " + Number(shown) + " " + name;
            // Without a hero no requirement counts as met, and each line shows as refused.
            const bool met = hero && hero->MeetsRequirement(type, value, equipment);
            tip.Add(line, {met ? TooltipBands::kMet : TooltipBands::kRefused});
        }
    }

    // Chooses one hint for the scroll and puts the spell's description under it. A spell already
    // known is reported before full slots, since a free slot would not help then.
    void SpellScroll()
    {
        std::string hint = OwnedByParty() ? "\nRight Click to Write To Spellbook" : "";
        bool plain = true;
        std::string description;
        for (int32_t i = 0; i < item.GetEffectCount(Activations::kUsage); ++i)
        {
            const ItemEffect& effect = *item.GetEffect(Activations::kUsage, i);
            // Stays null for other effects, for an unknown name and when there is no spell table;
            // the default hint then stands.
            const SpellTemplate* spell = effect.type == EffectTypes::kWriteSpell && facts.spells
                                             ? facts.spells->FindByName(effect.name)
                                             : nullptr;
            if (!spell)
                continue;
            description = "\n\n" + spell->description;
            if (hero && hero->KnowsSpellNamed(spell->name))
            {
                hint = "\nYou have already learned this spell.";
                plain = false;
            }
            else if (hero && hero->FindFreeSpellSlot(spell->sphere) == -1)
            {
                const std::string school(DisplayName(kSpellSpheres, spell->sphere));
                hint = "\nYour " + school + " slots are full\nYou must remove a " + school +
                       " spell to learn this spell.";
                plain = false;
                // The full-slots hint is two lines long: this band is for the first, and the push
                // after the loop adds the second.
                tip.bands.push_back(TooltipBands::kRefused);
            }
        }
        // The hint is empty when the scroll is not the party's and nothing prevents learning; no
        // line means no band.
        if (!hint.empty())
            tip.bands.push_back(plain ? TooltipBands::kMagic : TooltipBands::kRefused);
        // The description's lines have no bands, which works only at the very end of the tooltip.
        // Text added after it would take its colours from the wrong lines.
        tip.text += hint + description;
    }

    void Uses()
    {
        if (item.usesLeft > 0)
            tip.Add("\nUses : " + Number(item.usesLeft), {TooltipBands::kBonus});
    }

    void PetFood()
    {
        if (OwnedByParty())
            tip.Add("\nPlace on pet's icon or right click to feed to pet", {TooltipBands::kUse});
        for (int32_t i = 0; i < item.GetEffectCount(Activations::kUsage); ++i)
        {
            const ItemEffect& effect = *item.GetEffect(Activations::kUsage, i);
            if (effect.type == EffectTypes::kRevertTransform)
            {
                tip.Add("\nReturns pet to original form", {TooltipBands::kBonus});
                continue;
            }
            // Other effects are passed over, and so are transformations when there are no monster
            // templates to name the result.
            if (effect.type != EffectTypes::kTransform || !facts.monsters)
                continue;
            const MonsterTemplate* into = facts.monsters->FindByName(effect.name);
            if (!into)
                continue;
            // Exactly -1 means for good; 30 reads as " for 30 seconds".
            const std::string lasting = effect.value == -1.0f
                                            ? " permanently"
                                            : " for " + Number(SaturatedInt(effect.value)) + " seconds";
            tip.Add("\nTransforms pet into " + into->name + lasting, {TooltipBands::kBonus});
            // The comparison is between the two templates, not the pet's own current figures.
            // Without a pet, or with an unknown template, the changes are left out.
            const MonsterTemplate* now = pet ? facts.monsters->FindByName(pet->GetTemplateName()) : nullptr;
            if (!now)
                continue;
            const struct
            {
                const char* what;
                int32_t diff;
            } changes[] = {
                {"Strength", into->strength - now->strength},
                {"Dexterity", into->dexterity - now->dexterity},
                {"Vitality", into->vitality - now->vitality},
                {"Magic", into->magic - now->magic},
                {"Armor", into->naturalArmor - now->naturalArmor},
            };
            for (const auto& change : changes)
            {
                // No change counts as improved and reads +0. A drop from 20 to 12 reads -8, the
                // minus coming from the number itself, while the plus has to be written out.
                if (change.diff >= 0)
                    tip.Add("\n" + std::string(change.what) + " Improved : \b+" + Number(change.diff) + "\b",
                            {TooltipBands::kMet});
                else
                    tip.Add("\n" + std::string(change.what) + " Reduced : \b" + Number(change.diff) + "\b",
                            {TooltipBands::kRefused});
            }
        }
    }

    void Usable()
    {
        if (!item.useable)
            return;
        if (IsType(item, ItemType::Spell))
        {
            SpellScroll();
            return;
        }
        // In town a portal item still shows its uses, but a refusal takes the place of the hint to
        // use it.
        if (HasUsage(item, EffectTypes::kOpenPortal) && facts.depth == 0)
        {
            Uses();
            if (OwnedByParty())
                tip.Add("\nNot Usable in Town", {TooltipBands::kRefused});
            return;
        }
        Uses();
        if (IsType(item, ItemType::PetFood))
            PetFood();
        else if (OwnedByParty())
            tip.Add("\nRight Click to Use", {TooltipBands::kUse});
    }
};
} // namespace

TooltipText BuildItemTooltip(const Item& item, const TooltipFacts& facts)
{
    Character* hero = facts.hero;
    // Only the first minion counts as the pet, both for ownership and for the transformation
    // figures.
    Character* pet = hero && !hero->party.minions.empty() ? hero->party.minions.front() : nullptr;
    const bool magic = item.GetEffectCount(Activations::kPassive) > 0 || !item.damageKinds.empty();
    // The values are matched to the fields by position, so reordering the fields of ItemLines
    // means reordering this list.
    ItemLines lines{item, facts, hero, pet, magic, false, {}};
    lines.Price();
    lines.Name();
    lines.Sockets();
    lines.Figures();
    lines.Magic();
    lines.Requirements();
    // Must stay last, because a scroll's description ends the text without bands.
    lines.Usable();
    // A member of a local is not moved out on return by itself; without the move the text and
    // bands would be copied.
    return std::move(lines.tip);
}
