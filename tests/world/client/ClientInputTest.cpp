// Keys, the wheel, the cursor over the world, hover and the orders a click gives, in a town emptied of its
// folk so that only what a test puts under the cursor is there.
#include "tests/world/client/ClientFixtures.h"

#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "platform/core/VirtualKeys.h"
#include "world/level/Level.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The back buffer is twice the virtual screen, so every cursor position is halved before use.
constexpr int kScreenWidth = 2048;
// SetUp writes both sizes to the settings and Point scales by them. They must keep the 4:3 shape
// of the virtual screen, so that both axes shrink by the same factor of two.
constexpr int kScreenHeight = 1536;

// Packs the wheel step into the high word, as the Windows wheel message carries it. Going through
// 16 unsigned bits stops a negative step from spreading its sign into higher bits: -120 becomes
// 0xFF88 and then 0xFF880000.
WParam Wheel(int delta)
{
    return static_cast<WParam>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
}

// Tests drive the client's input steps one by one instead of running whole frames. Nothing moves,
// ages or follows between two calls unless the test does it, so the camera is placed with Aim and
// timers are set by hand.
class ClientInputTest : public ClientTest
{
  protected:
    // The base class creates the settings, so it runs first; the sizes are in place before any
    // test makes its client.
    void SetUp() override
    {
        ClientTest::SetUp();
        sample->settings.SetInt(IntSetting::ScreenWidth, kScreenWidth);
        sample->settings.SetInt(IntSetting::ScreenHeight, kScreenHeight);
    }

    // The town with nobody in it but the hero and his pet, the hero on whole coordinates, the camera on him.
    Client& EnterEmptyTown()
    {
        // The checks in here are EXPECT because the function returns a value, which ASSERT does
        // not allow. A failed entry is therefore reported but does not stop the function.
        Client& game = MakeClient();
        EXPECT_EQ(game.EnterLevel(device, 0, true, false, false), EnterResult::Entered);
        Level& level = *game.level;
        pet = game.hero->party.minions.empty() ? nullptr : game.hero->party.minions.front();
        // The characters are gathered first and deleted afterwards, because deleting while walking
        // the list would pull the current node away. The items below are handled the same way.
        std::vector<Character*> folk;
        for (auto* node = level.contents.characters.Head(); node; node = node->next)
            if (node->element != game.hero && node->element != pet)
                folk.push_back(node->element);
        for (Character* c : folk)
            level.DeleteCharacter(c);
        std::vector<Item*> things;
        for (auto* node = level.contents.items.Head(); node; node = node->next)
            things.push_back(node->element);
        for (Item* item : things)
            level.DeleteItem(item);
        // A reference, so the assignment moves the hero himself. Whole x and z keep offsets such
        // as 6.0 free of rounding error, which the reach test at the end depends on; the height is
        // left alone.
        Vec3& at = game.hero->placement.position;
        at = {std::round(at.x), at.y, std::round(at.z)};
        // The pet waits out of the way, so it is under the cursor only where a test puts it.
        if (pet)
            pet->placement.position = at + Vec3{0.0f, 0.0f, 40.0f};
        Aim(game, at);
        return game;
    }

    // The follow camera settled over a point, as the frame update leaves it.
    static void Aim(Client& game, const Vec3& at, int32_t viewMode = kViewModeFull)
    {
        // Aims at the ground below the point and takes the distance from the current zoom. With
        // the cursor at 512, 384 the ray then meets that point. It has to be called again whenever
        // the point or the view mode changes.
        Camera& camera = *game.camera;
        camera.viewMode = viewMode;
        camera.target = {at.x, 0.0f, at.z};
        camera.offsetDirection = {0.35f, 0.86f, -0.35f};
        camera.distance = game.zoom;
        camera.yaw = 0.0f;
        camera.UpdateFollow(1.0f);
    }

    // A cursor position on the 1024 x 768 virtual screen.
    static void Point(Client& game, int x, int y)
    {
        // Multiplies before dividing, since these are integers: 600 gives 600 * 2048 / 1024 =
        // 1200, while 600 / 1024 would already be 0. The client halves 1200 back to 600.
        game.mouse.cursorX = x * kScreenWidth / 1024;
        game.mouse.cursorY = y * kScreenHeight / 768;
    }

