/*
 * Checks the text of an item's tooltip together with the highlight bands given to its lines. A
 * test puts items, merchants and hero values into the TooltipFixture, then calls Tip, which hands
 * the item and the fixture's facts to BuildItemTooltip. GoogleTest makes a new fixture for each
 * test, so nothing carries over between tests, but the cases of one loop share it and must
 * overwrite or undo what the case before left behind. The band lists run parallel to the lines of
 * text and may stop before a trailing spell description.
 */
#include "ui/TooltipItem.h"

#include "TooltipFixture.h"
#include "data/CharacterTypes.h"

namespace
{
using namespace bands;

class TooltipItemTest : public ::testing::Test
{
  protected:
    // An unidentified magic sword of the given kind with one Strength requirement.
    std::unique_ptr<Item> MagicSword(bool unique = false, bool artifact = false)
    {
        auto sword = f.MakeItem("Long Sword", ItemType::Sword, 400);
        // The tests of the unidentified sword expect "Long Sword", so the full name has to differ
        // from the base name for a leak of the hidden prefix to show.
        sword->fullName = "Mighty Long Sword";
        sword->identified = false;
        sword->AddEffectOwned(Passive(EffectTypes::kStrength, 5));
        // An artifact is marked unique as well, so the artifact case also settles which band wins:
        // its name gets kPrice, not kUnique.
        sword->unique = unique || artifact;
        sword->artifact = artifact;
        sword->damageMin = 5;
        sword->damageMax = 9;
        sword->speed = 2;
        sword->magicLevel = 12;
        sword->gambleFactor = 2.0f;
        // Kinds and amounts are parallel lists: entry 0 of both together means 20 Strength.
        sword->requirementKinds = {static_cast<int32_t>(RequirementType::Strength)};
        sword->requirementAmounts = {20};
        return sword;
    }

    TooltipText Tip(const Item& item) { return BuildItemTooltip(item, f.facts); }

    // Sets the state a price depends on. The owner picks the side of the deal: the merchant's
    // goods show what the hero would pay, the hero's or the pet's what the merchant would give.
    // Every call overwrites the same four values, so cases can call it in turn.
    void Trade(Character* owner, int32_t merchantKind)
    {
        f.facts.sellOpen = true;
        f.facts.heldOwner = owner;
        f.merchant.party.merchantKind = merchantKind;
        f.hero.ai.target = &f.merchant;
    }

