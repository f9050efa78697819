/*
 * Drives the new game screens by clicks, keys and typed text, and checks the choices on the
 * screen, the choices stored in the client and the screen asked for next. A choice stays on its
 * screen until it is accepted; only then does it reach client->choices. f.Asked() gives back just
 * the screens asked for since its last call, so the order of those checks matters. PreviewDue()
 * tells that a choice calls for a new preview and RenderScene settles it, so the tests render
 * first where they want to see what one click does.
 */
#include "NewGameFixture.h"
#include "frontend/DescendantCreationScreen.h"
#include "frontend/DescendantDifficultyScreen.h"
#include "frontend/DescendantPetScreen.h"
#include "frontend/DifficultyScreen.h"
#include "frontend/FrontEndBackdrop.h"
#include "frontend/HeroCreationScreen.h"
#include "frontend/PetSelectScreen.h"
#include "platform/core/VirtualKeys.h"

#include <gtest/gtest.h>

#include <limits>

namespace screen = front_end_screen;

namespace
{
using Hero = HeroCreationScreen;

// The cases give the ends of the ranges: male hairstyles run from 0 to 12 and female faces from 0
// to 7. A step down from 0 lands on the last and a step up from the last lands on 0.
TEST_F(NewGameScreensTest, TheArrowsWrapTheLooksWithinTheGendersCounts)
{
    // A change of gender keeps a look the new gender has and resets one it lacks: face 5 stays 5,
    // while hairstyle 15 lies past the male's last, 12, and becomes 0, not 12.
    const struct
    {
        const char* name;
        int32_t gender, face, hairstyle;
        int click;
        int32_t wantGender, wantFace, wantHairstyle;
        bool refreshed;
    } cases[] = {
        {"a male's hairstyle before the first", 0, 3, 0, Hero::kPreviousHairstyle, 0, 3, 12, true},
        {"a male's hairstyle after the last", 0, 3, 12, Hero::kNextHairstyle, 0, 3, 0, true},
        {"a female's face after the last", 1, 7, 18, Hero::kNextFace, 1, 0, 18, true},
        {"a female's face before the first", 1, 0, 18, Hero::kPreviousFace, 1, 7, 18, true},
        {"a female hairstyle a male lacks", 1, 5, 15, Hero::kMale, 0, 5, 0, true},
        {"the chosen gender again", 1, 5, 15, Hero::kFemale, 1, 5, 15, false},
    };
    auto& hero = Enter<Hero>(screen::kHeroCreation);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hero.gender = c.gender;
        hero.face = c.face;
        hero.hairstyle = c.hairstyle;
        // Settles whatever preview is still due, so that the flag read after the click can come
        // from the click alone.
        hero.RenderScene(f.device);
        ASSERT_FALSE(hero.PreviewDue());
        ASSERT_TRUE(Click(hero, c.click));
        EXPECT_EQ(hero.gender, c.wantGender);
        EXPECT_EQ(hero.face, c.wantFace);
        EXPECT_EQ(hero.hairstyle, c.wantHairstyle);
        EXPECT_EQ(hero.PreviewDue(), c.refreshed);
    }
}

TEST_F(NewGameScreensTest, RandomChoicesStayInRangeAndANameLeavesThePreviewAlone)
{
    auto& hero = Enter<Hero>(screen::kHeroCreation);
    hero.gender = 1;
    hero.RenderScene(f.device);
    // The choice is random, so it is repeated to give a value out of range a good chance to show.
    for (int i = 0; i < 40; ++i)
    {
        ASSERT_TRUE(Click(hero, Hero::kRandomFeatures));
        ASSERT_EQ(hero.gender, 1);
        ASSERT_GE(hero.face, 0);
        ASSERT_LT(hero.face, Hero::kFaceCounts[1]);
        ASSERT_GE(hero.hairstyle, 0);
        ASSERT_LT(hero.hairstyle, Hero::kHairstyleCounts[1]);
    }
    // The random looks left a preview due; without this draw the last check could not tell whether
    // the name had asked for one.
    hero.RenderScene(f.device);
    Type(hero, "Typed");
    ASSERT_TRUE(Click(hero, Hero::kRandomName));
    // The sample lists hold one word each; the name is one of their three forms.
    EXPECT_TRUE(hero.GetName() == "Bran" || hero.GetName() == "Branwyn" || hero.GetName() == "Bran'wyn")
        << hero.GetName();
    EXPECT_FALSE(hero.PreviewDue());
}

