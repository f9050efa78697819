/*
 * Drives the bar at the foot of the screen with a hero, his pet and a set of facts, then reads
 * back its fields, hit areas, tooltips and sounds. Two calls make up a frame: Step takes the time
 * and the presses, and Render fits the buttons and panels to the hero and the facts. A change to
 * either therefore shows after the next Render, and a click that asks for the spell list gets its
 * buttons there too. The setters for life, mana and the like take effect at once.
 */
#include "ui/HudBar.h"

#include "WindowFixture.h"
#include "app/Material.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/CharacterTypes.h"
#include "data/Inventory.h"
#include "data/SpellTemplate.h"
#include "platform/core/WindowMessages.h"
#include "support/WidgetFixture.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The slot code of the hero's first belt slot.
constexpr int kFirstBelt = SlotCodes::kHero + Slots::kFirstBelt;

// The bar on the sample art, a hero with his pet bound to it, and spells made in code.
class HudBarTest : public ::testing::Test
{
  protected:
    // The art and sounds are written before the bar is made, so that they are there to load. The
    // facts get pointers to the fixture's quick slots and change flag, so a test can alter these
    // directly and the next Render sees it.
    HudBarTest()
    {
        content::ContentTree tree(f.folder.Path());
        content::BuildHudContent(tree);
        EXPECT_TRUE(tree.Ok());
        const std::vector<uint8_t> beat = MakeWavBytes(MakeTone(22050, 1, 60), 22050, 1);
        f.folder.Write("SOUNDS/UI/heartbeat.wav", std::string(beat.begin(), beat.end()));
        f.folder.Write("SOUNDS/UI/levelup.wav", std::string(beat.begin(), beat.end()));
        hud = std::make_unique<HudBar>(f.device, f.cache.get(), &f.settings, &f.stateQueue);
        // Hero and pet are tied both ways by plain pointers, and neither owns the other.
        hero.party.minions.push_back(&pet);
        pet.party.master = &hero;
        pet.party.isPet = true;
        Bind();
        facts.quickSlots = &quickSlots;
        facts.quickSlotsChanged = &quickSlotsChanged;
    }

    // Puts a spell into the hero's book at a school and slot. The fixture owns the spell; the book
    // and the caller get plain pointers, which stay good while the vector grows because the spell
    // itself does not move. A magicNeeded of 0 adds no requirement. The order of the calls is the
    // order in the vector, so spells[1] is the second one added.
    const SpellTemplate* AddSpell(const std::string& name, int school, int slot, int32_t magicNeeded = 0)
    {
        auto spell =
            std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, name, 0, school, 1, 2, 50.0f, 5, 1.0f);
        if (magicNeeded > 0)
            spell->AddRequirement(static_cast<int32_t>(RequirementType::Magic), magicNeeded);
        hero.spells.spellSlots[school][slot] = spell.get();
        spells.push_back(std::move(spell));
        return spells.back().get();
    }

    // With no minions the pet becomes null. The bar keeps its own pointers, so a test that changes
    // the list has to bind again.
    void Bind()
    {
        hud->hero = &hero;
        hud->pet = hero.party.minions.empty() ? nullptr : hero.party.minions.front();
    }
    void Render() { hud->Render(f.device, facts); }
    void Step(float seconds) { hud->Step(WindowStep{nullptr, seconds, nullptr}); }

    // The left (or right) button goes down over the point, and the bar takes the frame.
    void ClickAt(int x, int y, unsigned message = msg::kLButtonDown)
    {
        WindowFixture::PointAt(*hud, x, y);
        hud->MouseEvent(message, 0);
        // The step stands between press and release, so the bar meets the button while it is down.
        Step(0.016f);
        // In the Windows numbering a button's up message follows its down message by one, so this
        // fits left and right alike.
        hud->MouseEvent(message + 1, 0);
    }

    int IdAt(int x, int y)
    {
        WindowFixture::PointAt(*hud, x, y);
        return hud->HoveredButton();
    }

    // The id is dropped. Over a spot without a button the text stays empty.
    std::string TooltipAt(int x, int y)
    {
        WindowFixture::PointAt(*hud, x, y);
        std::string text;
        hud->HoveredTooltip(text);
        return text;
    }

    // How often the sample was started: every start takes a channel of its own.
    int Plays(ResourceId sample) const
    {
        int count = 0;
        // Walks the channels from 0 until there is none. Earlier starts stay in the count, so the
        // tests compare it with one taken before.
        for (int channel = 0; const auto* c = f.sound.FindChannel(channel); ++channel)
            count += c->sample == FromId<SoundSample>(sample) ? 1 : 0;
        return count;
    }

    // Members are destroyed from the last to the first, so the bar goes while the hero, the pet,
    // the spells and the fixture still exist. The services stand before the two characters built
    // on them for the same reason.
    WindowFixture f;
    GameServices services;
    Character hero{services};
    Character pet{services};
    std::vector<std::unique_ptr<SpellTemplate>> spells;
    std::array<std::string, 12> quickSlots;
    bool quickSlotsChanged = false;
    HudFacts facts;
    std::unique_ptr<HudBar> hud;
};