    TooltipFixture f;
};

// The gambler hides more than the name. The "Not Identified!" and identification level lines are
// absent too, and the name's band is kNone where another merchant's would be kMagic.
TEST_F(TooltipItemTest, AGamblersSwordShowsItsGamblePriceAndHidesItsMagic)
{
    auto sword = MagicSword();
    // Free sockets would give a helmet a line of its own; none is expected here, so the sockets
    // must stay hidden as well.
    sword->sockets = 2;
    // 30 Strength covers the 20 required, which makes the last band kMet; the next test leaves
    // Strength alone and gets kRefused.
    f.hero.stats.strength = 30;
    // Adding exactly the gamble price is enough for the price line to get kPrice rather than
    // kRefused.
    f.hero.inventory->AddGold(sword->GetGamblePrice());
    Trade(&f.merchant, MerchantKinds::kGambler);
    TooltipFixture::ExpectTip(Tip(*sword),
                              "Gamble Price : " + std::to_string(sword->GetGamblePrice()) +
                                  "\nLong Sword\nSlashing Damage\nAttack Damage : 5 - 9\nSword Class - Normal"
                                  "\nRequires 20 Strength",
                              {kPrice, kNone, kNone, kNone, kNone, kMet});
}

TEST_F(TooltipItemTest, AMerchantsPriceAndTheNameShowWhatTheHeroCanPayAndWhatTheItemIs)
{
    const struct
    {
        const char* name;
        bool unique, artifact;
        int nameBand;
    } cases[] = {
        {"magic", false, false, kMagic}, {"unique", true, false, kUnique}, {"artifact", false, true, kPrice}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto sword = MagicSword(c.unique, c.artifact);
        Trade(&f.merchant, MerchantKinds::kWeapons);
        // The purse must be emptied first, because gold from the case before stays in the shared
        // fixture: for a price of V, two rounds of V - 1 would add up to 2V - 2 and pay for the
        // sword. After this the hero is one coin short, so the price is kRefused.
        f.hero.inventory->RemoveGold(1000000);
        f.hero.inventory->AddGold(sword->GetValue() - 1);
        TooltipFixture::ExpectTip(
            Tip(*sword),
            "Price : " + std::to_string(sword->GetValue()) +
                "\nLong Sword\nSlashing Damage\nAttack Damage : 5 - 9\nSword Class - Normal"
                "\nNot Identified!\nIdentification Level : 12\nRequires 20 Strength",
            {kRefused, c.nameBand, kNone, kNone, kNone, kUse, kUse, kRefused});
    }
}

TEST_F(TooltipItemTest, PricesShowForBuyingAndSellingButNeverAtTheStash)
{
    auto ring = f.MakeItem("Ring", ItemType::Ring, 800);
    const struct
    {
        const char* name;
        Character* owner;
        int32_t kind;
        std::string first;
    } cases[] = {
        {"selling", &f.hero, MerchantKinds::kWeapons,
         "Sell Price : " + std::to_string(ring->GetSellPrice()) + "\n"},
        {"the pet selling", &f.pet, MerchantKinds::kWeapons, "Sell Price : 100\n"},
        {"the stash's goods", &f.merchant, MerchantKinds::kStash, ""},
        {"into the stash", &f.hero, MerchantKinds::kStash, ""},
    };
    // Trade only points the hero at the merchant. The pet needs the same target for the case where
    // it is the seller.
    f.pet.ai.target = &f.merchant;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stash cases differ from the others only in owner and merchant kind, so an empty
        // first line there comes from kStash and not from a closed shop.
        Trade(c.owner, c.kind);
        EXPECT_EQ(Tip(*ring).text, c.first + "Ring\nJewelry");
    }
    // With the merchant's goods closed no price shows at all.
    f.facts.sellOpen = false;
    f.facts.heldOwner = &f.merchant;
    // The last case left the kind at kStash, which hides prices by itself. With an ordinary
    // merchant back in place, only the closed goods can be the reason that no price shows.
    f.merchant.party.merchantKind = MerchantKinds::kWeapons;
    EXPECT_EQ(Tip(*ring).text, "Ring\nJewelry");
}

// With three sockets the count runs 3, 2, 1, 0. One free socket takes the singular word, and with
// none free the whole line goes, not just its number.
TEST_F(TooltipItemTest, SocketLinesCountTheFreeSockets)
{
    const struct
    {
        int gems;
        const char* line;
    } cases[] = {{0, "\nSocketed : 3 free sockets"},
                 {1, "\nSocketed : 2 free sockets"},
                 {2, "\nSocketed : 1 free socket"},
                 {3, ""},
                 // More gems than sockets (a damaged save): none free, never a count below nothing.
                 {4, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gems);
        auto helmet = f.MakeItem("Helm", ItemType::Helmet);
        helmet->sockets = 3;
        helmet->armor = 7;
        for (int i = 0; i < c.gems; ++i)
            helmet->AddContent(f.MakeItem("Ruby", ItemType::Gem));
        const TooltipText tip = Tip(*helmet);
        EXPECT_EQ(tip.text, "Helm" + std::string(c.line) +
                                "\nDefense : " + std::to_string(helmet->GetArmorValue()) + "\nHelmet");
        // The band must go together with its line, or the bands below would slide onto the wrong
        // lines: name, sockets, defense and class make four, and three remain without the sockets.
        EXPECT_EQ(tip.bands.size(), c.gems < 3 ? 4u : 3u);
        // Four gems in three sockets would give 3 - 4 = -1, so the count has to stop at 0.
        EXPECT_EQ(helmet->GetFreeSocketCount(), std::max(0, 3 - c.gems));
    }
}