TEST_F(NewGameScreensTest, AcceptHandsTheHeroOverWithAFreshSaveAndAnEmptyNameDoesNothing)
{
    // Takes up the first save slot, so the hero accepted below must be given SAVE\1.DSG.
    f.folder.Write("SAVE/0.DSG", "x");
    // Any value but 0 will do here: it shows that a refused accept leaves the generation alone and
    // that a real one starts the family again at 0.
    client->choices.generation = 4;
    auto& hero = Enter<Hero>(screen::kHeroCreation);
    hero.gender = 1;
    hero.face = 2;
    hero.hairstyle = 17;
    // With no name, both ways to accept are tried, the button and the Return key. The button still
    // takes the click, but no screen is asked for and nothing is stored.
    ASSERT_TRUE(Click(hero, Hero::kAccept));
    hero.OnKeyMessage(msg::kKeyDown, key::kReturn);
    EXPECT_TRUE(f.Asked().empty());
    EXPECT_EQ(client->choices.generation, 4);

    Type(hero, "Tester");
    hero.OnKeyMessage(msg::kKeyDown, key::kReturn);
    EXPECT_EQ(f.Asked(), Menus({screen::kPetSelection}));
    EXPECT_EQ(client->choices.heroName, "tester");
    EXPECT_EQ(client->choices.generation, 0);
    EXPECT_EQ(client->choices.appearance, (std::array<int32_t, 3>{1, 2, 17}));
    EXPECT_EQ(client->choices.savePath, "SAVE\\1.DSG");

    // Coming back, the name is empty and the looks are kept.
    hero.OnEnter();
    EXPECT_EQ(hero.GetName(), "");
    EXPECT_EQ(hero.hairstyle, 17);
    EXPECT_TRUE(hero.PreviewDue());
    ASSERT_TRUE(Click(hero, Hero::kBack));
    EXPECT_EQ(f.Asked(), Menus({screen::kMainMenu}));
}

TEST_F(NewGameScreensTest, ADescendantCarriesTheLineOnWithLooksOfItsOwn)
{
    client->retiredGeneration = 2;
    auto& hero = Enter<Hero>(screen::kHeroCreation);
    // Changed only to show that the descendant's screen holds looks of its own: its hairstyle is
    // still 0 after this.
    hero.hairstyle = 9;
    auto& heir = Enter<DescendantCreationScreen>(screen::kDescendantCreation);
    EXPECT_EQ(heir.hairstyle, 0);
    ASSERT_TRUE(Click(heir, Hero::kAccept));
    EXPECT_TRUE(f.Asked().empty());
    Type(heir, "Heir");
    ASSERT_TRUE(Click(heir, Hero::kAccept));
    EXPECT_EQ(f.Asked(), Menus({screen::kDescendantPet}));
    EXPECT_EQ(client->choices.generation, 3);
    EXPECT_EQ(client->choices.heroName, "heir");
    ASSERT_TRUE(Click(heir, Hero::kBack));
    EXPECT_EQ(f.Asked(), Menus({screen::kDescendantDifficulty}));

    // A damaged save's generation never wraps round to a new family.
    client->retiredGeneration = std::numeric_limits<int32_t>::max();
    // The name typed before is still there, since Back does not clear it, so this accept goes
    // through. One more than the largest int32_t would overflow, so the generation stays at the
    // maximum.
    ASSERT_TRUE(Click(heir, Hero::kAccept));
    EXPECT_EQ(client->choices.generation, std::numeric_limits<int32_t>::max());
}