    // The position is written again after creation, so the creature stands exactly where the test
    // wants it, wherever the level placed it.
    Character* MakeCreature(Client& game, const Vec3& at, Alignment alignment)
    {
        const MonsterTemplate* rat = game.monsterTemplates->FindByName("Cellar Rat");
        EXPECT_NE(rat, nullptr);
        Character* c = game.level->CreateCharacter(*rat, at);
        c->placement.position = at;
        c->party.alignment = alignment;
        return c;
    }

    // Returns null when the content has no such item, after reporting the name, so the caller has
    // to check the pointer before use.
    Item* MakeItem(Client& game, const std::string& name, const Vec3& at)
    {
        const ItemTemplate* source = game.itemTemplates->FindByName(name);
        EXPECT_NE(source, nullptr) << name;
        return source ? game.level->CreateItem(*source, at) : nullptr;
    }

    // Sends only the key-down message. No key-up follows, so a test calls keyboard.Clear before it
    // needs the key released.
    void Press(Client& game, int key) { game.OnKeyMessage(msg::kKeyDown, static_cast<WParam>(key)); }

    // Null when the hero has no companion; tests that use the pet assert it first.
    Character* pet = nullptr;
};

// The zoom starts at 60 and a wheel notch of 120 brings the camera 6 nearer, so the first frame
// gives 54.
TEST_F(ClientInputTest, TheWheelZoomsByItsLastMessageWithinItsBoundsAndTheMiddleButtonResets)
{
    Client& game = EnterEmptyTown();
    // Clearing the pressed states after the update plays the end of a frame. Without it the same
    // wheel or key message would count again in the next one.
    const auto frame = [&game]
    {
        game.UpdateCameraZoom(nullptr);
        game.mouse.ClearPressed();
        game.keyboard.ClearPressed();
    };

    game.OnMouseMessage(msg::kMouseWheel, Wheel(120));
    frame();
    EXPECT_FLOAT_EQ(game.zoom, 54.0f);

    // Only the frame's last wheel message counts.
    for (int i = 0; i < 3; ++i)
        game.OnMouseMessage(msg::kMouseWheel, Wheel(120));
    frame();
    // Three notches in one frame move by a single step, 54 - 6 = 48, and not by three, which would
    // give 36.
    EXPECT_FLOAT_EQ(game.zoom, 48.0f);

    // Twenty steps of 6 outward would reach 168, but the wheel's own result is held at 75 within
    // the same frame.
    for (int i = 0; i < 20; ++i)
    {
        game.OnMouseMessage(msg::kMouseWheel, Wheel(-120));
        frame();
    }
    EXPECT_FLOAT_EQ(game.zoom, 75.0f);

    // A key step lands beyond the bound for one frame; the next frame's clamp brings it back.
    Press(game, key::kDown);
    // The key adds 2 to 75 after the clamp, giving 77. By the next frame the press has been
    // cleared, so only the clamp acts and 75 returns.
    frame();
    EXPECT_FLOAT_EQ(game.zoom, 77.0f);
    frame();
    EXPECT_FLOAT_EQ(game.zoom, 75.0f);

    // Goes back to the starting distance in one step, whatever the zoom was.
    game.OnMouseMessage(msg::kMButtonDown, 0);
    frame();
    EXPECT_FLOAT_EQ(game.zoom, Client::kInitialZoom);

    ui.state.consoleOpen = true;
    game.OnMouseMessage(msg::kMouseWheel, Wheel(120));
    frame();
    EXPECT_FLOAT_EQ(game.zoom, 54.0f) << "the wheel still zooms with the console open";
}

