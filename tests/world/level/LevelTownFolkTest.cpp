// The sample town's people, placed from its scene's markers: merchants of their kinds, the quest giver with
// the quest it offers and the elder without one.
#include "characters/CharacterTables.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "data/TemplateManifest.h"
#include "platform/core/Random.h"
#include "tests/support/NullDevice.h"
#include "tests/support/SampleLevel.h"
#include "tests/support/TempFolder.h"
#include "tools/content/Modules.h"
#include "world/level/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{
// The content folder is costly to fill, so the suite shares one, while services, template sets and
// the device are made afresh for each test. Town builds the level the placing tests start from,
// and People indexes who was placed.
class TownFolkTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Level content alone does not cover what SetUp reads, so the module with the template
        // data is added to the list.
        std::vector<content::ContentModule> modules = LevelContentModules();
        modules.push_back(content::BuildTemplateContent);
        folder = NewContentFolder(modules);
        // The assertion ends only this set-up function; the folder is a raw static pointer which
        // TearDownTestSuite deletes.
        ASSERT_NE(folder, nullptr);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        // The services are made first because the sets below are then hooked into them. The
        // services hold plain pointers, and this fixture remains the owner of the sets.
        sample = std::make_unique<SampleLevelServices>(folder->Path(), device);
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        names = std::make_unique<NameGenerator>("NAMES");
        texts = std::make_unique<QuestTextTable>("QUESTS\\quests.dat");
        sample->services.itemTemplates = items.get();
        sample->services.monsterTemplates = monsters.get();
        sample->services.names = names.get();
        sample->services.questTexts = texts.get();
    }
    void TearDown() override
    {
        // The services were built on the device, so they go before its release. The template sets
        // are still alive at this point, as members are destroyed only after TearDown, and the
        // tests' levels are already gone because they are locals.
        sample.reset();
        device->Release();
    }

    // Generates the first template of the manifest at depth 0 and builds its tables for a hero of
    // level 2, ready for placing people. The seed is set last, so the draws made while placing
    // start from the same state however many numbers the generation used.
    std::unique_ptr<Level> Town()
    {
        const TemplateManifest manifest(folder->Path() + "TEMPLATES/manifest.dat");
        auto level = sample->Generate(manifest.Entries()[0], 11, 0);
        level->BuildSpawnTables(2);
        GameSrand(21);
        return level;
    }

    // Keyed by name, so people who share a name collapse into the last one in the list. The
    // pointers belong to the level and are valid only while it lives.
    static std::map<std::string, Character*> People(const Level& level)
    {
        std::map<std::string, Character*> people;
        for (auto* node = level.contents.characters.Head(); node; node = node->next)
            people[node->element->identity.name] = node->element;
        return people;
    }

    static TempFolder* folder;
    NullDevice* device = NullDevice::CreateStandalone();
    std::unique_ptr<SampleLevelServices> sample;
    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<MonsterTemplateSet> monsters;
    std::unique_ptr<NameGenerator> names;
    std::unique_ptr<QuestTextTable> texts;
};
TempFolder* TownFolkTest::folder = nullptr;

TEST_F(TownFolkTest, TheSampleTownGetsItsMerchantsQuestGiverAndElder)
{
    auto level = Town();
    Character hero(sample->services);
    hero.stats.level = 2;
    level->PlaceTownNPCs(&hero);
    const auto people = People(*level);
    using namespace MerchantKinds;
    const std::map<std::string, int32_t> merchants = {
        {"Smith Harl", kWeaponsArmor}, {"Getts the Traveler", kGoods},  {"Pikko the Fisherman", kFish},
        {"Mother Ansa", kHealer},      {"Wenna the Singer", kMinstrel}, {"Orlo the Enchanter", kEnchanter},
        {"Dice Marrick", kGambler},    {"Keeper Jod", kStash}};
    // Eight merchants plus the quest giver and the elder make ten; anybody unexpected under
    // another name breaks the count.
    EXPECT_EQ(people.size(), merchants.size() + 2);
    for (const auto& [name, kind] : merchants)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(people.contains(name));
        const Character& merchant = *people.at(name);
        EXPECT_TRUE(merchant.IsMerchant());
        EXPECT_EQ(merchant.party.merchantKind, kind);
        // The stash keeper counts as a merchant too, but is the one kind flagged as stash and the
        // one whose inventory starts empty. The other seven must have goods.
        EXPECT_EQ(merchant.party.isStash, kind == kStash);
        EXPECT_FALSE(merchant.party.isQuestGiver);
        EXPECT_EQ(merchant.inventory->Entries().empty(), kind == kStash);
        // Turned as its marker, and drawn where it stands: its orientation moves it nowhere.
        const Matrix& turn = merchant.placement.world;
        EXPECT_EQ(turn.m[3][0], 0.0f);
        EXPECT_EQ(turn.m[3][1], 0.0f);
        EXPECT_EQ(turn.m[3][2], 0.0f);
    }
    ASSERT_TRUE(people.contains("Ilsa the Widow"));
    ASSERT_TRUE(people.contains("Bremen"));
    const Character& giver = *people.at("Ilsa the Widow");
    EXPECT_TRUE(giver.party.isQuestGiver);
    ASSERT_EQ(giver.journey.quests.size(), 1u);
    EXPECT_EQ(giver.journey.quests[0]->giverName, "Ilsa the Widow");
    // A hero who has not been below yet gets a quest of the first depths.
    EXPECT_LE(giver.journey.quests[0]->depth, 3u);
    // The elder is flagged as a quest giver like Ilsa, but has nothing to offer at this stage.
    EXPECT_TRUE(people.at("Bremen")->party.isQuestGiver);
    EXPECT_TRUE(people.at("Bremen")->journey.quests.empty());
}

TEST_F(TownFolkTest, AStashAlreadyThereAndAQuestTheHeroCarriesAreNotMadeAgain)
{
    auto level = Town();
    // Placing without a hero is allowed, and this first round creates the stash and the giver with
    // her offer that the second round has to take into account.
    level->PlaceTownNPCs(nullptr);
    Character hero(sample->services);
    Quest carried;
    // The capitals differ from the marker's "Ilsa the Widow" on purpose: a carried quest is
    // matched to its giver without regard to case.
    carried.giverName = "ILSA THE WIDOW";
    hero.AddQuest(carried);
    level->PlaceTownNPCs(&hero);
    int stashes = 0, offers = 0, givers = 0;
    // The list is walked directly because People would merge the two characters named Ilsa. Offers
    // are summed over both of them, so 1 means that the second Ilsa was placed but came without a
    // quest.
    for (auto* node = level->contents.characters.Head(); node; node = node->next)
    {
        const Character& c = *node->element;
        stashes += c.party.isStash ? 1 : 0;
        if (c.identity.name == "Ilsa the Widow")
        {
            ++givers;
            offers += static_cast<int>(c.journey.quests.size());
        }
    }
    EXPECT_EQ(stashes, 1);
    EXPECT_EQ(givers, 2);
    EXPECT_EQ(offers, 1) << "only the giver of the first placing offers a quest";
}

TEST_F(TownFolkTest, ADungeonLevelGetsNoTownFolk)
{
    const TemplateManifest manifest(folder->Path() + "TEMPLATES/manifest.dat");
    // Same template and seed as Town, but at depth 1, so the depth alone keeps the people away.
    auto level = sample->Generate(manifest.Entries()[0], 11, 1);
    level->PlaceTownNPCs(nullptr);
    EXPECT_TRUE(level->contents.characters.IsEmpty());
}
} // namespace
