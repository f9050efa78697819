// The pet's trip to town: it walks off, stays away for a time that grows with the depth, and comes back
// healed with the gold its loot fetched, or at once when the hero reaches the town first.
#include "app/StringUtils.h"
#include "characters/Character.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemRecord.h"
#include "data/SoundSet.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// What a quest of the master asks to be found is kept, whatever the quest has counted.
bool WantedByQuest(const Character& master, const Item& item)
{
    for (const std::unique_ptr<Quest>& quest : master.journey.quests)
        if (quest->requiredItem && Matches(item, *quest->requiredItem))
            return true;
    return false;
}

struct Sale
{
    int32_t items = 0;
    uint32_t gold = 0;
};

// The unworn, unwanted items leave the pet's inventory for their price in the master's purse.
Sale SellLoot(Character& pet, Character& master)
{
    std::vector<const Item*> forSale;
    for (const auto& entry : pet.inventory->Entries())
        if (!entry->equipped && !WantedByQuest(master, *entry->item))
            forSale.push_back(entry->item.get());
    Sale sale;
    uint64_t total = 0;
    for (const Item* item : forSale)
    {
        const std::unique_ptr<Item> sold = pet.inventory->RemoveItemByPointer(item);
        if (!sold)
            continue;
        const uint32_t price = sold->GetSellPrice();
        master.inventory->AddGold(price);
        total += price;
        ++sale.items;
    }
    sale.gold = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
    return sale;
}
} // namespace

void Character::SendPetToTown(Level& level)
{
    Character* master = party.master;
    if (level.depth == 0 || !master)
        return;
    master->Say(NarratorEvents::kPetLeft, true);
    journey.townTripTimer =
        std::min(static_cast<float>(level.depth) * kTownTripSecondsPerDepth, kLongestTownTrip);
    if (ai.target)
        combat.attackTimer = 0.0f;
    ai.target = nullptr;
    ai.interactionObject = nullptr;
    SetState(AiStates::kLeavingForTown);
    const Vec3 spot = level.FindClearSpotNear(master->placement.position, 20.0f, 40.0f);
    MoveTo(level, spot.x, spot.z);
}

void Character::UpdateTownTrip(float dt, Level& level)
{
    if (journey.townTripTimer <= 0.0f)
        return;
    journey.townTripTimer -= dt;
    const bool inTown = level.depth == 0;
    if (journey.townTripTimer > 0.0f && !inTown)
        return;

    SetState(AiStates::kIdle);
    journey.townTripTimer = 0.0f;
    if (Character* master = party.master)
    {
        SetPosition(level.FindClearSpotNear(master->placement.position, 25.0f, 40.0f));
        PlaceAt(level);
        master->Say(NarratorEvents::kPetReturns, true);

        const Sale sale = SellLoot(*this, *master);
        if (sale.items > 0)
        {
            const std::string gold = "\b" + std::to_string(sale.gold) + " Gold\b\nfrom the sale of items!";
            level.PostMessage(inTown ? "Your pet meets you in town, and has brought you\n" + gold
                                     : "Your pet has returned from town, and has brought you\n" + gold);
            if (soundBank)
                soundBank->PlayRandom(SoundEvents::kGold, master->placement.position, 255, soundRadius);
        }
        else
            level.PostMessage(inTown ? "Your pet meets you in town." : "Your pet has returned from town.");
    }
    AdjustLife(static_cast<float>(GetMaxLife()));
    RemoveEffectsNamed("POISON");
}