// Each row presses its keys, runs one update and compares zoom, turn, run toggle and facing. The
// second part then checks how the toggle and Ctrl decide whether the hero runs.
TEST_F(ClientInputTest, KeysZoomTurnAndRunUnlessTheConsoleOrADialogHasThem)
{
    Client& game = EnterEmptyTown();
    Player& hero = *game.hero;
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        bool console;
        bool modal;
        float zoom;
        float yaw;
        bool runToggle;
        bool faceDestination;
    };
    const int w = key::Letter('W');
    const int a = key::Letter('A');
    const int s = key::Letter('S');
    const int d = key::Letter('D');
    const int r = key::Letter('R');
    // Starting from 60 and yaw 0, a zoom key moves by 2 and a turn key by 45, and A with D cancel
    // out. The console takes all four keys of its row. In the last row an open dialog blocks zoom
    // and turn, while R and Shift still work.
    const std::vector<Case> cases = {
        {"W", {w}, false, false, 58.0f, 0.0f, false, false},
        {"Up", {key::kUp}, false, false, 58.0f, 0.0f, false, false},
        {"S", {s}, false, false, 62.0f, 0.0f, false, false},
        {"Down", {key::kDown}, false, false, 62.0f, 0.0f, false, false},
        {"A", {a}, false, false, 60.0f, 45.0f, false, false},
        {"Left", {key::kLeft}, false, false, 60.0f, 45.0f, false, false},
        {"D", {d}, false, false, 60.0f, -45.0f, false, false},
        {"Right", {key::kRight}, false, false, 60.0f, -45.0f, false, false},
        {"A and D", {a, d}, false, false, 60.0f, 0.0f, false, false},
        {"R", {r}, false, false, 60.0f, 0.0f, true, false},
        {"Shift", {key::kShift}, false, false, 60.0f, 0.0f, false, true},
        {"console: every key", {w, a, r, key::kShift}, true, false, 60.0f, 0.0f, false, false},
        {"dialog: zoom and turn only", {w, a, r, key::kShift}, false, true, 60.0f, 0.0f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every row starts from the same zoom, turn and switches with no key held, so the rows do
        // not depend on their order.
        game.keyboard.Clear();
        game.zoom = Client::kInitialZoom;
        game.camera->yaw = 0.0f;
        ui.switches.alwaysRun = false;
        ui.state.consoleOpen = c.console;
        ui.modalOpen = c.modal;
        hero.placement.faceDestination = false;
        for (int k : c.keys)
            Press(game, k);
        game.UpdateCameraZoom(nullptr);
        EXPECT_FLOAT_EQ(game.zoom, c.zoom);
        EXPECT_FLOAT_EQ(game.camera->yaw, c.yaw);
        EXPECT_EQ(ui.switches.alwaysRun, c.runToggle);
        EXPECT_EQ(hero.placement.faceDestination, c.faceDestination);
    }

    // The toggle or a held Ctrl makes the hero run.
    ui.modalOpen = false;
    ui.switches.alwaysRun = false;
    ui.state.consoleOpen = false;
    game.keyboard.Clear();
    // The running checks below would mean nothing for a hero who is not allowed to run.
    ASSERT_TRUE(hero.placement.canRun);
    // With neither the toggle nor Ctrl he walks; this is the baseline for the two checks that
    // follow.
    game.UpdateCameraZoom(nullptr);
    EXPECT_FALSE(hero.placement.running);
    Press(game, key::kControl);
    game.UpdateCameraZoom(nullptr);
    EXPECT_TRUE(hero.placement.running);
    game.keyboard.Clear();
    // Ctrl has just been released, so the toggle alone has to make him run.
    ui.switches.alwaysRun = true;
    game.UpdateCameraZoom(nullptr);
    EXPECT_TRUE(hero.placement.running);
}

