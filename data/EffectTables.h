/*
 * Holds the words and numbers for effect types, damage types, activations and durations, all as
 * compile-time data. The tables are indexed by the constants declared beside them, so a type
 * number taken from a record leads straight to its keyword, its shown names and its bounds. The
 * order of the effect types carries meaning as well: the range tests and name helpers compare
 * against the ends of a run of constants instead of listing its members. The static_asserts check
 * every table's size against its constants and every effect type's row against its number, so an
 * effect row that moves without its constant stops the build.
 */
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

// The keyword tables of effects. Files name entries by keyword (upper-cased before matching); records store
// the index.

// One effect type: its keyword and the names its lines are read by, for a gain and for a loss. Item lines
// read the same names except for the three recoveries (ItemEffectName). Names are shown, so the spelling is
// the game's own.
struct EffectTypeInfo
{
    // Has to be spelled in upper case: the word from a file is upper-cased before matching, so a
    // lower-case letter here could never match.
    std::string_view keyword;
    // Stands for a gain, which is not the same as a positive value: for damage taken a negative
    // value is the gain, and this name reads "Damage Taken Reduced".
    std::string_view bonusName;
    // Types that make no difference between gain and loss repeat the bonus name here, as KNOCKBACK
    // does, so a lookup for a valid type finds a name either way.
    std::string_view penaltyName;
    // The bounds price an artifact's effect; only the flat and percent types have them.
    bool hasBounds;
    // Its sign also tells which way is better, and EffectDirection reads it for that. Only the two
    // damage taken rows have it below zero; giving another row a negative bound would swap the
    // gain and loss names of that type.
    float positiveBound;
    // Lies on the loss side, so it has the opposite sign to positiveBound or is 0: -10 against 30
    // for strength, 30 against -10 for damage taken. Rows without bounds hold 0 in both.
    float negativeBound;
};

