// The question popup's item services over the sample town: breaking and extracting gems, the enchanter, the
// Magic Anvil's answers, cancelling, and the retirement with its heirloom and summary.
#include "tests/world/client/ClientFixtures.h"

#include "app/AppStateQueue.h"
#include "app/RandomUtils.h"
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/ItemTemplate.h"
#include "platform/core/Random.h"
#include "tests/support/RandScript.h"
#include "world/client/ClientItemServices.h"
#include "world/client/SaveFile.h"
#include "world/level/Level.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Puts an item into the question popup, answers it by number and checks what becomes of the item,
// the gold, the messages, the sounds and the character waiting there. Place() fills the popup
// state directly, Answer() writes the answer and runs Client::AnswerQuestionPopup() once, and
// ExpectClosed() checks what a finished answer leaves behind. Items are followed by raw pointer
// from the popup into an inventory, which proves that the same object came back and not a copy.
// The enchanter's tests script or seed the game's random draws to fix the outcome, and the
// retirement tests also read the save file.
constexpr int32_t kEnchantAnswer = 38;

// Compares addresses only and never looks into the given item, so a pointer whose item has since
// been destroyed may be passed.
bool Holds(const Character& character, const Item* item)
{
    for (const auto& entry : character.inventory->Entries())
        if (entry->item.get() == item)
            return true;
    return false;
}

// An event counts whether it is the narrator's last one or still waits in the queue, so a test
// need not know how far the narrator has got.
bool Said(const Character& hero, int32_t event)
{
    const auto& queue = hero.narrator.narratorQueue;
    return hero.narrator.lastNarratorEvent == event ||
           std::find(queue.begin(), queue.end(), event) != queue.end();
}

// Clears the queue and the last event together, because Said() looks at both; an event from
// entering the town or from an earlier pass would otherwise count as a new one.
void Hush(Character& hero)
{
    hero.narrator.narratorQueue.clear();
    hero.narrator.narratorTimer = 0.0f;
    hero.narrator.lastNarratorEvent = kNoNarratorEvent;
}

// The first channel the sound library has not given out yet.
int NextChannel(const FakeSoundLibrary& sound)
{
    int channel = 0;
    // Relies on channels being numbered from 0 without gaps: with 0, 1 and 2 given out, the result
    // is 3.
    while (sound.FindChannel(channel))
        ++channel;
    return channel;
}

// Walks from the given channel to the first one not given out, so with a start of 3 and channels 0
// to 5 in use it looks at 3, 4 and 5. A channel without a sample is skipped but does not end the
// walk.
std::vector<ResourceId> PlayedSince(const FakeSoundLibrary& sound, int first)
{
    std::vector<ResourceId> played;
    for (int channel = first; const FakeSoundLibrary::Channel* found = sound.FindChannel(channel); ++channel)
        if (found->sample)
            played.push_back(IdOf(found->sample));
    return played;
}

bool Contains(const std::vector<ResourceId>& played, ResourceId sample)
{
    return std::find(played.begin(), played.end(), sample) != played.end();
}
} // namespace