// First the whole view: the cursor's ray is cut with the plane at height 0. Then the half views,
// where a cursor on the covered half must yield the hero's own position, so that a click there
// sends him nowhere.
TEST_F(ClientInputTest, TheCursorMeetsTheGroundPlaneAndAHalfViewMapsItOntoItsHalf)
{
    Client& game = EnterEmptyTown();
    Player& hero = *game.hero;
    // Away from the hero, so a result equal to his position cannot be mistaken for the point under
    // the cursor.
    const Vec3 spot = hero.placement.position + Vec3{12.0f, 0.0f, -8.0f};
    Item* lying = game.level->CreateGold(5, spot);
    Aim(game, spot);

    Vec3 ground;
    Point(game, 512, 384);
    game.CursorToGround(ground);
    EXPECT_NEAR(ground.x, spot.x, 1e-3f);
    EXPECT_NEAR(ground.y, 0.0f, 1e-3f);
    EXPECT_NEAR(ground.z, spot.z, 1e-3f);
    // Off the centre the hit must still lie on the plane, but clearly away from the point the
    // camera looks at.
    Point(game, 100, 700);
    game.CursorToGround(ground);
    EXPECT_NEAR(ground.y, 0.0f, 1e-3f);
    EXPECT_GT(std::fabs(ground.x - spot.x) + std::fabs(ground.z - spot.z), 1.0f);

    // Which side of a half view a virtual x lies on, and where it maps to.
    struct Case
    {
        int32_t viewMode;
        int x;
        bool covered;
    };
    // View mode 1 covers the right half and mode 2 the left. The middle column, 512, is covered in
    // neither, so both comparisons are strict. The mode 3 row, far to the right, is not covered.
    for (const Case& c : {Case{1, 600, true}, Case{1, 512, false}, Case{1, 300, false}, Case{2, 500, true},
                          Case{2, 512, false}, Case{2, 900, false}, Case{3, 1000, false}})
    {
        SCOPED_TRACE("view mode " + std::to_string(c.viewMode) + " x " + std::to_string(c.x));
        Aim(game, spot, c.viewMode);
        Point(game, c.x, 384);
        // Both hover pointers are filled beforehand, so the null found for a covered row shows
        // that CursorToGround cleared them.
        game.hoveredCharacter = pet;
        game.hoveredItem = lying;
        game.CursorToGround(ground);
        EXPECT_EQ(game.mouse.scaledX, c.x);
        if (c.covered)
        {
            // Compared exactly, height included, because the hero's position is passed on as it is
            // and not computed from the ray.
            EXPECT_EQ(ground.x, hero.placement.position.x);
            EXPECT_EQ(ground.y, hero.placement.position.y);
            EXPECT_EQ(ground.z, hero.placement.position.z);
            EXPECT_EQ(game.hoveredCharacter, nullptr);
            EXPECT_EQ(game.hoveredItem, nullptr);
        }
        else
        {
            EXPECT_NEAR(ground.y, 0.0f, 1e-3f);
            // On the open side CursorToGround leaves the hover alone; choosing what is hovered is
            // the work of UpdateHover.
            EXPECT_EQ(game.hoveredCharacter, pet);
        }
    }
}

// Carries the covered half through to its effects: UpdateHover finds nothing there, and
// HandleWorldClick turns the click into a walk whose destination is where the hero already stands.
TEST_F(ClientInputTest, InViewModeOneTheRightHalfHoversNothingAndSendsTheHeroToItself)
{
    Client& game = EnterEmptyTown();
    Player& hero = *game.hero;
    const Vec3 at = hero.placement.position;
    Aim(game, at, 1);
    // Something lies where the cursor would point in the whole view.
    Point(game, 600, 384);
    MakeCreature(game, at + Vec3{8.0f, 0.0f, 0.0f}, Alignment::Evil);
    game.UpdateHover();
    EXPECT_EQ(game.hoveredCharacter, nullptr);
    EXPECT_EQ(game.hoveredItem, nullptr);

    game.HandleWorldClick();
    // A walk leaves the hero in the idle state and is known by clickIsMove. It also starts the 0.1
    // s wait before a held button may plan the next one.
    EXPECT_TRUE(game.clickIsMove);
    EXPECT_EQ(hero.ai.aiState, AiStates::kIdle);
    EXPECT_FLOAT_EQ(hero.placement.destinationPoint.x, at.x);
    EXPECT_FLOAT_EQ(hero.placement.destinationPoint.z, at.z);
    EXPECT_FLOAT_EQ(game.moveRepeatTimer, 0.1f);
}

