/*
 * Drives the whole interface with keys, clicks and frames, and checks which windows are open,
 * which answers wait and how the hero and the pet are left. The interface, both characters and the
 * recording game come from the shared fixture, and Press, PressAt and Frame carry the input
 * through an update. Confirm dialogs and question popups share one path: showing one clears its
 * answer, a click on a button stores that button's id, and the id waits until it is cleared or the
 * dialog is closed. Some results, such as the covered screen halves, change only during an update,
 * so a Frame must come before they are read.
 */
#include "ui/GameUI.h"

#include "InterfaceFixture.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/Item.h"
#include "data/SpellTemplate.h"
#include "platform/core/VirtualKeys.h"
#include "platform/core/WindowMessages.h"
#include "support/TestLevel.h"
#include "tests/data/ItemDoubles.h"
#include "tests/support/RecordingRunningGame.h"
#include "ui/ConfirmDialog.h"
#include "ui/FrameWindow.h"
#include "ui/InfoPopup.h"
#include "ui/PauseMenu.h"
#include "ui/QuestionPopup.h"
#include "ui/TipWindow.h"
#include "world/level/Level.h"

#include <gtest/gtest.h>

namespace
{
using GameUITest = InterfaceTest;
using S = WindowSlot;

TEST_F(GameUITest, EverySlotHoldsItsWindowAndOnlyTheHeadsUpBarStartsOpen)
{
    // The addresses are compared, so the look-up by slot and the typed one must reach the same
    // object, not merely equal windows.
    EXPECT_EQ(&ui->WindowAt(S::PauseMenu), &ui->Get<S::PauseMenu>());
    for (const WindowSlot slot : WindowOrder::kConstruction)
    {
        SCOPED_TRACE(static_cast<int>(slot));
        EXPECT_EQ(ui->IsOpen(slot), slot == S::HudBar);
    }
    // The heads-up bar is open at this point, yet it does not count as an open window.
    EXPECT_FALSE(ui->IsAnyWindowOpen());
    EXPECT_FALSE(ui->IsModalOpen());
    // Every window is given the hero and his first minion.
    EXPECT_EQ(ui->WindowAt(S::Inventory).hero, &hero);
    EXPECT_EQ(ui->WindowAt(S::PetStats).pet, &pet);
    hero.party.minions.clear();
    // The windows learn of a changed party through SetPlayer; with no minion left they are given a
    // null pet.
    ui->SetPlayer(&hero);
    EXPECT_EQ(ui->WindowAt(S::PetStats).pet, nullptr);
}

TEST_F(GameUITest, AStandInOpensClosesLiesOverItsAreaAnswersNothingAndDrawsItsFrame)
{
    // Every slot holds its own window now; the frame-only stand-in stays the way a window not yet built is
    // tried in its place.
    const struct
    {
        const char* name;
        FrameWindow::Area area;
        // Both edges belong to an area, so x = 512 lies in the left half and in the right one,
        // while 511 and 513 each fall just outside. An outsideX of -1 means the row has no outside
        // point to try.
        int insideX, outsideX;
    } cases[] = {
        {"right half", {512.0f, 0.0f, 1024.0f, 768.0f}, 512, 511},
        {"left half", {0.0f, 0.0f, 512.0f, 768.0f}, 512, 513},
        {"whole screen", {0.0f, 0.0f, 1024.0f, 768.0f}, 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameWindow window(f.device, f.cache.get(), &f.settings, &f.stateQueue, c.area);
        WindowFixture::PointAt(window, c.insideX, 400);
        // The cursor is already inside the area; a closed window still does not claim it.
        EXPECT_FALSE(window.IsMouseOver());
        // The log is cleared once before both draws, so the single DrawPrimitive counted below
        // also proves that the closed window drew nothing.
        f.device->ClearLog();
        window.Draw(f.device, {});
        // Drawn only while open.
        window.SetOpen(true);
        EXPECT_TRUE(window.IsMouseOver());
        EXPECT_EQ(window.ClickedButton(true), -1);
        EXPECT_EQ(window.HoveredButton(), -1);
        // A marker text shows that the call leaves the caller's string alone when there is no
        // tooltip.
        std::string tooltip = "untouched";
        EXPECT_EQ(window.HoveredTooltip(tooltip), -1);
        EXPECT_EQ(tooltip, "untouched");
        if (c.outsideX >= 0)
        {
            WindowFixture::PointAt(window, c.outsideX, 400);
            EXPECT_FALSE(window.IsMouseOver());
        }
        window.Draw(f.device, {});
        EXPECT_EQ(CountLogLines(f.device->GetLog(), "DrawPrimitive"), 1u);
        window.Close(nullptr);
        EXPECT_FALSE(window.open);
    }
    // The heads-up bar is always there; it takes the cursor along the bottom and leaves the world above it.
    GameWindow& hud = ui->WindowAt(S::HudBar);
    WindowFixture::PointAt(hud, 512, 740);
    EXPECT_TRUE(hud.IsMouseOver());
    WindowFixture::PointAt(hud, 512, 400);
    EXPECT_FALSE(hud.IsMouseOver());
    // Closing all windows spares the heads-up bar.
    ui->CloseAllWindows(nullptr);
    EXPECT_TRUE(hud.open);
}

TEST_F(GameUITest, AShownConfirmDialogAnswersEachButtonWithItsIdUntilTheGameClosesIt)
{
    // A stale answer is planted first, so that the -1 below proves that showing the dialog clears
    // it.
    ui->confirmAnswer = 5;
    ui->ShowConfirmDialog(f.device, "Will you pay \b5000 GP\b?", "Yes", 19, "No", 20, 1.0f);
    EXPECT_TRUE(ui->IsOpen(S::ConfirmDialog));
    EXPECT_EQ(ui->ConfirmAnswer(), -1);
    EXPECT_TRUE(ui->IsModalOpen());

    // This point misses both buttons, and such a click gives no answer.
    PressAt(512, 300);
    EXPECT_EQ(ui->ConfirmAnswer(), -1);
    PressAt(424, 460);
    EXPECT_EQ(ui->ConfirmAnswer(), 19);
    // Answering does not close the dialog. It stays up and a later click replaces the answer, here
    // 19 by 20.
    EXPECT_TRUE(ui->IsOpen(S::ConfirmDialog));
    PressAt(600, 460);
    EXPECT_EQ(ui->ConfirmAnswer(), 20);

    // The game closes the dialog; it no longer answers, draws or counts as modal.
    ui->CloseConfirmDialog();
    EXPECT_EQ(ui->ConfirmAnswer(), -1);
    EXPECT_FALSE(ui->IsModalOpen());
    // The same point answered 19 while the dialog was open, so only its being closed can keep the
    // answer at -1.
    PressAt(424, 460);
    EXPECT_FALSE(ui->IsOpen(S::ConfirmDialog));
    EXPECT_EQ(ui->ConfirmAnswer(), -1);
}

TEST_F(GameUITest, EachModalDialogMakesTheModalTestTrueAndTheQuestionPopupDoesNot)
{
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the interface
        // and the device are passed in.
        void (*open)(GameUI&, GraphicsDevice*);
        bool modal;
    } cases[] = {
        {"pause menu", [](GameUI& ui, GraphicsDevice*) { ui.WindowAt(S::PauseMenu).SetOpen(true); }, true},
        {"confirm dialog",
         [](GameUI& ui, GraphicsDevice* d) { ui.ShowConfirmDialog(d, "Sure?", "Yes", 26, "No", 27, 1.0f); },
         true},
        {"info popup", [](GameUI& ui, GraphicsDevice* d) { ui.ShowInfo(d, "Hello", "OK", -1); }, true},
        {"tip window", [](GameUI& ui, GraphicsDevice* d) { ui.ShowTip(d, "A tip."); }, true},
        {"help overlay", [](GameUI& ui, GraphicsDevice*) { ui.WindowAt(S::HelpOverlay).SetOpen(true); },
         true},
        {"revival dialog", [](GameUI& ui, GraphicsDevice*) { ui.WindowAt(S::RevivalDialog).SetOpen(true); },
         true},
        {"question popup",
         [](GameUI& ui, GraphicsDevice* d)
         { ui.ShowQuestionPopup(d, Vec3{}, "Place an item", "Break", 35, "Cancel", 37, 1.0f); },
         false},
        {"inventory", [](GameUI& ui, GraphicsDevice*) { ui.ToggleInventory(nullptr); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This also checks the row before: its dialog must have stopped being modal when all
        // windows were closed.
        EXPECT_FALSE(ui->IsModalOpen());
        c.open(*ui, f.device);
        EXPECT_EQ(ui->IsModalOpen(), c.modal);
        EXPECT_TRUE(ui->IsAnyWindowOpen());
        // Every one of them lies over a point of the left middle or the right middle of the screen.
        ui->mouse.cursorX = c.name == std::string("inventory") ? 700 : 300;
        ui->mouse.cursorY = 400;
        EXPECT_TRUE(ui->IsMouseOverWindow());
        ui->CloseAllWindows(nullptr);
        EXPECT_FALSE(ui->IsAnyWindowOpen());
        EXPECT_FALSE(ui->IsMouseOverWindow());
        EXPECT_FALSE(ui->IsQuestionPopupOpen());
    }
}

TEST_F(GameUITest, EscapeOpensThePauseMenuAndClosesIt)
{
    // Both start out engaged, so that finding them idle later can only come from the pause.
    hero.SetState(AiStates::kEngage);
    pet.SetState(AiStates::kEngage);
    Press(key::kEscape);
    EXPECT_TRUE(ui->IsOpen(S::PauseMenu));
    EXPECT_TRUE(ui->IsModalOpen());
    // Pausing stops the hero and the pet.
    EXPECT_EQ(hero.ai.aiState, AiStates::kIdle);
    EXPECT_EQ(pet.ai.aiState, AiStates::kIdle);
    Press(key::kEscape);
    EXPECT_FALSE(ui->IsOpen(S::PauseMenu));
    EXPECT_FALSE(ui->IsModalOpen());

    // "Resume Game" closes it too.
    Press(key::kEscape);
    // Reopening and clicking are separate updates: the menu must already be up for the click to
    // find its button.
    PressAt(512, 424);
    EXPECT_FALSE(ui->IsOpen(S::PauseMenu));

    // With other windows open Escape only closes them; a fishing hero keeps fishing.
    ui->ToggleInventory(nullptr);
    // The popup needs the inventory beside it to last through an update, so both are open when
    // Escape comes.
    ui->ShowQuestionPopup(f.device, Vec3{}, "Place an item", "Retire", 39, "Cancel", 37, 1.0f);
    hero.SetState(AiStates::kFishWait);
    Press(key::kEscape);
    EXPECT_FALSE(ui->IsQuestionPopupOpen());
    EXPECT_FALSE(ui->IsOpen(S::PauseMenu));
    // Fishing survives because no pause menu opened; it is the pause that makes the characters
    // idle, not the key.
    EXPECT_EQ(hero.ai.aiState, AiStates::kFishWait);

    // Behind a modal dialog, or for a dead hero, Escape opens nothing.
    ui->ShowConfirmDialog(f.device, "Sure?", "Yes", 26, "No", 27, 1.0f);
    // Escape does not dismiss the confirm dialog either: it waits for an answer or for the game to
    // close it.
    Press(key::kEscape);
    EXPECT_FALSE(ui->IsOpen(S::PauseMenu));
    EXPECT_TRUE(ui->IsOpen(S::ConfirmDialog));
    ui->CloseConfirmDialog();
    hero.SetState(AiStates::kDead);
    Press(key::kEscape);
    EXPECT_FALSE(ui->IsOpen(S::PauseMenu));
}

TEST_F(GameUITest, SaveAndExitIsRecordedForTheGameToActOnAfterTheUpdate)
{
    Press(key::kEscape);
    ASSERT_TRUE(ui->IsOpen(S::PauseMenu));
    PressAt(512, 364);
    // The interface only notes the request: saving and leaving are the game's, after this update.
    EXPECT_EQ(f.stateQueue.PendingCount(), 0);
    EXPECT_TRUE(ui->IsOpen(S::PauseMenu));
    EXPECT_TRUE(ui->TakeSaveAndExitRequest());
    // Taking the request clears it, so the game acts on one click only once.
    EXPECT_FALSE(ui->TakeSaveAndExitRequest());
}

TEST_F(GameUITest, TheDeathNoticesButtonStopsTheMusicAndOpensTheRevivalDialog)
{
    hero.SetState(AiStates::kDead);
    // The button's id is what makes this popup a death notice; plain messages in these tests pass
    // -1 and their button only closes them.
    ui->ShowInfo(f.device, "You have perished!", "OK", UiIds::kDeathNotice);
    EXPECT_TRUE(ui->IsModalOpen());
    // A click beside the button must have no effect, so the recorded calls are still empty here.
    PressAt(300, 300);
    EXPECT_TRUE(game.calls.empty());
    PressAt(512, 460);
    // The whole list is compared: the music is stopped once and the game receives no other call.
    EXPECT_EQ(game.calls, std::vector<std::string>{"StopMusic"});
    EXPECT_FALSE(ui->IsOpen(S::InfoPopup));
    EXPECT_TRUE(ui->IsRevivalOpen());
    Frame();
    // The revival dialog covers both halves of the screen.
    EXPECT_TRUE(ui->PanelsOpen().left);
    EXPECT_TRUE(ui->PanelsOpen().right);
}

TEST_F(GameUITest, ClosingAMessageSpendsTheClickSoTheDialogUnderItGetsNoAnswer)
{
    ui->ShowConfirmDialog(f.device, "Sure?", "Yes", 26, "No", 27, 1.0f);
    // Shown while the confirm dialog is up, the message is the one that gets the click.
    ui->ShowInfo(f.device, "Your pet is already in town!", "Done", -1);
    // Where the message's button and the dialog's first button overlap.
    PressAt(470, 460);
    EXPECT_FALSE(ui->IsOpen(S::InfoPopup));
    EXPECT_EQ(ui->ConfirmAnswer(), -1);
    // The same point is clicked again. With the message gone, this second click reaches the dialog
    // and gives 26.
    PressAt(470, 460);
    EXPECT_EQ(ui->ConfirmAnswer(), 26);
}

TEST_F(GameUITest, TheQuestionPopupAnswersItsButtonsButNotItsItemSlot)
{
    ui->questionAnswer = 3;
    // Each click runs an update, and an update closes a question popup that has no inventory
    // beside it.
    ui->ToggleInventory(nullptr);
    ui->ShowQuestionPopup(f.device, Vec3{1, 0, 2}, "Place an \bitem\b here", "Break", 35, "Cancel", 37, 1.0f);
    EXPECT_TRUE(ui->IsQuestionPopupOpen());
    EXPECT_EQ(ui->QuestionAnswer(), -1);
    EXPECT_FALSE(ui->IsModalOpen());
    // This is the item slot: clicking it is no answer.
    PressAt(256, 414);
    EXPECT_EQ(ui->QuestionAnswer(), -1);
    PressAt(256, 582);
    EXPECT_EQ(ui->QuestionAnswer(), 37);
    // Clearing forgets the answer but leaves the popup open, so another button can still be
    // chosen; closing does both.
    ui->ClearQuestionAnswer();
    EXPECT_EQ(ui->QuestionAnswer(), -1);
    EXPECT_TRUE(ui->IsQuestionPopupOpen());
    PressAt(256, 532);
    EXPECT_EQ(ui->QuestionAnswer(), 35);
    // No item was placed, so no level is needed here to drop one into.
    ui->CloseQuestionPopup(nullptr);
    EXPECT_FALSE(ui->IsQuestionPopupOpen());
    EXPECT_EQ(ui->QuestionAnswer(), -1);
}

TEST_F(GameUITest, TheQuestionPopupStaysOnlyBesideTheInventoryItTakesItsItemFrom)
{
    const struct
    {
        const char* name;
        // The windows opened beside the popup. An inventory alone keeps it; a spell book or a sell
        // window next to that inventory closes it again.
        std::vector<WindowSlot> open;
        bool stays;
    } cases[] = {
        {"alone", {}, false},
        {"inventory", {S::Inventory}, true},
        {"pet trade inventory", {S::PetTradeInventory}, true},
        {"inventory and spell book", {S::Inventory, S::SpellBook}, false},
        {"inventory and sell window", {S::Inventory, S::SellWindow}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui->CloseAllWindows(nullptr);
        for (const WindowSlot slot : c.open)
            ui->WindowAt(slot).SetOpen(true);
        ui->ShowQuestionPopup(f.device, Vec3{}, "Place an item", "Break", 35, "Cancel", 37, 1.0f);
        // Showing the popup does not check its neighbours; the update does, so the result can be
        // read only after a frame.
        Frame();
        EXPECT_EQ(ui->IsQuestionPopupOpen(), c.stays);
    }
}

TEST_F(GameUITest, ASpellStandsInOneQuickSlotAtATime)
{
    ui->AssignQuickSlot(3, "Fireball");
    // The spell moves: slot 7 takes it and slot 3 becomes empty, as a spell may stand in only one
    // slot.
    ui->AssignQuickSlot(7, "Fireball");
    EXPECT_EQ(ui->GetQuickSlotName(3), "");
    EXPECT_EQ(ui->GetQuickSlotName(7), "Fireball");
    ui->AssignQuickSlot(7, "Ice Bolt");
    EXPECT_EQ(ui->GetQuickSlotName(7), "Ice Bolt");
    // A spell pushed out of its slot is gone from the bar; it does not return to slot 3, where it
    // stood before.
    for (int slot = 0; slot < kQuickSlotCount; ++slot)
        EXPECT_NE(ui->GetQuickSlotName(slot), "Fireball");
    // Reading a slot outside the range, below or above, gives an empty name.
    EXPECT_EQ(ui->GetQuickSlotName(-1), "");
    EXPECT_EQ(ui->GetQuickSlotName(12), "");
    ui->AssignQuickSlot(12, "Heal");
    ui->AssignQuickSlot(7, "");
    EXPECT_EQ(ui->GetQuickSlotName(7), "");

    // The values go by position: map shown, map zoom 2, always run on, and a fourth switch left
    // off.
    const UiSavedSwitches switches{true, 2, true, false};
    ui->SetSavedSwitches(switches);
    EXPECT_TRUE(ui->GetSavedSwitches().mapShown);
    EXPECT_EQ(ui->GetSavedSwitches().mapZoom, 2);
    EXPECT_TRUE(ui->GetSavedSwitches().alwaysRun);
    ui->ToggleAlwaysRun();
    EXPECT_FALSE(ui->GetSavedSwitches().alwaysRun);
}

TEST_F(GameUITest, QuickSlotsFollowTheHerosSpellsAndTheFKeys)
{
    const auto fireball = Spell("Fireball");
    const auto heal = Spell("Heal");
    // The hero gets plain pointers, so the two local owners must live until the test's last frame.
    hero.spells.spellSlots[0][0] = fireball.get();
    hero.spells.spellSlots[1][2] = heal.get();
    ui->AssignQuickSlot(0, "Fireball");
    ui->AssignQuickSlot(4, "Heal");
    // The hero has no spell of this name, so the slot is due to be emptied by the next update that
    // is not held up by a modal window.
    ui->AssignQuickSlot(5, "Forgotten");
    ui->ShowInfo(f.device, "Paused", "OK", -1);
    Frame();
    // Behind a modal window nothing changes.
    EXPECT_EQ(ui->GetQuickSlotName(5), "Forgotten");
    ui->CloseAllWindows(nullptr);
    Frame();
    EXPECT_EQ(ui->GetQuickSlotName(5), "");
    EXPECT_EQ(ui->FindQuickSlot("Heal"), 4);
    EXPECT_EQ(ui->FindQuickSlot("Nothing"), -1);

    // The F-keys follow the slots from 0, so F5, which is kF1 + 4, picks the spell in slot 4.
    Press(key::kF1 + 4);
    EXPECT_EQ(hero.spells.activeSpell, heal.get());
    // An F-key on an empty slot does nothing.
    Press(key::kF1 + 2);
    EXPECT_EQ(hero.spells.activeSpell, heal.get());
    Press(key::kF1);
    EXPECT_EQ(hero.spells.activeSpell, fireball.get());
    // "]" and "[" walk the known spells.
    Press(key::kRightBracket);
    EXPECT_EQ(hero.spells.activeSpell, heal.get());
    Press(key::kLeftBracket);
    EXPECT_EQ(hero.spells.activeSpell, fireball.get());
}

TEST_F(GameUITest, TheKeyTableActsRowByRow)
{
    ui->SetHovered(nullptr, nullptr);
    // What is put up before the key is pressed: nothing, the console, a confirm dialog or a dead
    // hero.
    enum class Setting
    {
        Plain,
        Console,
        Modal,
        Dead,
    };
    const struct
    {
        const char* name;
        int key;
        Setting setting;
        // The windows open after the key; the map's state after it.
        std::vector<WindowSlot> open;
        bool map;
    } cases[] = {
        {"I", 'I', Setting::Plain, {S::Inventory}, false},
        {"Q", 'Q', Setting::Plain, {S::Quests}, false},
        {"J", 'J', Setting::Plain, {S::Journal}, false},
        {"P", 'P', Setting::Plain, {S::PetInventory}, false},
        {"C", 'C', Setting::Plain, {S::CharacterStats}, false},
        {"K", 'K', Setting::Plain, {S::Skills}, false},
        {"B", 'B', Setting::Plain, {S::SpellBook}, false},
        {"T", 'T', Setting::Plain, {S::PetStats}, false},
        {"H", 'H', Setting::Plain, {S::HelpOverlay}, false},
        {"V", 'V', Setting::Plain, {S::PauseMenu}, false},
        {"Escape", key::kEscape, Setting::Plain, {S::PauseMenu}, false},
        {"M", 'M', Setting::Plain, {}, true},
        {"Tab", key::kTab, Setting::Plain, {}, true},
        {"console: I", 'I', Setting::Console, {}, false},
        {"console: H", 'H', Setting::Console, {}, false},
        {"console: M", 'M', Setting::Console, {}, false},
        // Escape still works: it closes the console, which counts as open.
        {"console: Escape", key::kEscape, Setting::Console, {}, false},
        {"modal: I", 'I', Setting::Modal, {S::ConfirmDialog}, false},
        {"modal: H", 'H', Setting::Modal, {S::ConfirmDialog}, false},
        {"modal: Escape", key::kEscape, Setting::Modal, {S::ConfirmDialog}, false},
        {"modal: M", 'M', Setting::Modal, {S::ConfirmDialog}, false},
        {"dead: I", 'I', Setting::Dead, {S::Inventory}, false},
        {"dead: V", 'V', Setting::Dead, {}, false},
        {"dead: Escape", key::kEscape, Setting::Dead, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rows share one interface, so windows, map and hero are reset here; otherwise a
        // toggle would undo what the row before had opened.
        ui->CloseAllWindows(nullptr);
        ui->mapShown = false;
        ui->mapZoom = 0;
        hero.SetState(c.setting == Setting::Dead ? AiStates::kDead : AiStates::kIdle);
        if (c.setting == Setting::Console)
            Press(key::kBackquote, {key::kControl, key::kShift});
        // Checked in every row: the console must be up where the row asks for it, and one left
        // from an earlier row must be closed.
        ASSERT_EQ(ui->IsConsoleOpen(), c.setting == Setting::Console);
        if (c.setting == Setting::Modal)
            ui->ShowConfirmDialog(f.device, "Sure?", "Yes", 26, "No", 27, 1.0f);
        Press(c.key);
        // The comparison is exact, so a window too many fails as well as a missing one. The
        // heads-up bar is not among the open slots.
        EXPECT_EQ(OpenSlots(), c.open);
        EXPECT_EQ(ui->mapShown, c.map);
        if (c.setting == Setting::Console)
        {
            // The two sides must differ: after "I" the console is open and the key is not Escape,
            // and after Escape it is closed and the key is.
            EXPECT_NE(ui->IsConsoleOpen(), c.key == key::kEscape);
        }
    }
}

TEST_F(GameUITest, AltShowsTheItemLabelsWhileHeldOrHidesThemWhenTheyAreAlwaysShown)
{
    const struct
    {
        // Labels are shown when exactly one of reveal and Alt is on, and not behind a modal
        // window: reveal with Alt gives none, and reveal behind a message gives none either.
        bool reveal, alt, modal, shown;
    } cases[] = {{false, false, false, false},
                 {false, true, false, true},
                 {true, false, false, true},
                 {true, true, false, false},
                 {true, false, true, false}};
    for (const auto& c : cases)
    {
        // Each switch prints as 0 or 1, so the row with reveal and Alt is traced as "110".
        SCOPED_TRACE(std::to_string(c.reveal) + std::to_string(c.alt) + std::to_string(c.modal));
        ui->CloseAllWindows(nullptr);
        ui->revealItems = c.reveal;
        if (c.modal)
            ui->ShowInfo(f.device, "Paused", "OK", -1);
        // The key is marked as held, not pressed, because the labels follow its state in each
        // update.
        ui->keyboard.held[key::kAlt] = c.alt ? 1 : 0;
        Frame();
        EXPECT_EQ(ui->labelsShown, c.shown);
    }
}

TEST_F(GameUITest, TheConsoleTakesTheTypingWhileOtherKeysGoOn)
{
    const auto fireball = Spell("Fireball");
    hero.spells.spellSlots[0][0] = fireball.get();
    // Control and Shift are needed with this key to open or close the console; pressed alone, it
    // does neither.
    Press(key::kBackquote, {key::kControl, key::kShift});
    ASSERT_TRUE(ui->IsConsoleOpen());
    EXPECT_EQ(ui->consoleText, "");
    // The letters are written as int so that the list has one element type together with the key
    // constants.
    for (const int typed : {int{'I'}, int{'K'}, int{'5'}, key::kSpace, key::kMinus, key::kBackquote})
        Press(typed);
    Press('A', {key::kShift});
    // The tilde (the grave accent's key) adds nothing; I types "i" and opens nothing.
    EXPECT_EQ(ui->consoleText, "ik5 -A");
    EXPECT_TRUE(OpenSlots().empty());
    // The bracket is not taken as text: it still walks the spells while the console is open.
    Press(key::kRightBracket);
    EXPECT_EQ(hero.spells.activeSpell, fireball.get());
    // Eight presses for six characters: the two extra ones meet an empty text and change nothing.
    for (int i = 0; i < 8; ++i)
        Press(key::kBackspace);
    EXPECT_EQ(ui->consoleText, "");
    Press(key::kBackquote, {key::kControl, key::kShift});
    EXPECT_FALSE(ui->IsConsoleOpen());
}

TEST_F(GameUITest, OpeningASidePanelClosesTheOthersOfItsGroupOnly)
{
    // SetOpen goes around the grouping rules, so panels that would close each other can be open
    // together at the start.
    for (const WindowSlot slot : {S::Inventory, S::Quests, S::PetStats, S::SpellBook})
        ui->WindowAt(slot).SetOpen(true);
    // Skills closes the inventory, the quests and the pet's stats but leaves the spell book, which
    // is in the other group with the character's stats.
    ui->ToggleSkills();
    EXPECT_EQ(OpenSlots(), (std::vector<WindowSlot>{S::Skills, S::SpellBook}));
    ui->ToggleCharacterStats(nullptr);
    EXPECT_EQ(OpenSlots(), (std::vector<WindowSlot>{S::Skills, S::CharacterStats}));
    ui->ToggleCharacterStats(nullptr);
    EXPECT_EQ(OpenSlots(), std::vector<WindowSlot>{S::Skills});

    // While the sell window is open the toggles change nothing; the inventory ends the trade.
    ui->WindowAt(S::SellWindow).SetOpen(true);
    // Opened directly again, since the aim is a trade in progress with Skills still open next to
    // it.
    ui->WindowAt(S::Inventory).SetOpen(true);
    hero.SetState(AiStates::kTrading);
    ui->ToggleSkills();
    ui->ToggleSpellBook();
    ui->ToggleQuests();
    EXPECT_EQ(OpenSlots(), (std::vector<WindowSlot>{S::Inventory, S::Skills, S::SellWindow}));
    // Here the inventory's toggle ends the trade: it closes the inventory with the sell window and
    // makes the hero idle.
    ui->ToggleInventory(nullptr);
    EXPECT_EQ(OpenSlots(), std::vector<WindowSlot>{S::Skills});
    EXPECT_EQ(hero.ai.aiState, AiStates::kIdle);

    // The pet trading: the inventory key ends its trade and leaves the hero's inventory as it was.
    ui->WindowAt(S::SellWindow).SetOpen(true);
    ui->WindowAt(S::PetTradeInventory).SetOpen(true);
    pet.SetState(AiStates::kTrading);
    // The same key now closes the pet's trade inventory. The hero's own inventory was closed and
    // must not open in its place.
    ui->ToggleInventory(nullptr);
    EXPECT_EQ(OpenSlots(), std::vector<WindowSlot>{S::Skills});
    EXPECT_EQ(pet.ai.aiState, AiStates::kIdle);
}

TEST_F(GameUITest, BothHalvesCoveredShowOneUpdateLater)
{
    ui->ToggleInventory(nullptr);
    // The covered halves are worked out during an update, so a panel just opened is not counted
    // yet.
    EXPECT_FALSE(ui->PanelsOpen().right);
    Frame();
    EXPECT_TRUE(ui->PanelsOpen().right);
    EXPECT_FALSE(ui->PanelsOpen().left);
    ui->ToggleSpellBook();
    EXPECT_FALSE(ui->PanelsOpen().left);
    Frame();
    EXPECT_TRUE(ui->PanelsOpen().left);
    EXPECT_TRUE(ui->PanelsOpen().right);
    // The pause menu does not open over two side panels.
    ui->OpenPauseMenu(nullptr);
    EXPECT_FALSE(ui->IsOpen(S::PauseMenu));
}

TEST_F(GameUITest, APetAwayOrDeadTakesItsWindowsWithIt)
{
    ui->TogglePetStats();
    ui->TogglePetInventory(nullptr);
    // The two pet windows belong to different groups, so both can be open when the pet leaves.
    ASSERT_EQ(OpenSlots(), (std::vector<WindowSlot>{S::PetInventory, S::PetStats}));
    pet.SetState(AiStates::kInTown);
    Frame();
    EXPECT_TRUE(OpenSlots().empty());
    // Its keys do nothing while it is away.
    Press('P');
    Press('T');
    EXPECT_TRUE(OpenSlots().empty());
}

TEST_F(GameUITest, AFloatingTextRisesAndFadesOutInItsTimeButStandsStillBehindADialog)
{
    auto* text = new WorldText;
    text->position = {0.0f, 6.0f, 0.0f};
    ui->floatingTexts.AddToFront(text);
    ui->ShowInfo(f.device, "Paused", "OK", -1);
    // Half a second passes behind the message; had the text been fading, it would have lost 150 of
    // its 255.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(text->alpha, 255.0f);
    // The message is closed directly, without a click, so no further update runs before the fade
    // is measured.
    ui->WindowAt(S::InfoPopup).SetOpen(false);

    // Rate 1: 255 / 300 = 0.85 s, rising 2 units a second.
    Frame(0.5f);
    // It loses 300 a second: 255 - 0.5 * 300 = 105.
    EXPECT_FLOAT_EQ(text->alpha, 105.0f);
    Frame(0.34f);
    // The text must still be in the list before its fields are read, as it leaves the list once it
    // has faded out.
    ASSERT_EQ(ui->floatingTexts.Head()->element, text);
    EXPECT_NEAR(text->alpha, 3.0f, 1e-3f);
    // 0.84 s have counted in all: 6 + 2 * 0.84 = 7.68, and the alpha is 255 - 252 = 3.
    EXPECT_NEAR(text->position.y, 7.68f, 1e-5f);
    // Another 0.01 s takes the last 3, and the text is removed in that same update.
    Frame(0.01f);
    EXPECT_TRUE(ui->floatingTexts.IsEmpty());
}

TEST_F(GameUITest, TextsInViewMoveToTheScreenWhereTheWorldIsDrawnAndTheRestStayQueued)
{
    Level& level = MakeLevel();
    const Vec3 target{10.0f, 0.0f, 10.0f};
    // The camera stands at z = -10 and looks towards z = 10. The text at z = -40 is therefore
    // behind it, and the one at the target falls in the middle of the picture.
    const Matrix view = MatrixLookAtLH({10.0f, 20.0f, -10.0f}, target, {0.0f, 1.0f, 0.0f});
    const Matrix projection = MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 1.0f, 500.0f);
    WorldText* behind =
        level.AddWorldText(nullptr, nullptr, {10.0f, 20.0f, -40.0f}, "Unseen", 1.0f, false, 1.0f, false);
    WorldText* seen = level.AddWorldText(nullptr, nullptr, target, "\b12\b", 0.9f, true, 1.0f, false);

    const struct
    {
        // The world is drawn on the whole screen in mode 3, on the left half in mode 1 and on the
        // right half in mode 2, so the centre moves to 512, 256 or 768.
        int32_t viewMode;
        float x;
    } cases[] = {{3, 512.0f}, {1, 256.0f}, {2, 768.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.viewMode);
        // No time passes, so the text neither fades nor rises between the rows and one text serves
        // all three.
        ui->Update(f.device, game, nullptr, nullptr, c.viewMode, 0.0f);
        ui->Render(f.device, game, view, projection);
        ASSERT_FALSE(ui->floatingTexts.IsEmpty());
        EXPECT_EQ(ui->floatingTexts.Head()->element, seen);
        // Exactly one text was moved, and drawing again in the later rows must not add it a second
        // time.
        EXPECT_EQ(ui->floatingTexts.Head()->next, nullptr);
        ASSERT_NE(seen->label, nullptr);
        EXPECT_EQ(seen->label->GetText(), "\b12\b");
        EXPECT_FLOAT_EQ(seen->label->GetScale(), 0.9f);
        EXPECT_TRUE(seen->label->IsHighlighted());
        EXPECT_NEAR(seen->label->GetX(), c.x, 0.01f);
        EXPECT_NEAR(seen->label->GetY(), 384.0f, 0.01f);
        // The unseen text stays in the level's own list through each of the rows, still able to be
        // shown if the view turns to it.
        ASSERT_FALSE(level.contents.worldTexts.IsEmpty());
        EXPECT_EQ(level.contents.worldTexts.Head()->element, behind);
    }
}

TEST_F(GameUITest, TheGameTakesThePlacedItemAndAnItemLeftInIsDroppedNeverLost)
{
    Level& level = MakeLevel();
    // Items are counted against this start value, so whatever the level already holds does not
    // matter.
    const int itemsBefore = CountItems(level);
    // Without the inventory beside it, the popup would be closed by the first frame.
    ui->ToggleInventory(nullptr);
    ui->ShowQuestionPopup(f.device, Vec3{12, 0, 12}, "Place an \bitem\b here", "Break", 35, "Cancel", 37,
                          1.0f);
    Item* placed = PlaceInPopup();
    Frame();
    EXPECT_EQ(ui->QuestionItem(), placed);
    EXPECT_EQ(ui->QuestionItemOwner(), &hero);

    // Taken: the popup no longer holds it, and closing drops nothing.
    std::unique_ptr<Item> taken = ui->TakeQuestionItem();
    EXPECT_EQ(taken.get(), placed);
    EXPECT_EQ(ui->QuestionItem(), nullptr);
    EXPECT_EQ(ui->QuestionItemOwner(), nullptr);
    // A level is given here, so an item still held would have been dropped and the count would
    // rise.
    ui->CloseQuestionPopup(&level);
    Frame();
    EXPECT_EQ(CountItems(level), itemsBefore);

    // Left in while the game closes the popup without a level: it goes into the level at the popup's drop
    // point with the next frame, which brings the level.
    ui->ShowQuestionPopup(f.device, Vec3{12, 0, 12}, "Place an \bitem\b here", "Break", 35, "Cancel", 37,
                          1.0f);
    placed = PlaceInPopup();
    Frame();
    // With no level there is nowhere to drop the item, so the closed popup goes on holding it
    // until an update supplies one.
    ui->CloseQuestionPopup(nullptr);
    EXPECT_EQ(ui->QuestionItem(), placed);
    Frame();
    EXPECT_EQ(ui->QuestionItem(), nullptr);
    ASSERT_EQ(CountItems(level), itemsBefore + 1);
    // The dropped item is the very object that was placed, not a copy of it.
    EXPECT_EQ(level.contents.items.Head()->element, placed);
}
} // namespace
