// The running game's frame: the world's time and its sub-steps, the pause and the view mode, the level's
// posts and the death notice, the fishing catch, the click that never reaches the world, and the hover check.
#include "tests/world/client/ClientFixtures.h"

#include "app/AppStateQueue.h"
#include "app/CacheList.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/SoundEmitterList.h"
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "world/client/GameFrame.h"
#include "world/level/Level.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Walks the level's item list from its head, so an empty list gives 0. The fishing test compares
// the count before and after a catch to see whether anything was dropped on the ground.
size_t CountItems(const Level& level)
{
    size_t count = 0;
    for (auto* node = level.contents.items.Head(); node; node = node->next)
        ++count;
    return count;
}

// A creature that only notes the length of every step the level's character pass gives it.
class StepRecorder final : public Character
{
  public:
    using Character::Character;
    // The base Update is not called, so the recorder neither thinks nor moves. One entry is added
    // for each call, so steps.size() is the number of sub-steps run and an empty list means the
    // character pass was skipped.
    void Update(const Vec3&, float dt, Level&) override { steps.push_back(dt); }
    std::vector<float> steps;
};

// Shared ground for the tests below: EnterTown must come first, since the helpers reach the level
// and the hero through client. Frame then runs one whole client update, and the tests read the
// results from the recording interface, the recorded sound calls and the game's own fields.
class ClientUpdateTest : public ClientTest
{
  protected:
    // Enters the level, then wipes what entering left behind, so the counts in a test start from
    // zero. The state queue is attached only after the entry and is set to the running game, the
    // state in which the death notice may show.
    Client& EnterTown()
    {
        Client& game = MakeClient();
        EXPECT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
        // What the entry itself posted is not this test's business.
        Level& level = *game.level;
        level.prompts.tipQueue.clear();
        // Clearing the queue alone would not be enough: a pending flag left set would let an
        // entry's post appear in the first frame and hold back or join the ones a test makes
        // itself.
        level.prompts.tipPending = level.prompts.messagePending = level.prompts.questionPending =
            level.prompts.placementQuestionPending = false;
        ui.calls.clear();
        ui.infos.clear();
        ui.tipsShown.clear();
        game.stateQueue = &queue;
        queue.currentState = AppStateQueue::kStateGame;
        return game;
    }

    // Needs an entered level, because it takes the services and the hero's position from the
    // client. The recorder goes into the level's own character list, and tests that loop over
    // cases take it out again with DeleteCharacter, so that each case reads a fresh one.
    StepRecorder* AddRecorder()
    {
        auto* recorder = new StepRecorder(client->services);
        recorder->placement.position = client->hero->GetPosition();
        client->level->contents.characters.AddToFront(recorder);
        return recorder;
    }

    void Frame(float dt = 0.02f) { client->Update(device, nullptr, dt); }

    // Counts exact matches among the interface calls recorded since ui.calls was last cleared, so
    // a test that wants the count of one frame clears the list first.
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(ui.calls.begin(), ui.calls.end(), call));
    }

    // Finds a template by address, not by name, and gives its position in the full template list,
    // which is the key a WeightedTable uses for its draw. A template that is not in the list gives
    // all.size(), one past the last valid index.
    size_t IndexOf(const ItemTemplate* wanted) const
    {
        const auto& all = client->itemTemplates->all;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].get() == wanted)
                return i;
        return all.size();
    }

    // Belongs to the fixture, so each test starts with a new queue and can read PendingCount to
    // see whether a change of state was asked for.
    AppStateQueue queue;
};

// While nothing plays, every frame looks for the level's tracks afresh: one put in the folder after the level
// was entered starts on the next frame, and once it plays no frame looks again.
TEST_F(ClientUpdateTest, WithoutMusicTheNextFrameLooksForTracksAgain)
{
    EnterTown();
    ASSERT_FALSE(music->IsMusicPlaying());
    // Drops the calls made while entering the level. The counts below then run on across all three
    // frames, which is why the last one is still 1 and not 0.
    sample->sound.ClearCalls();
    Frame();
    EXPECT_EQ(sample->sound.CountCalls("OpenStream"), 0);
    // The file may be empty, because the test asks only whether a stream was opened for it and
    // whether music then counts as playing.
    folder->Write("MUSIC/town7.ogg", "");
    Frame();
    EXPECT_EQ(sample->sound.CountCalls("OpenStream"), 1);
    EXPECT_TRUE(music->IsMusicPlaying());
    Frame();
    EXPECT_EQ(sample->sound.CountCalls("OpenStream"), 1);
    std::filesystem::remove_all(folder->Path() + "MUSIC");
}

