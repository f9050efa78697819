#include "ui/GameUI.h"

#include "WindowFixture.h"
#include "app/SoundManager.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/Item.h"
#include "platform/core/VirtualKeys.h"
#include "platform/core/WindowMessages.h"
#include "support/TestLevel.h"
#include "tests/data/ItemDoubles.h"
#include "ui/ConfirmDialog.h"
#include "ui/InfoPopup.h"
#include "ui/PauseMenu.h"
#include "ui/QuestionPopup.h"
#include "ui/TipWindow.h"
#include "world/client/Client.h"
#include "world/level/Level.h"

#include <gtest/gtest.h>

namespace
{
class GameUITest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ui = std::make_unique<GameUI>(f.device, f.cache.get(), &f.settings, nullptr, nullptr, &f.stateQueue);
        client = std::make_unique<Client>(f.device, f.cache.get(), &f.settings, &f.stateQueue, nullptr,
                                          &music, *ui, [] { return 7u; });
        ui->SetPlayer(&hero);
        hero.party.minions.push_back(&pet);
    }

    void Frame() { ui->Update(f.device, *client, client->level.get(), nullptr, 3, 0.016f); }

    Level& MakeLevel()
    {
        services.device = f.device;
        services.cache = f.cache.get();
        services.settings = &f.settings;
        client->level = test_level::Dungeon(services, f.folder.Path(), {"#####", "#...#", "#...#", "#####"});
        return *client->level;
    }

    // An item placed in the popup's slot, as the drag and drop puts one there.
    Item* PlaceInPopup()
    {
        auto source = MakeTemplate("sword", ItemType::Sword, 10);
        ui->questionPopup->pendingItem = Item::CreateFromTemplate(services, *source);
        return ui->questionPopup->pendingItem.get();
    }

    static int CountItems(const Level& level)
    {
        int count = 0;
        for (auto* node = level.items.Head(); node; node = node->next)
            ++count;
        return count;
    }

    // The left button goes down over the point for one frame, then up.
    void PressAt(int x, int y)
    {
        ui->mouse.cursorX = x;
        ui->mouse.cursorY = y;
        ui->OnMouseMessage(msg::kLButtonDown, 0);
        Frame();
        ui->OnMouseMessage(msg::kLButtonUp, 0);
    }

    void Press(int key)
    {
        ui->OnKeyMessage(msg::kKeyDown, static_cast<WParam>(key));
        Frame();
        ui->OnKeyMessage(msg::kKeyUp, static_cast<WParam>(key));
    }

    WindowFixture f;
    SoundManager music{f.settings, f.folder.Path()};
    GameServices services;
    Character hero{services};
    Character pet{services};
    std::unique_ptr<GameUI> ui;
    std::unique_ptr<Client> client;
};

TEST_F(GameUITest, AShownConfirmDialogAnswersEachButtonWithItsIdUntilTheGameClosesIt)
{
    ui->state.confirmAnswer = 5;
    ui->ShowConfirmDialog(f.device, "Will you pay \b5000 GP\b?", "Yes", 19, "No", 20, 1.0f);
    EXPECT_TRUE(ui->state.confirmOpen);
    EXPECT_EQ(ui->state.confirmAnswer, -1);
    EXPECT_TRUE(ui->IsModalOpen());

    PressAt(512, 300);
    EXPECT_EQ(ui->state.confirmAnswer, -1);
    PressAt(424, 460);
    EXPECT_EQ(ui->state.confirmAnswer, 19);
    EXPECT_TRUE(ui->state.confirmOpen);
    PressAt(600, 460);
    EXPECT_EQ(ui->state.confirmAnswer, 20);

    // The game closes the dialog by its flag; the dialog no longer answers, draws or counts as modal.
    ui->state.confirmOpen = false;
    ui->state.confirmAnswer = -1;
    EXPECT_FALSE(ui->IsModalOpen());
    PressAt(424, 460);
    EXPECT_FALSE(ui->confirmDialog->open);
    EXPECT_EQ(ui->state.confirmAnswer, -1);
}