// Merchant and gold share one spot under the cursor, so only the merchant's alignment decides
// whether the gold is reported too. A neutral one leaves both hovered, an evil one hides the gold.
TEST_F(ClientInputTest, HoverPrefersACreatureInFrontButANeutralOneLetsTheGoldShow)
{
    Client& game = EnterEmptyTown();
    Player& hero = *game.hero;
    const Vec3 spot = hero.placement.position + Vec3{14.0f, 0.0f, 6.0f};
    Aim(game, spot);
    Point(game, 512, 384);
    Item* gold = game.level->CreateGold(25, spot);
    // The picking reads the pile's box, which the sample model leaves empty here.
    gold->box->Set({-1.0f, 0.0f, -1.0f}, {1.0f, 0.5f, 1.0f});
    Character* merchant = MakeCreature(game, spot, Alignment::Neutral);
    merchant->party.isMerchant = true;

    game.UpdateHover();
    EXPECT_EQ(game.hoveredCharacter, merchant);
    EXPECT_EQ(game.hoveredItem, gold) << "a neutral merchant does not hide the gold at his feet";

    merchant->party.alignment = Alignment::Evil;
    game.UpdateHover();
    EXPECT_EQ(game.hoveredCharacter, merchant);
    EXPECT_EQ(game.hoveredItem, nullptr);

    // The hero's own pet never hides what lies behind it either.
    game.level->DeleteCharacter(merchant);
    ASSERT_NE(pet, nullptr);
    pet->placement.position = spot;
    game.UpdateHover();
    EXPECT_EQ(game.hoveredCharacter, pet);
    EXPECT_EQ(game.hoveredItem, gold);

    struct Case
    {
        const char* name;
        bool dead;
        bool held;
        bool modal;
        bool popup;
    };
    // Pet and gold are still under the cursor and still hovered from the check above, so each
    // condition has to clear both pointers by itself.
    for (const Case& c :
         {Case{"hero dead", true, false, false, false}, Case{"item held", false, true, false, false},
          Case{"modal", false, false, true, false}, Case{"popup", false, false, false, true}})
    {
        SCOPED_TRACE(c.name);
        // All four conditions are written in each row, which also switches off the one the
        // previous row set.
        hero.ai.aiState = c.dead ? AiStates::kDead : AiStates::kIdle;
        ui.state.holdingItem = c.held;
        ui.modalOpen = c.modal;
        ui.state.questionPopupOpen = c.popup;
        game.UpdateHover();
        EXPECT_EQ(game.hoveredCharacter, nullptr);
        EXPECT_EQ(game.hoveredItem, nullptr);
    }
}