namespace EffectTypes
{
// Each number is both the row in kEffectTypes and the value kept in records, so renumbering or
// inserting a type in the middle changes what an already stored record means.
inline constexpr int32_t kStrength = 0;
inline constexpr int32_t kDexterity = 1;
inline constexpr int32_t kVitality = 2;
inline constexpr int32_t kMagic = 3;
inline constexpr int32_t kMana = 4;
inline constexpr int32_t kHp = 5;
inline constexpr int32_t kStamina = 6;
// The three recharge types must stay adjacent and in the order mana, HP, stamina:
// IsPerSecondEffect tests them as one range, and ItemEffectName subtracts this number to find its
// row.
inline constexpr int32_t kManaRecharge = 7;
inline constexpr int32_t kHpRecharge = 8;
inline constexpr int32_t kStaminaRecharge = 9;
inline constexpr int32_t kArmorBonus = 10;
inline constexpr int32_t kToHitBonus = 11;
inline constexpr int32_t kDamageBonus = 12;
// A negative value is the good one here and for kPercentDamageTaken; IsEffectGain takes care of
// that through the sign of the row's positive bound.
inline constexpr int32_t kDamageTaken = 13;
// A flat type with an amount and bounds, distinct from the action kKnockbackEffect (60).
// ApplyStrikeEffects passes over this one only.
inline constexpr int32_t kKnockback = 14;
// From here to kSkillCharmMagic every row has the bounds 20 and 0.
inline constexpr int32_t kSkillSword = 15;
inline constexpr int32_t kSkillClub = 16;
inline constexpr int32_t kSkillHammer = 17;
inline constexpr int32_t kSkillAxe = 18;
inline constexpr int32_t kSkillSpear = 19;
inline constexpr int32_t kSkillStaff = 20;
inline constexpr int32_t kSkillPolearm = 21;
inline constexpr int32_t kSkillBow = 22;
inline constexpr int32_t kSkillCriticalStrike = 23;
inline constexpr int32_t kSkillSpellCasting = 24;
inline constexpr int32_t kSkillDualWield = 25;
inline constexpr int32_t kSkillShield = 26;
inline constexpr int32_t kSkillAttackMagic = 27;
inline constexpr int32_t kSkillDefenseMagic = 28;
inline constexpr int32_t kSkillCharmMagic = 29;
// The last of the flat types; the percent types follow up to kLastPercent.
inline constexpr int32_t kLastFlat = kSkillCharmMagic;
// Follows kLastFlat without a gap, which lets IsNumericEffect cover flat and percent types with a
// single range. It is also the lower end of IsPercentEffect, so a new percent type has to go after
// it.
inline constexpr int32_t kPercentStrength = 30;
inline constexpr int32_t kPercentDexterity = 31;
inline constexpr int32_t kPercentVitality = 32;
inline constexpr int32_t kPercentMagic = 33;
inline constexpr int32_t kPercentMana = 34;
inline constexpr int32_t kPercentHp = 35;
inline constexpr int32_t kPercentStamina = 36;
inline constexpr int32_t kPercentSpeed = 37;
inline constexpr int32_t kPercentAttackSpeed = 38;
inline constexpr int32_t kPercentArmorBonus = 39;
inline constexpr int32_t kPercentToHitBonus = 40;
inline constexpr int32_t kPercentDamageBonus = 41;
inline constexpr int32_t kPercentDamageTaken = 42;
inline constexpr int32_t kPercentMagicalDrop = 43;
inline constexpr int32_t kPercentGoldDrop = 44;
inline constexpr int32_t kPercentCastSpeed = 45;
inline constexpr int32_t kPercentLifeStolen = 46;
inline constexpr int32_t kPercentManaStolen = 47;
inline constexpr int32_t kPercentDamageReflected = 48;
inline constexpr int32_t kPercentBlockChance = 49;
// Points upward like most types, unlike damage taken: a positive value is the gain and reads as
// "Reduced Item Requirements", so the amount counts the reduction.
inline constexpr int32_t kPercentItemRequirements = 50;
// The seven resistances run in the same order as DamageTypes from piercing to electric.
// kGemResistanceTypes still lists them one by one, because undead has to share the entry of fire.
inline constexpr int32_t kPercentPiercingResistance = 51;
inline constexpr int32_t kPercentSlashingResistance = 52;
inline constexpr int32_t kPercentCrushingResistance = 53;
inline constexpr int32_t kPercentMagicalResistance = 54;
inline constexpr int32_t kPercentFireResistance = 55;
inline constexpr int32_t kPercentIceResistance = 56;
inline constexpr int32_t kPercentElectricResistance = 57;
// The last of the percent types; the special actions follow.
inline constexpr int32_t kLastPercent = kPercentElectricResistance;
// The first type beyond the percent range. From here on the rows have no bounds, and a
// static_assert below holds that border in place.
inline constexpr int32_t kNotApplicable = 58;
// EndIfDisplacedBy refuses a match when either effect has this type, even if the names agree.
inline constexpr int32_t kRemoveEffect = 59;
// The only action type that shows an amount. It lies outside the flat and percent range, so
// IsNumericEffect has to name it separately.
inline constexpr int32_t kKnockbackEffect = 60;
inline constexpr int32_t kIdentify = 61;
inline constexpr int32_t kWriteSpell = 62;
inline constexpr int32_t kSummon = 63;
inline constexpr int32_t kAddDamageType = 64;
inline constexpr int32_t kTransform = 65;
inline constexpr int32_t kRevertTransform = 66;
inline constexpr int32_t kOpenPortal = 67;
inline constexpr int32_t kDiscover = 68;
inline constexpr int32_t kFlee = 69;
inline constexpr int32_t kTurnAlignment = 70;
inline constexpr int32_t kDispel = 71;
inline constexpr int32_t kDispelEnemy = 72;
// One past the last type, used as the size of the keyword array and as the limit of the range
// test. A new type at the end needs this raised, a row in kEffectTypes and an assert of its own
// below.
inline constexpr int32_t kCount = 73;
} // namespace EffectTypes