// The frame a headless tool runs is the application's in-game frame: the cache steps its animated texture
// stages before the game's update, and the interface draws on the orthographic screen without depth.
TEST_F(ClientUpdateTest, TheToolsFrameStepsTheCacheAndDrawsTheInterfaceInTheOverlayPass)
{
    Client& game = EnterTown();
    Material* grass = FromId<Material>(sample->cache.AddTexture(device, "TOWN/grass.png", "", false, true));
    ASSERT_NE(grass, nullptr);
    // A scroll of 1.0 along U for each second, so the quarter-second frame below must leave
    // offsetU at exactly 0.25. A frame that skipped the cache would leave it unmoved.
    grass->SetStageScroll(0, 1.0f, 0.0f);
    Matrix projection;
    // Starts at 1 so that the 0 expected below can only come from the render state read during
    // drawing.
    uint32_t depthTest = 1;
    // The projection and the depth state are read while the interface draws, since only their
    // values at that moment show which pass it is drawn in.
    ui.onRender = [&](GraphicsDevice* drawing)
    {
        drawing->GetTransform(TransformType::Projection, projection);
        drawing->GetRenderState(RenderState::ZEnable, depthTest);
    };
    game_frame::Run(game, &sample->cache, device, 0.25f, 1024, 768);
    EXPECT_FLOAT_EQ(grass->stages[0].offsetU, 0.25f);
    EXPECT_EQ(Count("Render"), 1);
    const Matrix screen = MatrixOrthoLH(1024.0f, 768.0f, 1.0f, 10.0f);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_FLOAT_EQ(projection.m[row][column], screen.m[row][column]);
    EXPECT_EQ(depthTest, 0u);
    // Gives back the texture that AddTexture handed out at the start of the test.
    sample->cache.ReleaseTexture(IdOf(grass));
}

// Frame time is capped at 0.3 seconds and then split evenly. A frame of 0.5 becomes five steps of
// 0.06, one of 0.021 becomes three of 0.007, and a frame of no length still runs one step of zero,
// so the characters are updated in every case.
TEST_F(ClientUpdateTest, TheWorldAdvancesInOneToFiveEqualSteps)
{
    struct Case
    {
        float dt;
        // The world time expected from dt after the cap; it differs from dt only in the first
        // case, where 0.5 becomes 0.3.
        float t;
        size_t steps;
    };
    const Case cases[] = {{0.5f, 0.3f, 5}, {0.004f, 0.004f, 1}, {0.021f, 0.021f, 3}, {0.0f, 0.0f, 1}};
    Client& game = EnterTown();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dt);
        StepRecorder* recorder = AddRecorder();
        // The clock runs on from case to case, so only its growth over this frame is compared. It
        // grows by the capped time, not by the measured one.
        const float clock = game.blurClock;
        Frame(c.dt);
        ASSERT_EQ(recorder->steps.size(), c.steps);
        for (const float step : recorder->steps)
            EXPECT_FLOAT_EQ(step, c.t / static_cast<float>(c.steps));
        EXPECT_NEAR(game.blurClock - clock, c.t, 1e-6f);
        // The interface runs on the frame time as it was measured.
        EXPECT_FLOAT_EQ(ui.lastUpdateDt, c.dt);
        // Without this the recorder would stay in the list, and the following cases would run with
        // several of them.
        game.level->DeleteCharacter(recorder);
    }
    EXPECT_GE(game.updateTime, 0.0f);
}

