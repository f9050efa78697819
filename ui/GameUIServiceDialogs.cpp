// The offers of the merchants and town folk the hero or the pet has walked up to, made every frame of the
// update while the walker waits on them: the greeting, the minstrel's renown, the trade windows, the anvil
// services of the question popup and the retirement.
#include "ui/GameUI.h"

#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "characters/ProgressTables.h"
#include "data/Item.h"
#include "ui/QuestionPopup.h"
#include "world/level/Level.h"

#include <array>
#include <string>

namespace
{
// What the trade and the services hide while they stand open.
constexpr std::array<WindowSlot, 7> kTradeHides{
    WindowSlot::SpellBook, WindowSlot::CharacterStats, WindowSlot::PetStats, WindowSlot::PetInventory,
    WindowSlot::Skills,    WindowSlot::Quests,         WindowSlot::Journal};

constexpr float kDialogScale = 1.0f;

const char* const kTooFamous = "You are far too \bfamous\b to benefit from my humble art!";
const char* const kEnchantHint = "Place an \bitem\b\nhere to\n\benchant it\b";

// The texts of the anvil services, as the hero and as the pet asks for them.
struct ServiceTexts
{
    const char* breakGems;
    const char* extractGems;
    const char* enchant;
};
constexpr ServiceTexts kHeroServices{"Place an \bitem\b here to destroy any \bsocketed gems\b",
                                     "Place an \bitem\b here to destroy it and \bextract gems\b",
                                     "Place an \bitem\b here to \benchant it\b"};
constexpr ServiceTexts kPetServices{"Place \bitem\b here to destroy any \bsocketed gems\b",
                                    "Place \bitem\b here to destry it and \bextract gems\b",
                                    "Place an \bitem\b here to \benchant it\b"};

// The offers follow ai.target without checking it, so this test must pass before one is made. A
// missing pet simply does not wait.
bool Waits(const Character* character, int32_t state)
{
    return character && character->ai.aiState == state && character->ai.target;
}

// Either mark is enough, the character's own flag or its merchant kind.
bool IsStash(const Character& character)
{
    return character.party.isStash || character.party.merchantKind == MerchantKinds::kStash;
}
} // namespace

// The text depends on the popup's slot: an empty slot gives the hint, and an item costing 250
// gives "250 Gold" on the second line.
std::string GameUI::EnchantCostText() const
{
    const Item* item = QuestionItem();
    if (!item)
        return kEnchantHint;
    return "Enchant cost\n\b" + std::to_string(item->GetEnchantCost()) + " Gold\b";
}

void GameUI::UpdateEnchantCost(GraphicsDevice* device)
{
    const auto atEnchanter = [](const Character* character)
    {
        return character && character->ai.target &&
               character->ai.target->party.merchantKind == MerchantKinds::kEnchanter;
    };
    // The cost is written again on each update, so it follows the item as it is put in or taken
    // out. Either the hero or the pet may be the one at the enchanter.
    if (IsQuestionPopupOpen() && (atEnchanter(player) || atEnchanter(Pet())))
        Get<WindowSlot::QuestionPopup>().SetCostText(device, EnchantCostText());
}

// The walker must have a target, which OfferServices has checked through Waits.
void GameUI::OfferGreeting(GraphicsDevice* device, Level* level, Character& walker)
{
    Character& target = *walker.ai.target;
    // With nothing to say, the walker goes straight to trading. OfferServices tests for trading
    // after the greetings, so the windows can open in the same update.
    if (IsStash(target) || target.identity.greetings.empty())
    {
        walker.SetState(AiStates::kTrading);
        return;
    }
    CloseAllAndStop(level);
    // The state is set after the stop, so whatever state stopping leaves behind is replaced.
    walker.SetState(AiStates::kAtMerchant);
    const std::string greeting = target.GetRandomGreeting();
    if (target.party.merchantKind != MerchantKinds::kMinstrel)
    {
        ShowConfirmDialog(device, greeting, "Yes", UiIds::kYes, "No", UiIds::kNo, kDialogScale);
        return;
    }
    // The price is the hero's own, whoever of the two asks.
    const int32_t rank = player->stats.fameRank;
    const int32_t price = RenownPrice(rank, player->stats.fame);
    // A negative price means there is no advance to sell. This return comes before the next rank
    // is looked up, and the walker turns idle so that the offer ends.
    if (price < 0)
    {
        ShowInfo(device, kTooFamous, "OK", UiIds::kYes);
        walker.SetState(AiStates::kIdle);
        return;
    }
    // The next rank is both the index and the number shown: rank 2 reads the name at index 3 and
    // prints "Renown Level 3".
    const std::string next(kFameRanks[static_cast<size_t>(rank + 1)].name);
    ShowConfirmDialog(device,
                      greeting + "\n\nWill you pay \b" + std::to_string(price) +
                          " GP\b to advance to the rank of \b" + next + "?\b\n( Renown Level " +
                          std::to_string(rank + 1) + ")",
                      "Yes", UiIds::kYes, "No", UiIds::kNo, kDialogScale);
}