// clang-format off
inline constexpr EffectTypeInfo kEffectTypes[] = {
    {"STRENGTH", "Strength Bonus", "Strength Penalty", true, 30, -10},
    {"DEXTERITY", "Dexterity Bonus", "Dexterity Penalty", true, 30, -10},
    {"VITALITY", "Vitality Bonus", "Vitality Penalty", true, 30, -10},
    {"MAGIC", "Magic Bonus", "Magic Penalty", true, 30, -10},
    {"MANA", "Mana Bonus", "Mana Penalty", true, 30, -10},
    {"HP", "Life Bonus", "Life Penalty", true, 30, -10},
    {"STAMINA", "Stamina", "Stamina Penalty", true, 10, -5},
    {"MANARECHARGE", "Mana Recovered", "Mana Drain", true, 10, -5},
    {"HPRECHARGE", "HP Recovered", "HP Drain", true, 10, -5},
    {"STAMINARECHARGE", "Stamina Recovered", "Stamina Drain", true, 30, -10},
    {"ARMORBONUS", "Defense Bonus", "Defense Penalty", true, 30, -10},
    {"TOHITBONUS", "Attack Bonus", "Attack Penalty", true, 30, -10},
    {"DAMAGEBONUS", "Damage Dealt Bonus", "Damage Dealt Penalty", true, 30, -10},
    {"DAMAGETAKEN", "Damage Taken Reduced", "Damage Taken Increased", true, -10, 30},
    {"KNOCKBACK", "Knockback", "Knockback", true, 10, 0},
    {"SKILLSWORD", "Sword Skill Bonus", "Sword Skill Penalty", true, 20, 0},
    {"SKILLCLUB", "Club & Mace Skill Bonus", "Club & Mace Skill Penalty", true, 20, 0},
    {"SKILLHAMMER", "Hammer Skill Bonus", "Hammer Skill Penalty", true, 20, 0},
    {"SKILLAXE", "Axe Skill Bonus", "Axe Skill Penalty", true, 20, 0},
    {"SKILLSPEAR", "Spear Skill Bonus", "Spear Skill Penalty", true, 20, 0},
    {"SKILLSTAFF", "Staff Skill Bonus", "Staff Skill Penalty", true, 20, 0},
    {"SKILLPOLEARM", "Polearm Skill Bonus", "Polearm Skill Penalty", true, 20, 0},
    {"SKILLBOW", "Bow & Crossbow Skill Bonus", "Bow & Crossbow Skill Penalty", true, 20, 0},
    {"SKILLCRITICALSTRIKE", "Critical Strike Skill Bonus", "Critical Strike Skill Penalty", true, 20, 0},
    {"SKILLSPELLCASTING", "Spell Casting Skill Bonus", "Spell Casting Skill Penalty", true, 20, 0},
    {"SKILLDUALWIELD", "Dual-Wielding Skill Bonus", "Dual-Wielding Skill Penalty", true, 20, 0},
    {"SKILLSHIELD", "Shield Battle Skill Bonus", "Shield Battle Skill Penalty", true, 20, 0},
    {"SKILLATTACKMAGIC", "Attack Magic Skill Bonus", "Attack Magic Skill Penalty", true, 20, 0},
    {"SKILLDEFENSEMAGIC", "Defense Magic Skill Bonus", "Defense Magic Skill Penalty", true, 20, 0},
    {"SKILLCHARMMAGIC", "Charm Magic Skill Bonus", "Charm Magic Skill Penalty", true, 20, 0},
    {"PERCENTSTRENGTH", "% Strength Bonus", "% Strength Penalty", true, 50, -50},
    {"PERCENTDEXTERITY", "% Dexterity Bonus", "% Dexterity Penalty", true, 50, -50},
    {"PERCENTVITALITY", "% Vitality Bonus", "% Vitality Penalty", true, 50, -50},
    {"PERCENTMAGIC", "% Magic Bonus", "% Magic Penalty", true, 50, -50},
    {"PERCENTMANA", "% Mana Bonus", "% Mana Penalty", true, 50, -50},
    {"PERCENTHP", "% Life Bonus", "% Life Penalty", true, 50, -50},
    {"PERCENTSTAMINA", "% Stamina Bonus", "% Stamina Penalty", true, 50, -50},
    {"PERCENTSPEED", "% Movement Speed Bonus", "% Movement Speed Penalty", true, 30, -20},
    {"PERCENTATTACKSPEED", "% Attack Speed Bonus", "% Attack Speed Penalty", true, 30, -20},
    {"PERCENTARMORBONUS", "% Defense Bonus", "% Defense Penalty", true, 50, -50},
    {"PERCENTTOHITBONUS", "% Attack Bonus", "% Attack Penalty", true, 50, -50},
    {"PERCENTDAMAGEBONUS", "% Damage Dealt Bonus", "% Damage Dealt Penalty", true, 50, -50},
    {"PERCENTDAMAGETAKEN", "% Damage Taken Reduced", "% Damage Taken Increased", true, -30, 30},
    {"PERCENTMAGICALDROP", "% Chance of Finding Magical Items", "% Reduced Chance of Finding Magical Items", true, 30, 0},
    {"PERCENTGOLDDROP", "% More Gold Dropped By Enemies", "% Less Gold Dropped By Enemies", true, 100, 0},
    {"PERCENTCASTSPEED", "% Faster Casting Speed", "% Slower Casting Speed", true, 20, 0},
    {"PERCENTLIFESTOLEN", "% Life Stolen Per Hit", "% Life Drained Per Hit", true, 8, -30},
    {"PERCENTMANASTOLEN", "% Mana Stolen Per Hit", "% Mana Drained Per Hit", true, 10, -30},
    {"PERCENTDAMAGEREFLECTED", "% Damage Reflected To Enemy", "% Damage Reflected To Enemy", true, 10, 0},
    {"PERCENTBLOCKCHANCE", "% Improved Chance Of Block", "% Reduced Chance Of Block", true, 10, -30},
    {"PERCENTITEMREQUIREMENTS", "% Reduced Item Requirements", "% Increased Item Requirements", true, 10, -30},
    {"PERCENTPIERCINGRESISTANCE", "% Piercing Resistance Bonus", "% Piercing Resistance Penalty", true, 30, -30},
    {"PERCENTSLASHINGRESISTANCE", "% Slashing Resistance Bonus", "% Slashing Resistance Penalty", true, 30, -30},
    {"PERCENTCRUSHINGRESISTANCE", "% Crushing Resistance Bonus", "% Crushing Resistance Penalty", true, 30, -30},
    {"PERCENTMAGICALRESISTANCE", "% Magical Resistance Bonus", "% Magical Resistance Penalty", true, 30, -30},
    {"PERCENTFIRERESISTANCE", "% Fire Resistance Bonus", "% Fire Resistance Penalty", true, 30, -30},
    {"PERCENTICERESISTANCE", "% Ice Resistance Bonus", "% Ice Resistance Penalty", true, 30, -30},
    {"PERCENTELECTRICRESISTANCE", "% Electric Resistance Bonus", "% Electric Resistance Penalty", true, 30, -30},
    {"NA", "N/A", "N/A", false, 0, 0},
    {"REMOVEEFFECT", "Remove Effect", "Remove Effect", false, 0, 0},
    {"KNOCKBACKEFFECT", "Knockback Effect", "Knockback Effect", false, 0, 0},
    {"IDENTIFY", "Identify Item", "Identify Item", false, 0, 0},
    {"WRITESPELL", "Write Spell", "Write Spell", false, 0, 0},
    {"SUMMON", "Summon Creature", "Summon Creature", false, 0, 0},
    {"ADDDAMAGETYPE", "Add Elemental Damage", "Add Elemental Damage", false, 0, 0},
    {"TRANSFORM", "Transform Creature", "Transform Creature", false, 0, 0},
    {"REVERTTRANSFORM", "Revert Transformation", "Revert Transformation", false, 0, 0},
    {"OPENPORTAL", "Opens Town Portal", "Opens Town Portal", false, 0, 0},
    {"DISCOVER", "Discover Current Level", "Discover Current Level", false, 0, 0},
    {"FLEE", "Cause Target to Flee", "Cause Target to Flee", false, 0, 0},
    {"TURNALIGNMENT", "Charm Target", "Charm Target", false, 0, 0},
    {"DISPEL", "Dispel Summoned Monster", "Dispel Summoned Monster", false, 0, 0},
    {"DISPELENEMY", "Dispel Summoned Enemy Monster", "Dispel Summoned Enemy Monster", false, 0, 0},
};
// clang-format on

