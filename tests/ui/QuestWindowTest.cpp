/*
 * Drives the quest window as a player would: quests are put into the hero's journey, a frame is
 * run and drawn, and the window's rows, labels and buttons are read back. Since the rows and the
 * confirmation dialog are built while drawing, a change to the quests or a click on a cancel
 * button shows only after the next Show. Cancelling therefore runs as click, Show, Answer, Show.
 * The last test covers the texts for progress and reward, with their limits.
 */
#include "ui/QuestWindow.h"

#include "InterfaceFixture.h"
#include "characters/Quest.h"
#include "data/ItemRecord.h"
#include "data/QuestTextTable.h"
#include "ui/ConfirmDialog.h"

#include <gtest/gtest.h>

namespace
{
class QuestWindowTest : public InterfaceTest
{
  public:
    // The base fixture has to build the interface before the quest window can be toggled open.
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ui->ToggleQuests();
    }

    QuestWindow& Window() const { return ui->Get<WindowSlot::Quests>(); }

    // The hero's journey owns the quest and the caller gets a reference to it. Adding more quests
    // leaves that reference valid, because the list holds pointers, but removing the quest or
    // clearing the list ends it.
    Quest& Carry(const std::string& giver, QuestKind kind = QuestKind::KillMonster)
    {
        auto quest = std::make_unique<Quest>();
        quest->giverName = giver;
        quest->title = giver + "'s Quest";
        quest->kind = static_cast<uint32_t>(kind);
        quest->objectiveText = "Destroy them all.";
        hero.journey.quests.push_back(std::move(quest));
        return *hero.journey.quests.back();
    }

    // A frame of the owner's, then its drawing: the window builds its rows and opens its dialog there.
    void Show()
    {
        Frame();
        ui->Render(f.device, game, MatrixIdentity(), MatrixIdentity());
    }

    // A click on the confirmation's "Yes" or "No".
    void Answer(bool yes)
    {
        // Both buttons are dereferenced here, so a Show must have opened the dialog before an
        // answer is given.
        const ConfirmDialog& dialog = ui->Get<WindowSlot::ConfirmDialog>();
        const UiButton& button = yes ? *dialog.firstButton : *dialog.secondButton;
        PressAt(static_cast<int>(button.GetX()), static_cast<int>(button.GetY()));
    }

    // Collects the titles from top to bottom and skips rows without a button, so an index into the
    // result matches a row only while no earlier row is empty.
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (size_t row = 0; row < QuestWindow::kRows; ++row)
            if (Window().rowButtons[row])
                titles.push_back(Window().rowLabels[row]->GetText());
        return titles;
    }
};

TEST_F(QuestWindowTest, EachCarriedQuestGetsARowWhileItIsCarried)
{
    Show();
    EXPECT_TRUE(Titles().empty());
    EXPECT_EQ(Window().goldLabel->GetText(), "");
    EXPECT_EQ(Window().descriptionLabel->GetText(), "");

    Carry("Ava");
    Carry("Bram");
    Show();
    ASSERT_EQ(Titles(), (std::vector<std::string>{"Ava's Quest", "Bram's Quest"}));
    // The ids carry the row: row 1 answers 50001 to view its quest and 60001 to cancel it.
    EXPECT_EQ(Window().rowButtons[1]->id, 50001);
    EXPECT_EQ(Window().cancelButtons[1]->id, 60001);
    EXPECT_EQ(Window().cancelButtons[1]->GetTooltip(), "Cancel this Quest");
    EXPECT_EQ(Window().rowButtons[0]->GetTooltip(), "View this Quest");
    hero.RemoveQuest(1);
    Show();
    EXPECT_EQ(Titles(), std::vector<std::string>{"Ava's Quest"});
    EXPECT_EQ(Window().cancelButtons[1], nullptr);
    // The window covers the right half; x 512 belongs to it.
    WindowFixture::PointAt(Window(), 512, 100);
    EXPECT_TRUE(Window().IsMouseOver());
}