// Once the travel target differs from the current depth, the character pass is left out
// altogether, unlike a pause, where it still runs with a step of zero. The camera, the level's
// flicker and the blur clock go on with the full frame time.
TEST_F(ClientUpdateTest, APendingLevelChangeHoldsTheCharactersButNotTheCameraOrTheLevel)
{
    Client& game = EnterTown();
    StepRecorder* recorder = AddRecorder();
    game.level->ConfirmTravelText(1, false);
    ASSERT_NE(game.level->travel.targetDepth, game.level->depth);
    // A target far from the hero, so the checks below pass only if this frame moves the camera
    // back to him. The height is expected at 0, not at the 7 set here.
    game.camera->target = Vec3{500.0f, 7.0f, 500.0f};
    const float flicker = game.level->render.flickerPhase;
    const float clock = game.blurClock;
    Frame(0.1f);
    EXPECT_TRUE(recorder->steps.empty());
    const Vec3 at = game.hero->GetPosition();
    EXPECT_FLOAT_EQ(game.camera->target.x, at.x);
    EXPECT_FLOAT_EQ(game.camera->target.y, 0.0f);
    EXPECT_FLOAT_EQ(game.camera->target.z, at.z);
    EXPECT_FLOAT_EQ(game.camera->distance, game.zoom);
    EXPECT_NE(game.level->render.flickerPhase, flicker);
    EXPECT_NEAR(game.blurClock - clock, 0.1f, 1e-6f);
}

TEST_F(ClientUpdateTest, TheListenerHearsWithTheCamerasEyes)
{
    Client& game = EnterTown();
    // One frame must run first, so that the view matrix the directions are read from belongs to
    // the camera as it follows the hero.
    Frame();
    const Matrix& view = game.camera->view;
    // The first column of the view matrix holds the camera's right axis in world space and the
    // third its forward axis. Dropping the height and normalising again gives directions along the
    // ground, so each emitter stands five units away whatever the camera's tilt.
    const Vec3 right = Vec3Normalize(Vec3{view.m[0][0], 0.0f, view.m[2][0]});
    const Vec3 ahead = Vec3Normalize(Vec3{view.m[0][2], 0.0f, view.m[2][2]});
    struct Case
    {
        const char* name;
        Vec3 direction;
        // Bounds for the pan value: about 128 is the middle, smaller values lie to the left and
        // larger ones to the right. Ahead must land within one of the middle, while the sides need
        // only be clearly off it.
        int lowest;
        int highest;
    };
    // Straight into the screen is heard in front, however the view is turned against the world's axes.
    const Case cases[] = {
        {"ahead", ahead, 127, 129}, {"right", right, 200, 256}, {"left", right * -1.0f, 0, 56}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SoundEmitter* emitter = game.soundEmitters->Add(game.hero->GetPosition() + c.direction * 5.0f,
                                                        "SOUNDS/UI/click.wav", 200, 10.0f);
        Frame();
        ASSERT_NE(emitter->channel, -1);
        // The recorded calls pile up over the cases, so the loop keeps the last pan set on this
        // emitter's channel. If none was set, the -1 stays and fails the lower bound, even for the
        // left case, whose bound is 0.
        int pan = -1;
        for (const auto& call : sample->sound.Calls())
            if (call.name == "SetChannelPan" && call.args.at(0) == emitter->channel)
                pan = call.args.at(1);
        EXPECT_GE(pan, c.lowest);
        EXPECT_LE(pan, c.highest);
        game.soundEmitters->Remove(emitter);
    }
}

// Only both panels together bring the world to a stop. With one or none open, the frame of 0.05 is
// split into steps of 0.01; with both, the first step is 0. The view mode follows from the pair of
// flags and is set in the same frame.
TEST_F(ClientUpdateTest, SidePanelsSetTheViewModeAndBothStopTheWorld)
{
    struct Case
    {
        bool left;
        bool right;
        int32_t viewMode;
        bool stands;
    };
    // Inventory and character statistics, the inventory alone, a left window alone, nothing.
    const Case cases[] = {
        {true, true, 0, true}, {false, true, 1, false}, {true, false, 2, false}, {false, false, 3, false}};
    Client& game = EnterTown();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.viewMode);
        StepRecorder* recorder = AddRecorder();
        ui.state.leftPanelOpen = c.left;
        ui.state.rightPanelOpen = c.right;
        // Set afresh for each case, so the timer must read 1.0 - 0.05 = 0.95 after the frame,
        // whether or not the world moved.
        game.hero->narrator.narratorTimer = 1.0f;
        Frame(0.05f);
        EXPECT_EQ(game.camera->viewMode, c.viewMode);
        ASSERT_FALSE(recorder->steps.empty());
        EXPECT_FLOAT_EQ(recorder->steps[0], c.stands ? 0.0f : 0.01f);
        // The narrator speaks on while the world stands still, in the hero's steps or beside them.
        EXPECT_NEAR(game.hero->narrator.narratorTimer, 0.95f, 1e-5f);
        game.level->DeleteCharacter(recorder);
    }
    // The interface learns the mode the last frame set.
    Frame(0.05f);
    EXPECT_EQ(ui.lastViewMode, 3);
}

