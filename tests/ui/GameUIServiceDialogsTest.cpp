// The offers made to the hero or the pet waiting at a merchant or a town folk: greetings, the minstrel's
// price, the trade windows, the anvil services and the retirement.
#include "InterfaceFixture.h"

#include "characters/CharacterTables.h"
#include "ui/ConfirmDialog.h"
#include "ui/InfoPopup.h"

namespace
{
// The merchant is set up once with one greeting. Each test then puts the hero or the pet before
// him through WaitAt, runs a Frame and reads which windows the interface opened and in which state
// it left the visitor.
class GameUIServiceDialogsTest : public InterfaceTest
{
  public:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        MakeLevel();
        merchant.SetMerchant(true);
        merchant.identity.greetings = {"Well met!"};
    }

    // No walking happens: kind, target and state are set directly, so the next Frame finds the
    // walker already waiting at the merchant.
    void WaitAt(Character& walker, int32_t kind, int32_t state)
    {
        merchant.SetMerchantKind(kind);
        walker.SetTarget(&merchant, true);
        walker.SetState(state);
    }

    std::string ConfirmText() const { return ui->Get<WindowSlot::ConfirmDialog>().messageLabel->GetText(); }
    std::string QuestionText() const { return ui->Get<WindowSlot::QuestionPopup>().messageLabel->GetText(); }
    std::string CostText() const { return ui->Get<WindowSlot::QuestionPopup>().costLabel->GetText(); }

    Character merchant{services};
};