// Each test starts in the town level with a hero and his first follower, the pet. Having two
// characters lets a test tell the owner of the item, who gets it back, from the actor, who waits
// on the popup.
class ItemServicesTest : public ClientTest
{
  protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        Client& game = MakeClient();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use hero and
        // pet without checking them for null.
        ASSERT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
        ASSERT_TRUE(game.hero && !game.hero->party.minions.empty());
        hero = game.hero;
        pet = hero->party.minions[0];
        Hush(*hero);
        // The tests look for these ids among the played samples, so an id of 0 has to fail here
        // and not turn up later as a puzzling mismatch.
        ASSERT_NE(game.errorSound, 0u);
        ASSERT_NE(game.questSound, 0u);
    }

    // What the popup still holds goes while the game it was made in is still there.
    void TearDown() override
    {
        ui.state.questionItem.reset();
        ClientTest::TearDown();
    }

    // An unknown name is reported with EXPECT and gives null, since the ASSERT macros cannot be
    // used in a function that returns a value.
    std::unique_ptr<Item> Make(const std::string& name) const
    {
        const ItemTemplate* source = client->itemTemplates->FindByName(name);
        EXPECT_NE(source, nullptr) << name;
        return source ? Item::CreateFromTemplate(client->services, *source) : nullptr;
    }

    // The item lies in the popup's slot, taken from the owner, and the actor waits on the popup.
    Item* Place(std::unique_ptr<Item> item, Character* owner, Character& actor)
    {
        // The popup owns the item from here on. The pointer handed back is for later comparison
        // and stays good only as long as the answer does not destroy the item.
        ui.state.questionPopupOpen = true;
        ui.state.questionItem = std::move(item);
        ui.state.questionItemOwner = owner;
        actor.SetState(AiStates::kObjectDialog);
        return ui.state.questionItem.get();
    }

    // Runs the answer exactly once. It does not open the popup or fill it; that has to be done
    // before, by Place() or by hand.
    void Answer(int32_t id, Character& actor)
    {
        ui.state.questionAnswer = id;
        // Taken just before the call, so that Played() covers the sounds of this answer alone. The
        // next Answer() moves the mark, so sounds have to be checked before it.
        mark = NextChannel(sample->sound);
        client->AnswerQuestionPopup(device, actor);
    }

    std::vector<ResourceId> Played() const { return PlayedSince(sample->sound, mark); }

    // A closed popup holds no item, no owner and no answer, which is written as -1. The pet has to
    // be idle as well as the actor, even when the hero was the one answering.
    void ExpectClosed(const Character& actor)
    {
        EXPECT_FALSE(ui.state.questionPopupOpen);
        EXPECT_EQ(ui.state.questionAnswer, -1);
        EXPECT_EQ(ui.state.questionItem, nullptr);
        EXPECT_EQ(ui.state.questionItemOwner, nullptr);
        EXPECT_EQ(actor.ai.aiState, AiStates::kIdle);
        EXPECT_EQ(pet->ai.aiState, AiStates::kIdle);
        EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "CloseAllWindows"), ui.calls.end());
    }

    Player* hero = nullptr;
    Character* pet = nullptr;
    int mark = 0;
};

// The pet is both owner and actor here, which shows that the popup also serves a character other
// than the hero. Declining brings up no notice.
TEST_F(ItemServicesTest, DecliningGivesTheItemBackToWhoeverPlacedIt)
{
    Item* ring = Place(Make("Copper Ring"), pet, *pet);
    Answer(37, *pet);
    EXPECT_TRUE(Holds(*pet, ring));
    ExpectClosed(*pet);
    EXPECT_TRUE(ui.infos.empty());
}

TEST_F(ItemServicesTest, BreakingOrExtractingWithoutGemsComplainsAndGivesTheItemBack)
{
    for (const int32_t answer : {35, 36})
    {
        SCOPED_TRACE(answer);
        ui.infos.clear();
        // The pet owns the ring while the hero answers, so the checks below prove that the item
        // goes to its owner and not to whoever pressed the button.
        Item* ring = Place(Make("Copper Ring"), pet, *hero);
        Answer(answer, *hero);
        ASSERT_EQ(ui.infos.size(), 1u);
        EXPECT_EQ(ui.infos[0].text, "There are no \bgems\b in this item!");
        EXPECT_EQ(ui.infos[0].acceptCaption, "OK");
        EXPECT_TRUE(Contains(Played(), client->errorSound));
        EXPECT_TRUE(Holds(*pet, ring));
        ExpectClosed(*hero);
    }
}

