#pragma once

#include "data/CharacterServices.h"
#include "data/EffectTables.h"
#include "data/PlayStatistics.h"

#include <cstdint>
#include <iterator>
#include <string_view>

// The numbered things of a creature: its AI states, the events of its sound bank, the narrator's events and
// lines, the merchant kinds and the hero's play statistics (data/PlayStatistics.h).

// What a character is doing; every state has one handler in the AI's dispatch.
namespace AiStates
{
inline constexpr int32_t kIdle = 0;
inline constexpr int32_t kWander = 1;
inline constexpr int32_t kEngage = 2;
inline constexpr int32_t kCasting = 3;
inline constexpr int32_t kApproach = 4;
inline constexpr int32_t kDying = 5;
inline constexpr int32_t kDead = 6;
inline constexpr int32_t kUseObject = 7;
inline constexpr int32_t kActivateObject = 8;
inline constexpr int32_t kWalkToTrader = 9;
inline constexpr int32_t kTalkQuestGiver = 10;
inline constexpr int32_t kTalk = 11;
inline constexpr int32_t kTrading = 12;
inline constexpr int32_t kAtMerchant = 13;
inline constexpr int32_t kIdleAnimation = 14;
inline constexpr int32_t kFleeing = 15;
inline constexpr int32_t kBackOff = 16;
// Fishing: the cast and the line in the water until a set-hook (18) or a stop (19) reels it in; 20 checks the
// catch.
inline constexpr int32_t kFishCast = 17;
inline constexpr int32_t kFishWait = 18;
inline constexpr int32_t kFishReel = 19;
inline constexpr int32_t kFishDone = 20;
inline constexpr int32_t kObjectDialog = 21;
inline constexpr int32_t kLeavingForTown = 22;
inline constexpr int32_t kInTown = 23;
inline constexpr int32_t kServiceDialog = 24;
inline constexpr int32_t kMasterQuestTalk = 25;
inline constexpr int32_t kRetirement = 26;
inline constexpr int32_t kCount = 27;
} // namespace AiStates

// The events of a character's sound bank.
namespace SoundEvents
{
inline constexpr int32_t kDeath = 0;
inline constexpr int32_t kStep = 1;
inline constexpr int32_t kIdle = 2;
inline constexpr int32_t kUniqueIdle = 3;
inline constexpr int32_t kRoar = 4;
inline constexpr int32_t kGreeting = 5;
inline constexpr int32_t kSpellFailed = 6;
inline constexpr int32_t kBlock = 7;
inline constexpr int32_t kCriticalHit = 8;
inline constexpr int32_t kArmedAttack = 9;
inline constexpr int32_t kFishCast = 10;
inline constexpr int32_t kCastSplash = 11;
inline constexpr int32_t kPullSplash = 12;
inline constexpr int32_t kFishSplash = 13;
inline constexpr int32_t kGold = 14;
inline constexpr int32_t kLevelUp = 15;
// The narrator's lines follow, one event each (kNarratorLines).
inline constexpr int32_t kFirstNarrator = 16;
} // namespace SoundEvents

