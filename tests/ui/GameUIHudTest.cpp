// The heads-up bar and the tooltips inside the interface owner: what the owner tells the bar every frame, and
// which tooltip the owner's hook shows for what the pointer rests on.
#include "ui/GameUI.h"

#include "WindowFixture.h"
#include "characters/Character.h"
#include "data/Item.h"
#include "data/SpellTemplate.h"
#include "tests/data/ItemDoubles.h"
#include "tests/support/RecordingRunningGame.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "ui/HudBar.h"
#include "ui/Tooltip.h"
#include "ui/TooltipItem.h"

#include <gtest/gtest.h>

namespace
{
// Runs the whole interface owner with a hero and a pet, and reads the bar and the tooltip labels
// directly. Values set on the characters reach the bar through Frame, so a test changes them first
// and then runs one.
class GameUIHudTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        content::ContentTree tree(f.folder.Path());
        content::BuildHudContent(tree);
        ASSERT_TRUE(tree.Ok());
        ui = std::make_unique<GameUI>(f.device, f.cache.get(), &f.settings, nullptr, nullptr, &f.stateQueue);
        hero.identity.headIndex = 0;
        // The pet is given to the interface only as the hero's minion, and that is how its life
        // finds the way to the bar.
        hero.party.minions.push_back(&pet);
        ui->SetPlayer(&hero);
    }

    HudBar& Hud() const { return ui->Get<WindowSlot::HudBar>(); }
    void Frame() { ui->Update(f.device, game, nullptr, nullptr, 3, 0.016f); }

    // The pointer rests on the point for a frame, which is drawn with its tooltip; then the label's text is
    // read.
    std::string TooltipAt(int x, int y, bool forButton)
    {
        ui->mouse.cursorX = x;
        ui->mouse.cursorY = y;
        Frame();
        TextLabel& label = forButton ? *ui->buttonTooltipLabel : *ui->tooltipLabel;
        // Emptied between the update and the drawing, so that the text read afterwards was written
        // by this drawing and is not left from an earlier point.
        label.SetText(f.device, "");
        ui->Render(f.device, game, MatrixIdentity(), MatrixIdentity());
        return label.GetText();
    }

    WindowFixture f;
    GameServices services;
    Character hero{services};
    Character pet{services};
    RecordingRunningGame game;
    // Declared last and therefore destroyed first, while the characters it points at still exist.
    std::unique_ptr<GameUI> ui;
};

TEST_F(GameUIHudTest, TheOwnerGivesTheBarTheHerosAndThePetsValuesAndTheWindowsItMakesWayFor)
{
    hero.stats.life = 20.0f;
    hero.stats.maxLife = 50;
    hero.stats.mana = 3.0f;
    hero.stats.maxMana = 12;
    hero.stats.level = 2;
    hero.stats.experience = 1135;
    pet.stats.life = 5.0f;
    pet.stats.maxLife = 20;
    Frame();
    EXPECT_EQ(Hud().life.current, 20);
    EXPECT_EQ(Hud().life.maximum, hero.GetMaxLife());
    EXPECT_FLOAT_EQ(Hud().mana.fraction, 3.0f / static_cast<float>(hero.GetMaxMana()));
    // Level 2 runs from 847 to 1424 experience.
    EXPECT_EQ(Hud().experience.maximum, 1424);
    // 288 of the level's 577 points, so the bar is just short of half full, although 1135 of 1424
    // would be much more. The bar has to measure from the start of the level and not from zero.
    EXPECT_FLOAT_EQ(Hud().experience.fraction, (1135.0f - 847.0f) / (1424.0f - 847.0f));
    EXPECT_EQ(Hud().petLife.current, 5);

    EXPECT_FALSE(Hud().characterStatsOpen);
    ui->ToggleCharacterStats(nullptr);
    ui->ToggleSkills();
    // The bar's flags for open windows follow with the next frame, whereas the help reminder below
    // is passed on at once.
    Frame();
    EXPECT_TRUE(Hud().characterStatsOpen);
    EXPECT_TRUE(Hud().skillsOpen);
    EXPECT_FALSE(Hud().sellOpen);

    ui->SetHelpReminder(true);
    EXPECT_TRUE(Hud().helpPending);
    ui->SetHelpReminder(false);
    EXPECT_FALSE(Hud().helpPending);
}

TEST_F(GameUIHudTest, AButtonsTooltipShowsUnlessAModalWindowHidesTheBarsButtons)
{
    EXPECT_EQ(TooltipAt(300, 690, true), "\bI\bnventory \b(Press I)\b");
    // A tooltip-only area answers too: the life bar's.
    EXPECT_EQ(TooltipAt(250, 745, true).rfind("Life ", 0), 0u);
    // A point in the open world above the bar, where the emptied label stays empty.
    EXPECT_EQ(TooltipAt(512, 300, true), "");

    ui->OpenPauseMenu(nullptr);
    ASSERT_TRUE(ui->IsModalOpen());
    // The same point that answered with the inventory's text before the pause menu opened.
    EXPECT_EQ(TooltipAt(300, 690, true), "");
}

TEST_F(GameUIHudTest, AnItemOrASpellUnderThePointerShowsItsOwnTooltip)
{
    auto source = MakeTemplate("Ring", ItemType::Ring, 40);
    auto ring = Item::CreateFromTemplate(services, *source);
    ui->mouse.cursorX = 512;
    ui->mouse.cursorY = 300;
    Frame();
    // Set after the frame, and the tooltip is built by a direct call, so no update can replace the
    // item in between.
    ui->hoveredItem = ring.get();
    ui->BuildTooltip(f.device, game);
    TooltipFacts facts;
    facts.hero = &hero;
    // Compared with what the item's own builder returns for the same hero, so a change of wording
    // there does not break this test.
    EXPECT_EQ(ui->tooltipLabel->GetText(), BuildItemTooltip(*ring, facts).text);

    SpellTemplate spell(nullptr, nullptr, nullptr, "Insight", 0, 0, 3, 0, 0.0f, 5, 1.0f);
    // The ring is still under the pointer, so this also shows that a held spell's text goes before
    // an item's.
    ui->heldSpell = &spell;
    ui->BuildTooltip(f.device, game);
    EXPECT_EQ(ui->tooltipLabel->GetText(), "Left Click to Cast Insight\nRight Click to Cancel");
    // The spell is a local, so the interface lets go of it before it is destroyed.
    ui->heldSpell = nullptr;
}
} // namespace