TEST_F(ItemServicesTest, BreakingDestroysTheGemsAndTakesTheirPowersOffTheItem)
{
    std::unique_ptr<Item> sword = Make("Short Sword");
    const ItemTemplate* garnet = client->itemTemplates->FindByName("Rough Garnet");
    ASSERT_NE(garnet, nullptr);
    sword->sockets = 2;
    sword->AddTemplateContent(*garnet);
    sword->AddTemplateContent(*garnet);
    sword->ApplyGems();
    // Two garnets give 4 strength together, 2 each. This proves that the powers were on the sword
    // before the breaking, without which the 0 at the end would say nothing.
    ASSERT_EQ(sword->SumEffectValues(Activations::kPassive, EffectTypes::kStrength), 4.0f);

    Item* placed = Place(std::move(sword), hero, *hero);
    Answer(35, *hero);
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].text, "All \bgems\b have been removed!");
    EXPECT_TRUE(Contains(Played(), client->questSound));
    EXPECT_TRUE(Holds(*hero, placed));
    EXPECT_TRUE(placed->contents.empty());
    // Only the gems go: the sockets stay and are free to be filled again.
    EXPECT_EQ(placed->sockets, 2);
    EXPECT_EQ(placed->SumEffectValues(Activations::kPassive, EffectTypes::kStrength), 0.0f);
    ExpectClosed(*hero);
}

TEST_F(ItemServicesTest, ExtractingDestroysTheItemAndReturnsItsGemsInOrder)
{
    std::unique_ptr<Item> sword = Make("Short Sword");
    const ItemTemplate* garnet = client->itemTemplates->FindByName("Rough Garnet");
    ASSERT_NE(garnet, nullptr);
    std::vector<Item*> gems;
    for (const char* name : {"First Garnet", "Second Garnet", "Third Garnet"})
    {
        // The three gems come from one template and differ only by the names given here, which is
        // what makes their order visible in the notice.
        gems.push_back(sword->AddTemplateContent(*garnet));
        gems.back()->name = name;
    }
    Place(std::move(sword), hero, *hero);
    Answer(36, *hero);

    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].text, "Your \bShort Sword\b was destroyed, returning the following gems to you:"
                                "\n\bFirst Garnet\b\n\bSecond Garnet\b\n\bThird Garnet\b");
    EXPECT_TRUE(Contains(Played(), client->questSound));
    // The gems are the same objects that sat in the sword, moved into the inventory and not made
    // anew.
    for (const Item* gem : gems)
        EXPECT_TRUE(Holds(*hero, gem));
    // The sword is looked for by name because no pointer to it was kept; it is expected to be
    // gone.
    for (const auto& entry : hero->inventory->Entries())
        EXPECT_NE(entry->item->name, "Short Sword");
    ExpectClosed(*hero);
}

// Level 6 at difficulty 0 and level 1 at difficulty 1 both give 4, the lowest power. At level 10
// the step from difficulty 1 to 3 lifts the power from 10 to 23.
TEST(EnchantingPower, GrowsWithTheHeroAndTheDifficultyFromAFloorOfFour)
{
    EXPECT_EQ(EnchantingPower(6, 0), 4);
    EXPECT_EQ(EnchantingPower(10, 3), 23);
    EXPECT_EQ(EnchantingPower(10, 1), 10);
    EXPECT_EQ(EnchantingPower(1, 1), 4);
}

TEST_F(ItemServicesTest, WithTooLittleGoldThePopupStaysOpenWithItsItem)
{
    // The price of a Copper Ring is 10000, which the next test checks, so the hero has to start
    // with less for the refusal to happen.
    ASSERT_LT(hero->inventory->GetGold(), 10000u);
    const uint32_t gold = hero->inventory->GetGold();
    Item* ring = Place(Make("Copper Ring"), hero, *hero);
    Answer(kEnchantAnswer, *hero);
    EXPECT_TRUE(Said(*hero, 46));
    EXPECT_EQ(hero->inventory->GetGold(), gold);
    EXPECT_TRUE(ui.state.questionPopupOpen);
    // The answer is used up although the popup stays open, so the refusal is not repeated on a
    // later call and the player can choose again.
    EXPECT_EQ(ui.state.questionAnswer, -1);
    EXPECT_EQ(ui.state.questionItem.get(), ring);
    EXPECT_EQ(hero->ai.aiState, AiStates::kObjectDialog);
    EXPECT_FALSE(client->level->prompts.messagePending);
}

