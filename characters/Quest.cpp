#include "characters/Quest.h"

#include "data/ItemRecord.h"

namespace
{
std::unique_ptr<ItemRecord> CopyOf(const std::unique_ptr<ItemRecord>& record)
{
    return record ? std::make_unique<ItemRecord>(*record) : nullptr;
}
} // namespace

Quest::Quest() = default;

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
        Quest copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Quest::Quest(Quest&& other) noexcept = default;
Quest& Quest::operator=(Quest&& other) noexcept = default;
Quest::~Quest() = default;
