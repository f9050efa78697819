// The answer to the question of the three tempting objects: the Magic Anvil works on the item placed on it,
// the Shrine of Learning changes a statistic or a skill, and Dorn's Statue gives two gems or calls up a
// guardian. Every accepted question ends with the object used up.
#include "app/RandomUtils.h"
#include "characters/Character.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemTemplate.h"
#include "data/MonsterTemplateSet.h"
#include "data/SpellSfx.h"
#include "world/level/Difficulty.h"
#include "world/level/Level.h"
#include "world/level/LevelStock.h"

#include <array>
#include <cstdlib>
#include <string>

namespace
{
// CompleteObjectActivation takes the player's answer and picks Pry, Study or Forge by the type of
// the object in ai.interactionObject. Each of these rolls its own chances, makes its changes at
// once and returns an Outcome, from which the caller chooses the spoken line, the message and the
// value given to Activate. Study and Forge can alter what the inventory totals rest on, so those
// are recomputed afterwards. Any button other than this one is a refusal and skips all of it.
constexpr int32_t kAcceptButton = 33;
constexpr float kGemScatter = 6.0f;
constexpr float kGuardianReach = 15.0f;
constexpr const char* kNothingHappens = "Nothing happens!";
constexpr const char* kDispelFlash = "SPELLS\\EFFECTS\\DISPEL\\dispel.mdl";

// Same order as the pointers in Study, which uses one roll for both: 2 changes vitality and names
// Vitality.
constexpr std::array<const char*, 4> kStatisticTexts = {"\bStrength\b", "\bDexterity\b", "\bVitality\b",
                                                        "\bMagic\b"};
// Indexed like stats.skills, so the order must match. If kSkillCount grew without a new text, the
// last entry would be a null pointer, and Study would append it to a string.
constexpr std::array<const char*, kSkillCount> kSkillTexts = {
    "Sword Skill",           "Club & Mace Skill",   "Hammer Skill",        "Axe Skill",
    "Spear Skill",           "Staff Skill",         "Polearm Skill",       "Bow & Crossbow Skill",
    "Critical Strike Skill", "Spell Casting Skill", "Dual-Wielding Skill", "Shield Battle Skill",
    "Attack Magic Skill",    "Defense Magic Skill", "Charm Magic Skill",
};

// The defaults are the answer for a roll that leads nowhere, so the helpers can return early
// without filling anything in. The flag and the message are set separately and need not agree.
struct Outcome
{
    std::string message = kNothingHappens;
    bool good = false;
};

// The sign is dropped because the sentence around it already says raised or reduced: -2 reads as 2
// Points.
std::string Points(int32_t n)
{
    return "\b" + std::to_string(std::abs(n)) + " Points!\b";
}

std::string Raised(const std::string& what, int32_t n)
{
    return "Excellent! Your " + what + " has been raised by\n" + Points(n);
}

std::string Lowered(const std::string& what, int32_t n)
{
    return "Oh no! Your " + what + " has been reduced by\n" + Points(n);
}

std::string Hammer(const Item& item, const std::string& result)
{
    return "A \bspectral hammer\b crashes down upon your \b" + item.shortName + "\b - and " + result;
}

std::string NoEffect(const Item& item)
{
    return "You place your \b" + item.shortName + "\b upon the \bAnvil\b but ... nothing happens!";
}

// Gives 1 to 3 points, turned negative about one time in five, and never 0, so callers can read
// the direction from the sign.
int32_t RollAmount()
{
    const int32_t n = RandomInt(1, 3);
    return RandomInt(0, 100) < 20 ? -n : n;
}

Outcome Pry(Level& level, const Item& statue)
{
    Outcome outcome;
    if (RandomInt(0, 100) < 50)
    {
        // Set before the stock is looked at, so a level with no gems to pick still reports a good
        // outcome, with the default message.
        outcome.good = true;
        const ItemDatabase* database = level.services.itemTemplates;
        if (!database || !CanPick(level.tables.gemStockTable))
            return outcome;
        // One pick serves both gems, so they are of the same kind and the message can name it
        // once.
        const int index = level.tables.gemStockTable.Pick();
        const std::vector<ItemTemplate*>& goods = database->takeableGoods;
        // The table's pick is an index into another list, so it is checked against that list; the
        // negative case is tested before the cast, which would turn it into a huge number.
        if (index < 0 || static_cast<size_t>(index) >= goods.size())
            return outcome;
        std::string gemName;
        for (int gem = 0; gem < 2; ++gem)
        {
            Item* made =
                level.CreateItem(*goods[index], level.RandomOpenPointNear(statue.position, kGemScatter));
            made->Drop(level);
            gemName = made->fullName;
        }
        outcome.message = "Two \b" + gemName + "\b gemstones pop from the \bStatue\b!";
        return outcome;
    }
    // The other half of the rolls ends here, and the flag stays false whether or not a guardian
    // can be found.
    const MonsterTemplateSet* monsters = level.services.monsterTemplates;
    if (!monsters || !CanPick(level.tables.deepMonsterTable))
        return outcome;
    const int index = level.tables.deepMonsterTable.Pick();
    if (index < 0 || static_cast<size_t>(index) >= monsters->allTemplates.size())
        return outcome;
    const MonsterTemplate& source = *monsters->allTemplates[index];
    Character* guardian =
        level.CreateCharacter(source, level.FindClearSpotNear(statue.position, 0.0f, kGuardianReach));
    level.ScaleMonster(source, *guardian, true);
    const SpellSfx flash(static_cast<int32_t>(SfxMotion::FollowTarget), kDispelFlash, 1.0f, true, 0.0f, 0.0f,
                         false, false);
    // The flash belongs where the guardian was placed, which may be up to kGuardianReach from the
    // statue.
    const Vec3 at = guardian->placement.position;
    level.AddSpellInstance(flash, guardian, guardian, at, at, 0.0f, nullptr);
    outcome.message = "As you \bpry\b at the gemstones, a deep \brumbling\b echoes from the ground! \b" +
                      guardian->identity.name + "\b has been summoned to defend the \bStatue\b!";
    return outcome;
}

Outcome Study(Character& self)
{
    Outcome outcome;
    // About three studies in four touch a statistic, the rest a skill.
    if (RandomInt(0, 100) < 75)
    {
        const int32_t n = RollAmount();
        const int32_t s = RandomInt(0, 3);
        std::array<int32_t*, 4> statistics = {&self.stats.strength, &self.stats.dexterity,
                                              &self.stats.vitality, &self.stats.magic};
        int32_t& value = *statistics[static_cast<size_t>(s)];
        // A statistic never falls below 1: strength 2 with a roll of -3 would be -1 and becomes 1.
        value = std::max(value + n, 1);
        outcome.good = n > 0;
        outcome.message = n > 0 ? Raised(kStatisticTexts[s], n) : Lowered(kStatisticTexts[s], n);
        return outcome;
    }
    int32_t n = RollAmount();
    const int32_t k = RandomInt(0, kSkillCount - 1);
    int32_t& skill = self.stats.skills[static_cast<size_t>(k)];
    // What was never trained cannot be learned here.
    if (skill == 0)
        n = 0;
    // Skills may fall to 0, unlike statistics: 2 with a roll of -3 ends at 0, and from then on the
    // shrine cannot raise that skill. A zeroed amount matches neither branch below, so the default
    // message stands.
    skill = std::max(skill + n, 0);
    const std::string name = std::string("\b") + kSkillTexts[k] + "\b";
    if (n > 0)
        outcome = {Raised(name, n), true};
    else if (n < 0)
        outcome.message = Lowered(name, n);
    return outcome;
}

bool IsGear(const Item& item)
{
    return item.category == static_cast<int32_t>(ItemCategory::Weapon) ||
           item.category == static_cast<int32_t>(ItemCategory::Armor) ||
           item.category == static_cast<int32_t>(ItemCategory::Jewellery);
}

// The rolls are made in turn, so each chance applies only to items that got past the earlier ones.
// For gear with no room for sockets that is neither artifact nor unique, enchantment comes up
// about 50 times in 100, unique powers about 12.5 (half of the items, then a quarter) and the loss
// of powers about 2 (0.5 x 0.75 x 0.06). Anything that is not gear leaves before the first roll.
Outcome Forge(const NameGenerator& names, Item& item, int32_t itemLevel)
{
    Outcome outcome{NoEffect(item), false};
    if (!IsGear(item))
        return outcome;
    // The icon's height is the limit on sockets, and an item already at it goes on without using
    // up a roll.
    if (item.sockets < item.iconHeight && RandomInt(0, 100) < 20)
    {
        item.RollSockets(true);
        return {Hammer(item, "you discover that new \bSockets\b have been added!"), true};
    }
    if (RandomInt(0, 100) < 50 && !item.artifact)
    {
        // If no magic could be added the item is reported as unchanged, and the later chances are
        // not tried. An artifact never gets here and falls through to them instead.
        if (AddMagicUntilShown(item, itemLevel))
            outcome = {Hammer(item, "your item receives extra enchantment!"), true};
        return outcome;
    }
    if (RandomInt(0, 100) < 25 && !item.unique)
    {
        item.MakeUnique(names, itemLevel, false, -1);
        item.identified = true;
        return {Hammer(item, "your item is imbued with unique powers!"), true};
    }
    // The one branch that changes the item and still counts as bad. It needs a passive effect to
    // be present, so an item with none is not told that its powers were removed.
    if (RandomInt(0, 100) < 6 && item.GetEffectCount(Activations::kPassive) > 0)
    {
        item.ClearMagic();
        return {Hammer(item, "removes all powers from your item!"), false};
    }
    return outcome;
}
} // namespace