TEST_F(GameUIServiceDialogsTest, AGreetingIsOfferedAndTheMinstrelNamesHisPrice)
{
    const struct
    {
        const char* name;
        // The two minstrel rows differ only in fame: with 0 he asks 5000 GP, with 250 he asks 2500
        // GP, so fame already earned towards the next rank lowers the price. The healer's row adds
        // no offer to the greeting.
        int32_t kind, rank, fame;
        std::string text;
    } cases[] = {
        {"a healer", MerchantKinds::kHealer, 1, 0, "Well met!"},
        {"the minstrel, nothing earned", MerchantKinds::kMinstrel, 1, 0,
         "Well met!\n\nWill you pay \b5000 GP\b to advance to the rank of \bTolerated?\b\n( Renown Level 2)"},
        {"the minstrel, half a rank earned", MerchantKinds::kMinstrel, 1, 250,
         "Well met!\n\nWill you pay \b2500 GP\b to advance to the rank of \bTolerated?\b\n( Renown Level 2)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui->CloseAllWindows(level.get());
        // Skills is opened on purpose, so that finding it closed after the frame proves that the
        // offer put it away.
        ui->ToggleSkills();
        hero.stats.fameRank = c.rank;
        hero.stats.fame = c.fame;
        WaitAt(hero, c.kind, AiStates::kAtMerchant);
        Frame();
        EXPECT_TRUE(ui->IsOpen(WindowSlot::ConfirmDialog));
        EXPECT_EQ(ConfirmText(), c.text);
        EXPECT_EQ(ui->Get<WindowSlot::ConfirmDialog>().firstButton->id, UiIds::kYes);
        EXPECT_EQ(ui->Get<WindowSlot::ConfirmDialog>().secondButton->id, UiIds::kNo);
        EXPECT_FALSE(ui->IsOpen(WindowSlot::Skills));
        // The offer leaves the visitor waiting; trading has to wait for the answer.
        EXPECT_EQ(hero.ai.aiState, AiStates::kAtMerchant);
    }

    // At the last rank the minstrel has nothing to sell, and the pet asks at the hero's fame.
    ui->CloseAllWindows(level.get());
    hero.stats.fameRank = 20;
    WaitAt(pet, MerchantKinds::kMinstrel, AiStates::kAtMerchant);
    Frame();
    EXPECT_TRUE(ui->IsOpen(WindowSlot::InfoPopup));
    EXPECT_FALSE(ui->IsOpen(WindowSlot::ConfirmDialog));
    // An offer leaves the visitor at kAtMerchant, but this notice ends the visit and the pet is
    // idle again.
    EXPECT_EQ(pet.ai.aiState, AiStates::kIdle);
}

TEST_F(GameUIServiceDialogsTest, AnAnswerChosenInTheUpdateThatRebuiltTheDialogLastsUntilTheGameTakesIt)
{
    WaitAt(hero, MerchantKinds::kHealer, AiStates::kAtMerchant);
    // The first frame puts the dialog up, so that the click below has a button to land on.
    Frame();
    // The click comes in the update that shows the dialog again: the answer is read by the frame's drawing.
    PressAt(424, 460);
    // Showing a dialog clears the stored answer, so the click must be counted after the dialog is
    // rebuilt in the same update. In the other order this would read kNone.
    EXPECT_EQ(ui->ConfirmAnswer(), UiIds::kYes);
    // Left unread, the next update's new dialog starts without an answer.
    Frame();
    EXPECT_EQ(ui->ConfirmAnswer(), UiIds::kNone);
}

TEST_F(GameUIServiceDialogsTest, AStashOrAMerchantWithoutGreetingsTradesAtOnce)
{
    const struct
    {
        const char* name;
        int32_t kind;
        bool greets;
    } cases[] = {{"stash", MerchantKinds::kStash, true},
                 {"silent weaponsmith", MerchantKinds::kWeapons, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui->CloseAllWindows(level.get());
        // The spell book is open beforehand, to show that the start of a trade closes it.
        ui->ToggleSpellBook();
        // SetUp's greeting is replaced in each row: the stash has one and skips it because of its
        // kind, while the weaponsmith trades at once because he has none.
        merchant.identity.greetings =
            c.greets ? std::vector<std::string>{"Hello"} : std::vector<std::string>{};
        WaitAt(hero, c.kind, AiStates::kAtMerchant);
        Frame();
        EXPECT_EQ(hero.ai.aiState, AiStates::kTrading);
        EXPECT_FALSE(ui->IsOpen(WindowSlot::ConfirmDialog));
        EXPECT_TRUE(ui->IsOpen(WindowSlot::Inventory));
        EXPECT_TRUE(ui->IsOpen(WindowSlot::SellWindow));
        EXPECT_FALSE(ui->IsOpen(WindowSlot::SpellBook));
    }
}

TEST_F(GameUIServiceDialogsTest, TheAnvilServicesAskForAnItemInTheQuestionPopup)
{
    const struct
    {
        const char* name;
        Character* trader;
        int32_t kind;
        const char* text;
        // The accepting button's id depends on the service and not on who asks; the second button
        // is Cancel in each row.
        int32_t accept;
    } cases[] = {
        {"hero at the gem breaker", &hero, MerchantKinds::kBreakGems,
         "Place an \bitem\b here to destroy any \bsocketed gems\b", UiIds::kBreak},
        {"hero at the extractor", &hero, MerchantKinds::kBreakWeapons,
         "Place an \bitem\b here to destroy it and \bextract gems\b", UiIds::kExtract},
        {"pet at the gem breaker", &pet, MerchantKinds::kBreakGems,
         "Place \bitem\b here to destroy any \bsocketed gems\b", UiIds::kBreak},
        {"pet at the extractor", &pet, MerchantKinds::kBreakWeapons,
         "Place \bitem\b here to destry it and \bextract gems\b", UiIds::kExtract},
        {"pet at the enchanter", &pet, MerchantKinds::kEnchanter, "Place an \bitem\b here to \benchant it\b",
         UiIds::kEnchant},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui->CloseAllWindows(level.get());
        // The earlier rows leave the hero in kObjectDialog with the merchant as his target.
        // Without this reset the pet's rows could pass on those leftovers.
        hero.SetState(AiStates::kIdle);
        hero.SetTarget(nullptr, true);
        WaitAt(*c.trader, c.kind, AiStates::kTrading);
        Frame();
        EXPECT_TRUE(ui->IsQuestionPopupOpen());
        EXPECT_EQ(QuestionText(), c.text);
        EXPECT_EQ(ui->Get<WindowSlot::QuestionPopup>().firstButton->id, c.accept);
        EXPECT_EQ(ui->Get<WindowSlot::QuestionPopup>().secondButton->id, UiIds::kCancel);
        // The hero holds the dialog even when the pet came to the merchant: the pet goes idle and
        // the hero takes over its target.
        EXPECT_EQ(hero.ai.aiState, AiStates::kObjectDialog);
        EXPECT_FALSE(ui->IsOpen(WindowSlot::SellWindow));
        const bool petTrades = c.trader == &pet;
        EXPECT_EQ(ui->IsOpen(WindowSlot::Inventory), !petTrades);
        EXPECT_EQ(ui->IsOpen(WindowSlot::PetTradeInventory), petTrades);
        if (petTrades)
        {
            EXPECT_EQ(pet.ai.aiState, AiStates::kIdle);
            EXPECT_EQ(hero.ai.target, &merchant);
        }
    }
}

TEST_F(GameUIServiceDialogsTest, TheEnchantersPriceFollowsTheItemInThePopup)
{
    // The state kTrading brings up the service popup straight away; the greeting belongs to
    // kAtMerchant.
    WaitAt(hero, MerchantKinds::kEnchanter, AiStates::kTrading);
    Frame();
    ASSERT_TRUE(ui->IsQuestionPopupOpen());
    // With the slot empty the cost label carries an invitation; a price appears only in the update
    // after an item is placed.
    EXPECT_EQ(CostText(), "Place an \bitem\b\nhere to\n\benchant it\b");
    Item* ring = PlaceInPopup();
    Frame();
    // The price is taken from the placed item itself, so a cost of 120 would have to read "Enchant
    // cost", then "120 Gold" on the next line.
    EXPECT_EQ(CostText(), "Enchant cost\n\b" + std::to_string(ring->GetEnchantCost()) + " Gold\b");
}

TEST_F(GameUIServiceDialogsTest, TheRetirementAsksForTheHeirloomAndTheMasterQuestGreets)
{
    WaitAt(hero, MerchantKinds::kTraveling, AiStates::kRetirement);
    Frame();
    EXPECT_TRUE(ui->IsQuestionPopupOpen());
    EXPECT_EQ(QuestionText(), "Place an \bitem\b to pass on to your \bdescendent\b!");
    EXPECT_EQ(ui->Get<WindowSlot::QuestionPopup>().firstButton->id, UiIds::kRetire);
    EXPECT_EQ(ui->QuestionAnswer(), UiIds::kNone);
    EXPECT_TRUE(ui->IsOpen(WindowSlot::Inventory));
    EXPECT_EQ(hero.ai.aiState, AiStates::kObjectDialog);

    ui->CloseAllWindows(level.get());
    // The merchant's kind is the same as for the retirement above, so it is the visitor's state
    // that picks between the item popup and the greeting.
    WaitAt(hero, MerchantKinds::kTraveling, AiStates::kMasterQuestTalk);
    Frame();
    EXPECT_TRUE(ui->IsOpen(WindowSlot::ConfirmDialog));
    EXPECT_EQ(ConfirmText(), "Well met!");
    EXPECT_EQ(hero.ai.aiState, AiStates::kMasterQuestTalk);
}
} // namespace