// Hover is set by hand here, so the test covers the choice of order and not the picking. The order
// goes to the pet when the row allows it, Shift is held and the pet can act; otherwise the hero
// gets it.
TEST_F(ClientInputTest, AWorldClickGivesTheOrderOfTheFirstMatchingRowToTheHeroOrThePet)
{
    Client& game = EnterEmptyTown();
    Player& hero = *game.hero;
    ASSERT_NE(pet, nullptr);
    const Vec3 at = hero.placement.position;
    Point(game, 512, 384);
    Character* monster = MakeCreature(game, at + Vec3{20.0f, 0.0f, 0.0f}, Alignment::Evil);
    Character* merchant = MakeCreature(game, at + Vec3{-20.0f, 0.0f, 0.0f}, Alignment::Neutral);
    merchant->party.isMerchant = true;
    Character* giver = MakeCreature(game, at + Vec3{0.0f, 0.0f, -20.0f}, Alignment::Neutral);
    giver->party.isQuestGiver = true;
    Item* potion = MakeItem(game, "Health Potion", at + Vec3{10.0f, 0.0f, 10.0f});
    Item* barrel = MakeItem(game, "Barrel", at + Vec3{-10.0f, 0.0f, 10.0f});
    Item* fountain = MakeItem(game, "Spring of Mending", at + Vec3{10.0f, 0.0f, -10.0f});
    Item* shrine = MakeItem(game, "Shrine of Learning", at + Vec3{-10.0f, 0.0f, -10.0f});
    ASSERT_TRUE(potion && barrel && fountain && shrine);
    // The barrel row is about an intact breakable, so the test first makes sure that this one has
    // not been opened.
    ASSERT_TRUE(barrel->unopened);
    ASSERT_TRUE(fountain->interactive && shrine->interactive);

    // One thing under the cursor and the order expected from it. An expected state of idle stands
    // for a walk to the ground point.
    struct Row
    {
        const char* name;
        Character* character;
        Item* item;
        // Whether Shift sends a pet that can act.
        bool petMayGo;
        int32_t state;
        Character* target;
        Item* object;
    };
    // When a merchant and an item are both hovered, the item wins. A quest giver is approached
    // like a trader, but only by the hero. The own pet counts as ground: a click on it makes the
    // hero walk.
    const std::vector<Row> rows = {
        {"evil monster", monster, nullptr, false, AiStates::kApproach, monster, nullptr},
        {"takeable item", nullptr, potion, true, AiStates::kUseObject, nullptr, potion},
        {"intact breakable", nullptr, barrel, false, AiStates::kUseObject, nullptr, barrel},
        {"merchant", merchant, nullptr, true, AiStates::kWalkToTrader, merchant, nullptr},
        {"gold at a merchant's feet", merchant, potion, true, AiStates::kUseObject, nullptr, potion},
        {"quest giver", giver, nullptr, false, AiStates::kWalkToTrader, giver, nullptr},
        {"fountain", nullptr, fountain, true, AiStates::kActivateObject, nullptr, fountain},
        {"shrine", nullptr, shrine, false, AiStates::kActivateObject, nullptr, shrine},
        {"own pet", pet, nullptr, false, AiStates::kIdle, nullptr, nullptr},
        {"ground", nullptr, nullptr, false, AiStates::kIdle, nullptr, nullptr},
    };
    // Each row runs with all four combinations of Shift and a pet that can act. With the potion,
    // Shift and a fit pet, the pet gets the use order and the hero stays as he was; take away
    // either condition and it is the other way round.
    for (const Row& row : rows)
        for (const bool shift : {false, true})
            for (const bool petCanAct : {false, true})
            {
                SCOPED_TRACE(std::string(row.name) + (shift ? ", Shift" : "") +
                             (petCanAct ? ", pet can act" : ", pet cannot act"));
                for (Character* c : {static_cast<Character*>(&hero), pet})
                {
                    // Wandering is a state that no row expects, so it shows both that the actor
                    // received an order and that the other one was left alone.
                    c->SetState(AiStates::kWander);
                    c->ai.target = nullptr;
                    c->ai.interactionObject = nullptr;
                }
                // A pet below 2 life flees and takes no orders.
                pet->stats.life = petCanAct ? static_cast<float>(pet->stats.maxLife) : 1.0f;
                ASSERT_EQ(pet->CanAct(), petCanAct);
                game.keyboard.Clear();
                if (shift)
                    Press(game, key::kShift);
                // Set beforehand so that its later value shows the click was used up by an order.
                game.heldClickRetarget = true;
                game.moveRepeatTimer = 0.0f;
                game.hoveredCharacter = row.character;
                game.hoveredItem = row.item;

                game.HandleWorldClick();

                // Names the one who must act; the other must still be wandering afterwards.
                const bool petGoes = row.petMayGo && shift && petCanAct;
                Character& actor = petGoes ? *pet : static_cast<Character&>(hero);
                Character& idle = petGoes ? static_cast<Character&>(hero) : *pet;
                EXPECT_EQ(actor.ai.aiState, row.state);
                EXPECT_EQ(actor.ai.target, row.target);
                EXPECT_EQ(actor.ai.interactionObject, row.object);
                EXPECT_EQ(idle.ai.aiState, AiStates::kWander);
                EXPECT_FALSE(game.heldClickRetarget);
                const bool walk = row.state == AiStates::kIdle;
                EXPECT_EQ(game.clickIsMove, walk);
                if (walk)
                {
                    // A walk drops the hovered creature, which matters in the row where the pet
                    // was under the cursor.
                    EXPECT_EQ(game.hoveredCharacter, nullptr);
                    EXPECT_FLOAT_EQ(game.moveRepeatTimer, 0.1f);
                }
            }
}