// Each way of stopping the world must give the same result: one character step of zero and an
// unmoved blur clock. The third case has two reasons to stop at once, and the narrator must still
// lose the frame time a single time, ending at 0.9 and not at 0.8.
TEST_F(ClientUpdateTest, AModalWindowOrThePopupStopsTheWorldAndAdvancesTheNarratorOnce)
{
    struct Case
    {
        const char* name;
        bool modal;
        bool popup;
        bool bothPanels;
    };
    const Case cases[] = {{"modal", true, false, false},
                          {"question popup", false, true, false},
                          {"modal over both panels", true, false, true}};
    Client& game = EnterTown();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StepRecorder* recorder = AddRecorder();
        ui.modalOpen = c.modal;
        ui.state.questionPopupOpen = c.popup;
        ui.state.leftPanelOpen = ui.state.rightPanelOpen = c.bothPanels;
        game.hero->narrator.narratorTimer = 1.0f;
        const float clock = game.blurClock;
        Frame(0.1f);
        // The characters still run their step, of no length.
        ASSERT_EQ(recorder->steps.size(), 1u);
        EXPECT_FLOAT_EQ(recorder->steps[0], 0.0f);
        EXPECT_FLOAT_EQ(game.blurClock, clock);
        EXPECT_FLOAT_EQ(game.hero->narrator.narratorTimer, 0.9f);
        game.level->DeleteCharacter(recorder);
    }
}

// The message is shown in the first frame and stays open, so the question posted next keeps its
// pending flag through the second frame. It is put on screen in the first frame after the popup
// closes, and the flag is cleared only then.
TEST_F(ClientUpdateTest, AMessageAndAQuestionPostedTogetherShowInTwoFrames)
{
    Client& game = EnterTown();
    game.level->PostMessage("The well is dry.");
    Frame();
    game.level->PostQuestion("Drink from the \bfountain\b?", "Drink", "Leave");
    Frame();
    // The message popup is modal: the question waits behind it.
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].text, "The well is dry.");
    EXPECT_EQ(ui.infos[0].acceptCaption, "OK");
    EXPECT_EQ(ui.infos[0].acceptId, -1);
    EXPECT_FALSE(game.level->prompts.messagePending);
    EXPECT_TRUE(ui.confirms.empty());
    EXPECT_TRUE(game.level->prompts.questionPending);

    // Closes the message popup as the player would; nothing else changes between the frame that
    // held the question back and the one that shows it.
    ui.infoOpen = false;
    Frame();
    ASSERT_EQ(ui.confirms.size(), 1u);
    const RecordedDialog& asked = ui.confirms[0];
    EXPECT_EQ(asked.text, "Drink from the \bfountain\b?");
    EXPECT_EQ(asked.acceptCaption, "Drink");
    // The accept and decline buttons carry the ids 33 and 34, the same pair the placement question
    // uses below, while a plain message has -1.
    EXPECT_EQ(asked.acceptId, 33);
    EXPECT_EQ(asked.declineCaption, "Leave");
    EXPECT_EQ(asked.declineId, 34);
    EXPECT_FLOAT_EQ(asked.scale, 1.0f);
    EXPECT_FALSE(game.level->prompts.questionPending);
    // The message is not shown a second time once its popup has closed.
    EXPECT_EQ(ui.infos.size(), 1u);
}

// Three posts take three frames: "first", then "second", then the message. A frame that shows a
// tip shows no message, and tipPending falls only when the queue has run empty.
TEST_F(ClientUpdateTest, TipsComeFirstOneAFrame)
{
    Client& game = EnterTown();
    game.level->QueueTip("first");
    game.level->QueueTip("second");
    game.level->PostMessage("after the tips");
    Frame();
    Frame();
    EXPECT_EQ(ui.tipsShown, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(game.level->prompts.tipPending);
    EXPECT_TRUE(ui.infos.empty());
    Frame();
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].text, "after the tips");
}

