/*
 * Pins down how quests are generated: their depth, creatures, counts, rewards and the four texts
 * the player reads. Some tests run on the sample content, others on tiny files written by
 * LoadFixture, where a single creature or text leaves little to chance. Both ways end in Use,
 * which loads the files and hooks the sets into the services. Tests then call Quest::Generate with
 * a fixed kind and items, or CreateQuestForGiver on a town level, which picks these itself. The
 * order of random draws matters throughout: seeds and scripted draws are set just before the call
 * they are meant for.
 */
#include "characters/Quest.h"

#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/ItemRecord.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "data/QuestTextTable.h"
#include "platform/core/Random.h"
#include "tests/support/RandScript.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "tools/formats/BlockTextWriter.h"
#include "world/level/Level.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using formats::BlockTextWriter;

namespace
{
// Generate takes the kind as a plain integer, and the same values serve as scripted random draws
// and as positions in the lists of texts.
constexpr int32_t kKillMonster = static_cast<int32_t>(QuestKind::KillMonster);
constexpr int32_t kKillMonsters = static_cast<int32_t>(QuestKind::KillMonsters);
constexpr int32_t kFindItem = static_cast<int32_t>(QuestKind::FindItem);
constexpr int32_t kKillArmy = static_cast<int32_t>(QuestKind::KillArmy);
constexpr int32_t kMasterQuest = static_cast<int32_t>(QuestKind::MasterQuest);
// The hint that is appended to an offer when the quest lies no deeper than 3. In quest texts '\b'
// is the character that switches highlighting on and off, so highlighted words stand between a
// pair of them.
const std::string kHint = "\n\nYou can find the \bDungeon Entrance\b on the \beast\b side of town...";

// The fields that decide whether a creature may be a target or a minion, and what it adds to the
// reward. The master quest looks at baseLevel as well.
struct MonsterSpec
{
    const char* name;
    const char* alignment;
    int minimum, maximum;
    float walkingSpeed;
    int experience, baseLevel;
};

struct ItemSpec
{
    const char* name;
    const char* type;
    bool artifact;
};

// The length is compared first; without that, the subtraction would wrap around for a text shorter
// than the ending.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The quest as one line: highlights as '^', line breaks as '~'.
std::string Describe(const Quest& q)
{
    std::string s = std::to_string(q.depth) + " " + std::to_string(q.kind) + " [" + q.targetName + "] [" +
                    q.targetTemplate + "] [" + q.secondTargetName + "] " + std::to_string(q.required[0]) +
                    " " + std::to_string(q.required[1]) + " " + std::to_string(q.required[2]) + " " +
                    std::to_string(q.rewardGold) + "g " + std::to_string(q.rewardExperience) + "x " +
                    std::to_string(q.rewardFame) + "f | " + q.offerText + " | " + q.objectiveText + " | " +
                    q.rewardText + " | " + q.reminderText;
    // Highlight characters and line breaks become visible and fit on one line, which keeps the
    // expected strings readable. Item and monster names must therefore not contain '^' or '~'
    // themselves.
    for (char& c : s)
        c = c == '\b' ? '^' : c == '\n' ? '~' : c;
    return s;
}

// Offers the tests two worlds, the sample content and a hand-written fixture. Either may be loaded
// several times within one test; the latest load is the one the services see.
class QuestGeneratorTest : public LevelTest
{
  protected:
    void LoadSample()
    {
        content::ContentTree tree(world.folder.Path());
        content::BuildTemplateContent(tree);
        content::BuildTextContent(tree);
        ASSERT_TRUE(tree.Ok());
        Use();
    }