// An added damage type gives two lines. On armor it is a resistance of four times the value (5
// gives +20, 2 gives +8), on a weapon the plain value. The other types give one line. For damage
// taken the sign is turned round, since less damage is the gain: -3 reads +3 Reduced with kBonus,
// and 3 reads -3 Increased with kPenalty.
TEST_F(TooltipItemTest, AGemSaysWhatItAddsToArmourAndWeapons)
{
    const struct
    {
        const char* element;
        int32_t type;
        float value;
        std::string lines;
        std::vector<int> bandsAfterName;
    } cases[] = {
        {"ICE",
         EffectTypes::kAddDamageType,
         5,
         "\nAdds +20 Ice Resistance to armor when installed\nAdds +5 Ice Damage to weapon when installed",
         {kBonus, kBonus}},
        // Undead's bane on armour becomes fire resistance, as installing it does.
        {"undead",
         EffectTypes::kAddDamageType,
         2,
         "\nAdds +8 Fire Resistance to armor when installed\nAdds +2 Damage to Undead to weapon when "
         "installed",
         {kBonus, kBonus}},
        {"", EffectTypes::kDamageTaken, -3, "\nAdds +3 Damage Taken Reduced when installed", {kBonus}},
        {"", EffectTypes::kDamageTaken, 3, "\nAdds -3 Damage Taken Increased when installed", {kPenalty}},
        {"",
         EffectTypes::kPercentFireResistance,
         10,
         "\nAdds 10% Fire Resistance Bonus when installed",
         {kBonus}},
        {"", EffectTypes::kHpRecharge, -2, "\nAdds -2 HP Damage when installed", {kPenalty}},
        {"", EffectTypes::kIdentify, 1, "\nAdds Identify Item when installed", {kBonus}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines);
        auto gem = f.MakeItem("Gem", ItemType::Gem);
        auto effect = Passive(c.type, c.value);
        // The element is carried in the effect's name, and its case doesn't matter: "ICE" and
        // "undead" come out as "Ice" and "Undead".
        effect->name = c.element;
        gem->AddEffectOwned(std::move(effect));
        gem->identified = true;
        // The name and the install hint head each gem's tooltip, so the cases only list the bands
        // that follow these two.
        std::vector<int> expected{kMagic, kSocket};
        expected.insert(expected.end(), c.bandsAfterName.begin(), c.bandsAfterName.end());
        TooltipFixture::ExpectTip(Tip(*gem), "Gem\nPlace on socketed item to install" + c.lines, expected);
    }
}

TEST_F(TooltipItemTest, IdentifiedMagicListsItsEffectsAndAddedDamage)
{
    auto bow = f.MakeItem("Bow", ItemType::Bow);
    bow->identified = true;
    // The name holds a line break, so it fills two lines and needs two kUnique bands. Giving it
    // one would shift every band below it by a line.
    bow->fullName = "Owner's \nFlaming Bow";
    bow->damageMin = 2;
    bow->damageMax = 6;
    bow->speed = 4;
    bow->AddEffectOwned(Passive(EffectTypes::kStrength, 4));
    // The word "Penalty" carries the direction, so the minus sign is dropped: -10 reads "10%
    // Movement Speed Penalty".
    bow->AddEffectOwned(Passive(EffectTypes::kPercentSpeed, -10));
    // An action type in a passive list shows its name alone.
    bow->AddEffectOwned(Passive(EffectTypes::kKnockbackEffect, 3));
    // Damage kinds and their values are parallel lists as well, here one entry of 7 Fire Damage.
    bow->damageKinds = {DamageTypes::kFire};
    bow->damageKindValues = {7};
    bow->unique = true;
    TooltipFixture::ExpectTip(
        Tip(*bow),
        "Owner's \nFlaming Bow\nTwo Handed\nPiercing Damage\n+7 Fire Damage\n"
        "Attack Damage : 2 - 6\nBow & Crossbow Class - Fastest\n+4 Strength Bonus\n"
        "10% Movement Speed Penalty\nKnockback Effect",
        {kUnique, kUnique, kNone, kNone, kMagic, kNone, kNone, kBonus, kPenalty, kBonus});
}