// A foe is hovered each time, so a click that got through would give the hero a target. The
// retarget flag must also survive, because no order has used the click.
TEST_F(ClientInputTest, NoClickReachesTheWorldWhileFishingOrHeldBack)
{
    Client& game = EnterEmptyTown();
    Player& hero = *game.hero;
    Character* monster =
        MakeCreature(game, hero.placement.position + Vec3{20.0f, 0.0f, 0.0f}, Alignment::Evil);
    struct Case
    {
        const char* name;
        int32_t state;
        bool held;
        bool popup;
        bool clickIsMoveAfter;
    };
    // The two groups differ in one point: fishing clears clickIsMove, while a held item or a
    // question popup leaves it as it was.
    for (const Case& c : {Case{"casting the line", AiStates::kFishCast, false, false, false},
                          Case{"waiting for a bite", AiStates::kFishWait, false, false, false},
                          Case{"item on the cursor", AiStates::kIdle, true, false, true},
                          Case{"question popup", AiStates::kIdle, false, true, true}})
    {
        SCOPED_TRACE(c.name);
        hero.SetState(c.state);
        hero.ai.target = nullptr;
        ui.state.holdingItem = c.held;
        ui.state.questionPopupOpen = c.popup;
        game.clickIsMove = true;
        game.heldClickRetarget = true;
        game.hoveredCharacter = monster;
        game.HandleWorldClick();
        EXPECT_EQ(hero.ai.aiState, c.state);
        EXPECT_EQ(hero.ai.target, nullptr);
        EXPECT_TRUE(game.heldClickRetarget);
        EXPECT_EQ(game.clickIsMove, c.clickIsMoveAfter);
    }
    ui.state.holdingItem = false;
}

// The hero is tied to his present fight by a running swing or cast. The same click on the far foe
// is tried during each, and then once both timers are zero.
TEST_F(ClientInputTest, AClickOnAFoeWhileSwingingAtOneInReachChangesNothing)
{
    Client& game = EnterEmptyTown();
    Player& hero = *game.hero;
    const Vec3 at = hero.placement.position;
    Character* near = MakeCreature(game, at + Vec3{2.0f, 0.0f, 0.0f}, Alignment::Evil);
    Character* far = MakeCreature(game, at + Vec3{30.0f, 0.0f, 0.0f}, Alignment::Evil);
    // The target comes before ChooseAttack, and the asserts confirm that the chosen attack reaches
    // over the 2 units to the near foe. Without that the refused click could have another cause.
    hero.ai.target = near;
    hero.ChooseAttack();
    ASSERT_NE(hero.combat.currentAttack, nullptr);
    ASSERT_TRUE(hero.InAttackRange());
    hero.SetState(AiStates::kEngage);
    // A swing counts as running while this timer is above zero. No frame update runs here, so it
    // stays at 0.5 until the test changes it.
    hero.combat.attackTimer = 0.5f;
    ASSERT_TRUE(hero.IsAttacking());

    game.hoveredCharacter = far;
    game.HandleWorldClick();
    EXPECT_EQ(hero.ai.target, near);
    EXPECT_EQ(hero.ai.aiState, AiStates::kEngage);

    // Nor does one while a spell is being cast.
    hero.combat.attackTimer = 0.0f;
    hero.spells.castTimer = 1.0f;
    game.HandleWorldClick();
    EXPECT_EQ(hero.ai.target, near);

    // Once the swing and the cast are over, the next click takes the new foe.
    hero.spells.castTimer = 0.0f;
    game.HandleWorldClick();
    EXPECT_EQ(hero.ai.target, far);
    EXPECT_EQ(hero.ai.aiState, AiStates::kApproach);
}