static_assert(std::size(kEffectTypes) == EffectTypes::kCount);
// The size check alone would accept two rows in the wrong order. These lines compare each keyword
// at compile time, so swapping MANA and HP, which still leaves 73 rows, fails the build.
static_assert(kEffectTypes[EffectTypes::kStrength].keyword == "STRENGTH");
static_assert(kEffectTypes[EffectTypes::kDexterity].keyword == "DEXTERITY");
static_assert(kEffectTypes[EffectTypes::kVitality].keyword == "VITALITY");
static_assert(kEffectTypes[EffectTypes::kMagic].keyword == "MAGIC");
static_assert(kEffectTypes[EffectTypes::kMana].keyword == "MANA");
static_assert(kEffectTypes[EffectTypes::kHp].keyword == "HP");
static_assert(kEffectTypes[EffectTypes::kStamina].keyword == "STAMINA");
static_assert(kEffectTypes[EffectTypes::kManaRecharge].keyword == "MANARECHARGE");
static_assert(kEffectTypes[EffectTypes::kHpRecharge].keyword == "HPRECHARGE");
static_assert(kEffectTypes[EffectTypes::kStaminaRecharge].keyword == "STAMINARECHARGE");
static_assert(kEffectTypes[EffectTypes::kArmorBonus].keyword == "ARMORBONUS");
static_assert(kEffectTypes[EffectTypes::kToHitBonus].keyword == "TOHITBONUS");
static_assert(kEffectTypes[EffectTypes::kDamageBonus].keyword == "DAMAGEBONUS");
static_assert(kEffectTypes[EffectTypes::kDamageTaken].keyword == "DAMAGETAKEN");
static_assert(kEffectTypes[EffectTypes::kKnockback].keyword == "KNOCKBACK");
static_assert(kEffectTypes[EffectTypes::kSkillSword].keyword == "SKILLSWORD");
static_assert(kEffectTypes[EffectTypes::kSkillClub].keyword == "SKILLCLUB");
static_assert(kEffectTypes[EffectTypes::kSkillHammer].keyword == "SKILLHAMMER");
static_assert(kEffectTypes[EffectTypes::kSkillAxe].keyword == "SKILLAXE");
static_assert(kEffectTypes[EffectTypes::kSkillSpear].keyword == "SKILLSPEAR");
static_assert(kEffectTypes[EffectTypes::kSkillStaff].keyword == "SKILLSTAFF");
static_assert(kEffectTypes[EffectTypes::kSkillPolearm].keyword == "SKILLPOLEARM");
static_assert(kEffectTypes[EffectTypes::kSkillBow].keyword == "SKILLBOW");
static_assert(kEffectTypes[EffectTypes::kSkillCriticalStrike].keyword == "SKILLCRITICALSTRIKE");
static_assert(kEffectTypes[EffectTypes::kSkillSpellCasting].keyword == "SKILLSPELLCASTING");
static_assert(kEffectTypes[EffectTypes::kSkillDualWield].keyword == "SKILLDUALWIELD");
static_assert(kEffectTypes[EffectTypes::kSkillShield].keyword == "SKILLSHIELD");
static_assert(kEffectTypes[EffectTypes::kSkillAttackMagic].keyword == "SKILLATTACKMAGIC");
static_assert(kEffectTypes[EffectTypes::kSkillDefenseMagic].keyword == "SKILLDEFENSEMAGIC");
static_assert(kEffectTypes[EffectTypes::kSkillCharmMagic].keyword == "SKILLCHARMMAGIC");
static_assert(kEffectTypes[EffectTypes::kPercentStrength].keyword == "PERCENTSTRENGTH");
static_assert(kEffectTypes[EffectTypes::kPercentDexterity].keyword == "PERCENTDEXTERITY");
static_assert(kEffectTypes[EffectTypes::kPercentVitality].keyword == "PERCENTVITALITY");
static_assert(kEffectTypes[EffectTypes::kPercentMagic].keyword == "PERCENTMAGIC");
static_assert(kEffectTypes[EffectTypes::kPercentMana].keyword == "PERCENTMANA");
static_assert(kEffectTypes[EffectTypes::kPercentHp].keyword == "PERCENTHP");
static_assert(kEffectTypes[EffectTypes::kPercentStamina].keyword == "PERCENTSTAMINA");
static_assert(kEffectTypes[EffectTypes::kPercentSpeed].keyword == "PERCENTSPEED");
static_assert(kEffectTypes[EffectTypes::kPercentAttackSpeed].keyword == "PERCENTATTACKSPEED");
static_assert(kEffectTypes[EffectTypes::kPercentArmorBonus].keyword == "PERCENTARMORBONUS");
static_assert(kEffectTypes[EffectTypes::kPercentToHitBonus].keyword == "PERCENTTOHITBONUS");
static_assert(kEffectTypes[EffectTypes::kPercentDamageBonus].keyword == "PERCENTDAMAGEBONUS");
static_assert(kEffectTypes[EffectTypes::kPercentDamageTaken].keyword == "PERCENTDAMAGETAKEN");
static_assert(kEffectTypes[EffectTypes::kPercentMagicalDrop].keyword == "PERCENTMAGICALDROP");
static_assert(kEffectTypes[EffectTypes::kPercentGoldDrop].keyword == "PERCENTGOLDDROP");
static_assert(kEffectTypes[EffectTypes::kPercentCastSpeed].keyword == "PERCENTCASTSPEED");
static_assert(kEffectTypes[EffectTypes::kPercentLifeStolen].keyword == "PERCENTLIFESTOLEN");
static_assert(kEffectTypes[EffectTypes::kPercentManaStolen].keyword == "PERCENTMANASTOLEN");
static_assert(kEffectTypes[EffectTypes::kPercentDamageReflected].keyword == "PERCENTDAMAGEREFLECTED");
static_assert(kEffectTypes[EffectTypes::kPercentBlockChance].keyword == "PERCENTBLOCKCHANCE");
static_assert(kEffectTypes[EffectTypes::kPercentItemRequirements].keyword == "PERCENTITEMREQUIREMENTS");
static_assert(kEffectTypes[EffectTypes::kPercentPiercingResistance].keyword == "PERCENTPIERCINGRESISTANCE");
static_assert(kEffectTypes[EffectTypes::kPercentSlashingResistance].keyword == "PERCENTSLASHINGRESISTANCE");
static_assert(kEffectTypes[EffectTypes::kPercentCrushingResistance].keyword == "PERCENTCRUSHINGRESISTANCE");
static_assert(kEffectTypes[EffectTypes::kPercentMagicalResistance].keyword == "PERCENTMAGICALRESISTANCE");
static_assert(kEffectTypes[EffectTypes::kPercentFireResistance].keyword == "PERCENTFIRERESISTANCE");
static_assert(kEffectTypes[EffectTypes::kPercentIceResistance].keyword == "PERCENTICERESISTANCE");
static_assert(kEffectTypes[EffectTypes::kPercentElectricResistance].keyword == "PERCENTELECTRICRESISTANCE");
static_assert(kEffectTypes[EffectTypes::kNotApplicable].keyword == "NA");
static_assert(kEffectTypes[EffectTypes::kRemoveEffect].keyword == "REMOVEEFFECT");
static_assert(kEffectTypes[EffectTypes::kKnockbackEffect].keyword == "KNOCKBACKEFFECT");
static_assert(kEffectTypes[EffectTypes::kIdentify].keyword == "IDENTIFY");
static_assert(kEffectTypes[EffectTypes::kWriteSpell].keyword == "WRITESPELL");
static_assert(kEffectTypes[EffectTypes::kSummon].keyword == "SUMMON");
static_assert(kEffectTypes[EffectTypes::kAddDamageType].keyword == "ADDDAMAGETYPE");
static_assert(kEffectTypes[EffectTypes::kTransform].keyword == "TRANSFORM");
static_assert(kEffectTypes[EffectTypes::kRevertTransform].keyword == "REVERTTRANSFORM");
static_assert(kEffectTypes[EffectTypes::kOpenPortal].keyword == "OPENPORTAL");
static_assert(kEffectTypes[EffectTypes::kDiscover].keyword == "DISCOVER");
static_assert(kEffectTypes[EffectTypes::kFlee].keyword == "FLEE");
static_assert(kEffectTypes[EffectTypes::kTurnAlignment].keyword == "TURNALIGNMENT");
static_assert(kEffectTypes[EffectTypes::kDispel].keyword == "DISPEL");
static_assert(kEffectTypes[EffectTypes::kDispelEnemy].keyword == "DISPELENEMY");
// Pins the border between numbers 57 and 58: the last percent type has bounds and the type after
// it has none. Adding a percent type without moving kLastPercent along would show up here or in
// the keyword checks.
static_assert(kEffectTypes[EffectTypes::kLastPercent].hasBounds &&
              !kEffectTypes[EffectTypes::kNotApplicable].hasBounds);