// The reduction works on equipment alone. For the sword 100 x (1 - 0.75) = 25, as 90 % is capped,
// and 100 x (1 - 0.5) = 50; the potion keeps its full 100. A renown outside the table of ranks
// still gets a word: 30 reads "Unattainable", and -2 reads "Unknown" and counts as met.
TEST_F(TooltipItemTest, RequirementsShowAsTheHeroMustMeetThem)
{
    const struct
    {
        const char* name;
        ItemType type;
        RequirementType requirement;
        int32_t value;
        float reduction;
        const char* line;
        int band;
    } cases[] = {
        // The reduction counts up to 75 %.
        {"capped reduction", ItemType::Sword, RequirementType::Strength, 100, 90.0f, "\nRequires 25 Strength",
         kMet},
        {"reduction", ItemType::Sword, RequirementType::Strength, 100, 50.0f, "\nRequires 50 Strength",
         kRefused},
        {"not equipment", ItemType::Potion, RequirementType::Strength, 100, 90.0f, "\nRequires 100 Strength",
         kRefused},
        {"level", ItemType::Ring, RequirementType::Level, 10, 50.0f, "\nRequires Level 5", kRefused},
        {"renown", ItemType::Sword, RequirementType::Renown, 4, 50.0f, "\nRequires Renown of Respected",
         kRefused},
        {"renown past the ranks", ItemType::Sword, RequirementType::Renown, 30, 0.0f,
         "\nRequires Renown of Unattainable", kRefused},
        {"renown below the ranks", ItemType::Sword, RequirementType::Renown, -2, 0.0f,
         "\nRequires Renown of Unknown", kMet},
        {"skill", ItemType::Axe, RequirementType::SkillAxe, 3, 0.0f, "\nRequires 3 Axe Skill", kRefused},
    };
    // 40 lies between the reduced amounts of 25 and 50, so the same hero meets the first and fails
    // the second.
    f.hero.stats.strength = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto item = f.MakeItem("Thing", c.type);
        item->requirementKinds = {static_cast<int32_t>(c.requirement)};
        item->requirementAmounts = {c.value};
        // The total stays on the shared hero, so each case writes it, even when it is 0.
        f.hero.effectState.effectTotals[EffectTypes::kPercentItemRequirements] = c.reduction;
        const TooltipText tip = Tip(*item);
        // The requirement is the last line, so only the tail is compared. Were the text shorter
        // than the expected line, the unsigned subtraction below would wrap and substr would
        // throw; the assertion ends the test first.
        ASSERT_GE(tip.text.size(), std::string(c.line).size());
        EXPECT_EQ(tip.text.substr(tip.text.size() - std::string(c.line).size()), c.line);
        EXPECT_EQ(tip.bands.back(), c.band);
    }
}

TEST_F(TooltipItemTest, AScrollSaysWhetherItsSpellCanBeWritten)
{
    const SpellTemplate* dart = f.spells->FindByName("Fire Dart");
    // A null template put into a slot below would look like an empty slot, so the test stops here
    // if the spell is not found.
    ASSERT_NE(dart, nullptr);
    const auto scroll = [&](const std::string& spell)
    {
        auto item = f.MakeItem("Scroll", ItemType::Spell);
        item->useable = true;
        item->AddEffectOwned(TooltipFixture::Usage(EffectTypes::kWriteSpell, 0, spell));
        return item;
    };
    f.facts.heldOwner = &f.hero;
    // Only the first two lines have bands; the blank line and the spell's description after them
    // have none.
    TooltipFixture::ExpectTip(Tip(*scroll("Fire Dart")),
                              "Scroll\nRight Click to Write To Spellbook\n\nHurls a dart\nof flame.",
                              {kNone, kMagic});
    // A scroll of no spell the game knows only offers the writing.
    TooltipFixture::ExpectTip(Tip(*scroll("Nothing")), "Scroll\nRight Click to Write To Spellbook",
                              {kNone, kMagic});

    // Row 0 holds the Attack Magic spells, the school that the message about full slots names
    // further down.
    f.hero.spells.spellSlots[0][0] = dart;
    const std::string known = "Scroll\nYou have already learned this spell.\n\nHurls a dart\nof flame.";
    TooltipFixture::ExpectTip(Tip(*scroll("Fire Dart")), known, {kNone, kRefused});
    // A spell already learned is reported in a merchant's goods just as in the hero's own.
    f.facts.heldOwner = &f.merchant;
    TooltipFixture::ExpectTip(Tip(*scroll("Fire Dart")), known, {kNone, kRefused});

    // Every attack slot taken by another spell.
    const SpellTemplate* heal = f.spells->FindByName("Heal");
    // This also overwrites the Fire Dart in slot 0. Left there, the spell would count as learned
    // and the message about full slots would not appear. The owner is still the merchant.
    f.hero.spells.spellSlots[0] = {heal, heal, heal, heal, heal, heal};
    TooltipFixture::ExpectTip(
        Tip(*scroll("Fire Dart")),
        "Scroll\nYour Attack Magic slots are full\nYou must remove a Attack Magic spell to "
        "learn this spell.\n\nHurls a dart\nof flame.",
        {kNone, kRefused, kRefused});
}

