#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ByteReader;
class ByteWriter;
class Item;
class Level;
struct GameServices;
struct ItemRecord;

// The most creatures one count of a quest places.
inline constexpr uint32_t kMaxQuestCreatures = 100;

// What the quest generator gives: a quest lies one depth below the deepest the hero has stored and up to two
// more; a hunt asks for up to 10 kills, an army and the master quest's retinue for up to 9 followers, a quest
// for one item; a level of a quest pays at most 1200 gold (more than its experience and fame), the master
// quest twice that.
inline constexpr uint32_t kQuestDepthReach = 3;
inline constexpr uint32_t kMostQuestKills = 10;
inline constexpr uint32_t kMostQuestFollowers = 9;
inline constexpr uint32_t kMostQuestItems = 1;
inline constexpr int32_t kMostQuestGoldPerLevel = 1200;
inline constexpr int32_t kMasterQuestRewardFactor = 2;

// The stored form of a quest without strings or item records.
inline constexpr std::size_t kQuestRecordBytes = 67;

// A quest as a character carries it and as the saved game keeps it: what is to be killed or found, how many,
// at which depth, and what it pays. A quest owns its two item records; a copy copies them too, so the copy
// and its source live on without each other.
struct Quest
{
    Quest();
    Quest(const Quest& other);
    Quest& operator=(const Quest& other);
    Quest(Quest&& other) noexcept;
    Quest& operator=(Quest&& other) noexcept;
    ~Quest();

    // The stored form: each item record follows a presence byte. Read leaves a string the file stores empty
    // as it was, replaces both item records, and answers false, with the reader failed, for a damaged record
    // or one the generator never makes: a kind outside the table, a depth beyond the deepest a quest lies
    // at, a count or a reward past what the generator gives.
    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
    // A new quest of the kind (QuestKind) at about the level, with its targets, counts, rewards and texts,
    // drawn from the bundle's quest texts, monster templates and names; the two items, either of which may
    // be absent, are kept as records. Null when the monster templates hold no evil creature to hunt. The
    // quest generator (world/level/QuestGenerator.cpp) owns the body.
    static std::unique_ptr<Quest> Generate(const GameServices& services, int32_t level, int32_t kind,
                                           const Item* questItem, const Item* rewardItem, int32_t difficulty,
                                           const std::string& giverName);

    // Marks the quest placed and makes its monsters and items in the level, around a spot away from the
    // entry; what the data tables do not hold is left out. At most kMaxQuestCreatures of each count are
    // made, whatever a saved quest asks for (world/level/QuestTargets.cpp).
    void PlaceTargets(Level& level);
    // The name of the item the quest pays, as the item shows it; empty without one.
    std::string RewardItemName() const;

    // The dungeon depth of the targets.
    uint32_t depth = 0;
    // QuestKind.
    uint32_t kind = 0;
    std::string giverName;
    // The name the target monster is given, the template it is made of, and the template of a leader's
    // minions.
    std::string targetName;
    std::string targetTemplate;
    std::string secondTargetName;
    // The giver's name followed by "'s Quest".
    std::string title;
    // Kills of the target, kills of the second target, items to find; and the counts so far.
    std::array<uint32_t, 3> required{};
    std::array<uint32_t, 3> progress{};
    int32_t rewardGold = 0;
    int32_t rewardExperience = 0;
    int32_t rewardFame = 0;
    std::string offerText;
    std::string objectiveText;
    std::string rewardText;
    std::string reminderText;
    // The targets were put into their level.
    bool targetPlaced = false;
    bool objectiveMet = false;
    bool completionAnnounced = false;
    std::unique_ptr<ItemRecord> rewardItem;
    std::unique_ptr<ItemRecord> requiredItem;
};
