// The debug console's commands, typed lines run on Enter against a hero in a small dungeon with the sample
// templates.
#include "InterfaceFixture.h"

#include "characters/ProgressTables.h"
#include "data/Inventory.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "platform/core/Paths.h"
#include "platform/core/VirtualKeys.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"

#include <climits>

namespace
{
// The tests type lines as the player would and then look at the level, the hero or the settings.
// The templates are read from files built in the fixture's folder, so monster and item names
// resolve as they do in the game.
class GameUIConsoleTest : public InterfaceTest
{
  public:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        content::ContentTree tree(f.folder.Path());
        content::BuildTemplateContent(tree);
        ASSERT_TRUE(tree.Ok());
        // The template sets below are given relative paths, so the directory has to point at the
        // finished content before they are made.
        SetProgramDirectoryForTesting(f.folder.Path());
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        services.monsterTemplates = monsters.get();
        services.itemTemplates = items.get();
        MakeLevel();
        hero.placement.position = {12.0f, 0.0f, -12.0f};
    }
    void TearDown() override
    {
        // The level belongs to the base class and would otherwise outlive the template sets, which
        // are members of this class and destroyed first.
        level.reset();
        SetProgramDirectoryForTesting("");
    }

    // Replaces whatever the console holds and presses Enter, without opening the console first.
    void Run(const std::string& line)
    {
        ui->consoleText = line;
        Press(key::kReturn);
    }

    // Counts by name within 12 units of the hero on the ground plane, so that a namesake elsewhere
    // in the dungeon is not taken for a spawned one.
    int CharactersNamed(const std::string& name) const
    {
        int count = 0;
        for (auto* node = level->contents.characters.Head(); node; node = node->next)
            if (node->element->identity.name == name &&
                HorizontalDistance(node->element->GetPosition(), hero.GetPosition()) <= 12.0f)
                ++count;
        return count;
    }

    std::unique_ptr<MonsterTemplateSet> monsters;
    std::unique_ptr<ItemDatabase> items;
};

TEST_F(GameUIConsoleTest, JourneysReadTheirNumberWhereTheRuleSaysAndEndAtTheDeepestLevelOrTheTown)
{
    const struct
    {
        // The number is read only after a blank: DESCEND5 goes down a single level, while "descend
        // 7x" reads 7, stops at the x and goes from 1 to 8. ASCEND 9 from depth 3 stops at 0, and
        // a number too large for 32 bits ends at 32000.
        const char* line;
        int32_t from, to;
    } cases[] = {
        {"DESCEND", 1, 2},  {"DESCEND5", 1, 2}, {"DESCEND 5", 1, 6}, {"descend   7x", 1, 8},
        {"ascend 2", 3, 1}, {"ASCEND", 3, 2},   {"ASCEND 9", 3, 0},  {"DESCEND 99999999999", 1, 32000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        level->depth = c.from;
        // Equal to the starting depth, so a line that began no journey would show up as an
        // unchanged target.
        level->travel.targetDepth = c.from;
        Run(c.line);
        EXPECT_EQ(level->travel.targetDepth, c.to);
        EXPECT_FALSE(ui->IsConsoleOpen());
        EXPECT_EQ(ui->consoleText, "");
    }
}

TEST_F(GameUIConsoleTest, CommandsAreCaseBlindButExactAndAnyOtherLineNamesATemplate)
{
    Run("levelup");
    EXPECT_EQ(hero.stats.experience, ExperienceToAdvance(1));
    const int32_t experience = hero.stats.experience;
    // A trailing blank makes it a template name, which names nothing.
    Run("LEVELUP ");
    EXPECT_EQ(hero.stats.experience, experience);

    // Makes sure the template exists before the counts below depend on it.
    ASSERT_NE(monsters->FindByName("Cat"), nullptr);
    Run("Cat");
    EXPECT_EQ(CharactersNamed("Cat"), 1);
    Run("cAt");
    EXPECT_EQ(CharactersNamed("Cat"), 2);

    // Switched on first, so that the command has something to switch off.
    f.settings.SetInt(IntSetting::RedBlood, 1);
    Run("noblood");
    EXPECT_EQ(f.settings.GetInt(IntSetting::RedBlood), 0);
    Run("BLOOD");
    EXPECT_EQ(f.settings.GetInt(IntSetting::RedBlood), 1);

    hero.stats.life = 1.0f;
    Run("HEAL");
    EXPECT_FLOAT_EQ(hero.stats.life, static_cast<float>(hero.GetMaxLife()));

    // The gifts stop at the top of their range.
    hero.inventory->AddGold(UINT32_MAX - 100);
    // The purse is within 100 of the largest unsigned value, where a plain addition of a larger
    // gift would wrap round to a small sum.
    Run("GOLD");
    EXPECT_EQ(hero.inventory->GetGold(), UINT32_MAX);
    hero.stats.fame = INT32_MAX - 10;
    Run("FAME");
    EXPECT_EQ(hero.stats.fame, INT32_MAX);
}

TEST_F(GameUIConsoleTest, AnItemNameSpawnsThatItemAndASpaceStandsForALineBreak)
{
    // One blank matches one line break. Two blanks, or none, make a different name and spawn
    // nothing.
    const struct
    {
        const char* line;
        const char* spawned; // null: nothing
    } cases[] = {
        {"health potion", "Health Potion"},
        {"Spell Scroll of Spark", "Spell Scroll\nof Spark"},
        {"spell scroll  of spark", nullptr},
        {"Spell Scrollof Spark", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const int before = CountItems(*level);
        Run(c.line);
        if (!c.spawned)
        {
            EXPECT_EQ(CountItems(*level), before);
            continue;
        }
        ASSERT_EQ(CountItems(*level), before + 1);
        // A new item is expected at the head of the level's list.
        const Item& made = *level->contents.items.Head()->element;
        EXPECT_EQ(made.name, c.spawned);
    }
}

TEST_F(GameUIConsoleTest, EnterOnAnEmptyLineLeavesTheConsoleOpen)
{
    Press(key::kBackquote, {key::kControl, key::kShift});
    ASSERT_TRUE(ui->IsConsoleOpen());
    // Removes whatever the opening keystroke may have typed, so that Enter meets an empty line.
    Press(key::kBackspace);
    Press(key::kReturn);
    EXPECT_TRUE(ui->IsConsoleOpen());
    EXPECT_EQ(ui->consoleText, "");
}
} // namespace