TEST_F(QuestWindowTest, CancellingAsksFirstAndYesTakesTheSelectedQuestWhileNoKeepsIt)
{
    Carry("Ava");
    Carry("Bram");
    Carry("Cole");
    Show();
    // View row 1, then its cancel button: the next drawing asks.
    PressAt(700, 165 + 25 + 10);
    EXPECT_EQ(Window().selected, 1);
    // Rows lie 25 pixels apart, so this is the cancel button of row 1. The click only raises a
    // flag, and no dialog is open until the next Show.
    PressAt(885, 176 + 25);
    EXPECT_TRUE(Window().cancelRequested);
    Show();
    ASSERT_TRUE(ui->IsOpen(WindowSlot::ConfirmDialog));
    EXPECT_EQ(ui->Get<WindowSlot::ConfirmDialog>().messageLabel->GetText(), "Cancel Bram's Quest?");

    // "No" leaves the quests as they were; the window forgets its input either way.
    Window().keyboard.held['Z'] = 1;
    // The held key set just before is a marker: it must be cleared even though "No" changes
    // nothing else.
    Answer(false);
    EXPECT_FALSE(ui->IsOpen(WindowSlot::ConfirmDialog));
    EXPECT_EQ(Window().keyboard.held['Z'], 0);
    EXPECT_EQ(hero.journey.quests.size(), 3u);

    PressAt(885, 176 + 25);
    Show();
    Window().keyboard.held['Z'] = 1;
    Answer(true);
    EXPECT_EQ(Window().keyboard.held['Z'], 0);
    // The answer has been used up and reads -1 again, so it cannot cancel a second quest on a
    // later frame.
    EXPECT_EQ(ui->ConfirmAnswer(), -1);
    Show();
    // The last quest took the cancelled one's place, and the row stays selected.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Ava's Quest", "Cole's Quest"}));
    EXPECT_EQ(Window().selected, 1);

    // Cancelling the last row leaves the selection past the end: no details.
    PressAt(885, 176 + 25);
    // Two quests are left and row 1 is selected. Removing it leaves one quest while the selection
    // stays at 1, which the labels must survive by going empty.
    Show();
    Answer(true);
    Show();
    EXPECT_EQ(Titles(), std::vector<std::string>{"Ava's Quest"});
    EXPECT_EQ(Window().descriptionLabel->GetText(), "");
    EXPECT_EQ(Window().itemLabel->GetText(), "");
}

TEST_F(QuestWindowTest, TheSelectedQuestShowsItsProgressAndItsReward)
{
    // The number is what remains, not what is done: 10 required less 3 killed gives 7. The
    // target's name "Rat" also gains its plural here.
    const std::string rats = "Destroy them all.\n(\b7\b)\b Rats\b Remaining.";
    const std::string complete =
        "\bDestroy them all.\n\nQuest completed! Return to \bAva\b to receive your reward!\b";
    const struct
    {
        const char* name;
        QuestKind kind;
        bool complete;
        std::string row, description;
    } cases[] = {
        {"ten rats, three dead", QuestKind::KillMonsters, false, "Ava's Quest", rats},
        {"an army", QuestKind::ArmyItem, false, "Ava's Quest",
         "Destroy them all.\n(\b2\b)\b Imps\b Remaining."},
        {"one boss", QuestKind::KillMonster, false, "Ava's Quest", "Destroy them all."},
        {"complete", QuestKind::KillMonsters, true, "Ava's Quest - Complete!", complete},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list, so the new quest is in row 0.
        hero.journey.quests.clear();
        Quest& quest = Carry("Ava", c.kind);
        quest.targetName = "Rat";
        quest.secondTargetName = "Imp";
        // The army case counts with the second entry and the second name, so 5 - 3 gives "2 Imps",
        // while the rat case uses the first entry and gives 7.
        quest.required = {10, 5, 0};
        quest.progress = {3, 3, 0};
        quest.objectiveMet = c.complete;
        quest.rewardGold = 1200;
        quest.rewardExperience = 300;
        quest.rewardFame = -5;
        Show();
        EXPECT_EQ(Window().rowLabels[0]->GetText(), c.row);
        EXPECT_EQ(Window().rowLabels[0]->IsHighlighted(), c.complete);
        EXPECT_EQ(Window().descriptionLabel->GetText(), c.description);
        EXPECT_EQ(Window().goldLabel->GetText(), "1200");
        EXPECT_EQ(Window().experienceLabel->GetText(), "300");
        EXPECT_EQ(Window().fameLabel->GetText(), "-5");
        EXPECT_EQ(Window().itemLabel->GetText(), "");
    }
    // A count a save let run past its target shows none left, not a wrapped number.
    hero.journey.quests[0]->objectiveMet = false;
    // 12 of 10 would leave -2, and the text has to stop at 0.
    hero.journey.quests[0]->progress[0] = 12;
    Show();
    EXPECT_EQ(Window().descriptionLabel->GetText(), "Destroy them all.\n(\b0\b)\b Rats\b Remaining.");

    auto reward = std::make_unique<ItemRecord>();
    reward->fullName = "Gleaming\nBroadsword of the Night";
    hero.journey.quests[0]->rewardItem = std::move(reward);
    Show();
    // The line break becomes a space, then the first 20 characters are kept, "Gleaming Broadsword
    // " with its trailing space, and three dots follow.
    EXPECT_EQ(Window().itemLabel->GetText(), "Gleaming Broadsword ...");
    EXPECT_EQ(RewardItemText("Short Sword"), "Short Sword");
    // Exactly 20 characters is the longest name shown whole.
    EXPECT_EQ(RewardItemText("Twenty Letters Exact"), "Twenty Letters Exact");
}
} // namespace