TEST_F(GameUITest, EachModalDialogMakesTheModalTestTrueAndTheQuestionPopupDoesNot)
{
    const struct
    {
        const char* name;
        void (*open)(GameUI&, GraphicsDevice*);
        bool modal;
    } cases[] = {
        {"pause menu", [](GameUI& ui, GraphicsDevice*) { ui.pauseMenu->open = true; }, true},
        {"confirm dialog",
         [](GameUI& ui, GraphicsDevice* d) { ui.ShowConfirmDialog(d, "Sure?", "Yes", 26, "No", 27, 1.0f); },
         true},
        {"info popup", [](GameUI& ui, GraphicsDevice* d) { ui.ShowInfo(d, "Hello", "OK", -1); }, true},
        {"tip window", [](GameUI& ui, GraphicsDevice* d) { ui.ShowTip(d, "A tip."); }, true},
        {"question popup",
         [](GameUI& ui, GraphicsDevice* d)
         { ui.ShowQuestionPopup(d, Vec3{}, "Place an item", "Break", 35, "Cancel", 37, 1.0f); },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ui->IsModalOpen());
        c.open(*ui, f.device);
        EXPECT_EQ(ui->IsModalOpen(), c.modal);
        EXPECT_TRUE(ui->IsAnyWindowOpen());
        // Every dialog lies over the screen's middle column.
        ui->mouse.cursorX = 256;
        ui->mouse.cursorY = 400;
        Frame();
        EXPECT_TRUE(ui->IsMouseOverWindow());
        ui->CloseAllWindows(nullptr);
        EXPECT_FALSE(ui->IsAnyWindowOpen());
        EXPECT_FALSE(ui->IsMouseOverWindow());
        EXPECT_FALSE(ui->state.confirmOpen);
        EXPECT_FALSE(ui->state.questionPopupOpen);
    }
}

TEST_F(GameUITest, EscapeOpensThePauseMenuAndClosesIt)
{
    hero.SetState(AiStates::kEngage);
    pet.SetState(AiStates::kEngage);
    Press(key::kEscape);
    EXPECT_TRUE(ui->pauseMenu->open);
    EXPECT_TRUE(ui->IsModalOpen());
    // Pausing stops the hero and the pet.
    EXPECT_EQ(hero.ai.aiState, AiStates::kIdle);
    EXPECT_EQ(pet.ai.aiState, AiStates::kIdle);
    Press(key::kEscape);
    EXPECT_FALSE(ui->pauseMenu->open);
    EXPECT_FALSE(ui->IsModalOpen());

    // "Resume Game" closes it too.
    Press(key::kEscape);
    PressAt(512, 424);
    EXPECT_FALSE(ui->pauseMenu->open);

    // With another window open Escape only closes it; a fishing hero keeps fishing.
    ui->ShowQuestionPopup(f.device, Vec3{}, "Place an item", "Retire", 39, "Cancel", 37, 1.0f);
    hero.SetState(AiStates::kFishWait);
    Press(key::kEscape);
    EXPECT_FALSE(ui->state.questionPopupOpen);
    EXPECT_FALSE(ui->pauseMenu->open);
    EXPECT_EQ(hero.ai.aiState, AiStates::kFishWait);

    // Behind a modal dialog, or for a dead hero, Escape opens nothing.
    ui->ShowConfirmDialog(f.device, "Sure?", "Yes", 26, "No", 27, 1.0f);
    Press(key::kEscape);
    EXPECT_FALSE(ui->pauseMenu->open);
    EXPECT_TRUE(ui->state.confirmOpen);
    ui->state.confirmOpen = false;
    hero.SetState(AiStates::kDead);
    Press(key::kEscape);
    EXPECT_FALSE(ui->pauseMenu->open);
}

TEST_F(GameUITest, SaveAndExitAsksForTheMainMenuAndClosesThePauseMenu)
{
    Press(key::kEscape);
    ASSERT_TRUE(ui->pauseMenu->open);
    PressAt(512, 364);
    EXPECT_FALSE(ui->pauseMenu->open);
    EXPECT_EQ(f.stateQueue.PendingCount(), 1);
}

TEST_F(GameUITest, TheDeathNoticesButtonStopsTheMusicAndClosesTheNotice)
{
    f.settings.SetInt(IntSetting::MusicVolume, 100);
    music.PlayMusic("MUSIC/town.ogg", true);
    ASSERT_TRUE(music.IsMusicPlaying());
    hero.SetState(AiStates::kDead);
    ui->ShowInfo(f.device, "You have perished!", "OK", GameUI::kDeathNoticeId);
    EXPECT_TRUE(ui->IsModalOpen());
    PressAt(300, 300);
    EXPECT_TRUE(music.IsMusicPlaying());
    PressAt(512, 460);
    EXPECT_FALSE(music.IsMusicPlaying());
    EXPECT_FALSE(ui->infoPopup->open);
    EXPECT_FALSE(ui->IsModalOpen());
    EXPECT_FALSE(ui->state.revivalOpen);
}

