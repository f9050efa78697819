/*
 * Copies quests, names their reward and moves them to and from the saved form. Write and Read go
 * through the same fields in the same order with no tags between them, so a change to one needs
 * the same change in the other. Read also holds the numbers against the generator's limits and
 * reports trouble through the reader's failed state.
 */
#include "characters/Quest.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "data/ItemRecord.h"
#include "data/ItemRecordFile.h"
#include "data/QuestTextTable.h"
#include "world/level/Difficulty.h"

namespace
{
// A null record stays null, so a quest without an item copies as one without.
std::unique_ptr<ItemRecord> CopyOf(const std::unique_ptr<ItemRecord>& record)
{
    return record ? std::make_unique<ItemRecord>(*record) : nullptr;
}

void WriteOptional(ByteWriter& out, const std::unique_ptr<ItemRecord>& record)
{
    out.U8(record ? 1 : 0);
    if (record)
        record->Write(out);
}

// The master quest at the deepest quest depth pays the most.
constexpr int64_t kMostQuestReward =
    int64_t{kMasterQuestRewardFactor} * kMostQuestGoldPerLevel * (int64_t{kDeepestDepth} + kQuestDepthReach);
// Rewards are stored as signed 32-bit numbers, so the highest one has to fit.
static_assert(kMostQuestReward <= INT32_MAX);

// Only the rewards are signed and need a lower bound; a negative number stored for the kind or a
// count reads back as a huge unsigned one and is refused by the upper limit.
bool FitsTheGenerator(const Quest& q)
{
    const auto pays = [](int32_t reward) { return reward >= 0 && reward <= kMostQuestReward; };
    return q.kind < static_cast<uint32_t>(kQuestKindCount) && q.depth <= kDeepestDepth + kQuestDepthReach &&
           q.required[0] <= kMostQuestKills && q.required[1] <= kMostQuestFollowers &&
           q.required[2] <= kMostQuestItems && pays(q.rewardGold) && pays(q.rewardExperience) &&
           pays(q.rewardFame);
}

// A presence byte of 0 is a good answer only while the reader has not failed; the record then
// stays as the caller left it.
bool ReadOptional(ByteReader& in, std::unique_ptr<ItemRecord>& record)
{
    if (in.ReadByte() == 0 || in.Failed())
        return in.Ok();
    record = std::make_unique<ItemRecord>();
    return record->Read(in);
}
} // namespace

Quest::Quest() = default;

// Written out because unique_ptr cannot be copied. A new field must be added to this list too, or
// copies will hold its default.
Quest::Quest(const Quest& other)
    : depth(other.depth), kind(other.kind), giverName(other.giverName), targetName(other.targetName),
      targetTemplate(other.targetTemplate), secondTargetName(other.secondTargetName), title(other.title),
      required(other.required), progress(other.progress), rewardGold(other.rewardGold),
      rewardExperience(other.rewardExperience), rewardFame(other.rewardFame), offerText(other.offerText),
      objectiveText(other.objectiveText), rewardText(other.rewardText), reminderText(other.reminderText),
      targetPlaced(other.targetPlaced), objectiveMet(other.objectiveMet),
      completionAnnounced(other.completionAnnounced), rewardItem(CopyOf(other.rewardItem)),
      requiredItem(CopyOf(other.requiredItem))
{
}

Quest& Quest::operator=(const Quest& other)
{
    if (this != &other)
    {
        // The copy is finished before this quest changes, so an exception while copying leaves it
        // whole. The second line picks the move assignment and does not call this operator again.
        Quest copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Defaulted here, where ItemRecord is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete a record.
Quest::Quest(Quest&& other) noexcept = default;
Quest& Quest::operator=(Quest&& other) noexcept = default;
Quest::~Quest() = default;

std::string Quest::RewardItemName() const
{
    if (!rewardItem)
        return {};
    // The shown name, or the template's where the record holds none.
    if (!rewardItem->fullName.empty())
        return rewardItem->fullName;
    return rewardItem->shortName.empty() ? rewardItem->name : rewardItem->shortName;
}

void Quest::Write(ByteWriter& out) const
{
    out.U32(depth).U32(kind);
    out.U8(targetPlaced ? 1 : 0).U8(objectiveMet ? 1 : 0).U8(completionAnnounced ? 1 : 0);
    // Each needed count is followed by its progress, not one array after the other.
    for (std::size_t i = 0; i < required.size(); ++i)
        out.U32(required[i]).U32(progress[i]);
    out.I32(rewardGold).I32(rewardExperience).I32(rewardFame);
    for (const std::string* text : {&title, &targetName, &targetTemplate, &secondTargetName, &giverName,
                                    &offerText, &objectiveText, &rewardText, &reminderText})
        WriteRecordString(out, *text);
    WriteOptional(out, requiredItem);
    WriteOptional(out, rewardItem);
}

bool Quest::Read(ByteReader& in)
{
    depth = in.ReadUInt();
    kind = in.ReadUInt();
    targetPlaced = in.ReadByte() != 0;
    objectiveMet = in.ReadByte() != 0;
    completionAnnounced = in.ReadByte() != 0;
    for (std::size_t i = 0; i < required.size(); ++i)
    {
        required[i] = in.ReadUInt();
        progress[i] = in.ReadUInt();
    }
    rewardGold = in.ReadInt();
    rewardExperience = in.ReadInt();
    rewardFame = in.ReadInt();
    // Reading goes on after a refusal; the answer still comes out false, because ReadOptional asks
    // the reader's state.
    if (!FitsTheGenerator(*this))
        in.Fail();
    for (std::string* text : {&title, &targetName, &targetTemplate, &secondTargetName, &giverName, &offerText,
                              &objectiveText, &rewardText, &reminderText})
        ReadRecordString(in, *text);
    // Cleared first, so a record this quest held before does not survive where the file stores
    // none.
    requiredItem.reset();
    rewardItem.reset();
    return ReadOptional(in, requiredItem) && ReadOptional(in, rewardItem);
}