TEST_F(HudBarTest, TheHeartbeatComesOnlyBelowThirtyPercentLifeAndQuickensAsLifeFalls)
{
    // Twenty steps of 0.25 s make five seconds, and a beat can fall only on a step. At 20 % life
    // that is 1.25, 2.5, 3.75 and 5.0. At 29 % it is 1.75 and 3.5: the timer restarts from zero
    // and drops the 0.14 s it ran over, otherwise a third beat would come at 5.0. At 5 % the 0.85
    // s are reached after 1.0, which gives five beats.
    const struct
    {
        float fraction;
        int beatsInFiveSeconds;
    } cases[] = {
        {0.30f, 0}, // at 30 % the heart is quiet
        {0.0f, 0},  // and at 0 as well
        {0.20f, 4}, // every 1.25 s
        {0.29f, 2}, // every 1.61 s, which whole quarter seconds reach at 1.75
        {0.05f, 5}, // every 0.85 s, the fastest
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        // Time left from the row before would bring the first beat forward.
        hud->heartbeatTimer = 0.0f;
        hud->SetLife(100, 100.0f * c.fraction);
        f.sound.ClearCalls();
        for (int step = 0; step < 20; ++step)
            Step(0.25f);
        EXPECT_EQ(f.sound.CountCalls("PlaySample"), c.beatsInFiveSeconds);
    }
    EXPECT_FLOAT_EQ(HeartbeatPeriod(0.2f), 1.25f);
}

TEST_F(HudBarTest, TheBarsHoldTheirFractionsAndAnEmptyMaximumGivesAnEmptyBar)
{
    // The number for the tooltip loses its fraction, 40.7 to 40, while the bar keeps the exact
    // share of 0.814.
    hud->SetLife(50, 40.7f);
    EXPECT_FLOAT_EQ(hud->life.fraction, 40.7f / 50.0f);
    EXPECT_EQ(hud->life.current, 40);
    // Shares are held between 0 and 1: 15 of 10 fills the bar, and -3 of 10 empties it.
    hud->SetStamina(10, 15.0f);
    EXPECT_FLOAT_EQ(hud->stamina.fraction, 1.0f);
    hud->SetPetLife(10, -3.0f);
    EXPECT_FLOAT_EQ(hud->petLife.fraction, 0.0f);
    // The four setters share one signature, maximum first, so a loop can call them through member
    // pointers. A maximum of 0 must not end in a division by zero.
    for (const auto set : {&HudBar::SetLife, &HudBar::SetMana, &HudBar::SetStamina, &HudBar::SetPetLife})
    {
        (hud.get()->*set)(0, 5.0f);
    }
    EXPECT_FLOAT_EQ(hud->mana.fraction, 0.0f);
    EXPECT_FLOAT_EQ(hud->life.fraction, 0.0f);
    // The arguments are the next level's threshold, this level's threshold and the present points.
    // The bar shows the way between the two: (1901 - 1424) / (2379 - 1424) = 477 / 955, just under
    // a half.
    hud->SetExperience(2379, 1424, 1901);
    EXPECT_NEAR(hud->experience.fraction, 0.5f, 0.01f);
    // Equal thresholds leave no span to divide by, so the bar is empty.
    hud->SetExperience(100, 100, 100);
    EXPECT_FLOAT_EQ(hud->experience.fraction, 0.0f);

    hud->SetMana(20, 7.9f);
    hud->SetExperience(847, 0, 120);
    Render();
    EXPECT_EQ(TooltipAt(700, 745), "Mana 7/20");
    EXPECT_EQ(TooltipAt(460, 678), "Experience 120/847");
    // The fill uses the exact 7.9 and not the 7 of the tooltip: 128 * 7.9 / 20 = 50.56 pixels.
    EXPECT_FLOAT_EQ(hud->manaFill->GetWidth(), 128.0f * 7.9f / 20.0f);
}