TEST_F(ItemServicesTest, EnchantPressedOnAnEmptyPopupStartsOnceAnItemLiesInIt)
{
    hero->inventory->AddGold(20000);
    const uint32_t gold = hero->inventory->GetGold();
    ui.state.questionPopupOpen = true;
    hero->SetState(AiStates::kObjectDialog);
    Answer(kEnchantAnswer, *hero);
    // Unlike the refusal for lack of gold, this answer stays pending: nothing is charged and the
    // popup goes on waiting for an item.
    EXPECT_EQ(ui.state.questionAnswer, kEnchantAnswer);
    EXPECT_TRUE(ui.state.questionPopupOpen);
    EXPECT_EQ(hero->inventory->GetGold(), gold);

    std::unique_ptr<Item> ring = Make("Copper Ring");
    const uint32_t cost = ring->GetEnchantCost();
    EXPECT_EQ(cost, 10000u);
    ui.state.questionItem = std::move(ring);
    ui.state.questionItemOwner = hero;
    // Called directly and not through Answer(), which would set the answer again and hide whether
    // the earlier one was really kept.
    client->AnswerQuestionPopup(device, *hero);
    EXPECT_EQ(hero->inventory->GetGold(), gold - cost);
    ASSERT_TRUE(client->level->prompts.messagePending);
    // A search that may match only at position 0 is a test for the beginning of the text. The
    // draws are not scripted here, so the ending can vary.
    EXPECT_EQ(client->level->prompts.messageText.rfind(
                  "The \bEnchanter\b waves his hands over the \bCopper Ring", 0),
              0u);
    ExpectClosed(*hero);
}

// The first draw decides between new sockets and the next outcome only while a socket is free.
TEST_F(ItemServicesTest, TheEnchanterAddsSocketsOnlyWhileOneIsFree)
{
    // Enough for both passes, which each cost gold.
    hero->inventory->AddGold(100000);
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full);
        std::unique_ptr<Item> sword = Make("Short Sword");
        ASSERT_GT(sword->iconHeight, 0);
        // A sword has room for as many sockets as its icon is high, so the full case leaves none
        // free.
        sword->sockets = full ? sword->iconHeight : 0;
        Item* placed = Place(std::move(sword), hero, *hero);
        // Without this, event 37 from the first pass could still be found in the second.
        Hush(*hero);
        // Set up only after the sword is made and placed, so that the scripted zeros are kept for
        // the enchanter. With a free socket the first 0 chooses the sockets; with none left it
        // chooses the extra enchantment.
        ScopedRandScript draws{0, 0};
        Answer(kEnchantAnswer, *hero);
        // Has to hold before the item is read through the pointer, which would dangle if the item
        // had been destroyed.
        ASSERT_TRUE(Holds(*hero, placed));
        const std::string ending =
            full ? "\b - and your item receives extra enchantment!" : "\b - and new \bSockets\b are added!";
        EXPECT_EQ(client->level->prompts.messageText,
                  "The \bEnchanter\b waves his hands over the \bShort Sword" + ending);
        if (full)
        {
            EXPECT_EQ(placed->sockets, placed->iconHeight);
            EXPECT_GT(placed->GetEffectCount(Activations::kPassive), 0);
            EXPECT_TRUE(placed->identified);
        }
        else
        {
            EXPECT_GT(placed->sockets, 0);
        }
        // The narrator's event 37 belongs to a good result: it is expected when the item has no
        // negative effect and must be missing when it has one.
        EXPECT_EQ(Said(*hero, 37), !placed->HasNegativeEffect());
        EXPECT_TRUE(Contains(Played(), client->anvilSound));
        EXPECT_TRUE(Contains(Played(), client->goldSound));
        ExpectClosed(*hero);
    }
}