    // One text per kind, so picking one draws nothing; every creature carries its walking speed, experience
    // and base level; the items are gear of the quest reward depths.
    void LoadFixture(const std::vector<MonsterSpec>& monsterSpecs, const std::vector<std::string>& texts,
                     const std::vector<ItemSpec>& itemSpecs = {})
    {
        BlockTextWriter monsterFile;
        for (const MonsterSpec& s : monsterSpecs)
            monsterFile.Open("MONSTER")
                .Line("NAME", s.name)
                .Line("ALIGNMENT", s.alignment)
                .Line("MINIMUM_DEPTH", s.minimum)
                .Line("MAXIMUM_DEPTH", s.maximum)
                .Line("WALKING_SPEED", s.walkingSpeed)
                .Line("EXPERIENCE", s.experience)
                .Line("BASE_LEVEL", s.baseLevel)
                .Close();
        ASSERT_TRUE(monsterFile.Save(world.folder.Path() + "MONSTERS/monsters.dat"));
        BlockTextWriter textFile;
        // The position in the list is the number of the quest kind, so {"", "", "", "", text} sets
        // the text of kind 4 alone. An empty entry writes no line, and the list must not be longer
        // than kKindKeywords.
        for (size_t kind = 0; kind < texts.size(); ++kind)
            if (!texts[kind].empty())
                textFile.Line(kKindKeywords[kind], texts[kind]);
        ASSERT_TRUE(textFile.Save(world.folder.Path() + "QUESTS/quests.dat"));
        BlockTextWriter itemFile;
        for (const ItemSpec& s : itemSpecs)
        {
            // Each item reaches down to depth 50, far enough to qualify as a reward for the low
            // hero levels used here. Its type then decides whether it counts as gear.
            itemFile.Open("ITEM").Line("NAME", s.name).Line("TYPE", s.type).Line("MAXIMUM_DEPTH", 50);
            if (s.artifact)
                itemFile.Line("ARTIFACT", 1);
            itemFile.Close();
        }
        ASSERT_TRUE(itemFile.Save(world.folder.Path() + "ITEMS/items.dat"));
        // Very few name parts keep generated names short, and they must exist before Use
        // constructs the name generator.
        world.folder.Write("NAMES/prefix.dat", "Gor\nUl\n");
        world.folder.Write("NAMES/suffix.dat", "ak\n");
        world.folder.Write("NAMES/prefix2.dat", "Grim\n");
        world.folder.Write("NAMES/suffix2.dat", "fang\n");
        Use();
    }

    // Call this only after the files are written. Loading again destroys the previous sets, so the
    // service pointers have to be set anew each time.
    void Use()
    {
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        names = std::make_unique<NameGenerator>("NAMES");
        texts = std::make_unique<QuestTextTable>("QUESTS\\quests.dat");
        world.services.itemTemplates = items.get();
        world.services.monsterTemplates = monsters.get();
        world.services.names = names.get();
        world.services.questTexts = texts.get();
    }

    std::unique_ptr<Item> Make(const char* name)
    {
        const ItemTemplate* t = items->FindByName(name);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
        // form. An unknown name is reported and then yields null.
        EXPECT_NE(t, nullptr) << name;
        return t ? Item::CreateFromTemplate(world.services, *t) : nullptr;
    }

    // The town of a hero of level 1, its quest rewards drawn for that level.
    std::unique_ptr<Level> Town()
    {
        auto level = LevelTest::Town(40.0f);
        level->BuildSpawnTables(1);
        return level;
    }