// One button hold in four stages, each building on the last: repeated walking, picking a foe,
// engaging it again from idle, and keeping the highlight on it during a swing.
TEST_F(ClientInputTest, AHeldButtonKeepsWalkingFightingAndPicksANewFoe)
{
    Client& game = EnterEmptyTown();
    Player& hero = *game.hero;
    const Vec3 at = hero.placement.position;
    Aim(game, at);

    // The walk is planned on the click and then at most every 0.1 s while the button stays down.
    Point(game, 512, 300);
    game.HandleWorldClick();
    ASSERT_TRUE(game.clickIsMove);
    // The destination of the first click; the loop notes a frame whenever it changes.
    Vec3 planned = hero.placement.destinationPoint;
    const float dt = 0.03f;
    std::vector<int> replans;
    for (int frame = 1; frame <= 8; ++frame)
    {
        // The cursor moves a little in each frame, so a new plan always gives a different
        // destination and cannot pass unnoticed.
        Point(game, 512 + frame * 10, 300);
        if (game.moveRepeatTimer > 0.0f)
            game.moveRepeatTimer -= dt;
        game.HandleHeldClick();
        if (hero.placement.destinationPoint.x != planned.x)
        {
            replans.push_back(frame);
            planned = hero.placement.destinationPoint;
        }
    }
    // The click sets the timer to 0.1 s. At 0.03 s a frame it reads 0.07, 0.04 and 0.01, then
    // falls below zero in frame 4, where the walk is planned again and the timer restarted. The
    // same count leads to frame 8.
    EXPECT_EQ(replans, (std::vector<int>{4, 8}));

    // A foe still under the cursor while the button is held before any order: the hero goes for it.
    hero.StopMoving();
    hero.SetState(AiStates::kIdle);
    game.clickIsMove = false;
    game.heldClickRetarget = true;
    Character* foe = MakeCreature(game, at, Alignment::Evil);
    Aim(game, at);
    Point(game, 512, 384);
    // No UpdateHover call comes before this, so HandleHeldClick has to find the new foe under the
    // cursor by itself. The order it gives uses up the retarget flag.
    game.HandleHeldClick();
    EXPECT_EQ(hero.ai.target, foe);
    EXPECT_EQ(hero.ai.aiState, AiStates::kApproach);
    EXPECT_FALSE(game.heldClickRetarget);

    // Back in idle with that foe targeted, holding the button engages again.
    hero.SetState(AiStates::kIdle);
    game.HandleHeldClick();
    EXPECT_EQ(hero.ai.aiState, AiStates::kEngage);

    // During a swing the highlight follows the fight, whatever lies under the cursor.
    hero.ChooseAttack();
    hero.combat.attackTimer = 0.5f;
    // Cleared so that the foe found afterwards must come from the hero's target.
    game.hoveredCharacter = nullptr;
    game.HandleHeldClick();
    EXPECT_EQ(game.hoveredCharacter, foe);
}

// PickUpNearby works on the items that CollectItemsOnScreen gathered for a camera view, so
// collecting comes first. Gold must then be both in that view and nearer than 6 units.
TEST_F(ClientInputTest, GoldOnScreenIsTakenBelowSixUnitsAndNeverOffScreen)
{
    Client& game = EnterEmptyTown();
    Player& hero = *game.hero;
    Level& level = *game.level;
    const Vec3 at = hero.placement.position;
    // The two piles lie on either side of the limit: 5.99 units is taken, exactly 6 is not.
    Item* inReach = level.CreateGold(7, at + Vec3{5.99f, 0.0f, 0.0f});
    Item* atReach = level.CreateGold(11, at + Vec3{0.0f, 0.0f, 6.0f});
    // Guards the edge case: if the pile's position were rounded, the test would no longer measure
    // a distance of 6.
    ASSERT_FLOAT_EQ(atReach->position.z - at.z, 6.0f);
    const uint32_t purse = hero.inventory->GetGold();

    // Pending level change, then a dead hero: nothing is taken.
    level.CollectItemsOnScreen(game.camera->view, game.camera->projection);
    // A target depth other than the current one means a journey is pending, which blocks the
    // pick-up. It is set back before the dead hero is tried, so each obstacle is tested alone.
    level.travel.targetDepth = level.depth + 1;
    game.PickUpNearby();
    EXPECT_TRUE(level.ContainsItem(inReach));
    level.travel.targetDepth = level.depth;
    hero.ai.aiState = AiStates::kDead;
    game.PickUpNearby();
    EXPECT_TRUE(level.ContainsItem(inReach));
    hero.ai.aiState = AiStates::kIdle;

    // With both obstacles gone the same collected items are enough, and the purse grows by 7, not
    // by the 11 of the pile at the limit.
    game.PickUpNearby();
    EXPECT_FALSE(level.ContainsItem(inReach));
    EXPECT_TRUE(level.ContainsItem(atReach));
    EXPECT_EQ(hero.inventory->GetGold(), purse + 7u);

    // Gold beside the hero but outside the picture stays where it lies.
    Item* offScreen = level.CreateGold(13, at + Vec3{3.0f, 0.0f, 0.0f});
    Aim(game, at + Vec3{300.0f, 0.0f, 300.0f});
    // Collected again after the camera has moved 300 units away on both axes, since the earlier
    // collection belongs to the old view.
    level.CollectItemsOnScreen(game.camera->view, game.camera->projection);
    game.PickUpNearby();
    EXPECT_TRUE(level.ContainsItem(offScreen));
    EXPECT_EQ(hero.inventory->GetGold(), purse + 7u);
}
} // namespace
