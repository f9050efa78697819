/*
 * Keeps the bond between a master and its minions, and what follows from it. AddMinion is the way
 * in that keeps both ends in step: it refuses rings, takes the minion off its old master's list,
 * lists it here and then calls SetMaster. SetMaster by itself changes only the minion's side: its
 * alignment, the items it may wear and its current action. The list then serves OnAttackedBy,
 * which sends idle minions at whoever struck their master, while GetAlignment works from the
 * stored alignment.
 */
#include "characters/Character.h"

#include "data/Inventory.h"
#include "data/ItemTemplate.h"

#include <algorithm>

namespace
{
// A character's master, its master's master and so on; stops at the first one met twice, so a chain that
// was closed into a ring elsewhere still ends.
bool IsInMasterChain(const Character& start, const Character* wanted)
{
    std::vector<const Character*> seen;
    // The walk begins at the master, so start itself is not compared unless a ring leads back to
    // it; AddMinion tests that case on its own.
    for (const Character* at = start.party.master; at; at = at->party.master)
    {
        if (at == wanted)
            return true;
        if (std::find(seen.begin(), seen.end(), at) != seen.end())
            return false;
        seen.push_back(at);
    }
    return false;
}
} // namespace

void Character::SetMaster(Character* newMaster)
{
    if (newMaster)
    {
        // Saved only on the step from no master to one. An Evil creature passed from one Good
        // master to another still turns Evil again when released, not Good.
        if (!party.master)
            party.baseAlignment = party.alignment;
        party.master = newMaster;
        if (newMaster->IsHero())
            placement.repathDelay = 0.5f;
        // Asked through GetAlignment, so a master under a turning effect hands on the turned side.
        // It is copied once and does not follow later changes.
        party.alignment = newMaster->GetAlignment();
    }
    else if (party.master)
    {
        party.master = nullptr;
        party.alignment = party.baseAlignment;
    }

    // The hero's pet wears only rings and necklaces.
    if (party.master && party.master->IsHero())
    {
        for (int32_t type = 0; type < kItemTypeCount; ++type)
            inventory->SetTypeAllowed(type, false);
        inventory->SetTypeAllowed(static_cast<int32_t>(ItemType::Ring), true);
        inventory->SetTypeAllowed(static_cast<int32_t>(ItemType::Necklace), true);
    }

    if (!IsFleeingPet())
    {
        const int32_t state = ai.aiState;
        // A pet on its way to town, or a dying one, must finish that; going idle would cut it
        // short.
        if (state != AiStates::kLeavingForTown && state != AiStates::kInTown && state != AiStates::kDying &&
            state != AiStates::kDead)
            SetState(AiStates::kIdle);
    }

    if (ai.target)
        combat.attackTimer = 0.0f;
    ai.target = nullptr;
    ai.interactionObject = nullptr;
}

void Character::AddMinion(Character* minion)
{
    // A character that owned itself, directly or through its masters, would send the party walks round in
    // a circle for ever.
    if (!minion || minion == this || IsInMasterChain(*this, minion) || IndexOfMinion(minion) != -1)
        return;
    // A listed minion always has that master: leave the old master's list first.
    if (Character* old = minion->party.master; old && old != this)
    {
        // Must run before SetMaster overwrites the minion's master, the only link back to the old
        // list.
        const int32_t index = old->IndexOfMinion(minion);
        if (index != -1)
            old->party.minions.erase(old->party.minions.begin() + index);
    }
    party.minions.push_back(minion);
    minion->SetMaster(this);
}

int32_t Character::IndexOfMinion(const Character* character) const
{
    const auto found = std::find(party.minions.begin(), party.minions.end(), character);
    return found == party.minions.end() ? -1 : static_cast<int32_t>(found - party.minions.begin());
}

void Character::OnAttackedBy(Character* attacker)
{
    if (!attacker || attacker == this)
        return;
    for (Character* minion : party.minions)
    {
        if (minion->ai.target || !minion->CanAct())
            continue;
        // The target is set last, after the stop and the change of state, and only if the minion
        // is still alive by then.
        minion->StopMoving();
        minion->SetState(AiStates::kApproach);
        if (minion->IsAlive())
            minion->ai.target = attacker;
    }
}

Alignment Character::GetAlignment() const
{
    if (IsHero() || (party.master && party.master->IsHero()))
        return party.alignment;
    // The hero and its direct minions never get here, so they cannot be turned. The total must
    // exceed the level: at level 5 a total of 5 does nothing, while 6 swaps Good and Evil.
    if (static_cast<float>(stats.level) < effectState.effectTotals[EffectTypes::kTurnAlignment])
    {
        if (party.alignment == Alignment::Good)
            return Alignment::Evil;
        if (party.alignment == Alignment::Evil)
            return Alignment::Good;
    }
    return party.alignment;
}

void Character::SetMerchant(bool flag)
{
    party.isMerchant = flag;
    if (flag)
        inventory->SetSize(kMerchantBackpackCells);
}

void Character::SetMerchantKind(int32_t kind)
{
    party.merchantKind = kind;
    if (kind == MerchantKinds::kStash)
        party.isStash = true;
}

void Character::AddGold(uint32_t amount)
{
    inventory->AddGold(amount);
}

void Character::RemoveGold(uint32_t amount)
{
    inventory->RemoveGold(amount);
}