// The magic is rolled at the enchanting power: the same draws give a twin the same magic at that level.
TEST_F(ItemServicesTest, TheExtraEnchantmentIsRolledAtTheEnchantingPower)
{
    hero->inventory->AddGold(100000);
    // The level and difficulty pairs are two of those checked for EnchantingPower() above, so the
    // powers 4 and 23 are known to be right.
    const struct
    {
        int32_t difficulty;
        int32_t heroLevel;
        int32_t power;
    } cases[] = {{0, 6, 4}, {3, 10, 23}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.power);
        client->difficulty = c.difficulty;
        hero->stats.level = c.heroLevel;
        // A seed whose first roll at that power shows magic, so one roll is all the enchanter makes.
        std::unique_ptr<Item> twin;
        uint32_t seed = 1;
        for (;; ++seed)
        {
            // A fresh ring for each seed, so that an unsuccessful roll leaves nothing behind on
            // the twin that is compared in the end.
            twin = Make("Copper Ring");
            GameSrand(seed);
            twin->AddRandomMagic(c.power, true, -1);
            if (twin->GetEffectCount(Activations::kPassive) > 0)
                break;
        }

        std::unique_ptr<Item> ring = Make("Copper Ring");
        // With every socket taken, the scripted 0 below leads to the extra enchantment and not to
        // new sockets.
        ring->sockets = ring->iconHeight;
        Item* placed = Place(std::move(ring), hero, *hero);
        // Seeded after the ring has been made, as any draw in between would shift the sequence.
        // The scripted 0 then serves the choice of outcome, and the magic roll starts at the same
        // point of the seeded sequence as the twin's did.
        GameSrand(seed);
        ScopedRandScript choice{0};
        Answer(kEnchantAnswer, *hero);

        // Fatal, because the loop below reads both items by the same index.
        ASSERT_EQ(placed->GetEffectCount(Activations::kPassive), twin->GetEffectCount(Activations::kPassive));
        for (int32_t i = 0; i < twin->GetEffectCount(Activations::kPassive); ++i)
        {
            const ItemEffect& got = *placed->GetEffect(Activations::kPassive, i);
            const ItemEffect& want = *twin->GetEffect(Activations::kPassive, i);
            EXPECT_EQ(got.type, want.type);
            EXPECT_EQ(got.value, want.value);
            EXPECT_EQ(got.valueWeight, want.valueWeight);
        }
        EXPECT_TRUE(placed->identified);
        hero->inventory->RemoveItemByPointer(placed);
    }
}