// Unlike an ordinary question, a placement question does not wait for a message posted in the same
// frame. The windows are closed first, then the inventory is opened, then the question is shown,
// so the player has the items at hand and the left panel is gone.
TEST_F(ClientUpdateTest, APlacementQuestionShowsBesideAMessageWithTheInventoryOpen)
{
    Client& game = EnterTown();
    ui.state.leftPanelOpen = true;
    game.level->PostMessage("Hello");
    game.level->PostPlacementQuestion("Place an item on the \bAnvil\b?", Vec3{3.0f, 1.0f, -4.0f}, "Forge",
                                      "Leave");
    Frame();
    ASSERT_EQ(ui.infos.size(), 1u);
    ASSERT_EQ(ui.questions.size(), 1u);
    const RecordedDialog& asked = ui.questions[0];
    EXPECT_EQ(asked.acceptId, 33);
    EXPECT_EQ(asked.declineId, 34);
    EXPECT_EQ(asked.acceptCaption, "Forge");
    EXPECT_FLOAT_EQ(asked.position.x, 3.0f);
    EXPECT_FLOAT_EQ(asked.position.z, -4.0f);
    // Gives the position of the first call of that name. A call that was never made gives the end
    // of the list and so sorts after all the others.
    const auto at = [&](const char* call)
    { return std::find(ui.calls.begin(), ui.calls.end(), call) - ui.calls.begin(); };
    EXPECT_LT(at("ShowInfo"), at("CloseAllWindows"));
    EXPECT_LT(at("CloseAllWindows"), at("ToggleInventory"));
    EXPECT_LT(at("ToggleInventory"), at("ShowQuestionPopup"));
    EXPECT_FALSE(ui.state.leftPanelOpen);
    EXPECT_TRUE(ui.state.rightPanelOpen);
    EXPECT_FALSE(game.level->prompts.placementQuestionPending);
}

// Two frames run, one with a modal window over a living hero and one with a dead hero and no
// window. Neither may use up a post: all three flags must still be set, so the posts can show
// later. ui.infos is not checked, because the second frame brings up the death notice there.
TEST_F(ClientUpdateTest, NothingIsPostedWhileTheHeroIsDeadOrAModalWindowIsOpen)
{
    Client& game = EnterTown();
    const auto post = [&]
    {
        game.level->QueueTip("tip");
        game.level->PostQuestion("Pray?", "Yes", "No");
        game.level->PostPlacementQuestion("Place?", Vec3{}, "Yes", "No");
    };
    post();
    const size_t tips = ui.tipsShown.size();
    ui.modalOpen = true;
    Frame();
    game.hero->SetState(AiStates::kDead);
    ui.modalOpen = false;
    Frame();
    EXPECT_EQ(ui.tipsShown.size(), tips);
    EXPECT_TRUE(ui.confirms.empty());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(game.level->prompts.tipPending && game.level->prompts.questionPending &&
                game.level->prompts.placementQuestionPending);
}

TEST_F(ClientUpdateTest, TheDeathNoticeShowsOnceAndAgainWhenBothPopupsClosed)
{
    Client& game = EnterTown();
    // Counts by text, so that another message in the same list would not be taken for a notice.
    const auto notices = [&]
    {
        return std::count_if(ui.infos.begin(), ui.infos.end(),
                             [](const RecordedDialog& d) { return d.text == "You have perished!"; });
    };
    game.hero->SetState(AiStates::kDead);
    Frame();
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].acceptCaption, "OK");
    EXPECT_EQ(ui.infos[0].acceptId, 12);
    // The popup from the first frame is still open, so a hero who stays dead does not get a second
    // notice on top of it.
    Frame();
    EXPECT_EQ(notices(), 1);

    // The button opened the revival dialog; the notice waits until that closes too.
    ui.infoOpen = false;
    ui.state.revivalOpen = true;
    Frame();
    EXPECT_EQ(notices(), 1);
    ui.state.revivalOpen = false;
    Frame();
    EXPECT_EQ(notices(), 2);

    ui.infoOpen = false;
    // Both popups are closed and the hero is dead, which would bring the notice back, but outside
    // the running game's state it stays away.
    queue.currentState = AppStateQueue::kStateLeaveGame;
    Frame();
    EXPECT_EQ(notices(), 2);
}

// The hero dies while a modal window is open, and no notice shows in that frame. It must still
// come later, so it has to depend on the hero being dead and not on the moment of death.
TEST_F(ClientUpdateTest, DeathBehindThePauseMenuIsAnnouncedWhenItCloses)
{
    Client& game = EnterTown();
    ui.modalOpen = true;
    game.hero->SetState(AiStates::kDead);
    Frame();
    EXPECT_TRUE(ui.infos.empty());
    ui.modalOpen = false;
    Frame();
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].text, "You have perished!");
}