// What the interface says about a type: lines of the flat and percent types and of KNOCKBACKEFFECT show an
// amount, the other action types only their names; the three recoveries run per second; the percent types'
// names begin with "% " and follow the number directly.
constexpr bool IsEffectTypeInRange(int32_t type)
{
    // The limit is exclusive: 72 passes, while 73 and -1 do not. Any number that may come from
    // data has to pass this before it indexes kEffectTypes.
    return type >= 0 && type < EffectTypes::kCount;
}
constexpr bool IsNumericEffect(int32_t type)
{
    // Covers 0 to 57 in one range, then 60 by itself. Types 58 and 59 in between carry no amount,
    // so widening the range to reach 60 would be wrong.
    return (type >= 0 && type <= EffectTypes::kLastPercent) || type == EffectTypes::kKnockbackEffect;
}
constexpr bool IsPercentEffect(int32_t type)
{
    // True for 30 to 57. Numbers outside the table simply give false, so no range test is needed
    // first.
    return type >= EffectTypes::kPercentStrength && type <= EffectTypes::kLastPercent;
}
constexpr bool IsPerSecondEffect(int32_t type)
{
    // True for 7, 8 and 9 alone. ItemEffectName relies on this to keep its row index between 0 and
    // 2.
    return type >= EffectTypes::kManaRecharge && type <= EffectTypes::kStaminaRecharge;
}
// -1 where less is better (the damage taken), +1 for every other type.
constexpr int32_t EffectDirection(int32_t type)
{
    // The range test has to stand first: && stops there, so the table is not read for a bad
    // number, which gets +1. A bound of 0 also gives +1. For kDamageTaken the bound is -10, so the
    // result is -1.
    return IsEffectTypeInRange(type) && kEffectTypes[type].positiveBound < 0.0f ? -1 : 1;
}
// Whether a value of the type is a gain: its sign (0 counting as positive) is the type's direction.
constexpr bool IsEffectGain(int32_t type, float value)
{
    // For kDamageTaken, -5 gives -1 == -1, a gain, and 5 gives 1 == -1, a loss. A value of 0 is
    // therefore a gain for strength but a loss for damage taken.
    return (value < 0.0f ? -1 : 1) == EffectDirection(type);
}