void GameUI::OfferTrade(GraphicsDevice* device, Level* level, Character& trader, bool petTrades)
{
    const Character& merchant = *trader.ai.target;
    for (const WindowSlot slot : kTradeHides)
        WindowAt(slot).SetOpen(false);
    if (petTrades)
    {
        WindowAt(WindowSlot::Inventory).SetOpen(false);
        WindowAt(WindowSlot::PetTradeInventory).SetOpen(true);
        // The hero takes over the pet's merchant as his own target, since the dialog state set
        // below is his even when the pet trades.
        player->ai.target = trader.ai.target;
    }
    else
        WindowAt(WindowSlot::Inventory).SetOpen(true);

    const ServiceTexts& texts = petTrades ? kPetServices : kHeroServices;
    // A null service means plain trade. This one pointer decides between the question popup and
    // the sell window.
    const char* service = nullptr;
    int32_t accept = UiIds::kNone;
    const char* caption = nullptr;
    switch (merchant.party.merchantKind)
    {
    case MerchantKinds::kBreakGems:
        service = texts.breakGems;
        accept = UiIds::kBreak;
        caption = "Break";
        break;
    case MerchantKinds::kBreakWeapons:
        service = texts.extractGems;
        accept = UiIds::kExtract;
        caption = "Extract";
        break;
    case MerchantKinds::kEnchanter:
        service = texts.enchant;
        accept = UiIds::kEnchant;
        caption = "Enchant";
        break;
    default:
        break;
    }
    if (service)
    {
        QuestionPopup& popup = Get<WindowSlot::QuestionPopup>();
        // The cost text is emptied for breaking and extracting, or the popup could still show an
        // earlier enchanting price.
        popup.SetCostText(device, accept == UiIds::kEnchant ? EnchantCostText() : std::string());
        ShowQuestionPopup(device, player->GetPosition(), service, caption, accept, "Cancel", UiIds::kCancel,
                          kDialogScale);
        // Leaving the trading state keeps OfferServices from making the same offer on the next
        // update. When the pet asked, it is the pet that was waiting, so it must leave that state
        // too.
        player->SetState(AiStates::kObjectDialog);
        if (petTrades)
            trader.SetState(AiStates::kIdle);
        // The sell window must stay closed here, because Update closes the question popup whenever
        // that window is open.
        return;
    }
    WindowAt(WindowSlot::SellWindow).SetOpen(true);
    // The windows open without a level; only the tip needs one.
    if (!level)
        return;
    const int32_t kind = merchant.party.merchantKind;
    // The stash is tested first, so a character flagged as one gets the stash tip whatever its
    // merchant kind.
    player->ShowContextTip(*level, IsStash(merchant)                 ? TipContext::Stash
                                   : kind == MerchantKinds::kGambler ? TipContext::Gamble
                                                                     : TipContext::Shopping);
}

void GameUI::OfferRetirement(GraphicsDevice* device)
{
    for (const WindowSlot slot : kTradeHides)
        WindowAt(slot).SetOpen(false);
    // The inventory has to be open, since Update closes a question popup that has no inventory
    // beside it.
    WindowAt(WindowSlot::Inventory).SetOpen(true);
    Get<WindowSlot::QuestionPopup>().SetCostText(device, std::string());
    ShowQuestionPopup(device, player->GetPosition(), "Place an \bitem\b to pass on to your \bdescendent\b!",
                      "Retire", UiIds::kRetire, "Cancel", UiIds::kCancel, kDialogScale);
    player->SetState(AiStates::kObjectDialog);
}

// At most one greeting or quest talk is made in an update, and the hero comes before the pet.
void GameUI::OfferServices(GraphicsDevice* device, Level* level)
{
    if (!player)
        return;
    Character* pet = Pet();
    if (Waits(player, AiStates::kAtMerchant))
        OfferGreeting(device, level, *player);
    else if (Waits(pet, AiStates::kAtMerchant))
        OfferGreeting(device, level, *pet);
    else if (Waits(player, AiStates::kMasterQuestTalk))
    {
        CloseAllAndStop(level);
        // The talk state is restored after the stop for the same reason as in OfferGreeting.
        player->SetState(AiStates::kMasterQuestTalk);
        ShowConfirmDialog(device, player->ai.target->GetRandomGreeting(), "Yes", UiIds::kYes, "No",
                          UiIds::kNo, kDialogScale);
    }

    // This is a separate test and not another branch, so a walker that OfferGreeting has just set
    // to trading is served without waiting a frame.
    if (Waits(player, AiStates::kTrading))
        OfferTrade(device, level, *player, false);
    else if (Waits(pet, AiStates::kTrading))
        OfferTrade(device, level, *pet, true);
    if (Waits(player, AiStates::kRetirement))
        OfferRetirement(device);
}