    // Listed in the order of the QuestKind values, since the numeric kind is used as the index:
    // FINDITEM is 3, KILLARMY 4 and MASTERQUEST 6. A new kind needs its keyword at the matching
    // place.
    static constexpr const char* kKindKeywords[] = {"KILLMONSTER", "KILLMONSTERS", "MONSTERITEM", "FINDITEM",
                                                    "KILLARMY",    "ARMYITEM",     "MASTERQUEST"};
    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<MonsterTemplateSet> monsters;
    std::unique_ptr<NameGenerator> names;
    std::unique_ptr<QuestTextTable> texts;
};

TEST_F(QuestGeneratorTest, OneSeededQuestOfEveryKindFromTheSampleTexts)
{
    LoadSample();
    struct Case
    {
        // The level is the hero's; the quest's depth is that plus a draw of 0 to 2, so level 6 may
        // give depth 8 and level 45 depth 46.
        int32_t kind, level;
        bool questItem, rewardItem;
        // The line Describe must return, starting with depth and kind. The three numbers after the
        // names are the required counts of targets, minions and quest items: "1 3 1" for kind 5
        // means Xan'ric, three Cave Spiders and one Copper Ring. A change in the order or number
        // of random draws shows up here first.
        const char* golden;
    };
    // The sample monsters set no BASE_LEVEL: the master quest falls back to the first evil creature.
    const Case cases[] = {
        {0, 4, false, true,
         "4 0 [Corzor the Grim] [Bone Archer] [Restless Bones] 1 0 0 2127g 1137x 393f | A ^Corzor the Grim^ "
         "has made its lair on the ^4th^ level. It took my brother. Put an end to it. I'll give you this "
         "^Short Sword^ as reward! | Destroy ^Corzor the Grim^ the ^Bone Archer^ on ^level 4^. Your reward "
         "is a ^Short Sword^. | You have my thanks for defeating ^Corzor the Grim!^ - here is your "
         "reward!~~You receive~^1137 Experience^~^393 Fame^~^2127 Gold^~~^Short Sword Received^ | Please "
         "return when you have defeated ^Corzor the Grim^."},
        {1, 6, false, false,
         "8 1 [Plague Rat] [Plague Rat] [Plague Rat] 10 0 0 4010g 957x 569f | ^Plague Rats^ have crawled up "
         "into the ^8th^ level. Kill ^10^ of them before they reach the town. | Destroy ^10 Plague Rats^ on "
         "^level 8^. | Thank you for clearing out that infestation for me! Here is your reward!~~You "
         "receive~^957 Experience^~^569 Fame^~^4010 Gold^ | Please return when all of the ^Plague Rats^ have "
         "been killed."},
        {2, 2, true, true,
         "3 2 [Stormshade] [Cellar Rat] [Cellar Rat] 1 0 1 2142g 1228x 183f | ^Stormshade^ stole the ^Copper "
         "Ring^ from our shrine and fled to the ^3rd^ level. Slay it and bring the relic home. I'll give you "
         "this ^Short Sword^ as reward!~~You can find the ^Dungeon Entrance^ on the ^east^ side of town... | "
         "Destroy ^Stormshade^ the ^Cellar Rat^ on ^level 3^ and retrieve ^Copper Ring^. Your reward is a "
         "^Short Sword^. | Ah! You've found the ^Copper Ring!^ And here is your reward. My thanks to "
         "you!~~You receive~^1228 Experience^~^183 Fame^~^2142 Gold^~~^Short Sword Received^ | Please return "
         "when you have found the ^Copper Ring^."},
        {3, 8, true, false,
         "10 3 [Gloomtooth the Devourer] [Grey Wolf] [Grey Wolf] 0 0 1 10883g 1700x 519f | I dropped the "
         "^Copper Ring^ while fleeing the ^10th^ level. Please find it for me. | Retrieve ^Copper Ring^ from "
         "^level 10^. | Thank goodness! You've found the ^Copper Ring^! And here is your reward. My thanks "
         "to you!~~You receive~^1700 Experience^~^519 Fame^~^10883 Gold^ | Please return when you have found "
         "the ^Copper Ring^."},
        {4, 10, false, true,
         "11 4 [Bonefang the Wicked] [Bone Archer] [Bone Archer] 1 4 0 12953g 3344x 732f | ^Bonefang the "
         "Wicked^ leads a band of ^4 Bone Archers^ on the ^11th^ level. Break them. I'll give you this "
         "^Short Sword^ as reward! | Destroy ^Bonefang the Wicked^ the ^Bone Archer^ and its ^Bone Archer^ "
         "minions on ^level 11^. Your reward is a ^Short Sword^. | You have my gratitude for dispatching "
         "^Bonefang the Wicked^ and its ^minions^! Here is your reward!~~You receive~^3344 Experience^~^732 "
         "Fame^~^12953 Gold^~~^Short Sword Received^ | Please return when you have defeated ^Bonefang the "
         "Wicked^ and its ^minions^."},
        {5, 12, true, false,
         "13 5 [Xan'ric] [Elite Goblin Cutter] [Cave Spider] 1 3 1 10748g 6445x 1124f | The ^Copper Ring^ is "
         "guarded by ^Xan'ric^ and ^3^ of its ^Cave Spiders^ on the ^13th^ level. | Destroy ^Xan'ric^ the "
         "^Elite Goblin Cutter^ and its ^Cave Spider^ minions on ^level 13^ and return the ^Copper Ring^. | "
         "Thank you for retrieving the ^Copper Ring^ from ^Xan'ric^ and its ^minions^! Here is your "
         "reward!~~You receive~^6445 Experience^~^1124 Fame^~^10748 Gold^ | Please return when you have "
         "defeated ^Xan'ric^ and its ^minions^ and found the ^Copper Ring^."},
        {6, 45, false, false,
         "46 6 [Sulmar] [Cellar Rat] [Cellar Rat] 1 5 0 107310g 16814x 8058f | Long ago the ^Ember Vault^ "
         "was sealed beneath this town.~Now ^Sulmar^ has broken the seal and waits on the ^46th^ "
         "level.~~Destroy it, and Grove will remember your name. | Destroy ^Sulmar^ the ^Cellar Rat^ and "
         "its ^Cellar Rat^ minions on ^level 46^. | At last! ^Sulmar^ has been destroyed! Your ^journey^ is "
         "complete!~~You receive~^16814 Experience^~^8058 Fame^~^107310 Gold^~~Come back and ^speak^ to me "
         "when you would like to ^retire!^ | ^Sulmar^ the ^Cellar Rat^ still awaits you on ^level 46^. "
         "Return when you have ^defeated^ it..."},

    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The items are made before the seed is set, so anything random in making them cannot
        // shift the draws of the quest.
        const auto wanted = c.questItem ? Make("Copper Ring") : nullptr;
        const auto reward = c.rewardItem ? Make("Short Sword") : nullptr;
        // Each kind has its own seed, which lets a case be added, dropped or moved without
        // changing the others' expected lines.
        GameSrand(static_cast<unsigned>(4000 + c.kind));
        const auto quest =
            Quest::Generate(world.services, c.level, c.kind, wanted.get(), reward.get(), 1, "Ilsa");
        ASSERT_NE(quest, nullptr);
        EXPECT_EQ(Describe(*quest), c.golden);
        EXPECT_EQ(quest->title, "Ilsa's Quest");
        EXPECT_EQ(quest->giverName, "Ilsa");
        // A new quest starts with nothing done and none of its flags set, and carries exactly the
        // items it was given.
        EXPECT_EQ(quest->progress, (std::array<uint32_t, 3>{}));
        EXPECT_FALSE(quest->targetPlaced || quest->objectiveMet || quest->completionAnnounced);
        EXPECT_EQ(quest->requiredItem != nullptr, c.questItem);
        EXPECT_EQ(quest->rewardItem != nullptr, c.rewardItem);
        if (quest->requiredItem)
        {
            EXPECT_EQ(quest->requiredItem->name, "Copper Ring");
        }
    }
}

TEST_F(QuestGeneratorTest, TheLevelInWordsAndNumbers)
{
    // The single creature covers depths 1 to 200, so there is a fitting target at every level
    // tried. The text holds just the two level placeholders.
    LoadFixture({{"Rat", "EVIL", 1, 200, 10.0f, 5, 1}}, {"<level> <levelsingular>"});
    struct Case
    {
        int32_t level;
        const char* offer;
    };
    // The ending follows the last digit, as in 21st, 22nd and 23rd, except for 11, 12 and 13,
    // which take "th".
    const Case cases[] = {{1, "1st 1"},      {2, "2nd 2"},    {3, "3rd 3"},    {4, "4th 4"},
                          {10, "10th 10"},   {11, "11th 11"}, {12, "12th 12"}, {13, "13th 13"},
                          {20, "20th 20"},   {21, "21st 21"}, {22, "22nd 22"}, {23, "23rd 23"},
                          {111, "111st 111"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        // The level's draw of 0 to 2 more comes first.
        ScopedRandScript script({0});
        const auto quest =
            Quest::Generate(world.services, c.level, kKillMonster, nullptr, nullptr, 1, "Ilsa");
        ASSERT_NE(quest, nullptr);
        EXPECT_EQ(quest->depth, static_cast<uint32_t>(c.level));
        // Depths 1 to 3 also get the hint about the dungeon entrance; from depth 4 on the offer is
        // the filled text alone.
        EXPECT_EQ(quest->offerText, c.level <= 3 ? c.offer + kHint : std::string(c.offer));
    }
}

TEST_F(QuestGeneratorTest, PlaceholdersAreFilledInTheirOrder)
{
    // The template's name holds a placeholder that comes later in the order, so it is filled in too.
    const std::string text = "<basemonster>/<minion>/<monster>/<level>/<levelsingular>/<monstercount>/"
                             "<minioncount>/<rewarditem>/<item>/<basemonster>";
    // The text stands fifth in the list, which makes it the one for KillArmy. It names every
    // placeholder, with <basemonster> twice to show that repeats are filled as well.
    LoadFixture({{"Lord <level>", "EVIL", 1, 200, 10.0f, 5, 1}}, {"", "", "", "", text},
                {{"Axe", "AXE", false}, {"Ring", "RING", false}});
    const auto axe = Make("Axe");
    const auto ring = Make("Ring");
    struct Case
    {
        const char* name;
        const Item* questItem;
        const Item* rewardItem;
        // What the item placeholders turn into. Without the item they are left standing as
        // written, not blanked.
        std::string items;
    };
    const Case cases[] = {{"without items they stay", nullptr, nullptr, "<rewarditem>/<item>"},
                          {"with both", ring.get(), axe.get(), "Axe/Ring"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameSrand(12);
        const auto quest =
            Quest::Generate(world.services, 5, kKillArmy, c.questItem, c.rewardItem, 1, "Ilsa");
        ASSERT_NE(quest, nullptr);
        const std::string level = std::to_string(quest->depth);
        // Filling <basemonster> brings in "Lord <level>", and the later pass for <level> completes
        // it: at depth 6 the result is "Lord 6th". Filling the level first would leave a raw
        // placeholder in the offer.
        const std::string lord = "Lord " + level + "th";
        std::string expected = lord + "/" + lord + "/" + quest->targetName + "/" + level + "th/" + level +
                               "/1/" + std::to_string(quest->required[1]) + "/" + c.items + "/" + lord;
        // With a reward the offer gains this sentence even though the text already named the item.
        // A hero of level 5 gets depth 5 to 7, so no entrance hint follows it.
        if (c.rewardItem)
            expected += " I'll give you this \bAxe\b as reward!";
        EXPECT_EQ(quest->offerText, expected);
    }
}

TEST_F(QuestGeneratorTest, KillMonstersPluralisesTheTemplateName)
{
    // The offer's plural comes from the "s" written in the text, after a placeholder that gives
    // the singular.
    LoadFixture({{"Moth Swarm", "EVIL", 1, 200, 10.0f, 5, 1}}, {"", "Kill <monstercount> <monster>s."});
    GameSrand(21);
    const auto quest = Quest::Generate(world.services, 7, kKillMonsters, nullptr, nullptr, 1, "Ilsa");
    ASSERT_NE(quest, nullptr);
    const std::string count = std::to_string(quest->required[0]);
    const std::string level = std::to_string(quest->depth);
    EXPECT_GE(quest->required[0], 4u);
    EXPECT_LE(quest->required[0], 10u);
    // When many are to be killed the target keeps its template's name; no personal name is made
    // up. The objective and the reminder add the plural ending themselves.
    EXPECT_EQ(quest->targetName, "Moth Swarm");
    EXPECT_EQ(quest->offerText, "Kill " + count + " Moth Swarms.");
    EXPECT_EQ(quest->objectiveText, "Destroy \b" + count + " Moth Swarms\b on \blevel " + level + "\b.");
    EXPECT_EQ(quest->reminderText, "Please return when all of the \bMoth Swarms\b have been killed.");
}

TEST_F(QuestGeneratorTest, TheRewardItemIsNamedOnOneLineExceptWhereItIsHandedOver)
{
    LoadSample();
    auto sword = Make("Short Sword");
    GameSrand(8);
    sword->MakeUnique(*names, 10, false, -1);
    // A precondition of the test: unless the unique name contains a line break, the checks below
    // would prove nothing.
    ASSERT_NE(sword->fullName.find('\n'), std::string::npos);
    std::string oneLine = sword->fullName;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    const auto quest = Quest::Generate(world.services, 6, kKillMonster, nullptr, sword.get(), 1, "Ilsa");
    ASSERT_NE(quest, nullptr);
    // The offer and the objective show the name inside a sentence, so its break becomes a space.
    // The reward text lists the item on a line of its own and keeps the name as it is.
    EXPECT_EQ(quest->objectiveText.find('\n'), std::string::npos);
    EXPECT_TRUE(EndsWith(quest->objectiveText, "\b. Your reward is a \b" + oneLine + "\b."));
    EXPECT_TRUE(EndsWith(quest->offerText, " I'll give you this \b" + oneLine + "\b as reward!"));
    EXPECT_TRUE(EndsWith(quest->rewardText, " Gold\b\n\n\b" + sword->fullName + " Received\b"));
    ASSERT_NE(quest->rewardItem, nullptr);
    EXPECT_EQ(quest->rewardItem->fullName, sword->fullName);
    EXPECT_TRUE(quest->rewardItem->unique);
}

TEST_F(QuestGeneratorTest, TheMasterQuestPaysTwiceAndKeepsItsLineBreaks)
{
    // One creature fit for both roles draws nothing, so both quests see the same draws.
    LoadFixture({{"Ancient", "EVIL", 1, 200, 10.0f, 500, 30}},
                {"", "", "", "", "Line one\\nLine two", "", "Line one\\nLine two"});
    GameSrand(33);
    const auto army = Quest::Generate(world.services, 45, kKillArmy, nullptr, nullptr, 1, "Bremen");
    // The same seed again: the master quest must draw in the same order as the army quest for the
    // doubled rewards and the shared depth to hold.
    GameSrand(33);
    const auto master = Quest::Generate(world.services, 45, kMasterQuest, nullptr, nullptr, 1, "Bremen");
    ASSERT_NE(army, nullptr);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->depth, army->depth);
    EXPECT_EQ(master->rewardGold, 2 * army->rewardGold);
    EXPECT_EQ(master->rewardExperience, 2 * army->rewardExperience);
    EXPECT_EQ(master->rewardFame, 2 * army->rewardFame);
    EXPECT_GE(master->required[1], 4u);
    EXPECT_LE(master->required[1], 9u);
    // Equal objectives also mean that the same name was generated for the leader, as it is part of
    // the text.
    EXPECT_EQ(master->objectiveText, army->objectiveText);
    EXPECT_EQ(master->offerText, "Line one\nLine two");
    EXPECT_EQ(army->offerText, "Line one Line two");
}

TEST_F(QuestGeneratorTest, CreatureDrawsEndAndFallBack)
{
    struct Case
    {
        const char* name;
        std::vector<MonsterSpec> monsters;
        int32_t kind;
        // Null stands for a case in which no quest can be made at all.
        const char* target;
        const char* minion;
    };
    // Crow fits by depth in several cases but is good, so it is passed over even as a fallback.
    // Falling back takes the first match in file order, hence Deep Rat before Deep Bat. For the
    // master quest Imp comes first but has base level 1, so Ogre with 30 is taken. The last resort
    // looks at nothing but alignment: Still Ghost wins although its walking speed is 0.
    const Case cases[] = {
        {"none of the depth: the first fit for all but it",
         {{"Crow", "GOOD", 1, 10, 10.0f, 5, 1},
          {"Deep Rat", "EVIL", 50, 60, 10.0f, 5, 1},
          {"Deep Bat", "EVIL", 50, 60, 10.0f, 5, 1}},
         kKillArmy,
         "Deep Rat",
         "Deep Rat"},
        {"none grown for the master quest: the first evil one",
         {{"Crow", "GOOD", 1, 100, 10.0f, 5, 1},
          {"Still Ghost", "EVIL", 1, 100, 0.0f, 5, 1},
          {"Rat", "EVIL", 1, 100, 10.0f, 9, 1}},
         kMasterQuest,
         "Still Ghost",
         "Still Ghost"},
        {"no minion of the depth: the first fit for all but it",
         {{"Crow", "GOOD", 1, 100, 10.0f, 5, 1},
          {"Imp", "EVIL", 3, 100, 10.0f, 95, 1},
          {"Ogre", "EVIL", 3, 100, 10.0f, 90, 30}},
         kMasterQuest,
         "Ogre",
         "Ogre"},
        {"nothing evil: no quest", {{"Crow", "GOOD", 1, 100, 10.0f, 5, 1}}, kKillArmy, nullptr, nullptr},
        {"no creatures at all: no quest", {}, kKillArmy, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No quest texts are written here, since only the choice of creatures is checked. Each
        // case replaces the whole set of monsters.
        LoadFixture(c.monsters, {});
        GameSrand(2);
        // Level 1 exactly: creatures reach monster depth 1 from depth 3 on as targets, never as minions.
        ScopedRandScript script({0});
        const auto quest = Quest::Generate(world.services, 1, c.kind, nullptr, nullptr, 1, "Ilsa");
        if (!c.target)
        {
            EXPECT_EQ(quest, nullptr);
            continue;
        }
        ASSERT_NE(quest, nullptr);
        EXPECT_EQ(quest->targetTemplate, c.target);
        EXPECT_EQ(quest->secondTargetName, c.minion);
    }
    // A giver of such a world offers nothing.
    auto level = Town();
    // The services still hold the last case's empty monster set, and the town level reports the
    // failed generation as null instead of a quest without a target.
    EXPECT_EQ(level->CreateQuestForGiver("Ilsa", 0), nullptr);
}

TEST_F(QuestGeneratorTest, AHeroWhoHasNotGoneDownGetsAShallowQuestNearTheEntrance)
{
    LoadSample();
    auto level = Town();
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE(seed);
        GameSrand(seed);
        // The second argument is the deepest depth the hero has reached. The quest lies 1 to 3
        // below it, so 0 gives depths 1 to 3, all shallow enough for the entrance hint.
        const auto quest = level->CreateQuestForGiver("Ilsa", 0);
        ASSERT_NE(quest, nullptr);
        EXPECT_GE(quest->depth, 1u);
        EXPECT_LE(quest->depth, 3u);
        // The master quest has the highest number, so this bound shows that an ordinary giver does
        // not hand it out to a beginner.
        EXPECT_LE(quest->kind, static_cast<uint32_t>(QuestKind::ArmyItem));
        EXPECT_TRUE(EndsWith(quest->offerText, kHint)) << quest->offerText;
        // Whether there is a reward item depends on the seed. If there is one, it comes identified
        // and has a passive effect or an added kind of damage; either counts as magic.
        if (quest->rewardItem)
        {
            EXPECT_TRUE(quest->rewardItem->identified);
            EXPECT_FALSE(quest->rewardItem->effects[Activations::kPassive].empty() &&
                         quest->rewardItem->damageKinds.empty())
                << "reward gear always carries magic";
        }
    }
}

TEST_F(QuestGeneratorTest, AFindItemQuestAsksNoKillAndAUniqueItem)
{
    LoadSample();
    auto level = Town();
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(seed);
        GameSrand(seed);
        // CreateQuestForGiver draws the kind first, so scripting that one number fixes it to
        // FindItem while the seed varies the rest.
        ScopedRandScript script({kFindItem});
        const auto quest = level->CreateQuestForGiver("Ilsa", 4);
        ASSERT_NE(quest, nullptr);
        EXPECT_EQ(quest->kind, static_cast<uint32_t>(kFindItem));
        // No target and no minions have to die; the one required item is the whole task.
        EXPECT_EQ(quest->required, (std::array<uint32_t, 3>{0, 0, 1}));
        // The hero has been to depth 4, so the quest starts at 5 and a draw of up to 2 takes it as
        // far as 7.
        EXPECT_GE(quest->depth, 5u);
        EXPECT_LE(quest->depth, 7u);
        ASSERT_NE(quest->requiredItem, nullptr);
        EXPECT_TRUE(quest->requiredItem->unique);
        EXPECT_TRUE(quest->requiredItem->identified);
        std::string name = quest->requiredItem->fullName;
        // Unique names contain a line break, which the objective shows as a space. Only the
        // beginning is compared, because a sentence about the reward may follow.
        std::replace(name.begin(), name.end(), '\n', ' ');
        EXPECT_TRUE(quest->objectiveText.starts_with("Retrieve \b" + name + "\b from \blevel " +
                                                     std::to_string(quest->depth) + "\b."))
            << quest->objectiveText;
    }
}

TEST_F(QuestGeneratorTest, QuestItemsEndTheirMagicOrGoWithout)
{
    struct Case
    {
        const char* name;
        std::vector<ItemSpec> items;
        // Whether the quest should come with a required item.
        bool item;
    };
    // Random magic never touches an artifact; a table without gear picks nothing.
    const Case cases[] = {{"an artifact keeps no magic", {{"Old Band", "RING", true}}, true},
                          {"no gear, no items", {{"Tonic", "POTION", false}}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The text is fourth in the list, the place of FindItem, and its <item> placeholder
        // reveals whether an item was available.
        LoadFixture({{"Rat", "EVIL", 1, 200, 10.0f, 5, 1}}, {"", "", "", "Find the <item>."}, c.items);
        auto level = Town();
        GameSrand(4);
        ScopedRandScript script({kFindItem});
        const auto quest = level->CreateQuestForGiver("Ilsa", 0);
        // Missing gear does not prevent the quest; it is still made, just without its item.
        ASSERT_NE(quest, nullptr);
        ASSERT_EQ(quest->requiredItem != nullptr, c.item);
        if (quest->requiredItem)
        {
            // The artifact is accepted although no magic can be put on it, so picking an item has
            // to end even when the wish for a magical one cannot be met.
            EXPECT_TRUE(quest->requiredItem->effects[Activations::kPassive].empty());
            EXPECT_TRUE(quest->requiredItem->identified);
        }
        else
        {
            // With no item to name, the placeholder stays in the offer. Only the start is
            // compared, since a quest this shallow has the entrance hint appended.
            EXPECT_TRUE(quest->offerText.starts_with("Find the <item>.")) << quest->offerText;
        }
    }
}
} // namespace