// Draws of 60 make every magic roll of a ring at power 4 come to nothing: the enchanter gives up after a
// hundred rolls, keeps the gold and says that nothing happened.
TEST_F(ItemServicesTest, AnItemThatTakesNoAffixEndsTheEnchanting)
{
    hero->inventory->AddGold(20000);
    const uint32_t gold = hero->inventory->GetGold();
    constexpr int kScripted = 5000;
    std::unique_ptr<Item> probe = Make("Copper Ring");
    // Starts from an empty script, so that what is left after the roll gives the exact number of
    // draws used.
    ClearGameRandScript();
    for (int i = 0; i < kScripted; ++i)
        ScriptGameRand({60});
    probe->AddRandomMagic(4, true, -1);
    // The cost of one fruitless roll in draws is measured, not assumed. If it were 3, the
    // enchanter would have to use 1 + 100 * 3 = 301 draws. The script of 5001 covers the hundred
    // rolls as long as one roll takes no more than 50.
    const int perRoll = kScripted - GameRandScriptLeft();
    ASSERT_EQ(probe->GetEffectCount(Activations::kPassive), 0);
    // Magic can also show as a kind of damage, so a missing passive effect alone would not prove
    // that the roll came to nothing.
    ASSERT_TRUE(probe->damageKinds.empty());

    std::unique_ptr<Item> ring = Make("Copper Ring");
    ring->sockets = ring->iconHeight;
    Item* placed = Place(std::move(ring), hero, *hero);
    // The first draw chooses the extra enchantment.
    ClearGameRandScript();
    ScriptGameRand({0});
    for (int i = 0; i < kScripted; ++i)
        ScriptGameRand({60});
    Answer(kEnchantAnswer, *hero);
    const int used = kScripted + 1 - GameRandScriptLeft();
    // The script outlives the objects of this test, so leftover draws would otherwise be served to
    // whatever asks next.
    ClearGameRandScript();

    EXPECT_EQ(used, 1 + 100 * perRoll);
    EXPECT_EQ(hero->inventory->GetGold(), gold - 10000u);
    EXPECT_EQ(placed->GetEffectCount(Activations::kPassive), 0);
    EXPECT_EQ(client->level->prompts.messageText,
              "The \bEnchanter\b waves his hands over the \bCopper Ring\b but ... nothing happens!");
    EXPECT_FALSE(Said(*hero, 37));
    EXPECT_TRUE(Holds(*hero, placed));
    ExpectClosed(*hero);
}

// The anvil's accept and the retirement wait for an item; only the anvil complains.
TEST_F(ItemServicesTest, TheAnvilAndTheRetirementWaitForAnItem)
{
    for (const int32_t answer : {33, 39})
    {
        SCOPED_TRACE(answer);
        ui.state.questionPopupOpen = true;
        hero->SetState(AiStates::kObjectDialog);
        Answer(answer, *hero);
        // The retirement, answer 39, waits in silence.
        EXPECT_EQ(Contains(Played(), client->errorSound), answer == 33);
        EXPECT_TRUE(ui.state.questionPopupOpen);
        // Both answers are dropped, unlike the enchanter's, which stays pending until an item lies
        // in the popup.
        EXPECT_EQ(ui.state.questionAnswer, -1);
        EXPECT_EQ(hero->ai.aiState, AiStates::kObjectDialog);
        EXPECT_EQ(client->heirloom, nullptr);
        EXPECT_EQ(hero->identity.generation, 0);
    }
}

// Without an object to work on the anvil's answer only ends the wait, and the item comes back.
TEST_F(ItemServicesTest, TheAnvilGivesBackTheItemItLeaves)
{
    for (const int32_t answer : {33, 34})
    {
        SCOPED_TRACE(answer);
        Item* ring = Place(Make("Copper Ring"), hero, *hero);
        // Set to wandering so that the idle pet in ExpectClosed() is the work of the answer and
        // not where the pet already was.
        pet->SetState(AiStates::kWander);
        Answer(answer, *hero);
        EXPECT_TRUE(Holds(*hero, ring));
        ExpectClosed(*hero);
    }
}