TEST_F(GameUITest, ClosingAMessageSpendsTheClickSoTheDialogUnderItGetsNoAnswer)
{
    ui->ShowConfirmDialog(f.device, "Sure?", "Yes", 26, "No", 27, 1.0f);
    ui->ShowInfo(f.device, "Your pet is already in town!", "Done", -1);
    // Where the message's button and the dialog's first button overlap.
    PressAt(470, 460);
    EXPECT_FALSE(ui->infoPopup->open);
    EXPECT_EQ(ui->state.confirmAnswer, -1);
    PressAt(470, 460);
    EXPECT_EQ(ui->state.confirmAnswer, 26);
}

TEST_F(GameUITest, TheQuestionPopupAnswersItsButtonsButNotItsItemSlot)
{
    ui->state.questionAnswer = 3;
    ui->ShowQuestionPopup(f.device, Vec3{1, 0, 2}, "Place an \bitem\b here", "Break", 35, "Cancel", 37, 1.0f);
    EXPECT_TRUE(ui->state.questionPopupOpen);
    EXPECT_EQ(ui->state.questionAnswer, -1);
    EXPECT_FALSE(ui->IsModalOpen());
    PressAt(256, 414);
    EXPECT_EQ(ui->state.questionAnswer, -1);
    PressAt(256, 582);
    EXPECT_EQ(ui->state.questionAnswer, 37);
    PressAt(256, 532);
    EXPECT_EQ(ui->state.questionAnswer, 35);
    ui->CloseQuestionPopup();
    EXPECT_FALSE(ui->state.questionPopupOpen);
    EXPECT_EQ(ui->state.questionAnswer, -1);
    EXPECT_FALSE(ui->questionPopup->open);

    // The game may close it by its flag as well.
    ui->ShowQuestionPopup(f.device, Vec3{}, "Place an item", "Retire", 39, "Cancel", 37, 1.0f);
    ui->state.questionPopupOpen = false;
    Frame();
    EXPECT_FALSE(ui->questionPopup->open);
}

TEST_F(GameUITest, ASpellStandsInOneQuickSlotAtATime)
{
    ui->AssignQuickSlot(3, "Fireball");
    ui->AssignQuickSlot(7, "Fireball");
    EXPECT_EQ(ui->GetQuickSlotName(3), "");
    EXPECT_EQ(ui->GetQuickSlotName(7), "Fireball");
    ui->AssignQuickSlot(7, "Ice Bolt");
    EXPECT_EQ(ui->GetQuickSlotName(7), "Ice Bolt");
    for (int slot = 0; slot < GameUI::kQuickSlotCount; ++slot)
        EXPECT_NE(ui->GetQuickSlotName(slot), "Fireball");
    EXPECT_EQ(ui->GetQuickSlotName(-1), "");
    EXPECT_EQ(ui->GetQuickSlotName(12), "");
    ui->AssignQuickSlot(12, "Heal");
    ui->AssignQuickSlot(7, "");
    EXPECT_EQ(ui->GetQuickSlotName(7), "");

    const UiSavedSwitches switches{true, 2, true, false};
    ui->SetSavedSwitches(switches);
    EXPECT_TRUE(ui->GetSavedSwitches().mapShown);
    EXPECT_EQ(ui->GetSavedSwitches().mapZoom, 2);
    EXPECT_TRUE(ui->GetSavedSwitches().alwaysRun);
}
TEST_F(GameUITest, AFloatingTextRisesAndFadesOutInItsTimeButStandsStillBehindADialog)
{
    auto* text = new WorldText;
    text->position = {0.0f, 6.0f, 0.0f};
    ui->floatingTexts.AddToFront(text);
    ui->ShowInfo(f.device, "Paused", "OK", -1);
    ui->Update(f.device, *client, nullptr, nullptr, 3, 0.5f);
    EXPECT_FLOAT_EQ(text->alpha, 255.0f);
    ui->infoPopup->open = false;

    // Rate 1: 255 / 300 = 0.85 s, rising 2 units a second.
    ui->Update(f.device, *client, nullptr, nullptr, 3, 0.5f);
    EXPECT_FLOAT_EQ(text->alpha, 105.0f);
    ui->Update(f.device, *client, nullptr, nullptr, 3, 0.34f);
    ASSERT_EQ(ui->floatingTexts.Head()->element, text);
    EXPECT_NEAR(text->alpha, 3.0f, 1e-3f);
    EXPECT_NEAR(text->position.y, 7.68f, 1e-5f);
    ui->Update(f.device, *client, nullptr, nullptr, 3, 0.01f);
    EXPECT_TRUE(ui->floatingTexts.IsEmpty());
}