// A catch needs both a hooked fish and the state kFishDone; one frame then draws the item, stores
// it, counts it, plays a sound, posts the text and returns the hero to idle. The wording depends
// on the item: one text for a fish, another for something found inside one.
TEST_F(ClientUpdateTest, AHookedFishBringsUpWhatTheTableDraws)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"Dried Minnows", "Great fishing! You caught a \bDried Minnows\b!"},
        {"Copper Ring", "Wow! You caught a fish and found a \bCopper Ring\b in it!"},
    };
    Client& game = EnterTown();
    Player& hero = *game.hero;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ItemTemplate* fish = game.itemTemplates->FindByName(c.name);
        ASSERT_NE(fish, nullptr);
        // The level's own weights are thrown away and a single entry of weight 1 is put in, so the
        // draw can give only the wanted item and the test does not hang on chance.
        game.level->tables.fishTable = WeightedTable();
        game.level->tables.fishTable.SetWeight(static_cast<int>(IndexOf(fish)), 1);
        const int32_t caught = hero.stats.statistics[14];
        const size_t onGround = CountItems(*game.level);
        ui.infos.clear();
        // The message from the previous case would otherwise count as an open modal window and
        // keep this case's text from showing.
        ui.infoOpen = false;
        ui.calls.clear();
        sample->sound.ClearCalls();
        hero.fishing.fishHooked = true;
        hero.SetState(AiStates::kFishDone);
        Frame();
        ASSERT_EQ(ui.infos.size(), 1u);
        EXPECT_EQ(ui.infos[0].text, c.text);
        EXPECT_EQ(ui.infos[0].acceptId, -1);
        EXPECT_EQ(hero.stats.statistics[14], caught + 1);
        EXPECT_EQ(hero.ai.aiState, AiStates::kIdle);
        EXPECT_EQ(Count("ResetWindowInput"), 1);
        EXPECT_EQ(sample->sound.CountCalls("PlaySample"), 1);
        // Together with the search below, this shows that the catch went into the inventory and
        // was not laid on the ground.
        EXPECT_EQ(CountItems(*game.level), onGround);
        bool carried = false;
        for (const auto& entry : hero.inventory->Entries())
            carried = carried || (entry->item && entry->item->name == c.name);
        EXPECT_TRUE(carried);
    }
}

// Either condition alone must end the fishing without a message, an item or a higher statistic,
// and the hero must still go back to idle so that he is not stuck in the fishing state.
TEST_F(ClientUpdateTest, NoBiteOrAnEmptyTableCatchesNothing)
{
    struct Case
    {
        const char* name;
        bool hooked;
        // The expected number of ResetWindowInput calls: one without a bite, two when a fish was
        // hooked but the table had nothing to give.
        int resets;
    };
    const Case cases[] = {{"no bite", false, 1}, {"empty table", true, 2}};
    Client& game = EnterTown();
    Player& hero = *game.hero;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game.level->tables.fishTable = WeightedTable();
        ui.calls.clear();
        hero.fishing.fishHooked = c.hooked;
        hero.SetState(AiStates::kFishDone);
        const size_t carried = hero.inventory->Entries().size();
        Frame();
        EXPECT_TRUE(ui.infos.empty());
        EXPECT_EQ(hero.stats.statistics[14], 0);
        EXPECT_EQ(hero.inventory->Entries().size(), carried);
        EXPECT_EQ(hero.ai.aiState, AiStates::kIdle);
        EXPECT_EQ(Count("ResetWindowInput"), c.resets);
    }
}