TEST_F(ItemServicesTest, TheHeirloomGrowsByAQuarterAndWeaponsAndArmourGainAGrade)
{
    // The ring is neither weapon nor armour and stays at 2, the jerkin goes up by one, and the
    // sword at 3 shows that a weapon already there gains nothing more.
    const struct
    {
        const char* name;
        int32_t grade;
        int32_t expectedGrade;
    } cases[] = {
        {"Copper Ring", 2, 2}, {"Short Sword", 3, 3}, {"Padded Jerkin", 1, 2}, {"Padded Jerkin", 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.grade));
        std::unique_ptr<Item> item = Make(c.name);
        item->grade = c.grade;
        item->usesLeft = 4;
        // Values grow by a quarter and round upwards: 5 becomes 6.25 and then 7, 4 becomes 5
        // exactly, and -5 becomes -6.25 and then -6, which is upwards for a negative value.
        for (const float v : {5.0f, 4.0f, -5.0f})
            item->effects[Activations::kPassive].push_back(std::make_unique<ItemEffect>(
                EffectTypes::kStrength, v > 0.0f, Activations::kPassive, kDurationAlways, v, 1.0f));
        item->effects[Activations::kUsage].push_back(std::make_unique<ItemEffect>(
            EffectTypes::kHp, true, Activations::kUsage, kDurationAlways, 8.0f, 1.0f));
        item->damageKinds = {DamageTypes::kFire};
        // Goes with the damage kind at the same index. 10 grows to 12.5 and ends as 13.
        item->damageKindValues = {10};
        Place(std::move(item), hero, *hero);
        Answer(39, *hero);

        ASSERT_TRUE(client->heirloom);
        const ItemRecord& heirloom = *client->heirloom;
        // The record belongs to no place in a pack and is not worn, whatever the item was before.
        EXPECT_EQ(heirloom.slot, -1);
        EXPECT_EQ(heirloom.equipped, 0);
        ASSERT_EQ(heirloom.effects[Activations::kPassive].size(), 3u);
        EXPECT_EQ(heirloom.effects[Activations::kPassive][0]->value, 7.0f);
        EXPECT_EQ(heirloom.effects[Activations::kPassive][1]->value, 5.0f);
        EXPECT_EQ(heirloom.effects[Activations::kPassive][2]->value, -6.0f);
        ASSERT_EQ(heirloom.effects[Activations::kUsage].size(), 1u);
        EXPECT_EQ(heirloom.effects[Activations::kUsage][0]->value, 10.0f);
        EXPECT_EQ(heirloom.damageKindValues, std::vector<int32_t>{13});
        EXPECT_EQ(heirloom.usesLeft, 5);
        EXPECT_EQ(heirloom.grade, c.expectedGrade);
        // A retirement leaves the generation at -1, so it is put back for the next case.
        hero->identity.generation = 0;
    }
}

TEST_F(ItemServicesTest, AnHeirloomWithoutLimitOfUsesKeepsItAndOtherGoodsStayAsTheyAre)
{
    std::unique_ptr<Item> sword = Make("Short Sword");
    ASSERT_EQ(sword->usesLeft, kUnlimitedUses);
    Place(std::move(sword), hero, *hero);
    Answer(39, *hero);
    ASSERT_TRUE(client->heirloom);
    EXPECT_EQ(client->heirloom->usesLeft, kUnlimitedUses);
    EXPECT_EQ(client->heirloom->grade, 1);

    hero->identity.generation = 0;
    std::unique_ptr<Item> potion = Make("Health Potion");
    // Read before Place() takes the potion away, for the comparison with the heirloom afterwards.
    const int32_t uses = potion->usesLeft;
    ASSERT_GT(potion->GetEffectCount(Activations::kUsage), 0);
    const float value = potion->GetEffect(Activations::kUsage, 0)->value;
    Place(std::move(potion), hero, *hero);
    Answer(39, *hero);
    EXPECT_EQ(client->heirloom->usesLeft, uses);
    // A potion keeps its uses, its effect and its grade; the growth by a quarter does not reach
    // it.
    EXPECT_EQ(client->heirloom->effects[Activations::kUsage][0]->value, value);
    EXPECT_EQ(client->heirloom->grade, 0);
}