TEST_F(GameUITest, TextsInViewMoveToTheScreenWhereTheWorldIsDrawnAndTheRestStayQueued)
{
    Level& level = MakeLevel();
    const Vec3 target{10.0f, 0.0f, 10.0f};
    const Matrix view = MatrixLookAtLH({10.0f, 20.0f, -10.0f}, target, {0.0f, 1.0f, 0.0f});
    const Matrix projection = MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 1.0f, 500.0f);
    WorldText* behind =
        level.AddWorldText(nullptr, nullptr, {10.0f, 20.0f, -40.0f}, "Unseen", 1.0f, false, 1.0f, false);
    WorldText* seen = level.AddWorldText(nullptr, nullptr, target, "\b12\b", 0.9f, true, 1.0f, false);

    const struct
    {
        int32_t viewMode;
        float x;
    } cases[] = {{3, 512.0f}, {1, 256.0f}, {2, 768.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.viewMode);
        ui->Update(f.device, *client, nullptr, nullptr, c.viewMode, 0.0f);
        ui->Render(f.device, *client, view, projection);
        ASSERT_FALSE(ui->floatingTexts.IsEmpty());
        EXPECT_EQ(ui->floatingTexts.Head()->element, seen);
        EXPECT_EQ(ui->floatingTexts.Head()->next, nullptr);
        ASSERT_NE(seen->label, nullptr);
        EXPECT_EQ(seen->label->GetText(), "\b12\b");
        EXPECT_FLOAT_EQ(seen->label->GetScale(), 0.9f);
        EXPECT_TRUE(seen->label->IsHighlighted());
        EXPECT_NEAR(seen->label->GetX(), c.x, 0.01f);
        EXPECT_NEAR(seen->label->GetY(), 384.0f, 0.01f);
        ASSERT_FALSE(level.worldTexts.IsEmpty());
        EXPECT_EQ(level.worldTexts.Head()->element, behind);
    }
}
TEST_F(GameUITest, TheGameTakesThePlacedItemByClearingItsNameAndAnItemLeftInIsDroppedNeverLost)
{
    Level& level = MakeLevel();
    const int itemsBefore = CountItems(level);
    ui->ShowQuestionPopup(f.device, Vec3{12, 0, 12}, "Place an \bitem\b here", "Break", 35, "Cancel", 37,
                          1.0f);
    Item* placed = PlaceInPopup();
    Frame();
    EXPECT_EQ(ui->state.questionItem, placed);

    // Taken: the popup no longer holds it, and closing drops nothing.
    std::unique_ptr<Item> taken(ui->state.questionItem);
    ui->state.questionItem = nullptr;
    Frame();
    EXPECT_EQ(ui->questionPopup->pendingItem, nullptr);
    ui->CloseQuestionPopup();
    Frame();
    EXPECT_EQ(CountItems(level), itemsBefore);

    // Left in while the game closes the popup: it goes into the level at the popup's drop point with the next
    // frame, which brings the level.
    ui->ShowQuestionPopup(f.device, Vec3{12, 0, 12}, "Place an \bitem\b here", "Break", 35, "Cancel", 37,
                          1.0f);
    placed = PlaceInPopup();
    Frame();
    ui->CloseQuestionPopup();
    EXPECT_EQ(ui->state.questionItem, placed);
    Frame();
    EXPECT_EQ(ui->state.questionItem, nullptr);
    EXPECT_EQ(ui->questionPopup->pendingItem, nullptr);
    ASSERT_EQ(CountItems(level), itemsBefore + 1);
    EXPECT_EQ(level.items.Head()->element, placed);
}
} // namespace