// The name of a spell's line; "" for a type out of range.
constexpr std::string_view EffectName(int32_t type, bool bonus)
{
    // Keeps a bad number away from the table, so callers can pass a stored type without testing it
    // themselves.
    if (!IsEffectTypeInRange(type))
        return {};
    // The flag is the caller's verdict and is not checked against a value here. Passing the result
    // of IsEffectGain fits the table: damage taken at -5 gives true and so "Damage Taken Reduced",
    // where the plain sign of the value would pick the opposite name.
    return bonus ? kEffectTypes[type].bonusName : kEffectTypes[type].penaltyName;
}
// The name of an item's or a gem's line: an item recovers and drains at a rate, a spell by amounts.
inline constexpr std::string_view kItemRecoveryNames[][2] = {
    {"Mana Recovery", "Mana Drained"},
    {"HP Recovery", "HP Damage"},
    {"Stamina Recovery", "Stamina Drained"},
};
// Works out as 9 - 7 + 1 = 3 rows. If the recharge run grew without a new pair of names, the
// lookup in ItemEffectName would read past the end; this stops the build first.
static_assert(std::size(kItemRecoveryNames) ==
              EffectTypes::kStaminaRecharge - EffectTypes::kManaRecharge + 1);
// Only the recoveries have item wording of their own. Everything else goes on to EffectName,
// including a type out of range, so both functions treat bad numbers alike.
constexpr std::string_view ItemEffectName(int32_t type, bool bonus)
{
    // For kHpRecharge as a loss, the row is 8 - 7 = 1 and the column is 1, which gives "HP
    // Damage". Column 0 holds the gain.
    if (IsPerSecondEffect(type))
        return kItemRecoveryNames[type - EffectTypes::kManaRecharge][bonus ? 0 : 1];
    return EffectName(type, bonus);
}
// Checks the row offset and the column at once, and together with the next line shows that items
// and spells word the same loss differently.
static_assert(ItemEffectName(EffectTypes::kHpRecharge, false) == "HP Damage");
static_assert(EffectName(EffectTypes::kHpRecharge, false) == "HP Drain");
// The direction is derived from the bounds and written down nowhere else, so these checks catch a
// sign lost while editing the table. kHp stands for the ordinary case.
static_assert(EffectDirection(EffectTypes::kDamageTaken) == -1 &&
              EffectDirection(EffectTypes::kPercentDamageTaken) == -1 &&
              EffectDirection(EffectTypes::kHp) == 1);