// The narrator's events, each said by the hero at one kind of moment; they follow the sound bank's own
// events (kNarratorLines holds their recorded lines).
namespace NarratorEvents
{
inline constexpr int32_t kLowMana = 16;
inline constexpr int32_t kNoStamina = 17;
inline constexpr int32_t kLowHealth = 18;
inline constexpr int32_t kDeath = 19;
inline constexpr int32_t kLevelUp = 20;
inline constexpr int32_t kFame = 21;
inline constexpr int32_t kPetLevelUp = 22;
inline constexpr int32_t kPetFlees = 23;
inline constexpr int32_t kPetTransformed = 24;
inline constexpr int32_t kPoisoned = 25;
inline constexpr int32_t kTrap = 26;
inline constexpr int32_t kLowSkill = 27;
inline constexpr int32_t kLowPower = 28;
inline constexpr int32_t kNewQuest = 29;
inline constexpr int32_t kQuestComplete = 30;
inline constexpr int32_t kSpellFailed = 31;
inline constexpr int32_t kSpellMiscast = 32;
inline constexpr int32_t kNewSpell = 33;
inline constexpr int32_t kJourneyBegins = 34;
inline constexpr int32_t kJourneyComplete = 35;
inline constexpr int32_t kTemptDorn = 36;
inline constexpr int32_t kDornGood = 37;
inline constexpr int32_t kPortal = 38;
inline constexpr int32_t kPetLeft = 39;
inline constexpr int32_t kPetReturns = 40;
inline constexpr int32_t kImpossible = 41;
inline constexpr int32_t kRefreshed = 42;
inline constexpr int32_t kFortified = 43;
inline constexpr int32_t kStronger = 44;
inline constexpr int32_t kHealthy = 45;
inline constexpr int32_t kLowGold = 46;
inline constexpr int32_t kPackFull = 47;
inline constexpr int32_t kChooseDorn = 48;
inline constexpr int32_t kChoice = 49;
} // namespace NarratorEvents

// One narrator event: its recorded lines are "SOUNDS/VOICES/NARRATOR/" + stem + n + ".ogg", n = 1 .. count.
struct NarratorLine
{
    int32_t event;
    std::string_view stem;
    int32_t count;
};

inline constexpr NarratorLine kNarratorLines[] = {
    {NarratorEvents::kLowMana, "mana", 3},
    {NarratorEvents::kNoStamina, "Stamina", 5},
    {NarratorEvents::kLowHealth, "Health", 5},
    {NarratorEvents::kDeath, "die", 5},
    {NarratorEvents::kLevelUp, "levelup", 3},
    {NarratorEvents::kFame, "fame", 3},
    {NarratorEvents::kPetLevelUp, "petlevelup", 4},
    {NarratorEvents::kPetFlees, "petflee", 4},
    {NarratorEvents::kPetTransformed, "pettransform", 2},
    {NarratorEvents::kPoisoned, "poison", 4},
    {NarratorEvents::kTrap, "trap", 5},
    {NarratorEvents::kLowSkill, "lowskill", 4},
    {NarratorEvents::kLowPower, "lowpower", 4},
    {NarratorEvents::kNewQuest, "newquest", 6},
    {NarratorEvents::kQuestComplete, "questcomplete", 4},
    {NarratorEvents::kSpellFailed, "spellfail", 4},
    {NarratorEvents::kSpellMiscast, "spellmiscast", 2},
    {NarratorEvents::kNewSpell, "newspell", 5},
    {NarratorEvents::kJourneyBegins, "journeybegin", 3},
    {NarratorEvents::kJourneyComplete, "journeycomplete", 3},
    {NarratorEvents::kTemptDorn, "temptdorn", 4},
    {NarratorEvents::kDornGood, "dorngood", 5},
    {NarratorEvents::kPortal, "portal", 6},
    {NarratorEvents::kPetLeft, "petleft", 3},
    {NarratorEvents::kPetReturns, "petreturn", 3},
    {NarratorEvents::kImpossible, "impossible", 6},
    {NarratorEvents::kRefreshed, "refreshed", 6},
    {NarratorEvents::kFortified, "fortified", 2},
    {NarratorEvents::kStronger, "stronger", 2},
    {NarratorEvents::kHealthy, "healthy", 2},
    {NarratorEvents::kLowGold, "lowgold", 4},
    {NarratorEvents::kPackFull, "packfull", 7},
    {NarratorEvents::kChooseDorn, "choosedorn", 2},
    {NarratorEvents::kChoice, "choice", 3},
};
inline constexpr std::string_view kNarratorFolder = "SOUNDS/VOICES/NARRATOR/";
inline constexpr int32_t kNarratorEventCount = 34;
// The narrator's "nothing said yet", one past the last event.
inline constexpr int32_t kNoNarratorEvent = 50;
static_assert(std::size(kNarratorLines) == kNarratorEventCount);
static_assert(kNarratorLines[kNarratorEventCount - 1].event == kNoNarratorEvent - 1);
static_assert(
    []
    {
        int32_t lines = 0;
        for (int32_t i = 0; i < kNarratorEventCount; ++i)
        {
            if (kNarratorLines[i].event != SoundEvents::kFirstNarrator + i)
                return false;
            lines += kNarratorLines[i].count;
        }
        return lines == 133;
    }(),
    "the narrator's events run 16 to 49 with 133 lines");