TEST_F(ItemServicesTest, RetiringSavesTheHeroWithoutTheHeirloomSumsUpAndLeavesTheGame)
{
    AppStateQueue queue;
    queue.Push(AppStateQueue::kStateGame, 0.0f);
    // A pushed state becomes current only with an update. The game state is therefore made current
    // first, so that nothing but the retirement's own request is pending later.
    queue.Update(0.0f);
    client->stateQueue = &queue;

    hero->identity.name = "Aldric";
    hero->identity.generation = 2;
    hero->stats.level = 12;
    hero->stats.fameRank = 5;
    // These four entries supply the gold, quests, monsters and bosses of the summary, in that
    // order. The numbers differ so that a mixed-up index shows in the text.
    hero->stats.statistics[2] = 12345;
    hero->stats.statistics[3] = 7;
    hero->stats.statistics[6] = 321;
    hero->stats.statistics[7] = 4;
    Item* ring = Place(Make("Copper Ring"), pet, *hero);
    pet->SetState(AiStates::kWander);
    Answer(39, *hero);

    // The hero's old generation is kept by the client, while the hero himself is marked as retired
    // with -1, in memory and in the save.
    EXPECT_EQ(client->retiredGeneration, 2);
    EXPECT_EQ(hero->identity.generation, -1);
    ASSERT_TRUE(client->heirloom);
    EXPECT_EQ(client->heirloom->name, "Copper Ring");
    // The heirloom is a record made from the ring; the ring itself goes back to the pet in memory
    // but is missing from the save read below.
    EXPECT_TRUE(Holds(*pet, ring));
    EXPECT_EQ(client->retirementSummary, "\bAldric\b retired at \bLevel 12\b\nwith a Renown of \bLocal Hero\b"
                                         "\n\bGold Gathered : \b12345\n\bQuests Completed : \b7"
                                         "\n\bMonsters Defeated : \b321\n\bBosses Defeated : \b4");
    EXPECT_FALSE(ui.state.questionPopupOpen);
    EXPECT_EQ(ui.state.questionAnswer, -1);
    EXPECT_EQ(hero->ai.aiState, AiStates::kIdle);
    EXPECT_EQ(pet->ai.aiState, AiStates::kIdle);

    queue.Update(0.0f);
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateLeaveGame);
    EXPECT_EQ(queue.currentParameter, 9);
    // Nothing else is waiting, so the request to leave was made just once.
    EXPECT_EQ(queue.PendingCount(), 0);

    SaveGameRecord saved;
    ASSERT_EQ(ReadSaveGameFile(folder->Path() + "SAVE/0.DSG", saved), SaveLoadResult::Loaded);
    EXPECT_EQ(saved.hero.generation, -1);
    ASSERT_FALSE(saved.followers.empty());
    for (const ItemRecord& carried : saved.followers[0]->items)
        EXPECT_NE(carried.name, "Copper Ring");
}

// A retirement whose save cannot be written is none: the hero keeps its generation and plays on, the chosen
// item comes back, no menu is asked for and the player is told.
TEST_F(ItemServicesTest, ARetirementThatCannotBeSavedIsNone)
{
    AppStateQueue queue;
    queue.Push(AppStateQueue::kStateGame, 0.0f);
    queue.Update(0.0f);
    client->stateQueue = &queue;
    hero->identity.generation = 2;
    const std::string path = folder->Path() + "SAVE/0.DSG";
    // A directory under the temporary name stands in the way of the file the save is first written
    // to, so writing fails while the earlier save stays untouched.
    std::filesystem::create_directories(path + ".tmp");
    Item* ring = Place(Make("Copper Ring"), pet, *hero);
    Answer(39, *hero);

    EXPECT_EQ(hero->identity.generation, 2);
    EXPECT_EQ(client->heirloom, nullptr);
    EXPECT_TRUE(Holds(*pet, ring));
    EXPECT_FALSE(ui.state.questionPopupOpen);
    EXPECT_TRUE(client->level->prompts.messagePending);
    EXPECT_EQ(client->level->prompts.messageText, Client::kNotSavedText);
    EXPECT_EQ(queue.PendingCount(), 0);
    SaveGameRecord saved;
    ASSERT_EQ(ReadSaveGameFile(path, saved), SaveLoadResult::Loaded);
    // The file still holds the generation from before the test set it to 2, which proves that the
    // failed attempt did not replace it.
    EXPECT_EQ(saved.hero.generation, 0);
}