TEST_F(HudBarTest, TheLifeTooltipListsTheHerosResistancesAndWeaknesses)
{
    // A positive entry prints as a resistance, a negative one without its sign and in the other
    // marking. A 0 gives no line, except in the last entry: there 0 brings the undead line, and
    // 100 removes it.
    hero.stats.resistances = {0, 0, 0, 0, 25, -10, 0, 0};
    hud->SetLife(50, 40.0f);
    Render();
    EXPECT_EQ(TooltipAt(230, 740), "Life 40/50\n\b25%\b Fire Resistance\n\b\b10%\b Ice Weakness\b\n"
                                   "\bUndead Weakness\b\n");
    // A hero who is no undead resists their bane fully: no line for it.
    hero.stats.resistances = {5, 0, 0, 0, 0, 0, -3, 100};
    EXPECT_EQ(LifeTooltip(&hero, 3, 9),
              "Life 3/9\n\b5%\b Piercing Resistance\n\b\b3%\b Electrical Weakness\b\n");
    // With no hero to ask, the line with the life numbers still stands.
    EXPECT_EQ(LifeTooltip(nullptr, 3, 9), "Life 3/9\n");
}

TEST_F(HudBarTest, ThePetsCountdownReadsHoursMinutesAndSecondsAndPausesUnderTheStatistics)
{
    // Hours are not padded, minutes and seconds are: 3725 = 3600 + 2 * 60 + 5 reads 1:02:05. Parts
    // of a second are dropped, so 9.5 reads 9. The longest time is the largest 32-bit signed
    // number of seconds: 596523 * 3600 + 14 * 60 + 7 = 2147483647.
    const struct
    {
        float seconds;
        const char* time;
    } cases[] = {{75.0f, "0:01:15"},
                 {3725.0f, "1:02:05"},
                 {9.5f, "0:00:09"},
                 {0.0f, "0:00:00"},
                 // What a damaged save may hold reads as no time, or as the longest the clock shows.
                 {-30.0f, "0:00:00"},
                 {std::nanf(""), "0:00:00"},
                 {1e30f, "596523:14:07"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(PetCountdownText(c.seconds), "\b" + std::string(c.time) + "\b\nuntil pet returns...");
    }

    // A pet on its way to town gets the countdown in place of its panel.
    pet.ai.aiState = AiStates::kLeavingForTown;
    pet.journey.townTripTimer = 75.0f;
    Render();
    EXPECT_EQ(hud->petCountdownText, PetCountdownText(75.0f));
    EXPECT_FALSE(hud->petPanelBuilt);
    // The trip timer moves on to 30 s, but with the statistics open the text must stay at the 75 s
    // it last showed.
    hud->characterStatsOpen = true;
    pet.journey.townTripTimer = 30.0f;
    Render();
    EXPECT_EQ(hud->petCountdownText, PetCountdownText(75.0f));
}

TEST_F(HudBarTest, ThePetPanelFollowsThePetAndTheSideWindows)
{
    // The panel stands left by default and moves right when a left window covers it. It is not
    // built when both sides are taken, when the question pop-up is open or when the pet is away;
    // onRight is not compared in those rows.
    const struct
    {
        const char* name;
        bool left, right, question, away;
        bool built, onRight;
    } cases[] = {
        {"nothing open", false, false, false, false, true, false},
        {"a left window", true, false, false, false, true, true},
        {"a right window", false, true, false, false, true, false},
        {"both sides", true, true, false, false, false, false},
        {"the question pop-up", false, false, true, false, false, false},
        {"the pet in town", false, false, false, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        facts.leftOccupied = c.left;
        facts.rightOccupied = c.right;
        facts.questionPopupOpen = c.question;
        pet.ai.aiState = c.away ? AiStates::kInTown : AiStates::kIdle;
        Render();
        EXPECT_EQ(hud->petPanelBuilt, c.built);
        if (!c.built)
            continue;
        EXPECT_EQ(hud->petPanelOnRight, c.onRight);
        // The whole panel moves by half the virtual width of 1024, so the same spots serve for
        // both sides.
        const int shift = c.onRight ? 512 : 0;
        EXPECT_EQ(IdAt(30 + shift, 60), UiIds::kPetPortrait);
        EXPECT_EQ(IdAt(100 + shift, 60), UiIds::kPetStats);
        EXPECT_EQ(IdAt(100 + shift, 110), UiIds::kPetInventory);
        EXPECT_EQ(IdAt(30 + shift, 130), UiIds::kSendPetToTown);
        EXPECT_EQ(IdAt(60 + shift, 157), UiIds::kHudTooltipOnly);
        // The cursor is still on the last spot asked for, so this checks the panel and not the bar
        // below.
        EXPECT_TRUE(hud->IsMouseOver());
    }
    // Without a pet there is no panel at all.
    hero.party.minions.clear();
    Bind();
    // Fresh facts take the place of those the constructor tied to the quick slots.
    facts = HudFacts{};
    Render();
    EXPECT_FALSE(hud->petPanelBuilt);
    EXPECT_EQ(IdAt(30, 60), -1);
}

TEST_F(HudBarTest, EveryAreaOfTheBarAnswersItsIdAndTheShapeTakesTheCursor)
{
    Render();
    // The shape has a step in it. Its wide lower part takes 193, 700 but not 200, 699 just above;
    // the narrower upper part takes 210, 642 but not 209, 650. The cursor can thus be over the bar
    // while the id is -1, so a caller needs both answers.
    const struct
    {
        int x, y;
        int id;
        bool over;
    } cases[] = {
        {250, 690, UiIds::kCharacterStats, true},
        {300, 690, UiIds::kInventory, true},
        {350, 690, UiIds::kSpellBook, true},
        {400, 690, UiIds::kSkills, true},
        {600, 690, UiIds::kJournal, true},
        {650, 690, UiIds::kQuests, true},
        {700, 690, UiIds::kMap, true},
        {760, 690, UiIds::kMenu, true},
        {490, 660, UiIds::kRun, true},
        {535, 660, UiIds::kRevealItems, true},
        {380, 740, kFirstBelt, true},
        {650, 740, kFirstBelt + 5, true},
        {300, 745, UiIds::kHudTooltipOnly, true},
        {500, 700, UiIds::kHudTooltipOnly, true},
        // The bar's shape without a button: its edges, first in, then out.
        {193, 700, -1, true},
        {836, 768, -1, true},
        {837, 720, -1, false},
        {200, 699, -1, false},
        {210, 642, -1, true},
        {209, 650, -1, false},
        {300, 300, -1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(IdAt(c.x, c.y), c.id);
        EXPECT_EQ(hud->IsMouseOver(), c.over);
    }
    // The belt is empty here, so its slot shows the general hint.
    EXPECT_EQ(TooltipAt(380, 740), "Place Potions Here For Quick Access");
    EXPECT_EQ(TooltipAt(300, 690), "\bI\bnventory \b(Press I)\b");
}

TEST_F(HudBarTest, TheSpellListPacksTheUsableSpellsOfEachSchoolLeftwards)
{
    // Magic 10 is too little for the spell that needs 99, so that one must be missing from the
    // list.
    hero.stats.magic = 10;
    const SpellTemplate* first = AddSpell("Spark", 0, 1);
    AddSpell("Flare", 0, 4);
    AddSpell("Too Hard", 1, 0, 99);
    AddSpell("Charm", 2, 5);
    hero.spells.activeSpell = first;
    quickSlots[2] = "Flare";
    Render();
    ASSERT_NE(hud->activeSpellButton, nullptr);
    EXPECT_EQ(IdAt(980, 590), UiIds::kActiveSpell);

    ClickAt(980, 590);
    // The click just leaves a request, and Render makes the buttons.
    EXPECT_TRUE(hud->spellListRequested);
    Render();
    Render();
    ASSERT_TRUE(hud->spellListOpen);
    // Columns run leftwards by 64, so slots 1 and 4 land at 955 and 891 with no gap. Rows are 64
    // apart for each school, and a school without usable spells keeps its row: the third school
    // stands at 373 + 2 * 64 = 501. The ids fit 200 + 6 * school + slot, such as 200 + 12 + 5 =
    // 217. The quick slots count from 0, so index 2 reads F3.
    const struct
    {
        float x, y;
        int id;
        const char* caption;
    } expected[] = {{955, 373, 201, ""}, {891, 373, 204, "F3"}, {955, 501, 217, ""}};
    // The list was made in the order the slots were walked; each new button went to the head.
    ASSERT_EQ(hud->spellListButtons.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        const UiButton& button = *hud->spellListButtons[i];
        EXPECT_EQ(button.GetX(), expected[i].x);
        EXPECT_EQ(button.GetY(), expected[i].y);
        EXPECT_EQ(button.id, expected[i].id);
        EXPECT_EQ(button.GetCaption()->GetText(), expected[i].caption);
    }
    EXPECT_EQ(TooltipAt(900, 390),
              "\bLeft-Click\b to set \bFlare\b As Active Spell\n\bF1-F12\b assigns to hotkey");

    // A choice makes the spell active and closes the list.
    const int chimes = Plays(hud->spellChoiceSound);
    // The point lies on the second button, whose corner is 891, 373. The list is shut by the
    // click's own step, with no Render in between.
    ClickAt(900, 390);
    EXPECT_EQ(hero.spells.activeSpell, spells[1].get());
    EXPECT_FALSE(hud->spellListOpen);
    EXPECT_EQ(Plays(hud->spellChoiceSound), chimes + 1);

    // A second click on the active spell closes the list it opened.
    ClickAt(980, 590);
    Render();
    EXPECT_TRUE(hud->spellListOpen);
    ClickAt(980, 590);
    EXPECT_FALSE(hud->spellListOpen);

    // A right press anywhere closes it too; a slot emptied meanwhile does nothing.
    ClickAt(980, 590);
    Render();
    ClickAt(100, 100, msg::kRButtonDown);
    EXPECT_FALSE(hud->spellListOpen);
    ClickAt(980, 590);
    Render();
    // The button for this slot is still on the screen, so its click finds no spell. The list stays
    // open and the active spell stays as it was.
    hero.spells.spellSlots[2][5] = nullptr;
    ClickAt(970, 520);
    EXPECT_TRUE(hud->spellListOpen);
    EXPECT_EQ(hero.spells.activeSpell, spells[1].get());

    // With a right window open the list and the button stand left of it.
    ClickAt(100, 100);
    facts.rightOccupied = true;
    // The button is still at its old place, because no Render has seen the right window yet.
    ClickAt(980, 590);
    Render();
    Render();
    ASSERT_FALSE(hud->spellListButtons.empty());
    // Both move by half the screen: 955 - 512 = 443.
    EXPECT_EQ(hud->activeSpellButton->GetX(), 443.0f);
    EXPECT_EQ(hud->spellListButtons[0]->GetX(), 443.0f);
}

TEST_F(HudBarTest, ASpellListOfSpellsTheHeroCannotCastOpensEmptyAndTheNextPressClosesIt)
{
    hero.stats.magic = 10;
    // The active spell itself is out of reach for the hero. Its button still shows and opens the
    // list, but the list leaves the spell out.
    hero.spells.activeSpell = AddSpell("Too Hard", 0, 0, 99);
    Render();
    ClickAt(980, 590);
    Render();
    EXPECT_TRUE(hud->spellListOpen);
    EXPECT_TRUE(hud->spellListButtons.empty());
    // An empty list offers nothing to click, so a press on a bare spot has to be enough to shut
    // it.
    ClickAt(300, 300);
    EXPECT_FALSE(hud->spellListOpen);
}

TEST_F(HudBarTest, TheActiveSpellButtonMakesWayForTheWindowsAndTheDialogs)
{
    hero.spells.activeSpell = AddSpell("Spark", 0, 0);
    quickSlots[11] = "Spark";
    Render();
    ASSERT_NE(hud->activeSpellButton, nullptr);
    EXPECT_EQ(hud->activeSpellButton->GetCaption()->GetText(), "F12");
    facts.rightOccupied = true;
    Render();
    EXPECT_EQ(hud->activeSpellButton->GetX(), 443.0f);
    facts.questionPopupOpen = true;
    Render();
    // Under the question pop-up the button still exists but is parked off the screen. Code that
    // checks the pointer alone would take it for visible.
    EXPECT_EQ(hud->activeSpellButton->GetX(), -200.0f);
    facts.questionPopupOpen = false;
    // The right window is still open here, so both sides are taken, and this time the button is
    // removed and the pointer is null.
    facts.leftOccupied = true;
    Render();
    EXPECT_EQ(hud->activeSpellButton, nullptr);
    facts.leftOccupied = facts.rightOccupied = false;
    Render();
    EXPECT_NE(hud->activeSpellButton, nullptr);
    hero.spells.activeSpell = nullptr;
    Render();
    EXPECT_EQ(hud->activeSpellButton, nullptr);
}

TEST_F(HudBarTest, AChangedQuickSlotRebuildsAnOpenListWithItsNewCaptions)
{
    hero.spells.activeSpell = AddSpell("Spark", 0, 0);
    Render();
    ClickAt(980, 590);
    Render();
    ASSERT_EQ(hud->spellListButtons.size(), 1u);
    EXPECT_EQ(hud->spellListButtons[0]->GetCaption()->GetText(), "");
    quickSlots[0] = "Spark";
    // The bar sees a new quick slot through this flag and sets it back once it has taken the
    // change. The open list is then made anew, still with one button and not with a second one
    // beside the old.
    quickSlotsChanged = true;
    Render();
    EXPECT_FALSE(quickSlotsChanged);
    ASSERT_TRUE(hud->spellListOpen);
    ASSERT_EQ(hud->spellListButtons.size(), 1u);
    EXPECT_EQ(hud->spellListButtons[0]->GetCaption()->GetText(), "F1");
}

TEST_F(HudBarTest, TheLevelUpAndHelpButtonsNeverShowTogether)
{
    hud->helpPending = true;
    Render();
    EXPECT_TRUE(hud->helpShown);
    EXPECT_EQ(IdAt(80, 680), UiIds::kHelp);

    // The chime belongs to the moment the button appears: one start at the first Render with
    // points, none at the next. The help button gives way for good, as its pending flag is cleared
    // too.
    const int chimes = Plays(hud->levelUpSound);
    hero.stats.statPoints = 5;
    Render();
    EXPECT_TRUE(hud->levelUpShown);
    EXPECT_FALSE(hud->helpShown);
    EXPECT_FALSE(hud->helpPending);
    EXPECT_EQ(IdAt(80, 680), UiIds::kUnspentPoints);
    EXPECT_EQ(Plays(hud->levelUpSound), chimes + 1);
    Render();
    EXPECT_EQ(Plays(hud->levelUpSound), chimes + 1);

    // Points the open window already shows need no button; skill points still do while the skills are shut.
    hud->characterStatsOpen = true;
    Render();
    EXPECT_FALSE(hud->levelUpShown);
    hero.stats.skillPoints = 2;
    Render();
    EXPECT_TRUE(hud->levelUpShown);
    // With both windows open the 5 stat points and 2 skill points are in view already, so the
    // button goes, and the help button does not come back in its place.
    hud->skillsOpen = true;
    Render();
    EXPECT_FALSE(hud->levelUpShown);
    EXPECT_EQ(IdAt(80, 680), -1);
}

TEST_F(HudBarTest, TheFishingPromptStandsInTheHalfTheWorldShowsIn)
{
    // With no window open the prompt stands at the middle, 512. A window on one side leaves the
    // other half, whose middle is 768 or 256. With both sides taken the right window decides,
    // giving 256.
    const struct
    {
        bool left, right;
        float x;
    } cases[] = {{false, false, 512}, {true, false, 768}, {false, true, 256}, {true, true, 256}};
    hero.ai.aiState = AiStates::kFishWait;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        facts.leftOccupied = c.left;
        facts.rightOccupied = c.right;
        Render();
        EXPECT_TRUE(hud->fishingShown);
        EXPECT_EQ(IdAt(static_cast<int>(c.x), 540), UiIds::kSetHook);
        EXPECT_EQ(IdAt(static_cast<int>(c.x), 600), UiIds::kStopFishing);
        EXPECT_EQ(hud->fishingHint->GetX(), c.x);
    }
    hero.ai.aiState = AiStates::kIdle;
    Render();
    EXPECT_FALSE(hud->fishingShown);
    EXPECT_EQ(IdAt(256, 540), -1);
}

TEST_F(HudBarTest, TheGoldAndTheTogglesFollowTheHeroAndTheSwitches)
{
    const Material* centre = FromId<Material>(hud->barCenterTexture);
    // Tells which picture a toggle shows by the texture corner of its first vertex. The picture is
    // 23 texels square; the one for on lies at row 48 and the one for off at row 0, so this corner
    // is enough to tell them apart.
    const auto shows = [&](const UiButton& toggle, float left, float top)
    {
        const TextureRect rect = TexelRect(centre, left, top, left + 23, top + 23);
        const std::vector<WidgetVertex> quad = VerticesOf(toggle.GetVertexBuffer());
        return quad.size() == 4 && quad[0].u == rect.u0 && quad[0].v == rect.v0;
    };
    hero.inventory->AddGold(1234);
    facts.alwaysRun = true;
    Render();
    EXPECT_EQ(hud->goldLabel->GetText(), "1234 GP");
    EXPECT_TRUE(shows(*hud->runToggle, 143, 48));
    EXPECT_TRUE(shows(*hud->revealToggle, 168, 0));
    facts.alwaysRun = false;
    facts.revealItems = true;
    Render();
    EXPECT_TRUE(shows(*hud->runToggle, 143, 0));
    EXPECT_TRUE(shows(*hud->revealToggle, 168, 48));
}

TEST_F(HudBarTest, NothingIsDrawnOrChangedWhileTheRevivalDialogIsOpen)
{
    // The unspent point and the bound pet would bring up the level-up button and the pet panel on
    // a normal Render, so both staying away is the dialog's doing.
    hero.stats.statPoints = 1;
    facts.revivalOpen = true;
    f.device->ClearLog();
    Render();
    EXPECT_TRUE(f.device->GetLog().empty());
    EXPECT_FALSE(hud->levelUpShown);
    EXPECT_FALSE(hud->petPanelBuilt);
}
} // namespace