TEST_F(TooltipItemTest, APortalScrollIsRefusedInTownAndOtherUsableItemsOfferTheirUse)
{
    auto portal = f.MakeItem("Town Portal", ItemType::Scroll);
    portal->useable = true;
    portal->usesLeft = 3;
    portal->AddEffectOwned(TooltipFixture::Usage(EffectTypes::kOpenPortal, 1));
    f.facts.heldOwner = &f.hero;
    // Depth 0 is the town. The refusal takes the place of the use hint, while the count of uses
    // stays.
    f.facts.depth = 0;
    TooltipFixture::ExpectTip(Tip(*portal), "Town Portal\nUses : 3\nNot Usable in Town",
                              {kNone, kBonus, kRefused});
    f.facts.depth = 2;
    TooltipFixture::ExpectTip(Tip(*portal), "Town Portal\nUses : 3\nRight Click to Use",
                              {kNone, kBonus, kUse});
    // In a merchant's goods it only counts its uses.
    f.facts.heldOwner = &f.merchant;
    TooltipFixture::ExpectTip(Tip(*portal), "Town Portal\nUses : 3", {kNone, kBonus});
}

TEST_F(TooltipItemTest, PetFoodComparesTheCreatureThePetWouldBecomeWithWhatItIs)
{
    auto food = f.MakeItem("Wolf Meat", ItemType::PetFood);
    food->useable = true;
    // A length of -1 reads "permanently", while 90.7 further down is cut to whole seconds and
    // reads 90.
    food->AddEffectOwned(TooltipFixture::Usage(EffectTypes::kTransform, -1, "Wolf"));
    food->AddEffectOwned(TooltipFixture::Usage(EffectTypes::kRevertTransform, 0));
    f.facts.heldOwner = &f.pet;
    // The new creature's values are compared with the pet's, one line each. No change counts as an
    // improvement: +0 reads "Improved" with kMet, and only a loss such as Magic's -1 reads
    // "Reduced" with kRefused.
    TooltipFixture::ExpectTip(
        Tip(*food),
        "Wolf Meat\nPlace on pet's icon or right click to feed to pet\n"
        "Transforms pet into Wolf permanently\nStrength Improved : \b+2\b\n"
        "Dexterity Improved : \b+0\b\nVitality Improved : \b+0\b\nMagic Reduced : \b-1\b\n"
        "Armor Improved : \b+0\b\nReturns pet to original form",
        {kNone, kUse, kBonus, kMet, kMet, kMet, kRefused, kMet, kBonus});

    // For a while, and without a pet to compare with: the first line alone.
    auto bat = f.MakeItem("Bat Wing", ItemType::PetFood);
    bat->useable = true;
    bat->AddEffectOwned(TooltipFixture::Usage(EffectTypes::kTransform, 90.7f, "Bat"));
    // A creature the game doesn't know adds neither a line nor a band.
    bat->AddEffectOwned(TooltipFixture::Usage(EffectTypes::kTransform, 30, "No Such Beast"));
    // With no minion there is nothing to compare with, so the five comparison lines go. The
    // merchant as owner removes the feeding hint.
    f.hero.party.minions.clear();
    f.facts.heldOwner = &f.merchant;
    TooltipFixture::ExpectTip(Tip(*bat), "Bat Wing\nTransforms pet into Bat for 90 seconds", {kNone, kBonus});
}
} // namespace