// The same words as an array of keywords, for MatchKeyword.
struct EffectTypeKeywords
{
    // A word's position here is its effect type number, the same as its row in kEffectTypes.
    std::string_view words[EffectTypes::kCount];
};
// Filled by a lambda that is called on the spot at compile time, so the keywords are not typed a
// second time and cannot drift from the table. The struct around the array is needed because a
// function cannot return a plain array.
inline constexpr EffectTypeKeywords kEffectTypeKeywords = []
{
    EffectTypeKeywords k{};
    // Copies views and not characters. They point at string literals, which last as long as the
    // program, so the array needs no storage of its own for the text.
    for (int32_t i = 0; i < EffectTypes::kCount; ++i)
        k.words[i] = kEffectTypes[i].keyword;
    return k;
}();

namespace DamageTypes
{
// These numbers index kDamageTypeNames, kDamageTypeTexts and kGemResistanceTypes alike. A new
// damage type needs an entry at the same position in all three, and the size checks fail until
// each has one.
inline constexpr int32_t kPiercing = 0;
inline constexpr int32_t kSlashing = 1;
inline constexpr int32_t kCrushing = 2;
inline constexpr int32_t kMagic = 3;
inline constexpr int32_t kFire = 4;
inline constexpr int32_t kIce = 5;
inline constexpr int32_t kElectric = 6;
// Has no resistance type of its own among the effects, unlike the seven before it; the gem table
// sends it to fire.
inline constexpr int32_t kUndead = 7;
inline constexpr int32_t kCount = 8;
} // namespace DamageTypes