void Character::CompleteObjectActivation(const NameGenerator& names, Level& level, int32_t button,
                                         Item* placedItem)
{
    Item* object = ai.interactionObject;
    if (!object)
    {
        SetState(AiStates::kIdle);
        return;
    }
    // Refusing lets go of the object without calling Activate on it.
    if (button != kAcceptButton)
    {
        ai.interactionObject = nullptr;
        SetState(AiStates::kIdle);
        return;
    }

    const int32_t itemLevel = ObjectLevel(level.depth, level.difficulty);
    bool good = false;
    if (object->type == static_cast<int32_t>(ItemType::Statue))
    {
        const Outcome outcome = Pry(level, *object);
        good = outcome.good;
        if (good)
            Say(NarratorEvents::kDornGood, false);
        level.PostMessage(outcome.message);
    }
    else if (object->type == static_cast<int32_t>(ItemType::Shrine))
    {
        const Outcome outcome = Study(*this);
        good = outcome.good;
        if (good)
            Say(NarratorEvents::kDornGood, false);
        level.PostMessage(outcome.message);
        // Study writes the character's own statistics and skills directly, so the totals are
        // brought up to date after it.
        inventory->RecomputeEffectTotals();
    }
    else if (object->type == static_cast<int32_t>(ItemType::MagicAnvil) && placedItem)
    {
        const Outcome outcome = Forge(names, *placedItem, itemLevel);
        good = outcome.good;
        // An item that carries a negative effect gets no praise, but the outcome still goes to
        // Activate as good.
        if (good && !placedItem->HasNegativeEffect())
            Say(NarratorEvents::kDornGood, false);
        level.PostMessage(outcome.message);
        inventory->RecomputeEffectTotals();
    }
    // Reached by every accepted answer. An anvil with nothing placed on it matches no branch
    // above, so it is activated with false and no message is posted. The pointer is cleared only
    // after this last use.
    object->Activate(good);
    ai.interactionObject = nullptr;
    SetState(AiStates::kIdle);
}