// When a click belongs to the interface, the frame clears the held button too, not just the press.
// Otherwise the held-button walk would send the hero off in the next frame.
TEST_F(ClientUpdateTest, AClickThatStartsOnAWindowOrMovesTheHeldItemNeverReachesTheWorld)
{
    Client& game = EnterTown();
    // Sets both flags, as a button going down does: the press lasts for one frame, while the held
    // flag stays until it is released or cleared.
    const auto press = [&]
    {
        game.mouse.pressed[0] = 1;
        game.mouse.held[0] = 1;
    };
    // A click on the world stays held for the next frame's held-button walk.
    press();
    Frame();
    EXPECT_TRUE(game.mouse.IsHeld(0));
    EXPECT_FALSE(game.mouse.WasPressed(0));

    press();
    ui.mouseOverWindow = true;
    Frame();
    EXPECT_FALSE(game.mouse.IsHeld(0));
    ui.mouseOverWindow = false;

    // The window under the cursor closed with this very click: it started on the window all the same.
    press();
    ui.mouseOverWindow = true;
    // The flag is dropped during the interface's update, so the frame must have noted whether the
    // cursor was over a window before that update ran.
    ui.onUpdate = [](RecordingGameUi& self) { self.mouseOverWindow = false; };
    Frame();
    EXPECT_FALSE(game.mouse.IsHeld(0));

    // Taking an item onto the cursor, and putting it down on the ground.
    Item* potion = game.hero->inventory->Entries().back()->item.get();
    // Only whether the pointer is null matters. The first round turns holdingItem from false to
    // true and the second from true to false; a change in either direction during the interface's
    // update makes the click the interface's own.
    for (Item* after : {potion, static_cast<Item*>(nullptr)})
    {
        SCOPED_TRACE(after ? "taken" : "put down");
        press();
        ui.onUpdate = [after](RecordingGameUi& self) { self.state.holdingItem = after != nullptr; };
        Frame();
        EXPECT_FALSE(game.mouse.IsHeld(0));
    }
    ui.onUpdate = nullptr;
    ui.state.holdingItem = false;
}

