#pragma once

#include "data/CharacterServices.h"
#include "data/EffectTables.h"

#include <cstdint>
#include <iterator>
#include <string_view>

// The numbered things of a creature: its AI states, the events of its sound bank, the narrator's lines, the
// merchant kinds and the hero's play statistics.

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

// One narrator event: its recorded lines are "SOUNDS/VOICES/NARRATOR/" + stem + n + ".ogg", n = 1 .. count.
struct NarratorLine
{
    int32_t event;
    std::string_view stem;
    int32_t count;
};

// clang-format off
inline constexpr NarratorLine kNarratorLines[] = {
    {16, "mana", 3},          {17, "Stamina", 5},        {18, "Health", 5},        {19, "die", 5},
    {20, "levelup", 3},       {21, "fame", 3},           {22, "petlevelup", 4},    {23, "petflee", 4},
    {24, "pettransform", 2},  {25, "poison", 4},         {26, "trap", 5},          {27, "lowskill", 4},
    {28, "lowpower", 4},      {29, "newquest", 6},       {30, "questcomplete", 4}, {31, "spellfail", 4},
    {32, "spellmiscast", 2},  {33, "newspell", 5},       {34, "journeybegin", 3},  {35, "journeycomplete", 3},
    {36, "temptdorn", 4},     {37, "dorngood", 5},       {38, "portal", 6},        {39, "petleft", 3},
    {40, "petreturn", 3},     {41, "impossible", 6},     {42, "refreshed", 6},     {43, "fortified", 2},
    {44, "stronger", 2},      {45, "healthy", 2},        {46, "lowgold", 4},       {47, "packfull", 7},
    {48, "choosedorn", 2},    {49, "choice", 3},
};
// clang-format on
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

// The hero's play statistics as the journal names them.
inline constexpr int32_t kStatisticCount = 16;
inline constexpr std::string_view kStatisticNames[] = {
    "Time Played",   "Steps Taken",   "Gold Gathered",     "Quests Completed",
    "Deepest Depth", "Deaths",        "Monsters Defeated", "Bosses Defeated",
    "Spells Cast",   "Chests Opened", "Traps Sprung",      "Barrels Broken",
    "Potions Used",  "Portals Used",  "Fish Caught",       "Times Gambled",
};
static_assert(std::size(kStatisticNames) == kStatisticCount);
static_assert(kStatisticNames[kStatisticGoldGathered] == "Gold Gathered");
inline constexpr int32_t kStatisticStepsTaken = 1;
static_assert(kStatisticNames[kStatisticStepsTaken] == "Steps Taken");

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
inline constexpr int32_t kStatisticDeepestDepth = 4;
inline constexpr int32_t kStatisticDeaths = 5;
inline constexpr int32_t kStatisticChestsOpened = 9;
inline constexpr int32_t kStatisticTrapsSprung = 10;
inline constexpr int32_t kStatisticBarrelsBroken = 11;
static_assert(kStatisticNames[kStatisticDeaths] == "Deaths" &&
              kStatisticNames[kStatisticBarrelsBroken] == "Barrels Broken");

// The particles a weapon of each damage type sheds along its blade, and their sparks; empty for none.
inline constexpr std::string_view kDamageTypeParticleNames[] = {"",     "",    "",         "",
                                                                "FIRE", "ICE", "ELECTRIC", "TINYFASTGLEAM"};
inline constexpr std::string_view kDamageTypeSparkNames[] = {"", "", "", "", "BIGFIRESPARK", "SMALLSNOWFLAKE",
                                                             "", ""};
static_assert(std::size(kDamageTypeParticleNames) == DamageTypes::kCount &&
              std::size(kDamageTypeSparkNames) == DamageTypes::kCount);