// What a merchant deals in.
namespace MerchantKinds
{
inline constexpr int32_t kTraveling = 0;
inline constexpr int32_t kGoods = 1;
inline constexpr int32_t kWeapons = 2;
inline constexpr int32_t kArmor = 3;
inline constexpr int32_t kWeaponsArmor = 4;
inline constexpr int32_t kMagic = 5;
inline constexpr int32_t kPotions = 6;
inline constexpr int32_t kGambler = 7;
inline constexpr int32_t kStash = 8;
inline constexpr int32_t kBreakGems = 9;
inline constexpr int32_t kBreakWeapons = 10;
inline constexpr int32_t kMinstrel = 11;
inline constexpr int32_t kHealer = 12;
inline constexpr int32_t kFish = 13;
inline constexpr int32_t kEnchanter = 14;
inline constexpr int32_t kCount = 15;
} // namespace MerchantKinds
inline constexpr std::string_view kMerchantKindNames[] = {
    "TRAVELING", "GOODS",     "WEAPONS",      "ARMOR",    "WEAPONSARMOR", "MAGIC", "POTIONS",   "GAMBLER",
    "STASH",     "BREAKGEMS", "BREAKWEAPONS", "MINSTREL", "HEALER",       "FISH",  "ENCHANTER",
};
static_assert(std::size(kMerchantKindNames) == MerchantKinds::kCount);
static_assert(kMerchantKindNames[MerchantKinds::kStash] == "STASH");
static_assert(kMerchantKindNames[MerchantKinds::kFish] == "FISH" &&
              kMerchantKindNames[MerchantKinds::kEnchanter] == "ENCHANTER");

// The named tag points equipment and heads hang on, by index; a body carries each on the last tag of that
// name.
namespace AttachmentPoints
{
inline constexpr int32_t kHead = 0;
inline constexpr int32_t kChest = 1;
inline constexpr int32_t kLeftHand = 2;
inline constexpr int32_t kRightHand = 3;
inline constexpr int32_t kLeftShoulder = 4;
inline constexpr int32_t kRightShoulder = 5;
inline constexpr int32_t kLeftArm = 6;
inline constexpr int32_t kRightArm = 7;
// Never placed, whatever a tag is called.
inline constexpr int32_t kNone = 8;
inline constexpr int32_t kCount = 9;
} // namespace AttachmentPoints
inline constexpr std::string_view kAttachmentPointNames[] = {
    "HEAD", "CHEST", "LEFTHAND", "RIGHTHAND", "LEFTSHOULDER", "RIGHTSHOULDER", "LEFTARM", "RIGHTARM", "NONE",
};
static_assert(std::size(kAttachmentPointNames) == AttachmentPoints::kCount);

// The point each of the eleven equipment places is shown at: helmet, armour, the two hands, shield, gloves;
// necklace, boots, rings and belt are not shown at a point.
inline constexpr int32_t kSlotAttachmentPoint[] = {0, 1, 2, 3, 6, 7, 8, 8, 8, 8, 8};
static_assert(std::size(kSlotAttachmentPoint) == 11);

// The particles a weapon of each damage type sheds along its blade, and their sparks; empty for none.
inline constexpr std::string_view kDamageTypeParticleNames[] = {"",     "",    "",         "",
                                                                "FIRE", "ICE", "ELECTRIC", "TINYFASTGLEAM"};
inline constexpr std::string_view kDamageTypeSparkNames[] = {"", "", "", "", "BIGFIRESPARK", "SMALLSNOWFLAKE",
                                                             "", ""};
static_assert(std::size(kDamageTypeParticleNames) == DamageTypes::kCount &&
              std::size(kDamageTypeSparkNames) == DamageTypes::kCount);