// ValidateTargets keeps a target that may still be pointed at and passes it on to the interface;
// otherwise it clears the game's pointer and the interface's copy. The first block shows that good
// targets survive, so the later null results come from the condition under test.
TEST_F(ClientUpdateTest, StaleHoverTargetsAreDropped)
{
    Client& game = EnterTown();
    Level& level = *game.level;
    Character* pet = game.hero->party.minions.at(0);
    const ItemTemplate* ring = game.itemTemplates->FindByName("Copper Ring");
    ASSERT_NE(ring, nullptr);
    Item* lying = level.CreateItem(*ring, game.hero->GetPosition());

    game.hoveredCharacter = pet;
    game.hoveredItem = lying;
    game.ValidateTargets();
    EXPECT_EQ(game.hoveredCharacter, pet);
    EXPECT_EQ(ui.state.hoveredCharacter, pet);
    EXPECT_EQ(ui.state.hoveredItem, lying);
    EXPECT_EQ(ui.player, game.hero);

    struct Case
    {
        const char* name;
        // Switches one condition on or off, so the loop can undo it before the next case and each
        // case tests its own reason alone.
        void (*make)(Client&, RecordingGameUi&, bool on);
    };
    const Case cases[] = {
        {"modal", [](Client&, RecordingGameUi& u, bool on) { u.modalOpen = on; }},
        {"question popup", [](Client&, RecordingGameUi& u, bool on) { u.state.questionPopupOpen = on; }},
        {"line in the water",
         [](Client& g, RecordingGameUi&, bool on) { g.hero->SetState(on ? AiStates::kFishCast : 0); }},
        {"hook set",
         [](Client& g, RecordingGameUi&, bool on) { g.hero->SetState(on ? AiStates::kFishWait : 0); }},
        {"hero dead",
         [](Client& g, RecordingGameUi&, bool on) { g.hero->SetState(on ? AiStates::kDead : 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.make(game, ui, true);
        // Set again in each round, because the previous round cleared both pointers.
        game.hoveredCharacter = pet;
        game.hoveredItem = lying;
        game.ValidateTargets();
        EXPECT_EQ(game.hoveredCharacter, nullptr);
        EXPECT_EQ(game.hoveredItem, nullptr);
        EXPECT_EQ(ui.state.hoveredItem, nullptr);
        c.make(game, ui, false);
    }

    // An opened container is nothing to point at any more.
    ASSERT_FALSE(game.itemTemplates->containers.empty());
    Item* barrel = level.CreateItem(*game.itemTemplates->containers.front(), game.hero->GetPosition());
    ASSERT_TRUE(barrel->unopened);
    game.hoveredItem = barrel;
    game.ValidateTargets();
    EXPECT_EQ(game.hoveredItem, barrel);
    // Nothing but this flag changes between the two checks, and the barrel still lies in the
    // level, so being opened is reason enough to drop it.
    barrel->unopened = false;
    game.ValidateTargets();
    EXPECT_EQ(game.hoveredItem, nullptr);

    // A dead creature, an item taken out of the level.
    pet->SetState(AiStates::kDead);
    game.hoveredCharacter = pet;
    game.hoveredItem = lying;
    // The returned pointer owns the item and keeps it alive until the test ends. The hover is
    // therefore dropped because the item has left the level, not because its memory is gone.
    std::unique_ptr<Item> taken = level.RemoveItem(lying);
    game.ValidateTargets();
    EXPECT_EQ(game.hoveredCharacter, nullptr);
    EXPECT_EQ(game.hoveredItem, nullptr);
}
} // namespace

namespace
{
// Reads the whole file in binary mode, so two saves can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string SavedBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The interface only raises a flag during its update; the game acts on it afterwards. It puts the
// held item back before saving, since an item on the cursor might be left out of the save, and
// asks for the change of state once.
TEST_F(ClientUpdateTest, SaveAndExitRunsAfterTheInterfacesUpdateAndPutsTheHeldItemBackFirst)
{
    Client& game = EnterTown();
    const std::string path = folder->Path() + "SAVE/0.DSG";
    const std::string before = SavedBytes(path);
    // Moves the hero so that a new save must differ from the bytes read before; otherwise a save
    // that never ran could not be told from one that wrote the same content.
    game.hero->placement.position.x += 3.0f;
    // The dying finish before the save, so none of them is saved half dead.
    Character* dying = new Character(game.services);
    dying->ai.aiState = AiStates::kDying;
    game.level->contents.characters.AddToFront(dying);
    bool requestedDuringUpdate = false;
    ui.state.holdingItem = true;
    ui.onUpdate = [&](RecordingGameUi& self)
    {
        self.saveAndExitRequested = true;
        // Read inside the interface's update: a request already waiting here would mean that the
        // game acted before that update was over.
        requestedDuringUpdate = queue.PendingCount() > 0;
    };
    Frame();
    ui.onUpdate = nullptr;
    EXPECT_FALSE(requestedDuringUpdate);
    EXPECT_NE(SavedBytes(path), before);
    EXPECT_EQ(dying->ai.aiState, AiStates::kDead);
    ASSERT_EQ(queue.PendingCount(), 1);
    // Update, then the held item back, then the windows closed with the hero halted.
    const auto at = [&](const std::string& call)
    { return std::find(ui.calls.begin(), ui.calls.end(), call) - ui.calls.begin(); };
    EXPECT_LT(at("Update"), at("PutBackHeldItem"));
    EXPECT_LT(at("PutBackHeldItem"), at("CloseAllAndStop"));
    EXPECT_FALSE(ui.state.holdingItem);
    // Once only.
    Frame();
    EXPECT_EQ(queue.PendingCount(), 1);
}
} // namespace

namespace
{
// A "Save and Exit" whose save cannot be written leaves nothing: no menu is asked for, the game goes on and
// the player is told; once the save goes through, the game is left.
TEST_F(ClientUpdateTest, SaveAndExitWithoutASaveKeepsTheGameRunning)
{
    Client& game = EnterTown();
    const std::string path = folder->Path() + "SAVE/0.DSG";
    const std::string before = SavedBytes(path);
    // The temporary file the save is written to first cannot be made.
    std::filesystem::create_directories(path + ".tmp");
    ui.onUpdate = [](RecordingGameUi& self) { self.saveAndExitRequested = true; };
    Frame();
    ui.onUpdate = nullptr;
    EXPECT_EQ(queue.PendingCount(), 0);
    // The notice is posted through the level's prompts and is still pending after this frame, so
    // it takes its turn like any other message.
    EXPECT_TRUE(game.level->prompts.messagePending);
    EXPECT_EQ(game.level->prompts.messageText, Client::kNotSavedText);
    EXPECT_EQ(SavedBytes(path), before);
    ASSERT_NE(game.hero, nullptr);

    std::filesystem::remove_all(path + ".tmp");
    // The request has to be made again, as the failed attempt does not repeat itself. With the
    // directory gone the save succeeds, and only now is a change of state queued.
    ui.onUpdate = [](RecordingGameUi& self) { self.saveAndExitRequested = true; };
    Frame();
    EXPECT_EQ(queue.PendingCount(), 1);
}
} // namespace