TEST_F(NewGameScreensTest, ThePetsKindIsKeptAndOnlyAChangeRebuildsItsPreview)
{
    auto& pet = Enter<PetSelectScreen>(screen::kPetSelection);
    EXPECT_TRUE(pet.dogChosen);
    pet.RenderScene(f.device);
    // The dog is already chosen, so this click is taken but makes no preview due.
    ASSERT_TRUE(Click(pet, PetSelectScreen::kDog));
    EXPECT_FALSE(pet.PreviewDue());
    ASSERT_TRUE(Click(pet, PetSelectScreen::kCat));
    EXPECT_TRUE(pet.PreviewDue());
    // The backdrop learns of the cat in this draw, not in the click, so PetIsDog() is asked only
    // afterwards.
    pet.RenderScene(f.device);
    EXPECT_FALSE(frontEnd->Backdrop().PetIsDog());

    Type(pet, "Whiskers");
    ASSERT_TRUE(Click(pet, PetSelectScreen::kRandomName));
    // Compared in lower case because names come back that way, as "Tester" becomes "tester" on
    // hero creation.
    EXPECT_NE(pet.GetName(), "whiskers");
    ASSERT_TRUE(Click(pet, PetSelectScreen::kAccept));
    EXPECT_EQ(f.Asked(), Menus({screen::kIntroPage}));
    EXPECT_FALSE(client->choices.petIsDog);
    EXPECT_EQ(client->choices.petName, pet.GetName());

    // Back on hero creation and on again: the cat still chosen, the name empty.
    ASSERT_TRUE(Click(pet, PetSelectScreen::kBack));
    EXPECT_EQ(f.Asked(), Menus({screen::kHeroCreation}));
    pet.OnEnter();
    EXPECT_FALSE(pet.dogChosen);
    EXPECT_EQ(pet.GetName(), "");
    ASSERT_TRUE(Click(pet, PetSelectScreen::kAccept));
    EXPECT_TRUE(f.Asked().empty());

    // The descendant's pet is a dog of its own, and its preview follows it on entry.
    auto& heirs = Enter<DescendantPetScreen>(screen::kDescendantPet);
    EXPECT_TRUE(heirs.dogChosen);
    // Entering alone is not enough: the backdrop still shows the cat until this draw hands it the
    // new screen's dog.
    heirs.RenderScene(f.device);
    EXPECT_TRUE(frontEnd->Backdrop().PetIsDog());
    Type(heirs, "Rex");
    ASSERT_TRUE(Click(heirs, PetSelectScreen::kAccept));
    EXPECT_EQ(f.Asked(), Menus({screen::kIntroPage}));
    EXPECT_TRUE(client->choices.petIsDog);
    ASSERT_TRUE(Click(heirs, PetSelectScreen::kBack));
    EXPECT_EQ(f.Asked(), Menus({screen::kDescendantCreation}));
}

TEST_F(NewGameScreensTest, EachDifficultyScreenKeepsItsOwnChoiceAndStoresItOnlyOnAccept)
{
    // The difficulty buttons have consecutive ids, so the first plus 3 stands for difficulty 3.
    const int legend = DifficultyScreen::kFirstDifficulty + 3;
    auto& difficulty = Enter<DifficultyScreen>(screen::kDifficulty);
    EXPECT_EQ(difficulty.difficulty, 1);
    ASSERT_TRUE(Click(difficulty, legend));
    ASSERT_TRUE(Click(difficulty, DifficultyScreen::kBack));
    EXPECT_EQ(f.Asked(), Menus({screen::kMainMenu}));
    // The screen already shows 3, but leaving by Back stores nothing.
    EXPECT_EQ(client->choices.difficulty, 1);

    // Enters the same screen object again, so the reference taken above stays good and reads the
    // choice that was kept.
    Enter<DifficultyScreen>(screen::kDifficulty);
    EXPECT_EQ(difficulty.difficulty, 3);
    auto& descendant = Enter<DescendantDifficultyScreen>(screen::kDescendantDifficulty);
    EXPECT_EQ(descendant.difficulty, 1);
    // No way back on the descendant's road.
    EXPECT_FALSE(Click(descendant, DifficultyScreen::kBack));
    ASSERT_TRUE(Click(descendant, DifficultyScreen::kFirstDifficulty));
    ASSERT_TRUE(Click(descendant, DifficultyScreen::kAccept));
    EXPECT_EQ(f.Asked(), Menus({screen::kDescendantCreation}));
    EXPECT_EQ(client->choices.difficulty, 0);

    // The descendant's accept stored 0 in the meantime; this screen still holds its own 3 and
    // stores that over it.
    ASSERT_TRUE(Click(difficulty, DifficultyScreen::kAccept));
    EXPECT_EQ(f.Asked(), Menus({screen::kHeroCreation}));
    EXPECT_EQ(client->choices.difficulty, 3);
}
} // namespace