// MAGIC is a keyword of the effect types too, so a word only has a meaning together with the table
// it is looked up in.
inline constexpr std::string_view kDamageTypeNames[] = {"PIERCING", "SLASHING", "CRUSHING", "MAGIC",
                                                        "FIRE",     "ICE",      "ELECTRIC", "UNDEAD"};
static_assert(std::size(kDamageTypeNames) == DamageTypes::kCount);
// Four of the eight names are pinned to their numbers here; the others rest on the order in which
// the array is written.
static_assert(kDamageTypeNames[DamageTypes::kSlashing] == "SLASHING");
static_assert(kDamageTypeNames[DamageTypes::kMagic] == "MAGIC");
static_assert(kDamageTypeNames[DamageTypes::kFire] == "FIRE");
static_assert(kDamageTypeNames[DamageTypes::kUndead] == "UNDEAD");

// What the player reads of a damage type: the damage, the resistance to it and the weakness to it. Nothing
// names a resistance to the undead's bane: a gem of it on armour adds fire resistance.
struct DamageTypeTexts
{
    // Shown text, kept apart from the keyword because the two can differ: MAGIC reads "Magical
    // Damage" and ELECTRIC reads "Electrical Damage".
    std::string_view damage;
    std::string_view resistance;
    std::string_view weakness;
};
inline constexpr DamageTypeTexts kDamageTypeTexts[] = {
    {"Piercing Damage", "Piercing Resistance", "Piercing Weakness"},
    {"Slashing Damage", "Slashing Resistance", "Slashing Weakness"},
    {"Crushing Damage", "Crushing Resistance", "Crushing Weakness"},
    {"Magical Damage", "Magical Resistance", "Magical Weakness"},
    {"Fire Damage", "Fire Resistance", "Fire Weakness"},
    {"Ice Damage", "Ice Resistance", "Ice Weakness"},
    {"Electrical Damage", "Electrical Resistance", "Electrical Weakness"},
    {"Damage to Undead", "", "Undead Weakness"},
};
// Compares the number of rows only. Their order has to follow DamageTypes by hand, with the
// magical texts at 3 and the undead ones at 7.
static_assert(std::size(kDamageTypeTexts) == DamageTypes::kCount);

// What a gem's element gives when installed: its damage on a weapon; on armour and jewellery four times that
// as the resistance of this table, by damage type, where undead counts as fire.
inline constexpr int32_t kGemResistanceTypes[] = {
    EffectTypes::kPercentPiercingResistance, EffectTypes::kPercentSlashingResistance,
    EffectTypes::kPercentCrushingResistance, EffectTypes::kPercentMagicalResistance,
    EffectTypes::kPercentFireResistance,     EffectTypes::kPercentIceResistance,
    EffectTypes::kPercentElectricResistance, EffectTypes::kPercentFireResistance};
// Eight damage types lead to seven resistances, since fire appears at 4 and again at 7. The count
// must still match in full, because the array is indexed by damage type.
static_assert(std::size(kGemResistanceTypes) == DamageTypes::kCount);
// By the rule above, an element that adds 3 damage on a weapon gives 3 x 4 = 12 percent resistance
// on armour. An undead element of 3 gives 12 percent fire resistance.
inline constexpr float kGemResistanceFactor = 4.0f;

namespace Activations
{
// Also the index into kActivationNames, like its neighbour.
inline constexpr int32_t kPassive = 0;
// The only activation that EndIfDisplacedBy will end; a running passive effect stays even when an
// exclusive one with the same name arrives.
inline constexpr int32_t kUsage = 1;
inline constexpr int32_t kCount = 2;
} // namespace Activations

inline constexpr std::string_view kActivationNames[] = {"PASSIVE", "USAGE"};
static_assert(std::size(kActivationNames) == Activations::kCount);
// With two rows and this one fixed, the two names cannot change places unnoticed.
static_assert(kActivationNames[Activations::kUsage] == "USAGE");

// Durations in seconds, except these two.
inline constexpr int32_t kDurationInstant = -900;
// Both special values are negative, which keeps them apart from a real number of seconds. They
// have to be tested by equality before the duration is used as a number: scaling one would turn it
// into an ordinary duration, and comparing elapsed time with -1000 would end an always effect at
// once.
inline constexpr int32_t kDurationAlways = -1000;
// The word and its number are tied together by name alone, so a change to either has to keep the
// pair in step.
inline constexpr std::string_view kDurationInstantWord = "INSTANT";
inline constexpr std::string_view kDurationAlwaysWord = "ALWAYS";
