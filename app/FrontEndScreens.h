#pragma once

// The numbers of the front end's screens: what AppStateQueue::RequestMenu carries to the front end, and the
// index of its screen table. The menus, the in-game interface and the running game ask for screens by these
// names. Number 4 names no screen, and the table has one unused slot after the last.
namespace front_end_screen
{
inline constexpr int kMainMenu = 0;
inline constexpr int kHeroCreation = 1;
inline constexpr int kPetSelection = 2;
inline constexpr int kLoadGame = 3;
inline constexpr int kOptions = 5;
inline constexpr int kIntroPage = 6;
inline constexpr int kIntroPage2 = 7;
inline constexpr int kDifficulty = 8;
inline constexpr int kRetirement = 9;
inline constexpr int kDescendantCreation = 10;
inline constexpr int kDescendantPet = 11;
inline constexpr int kCredits = 12;
inline constexpr int kDescendantDifficulty = 13;
inline constexpr int kLogo = 14;
inline constexpr int kTableSize = 16;

// Whether a number names a screen of the table.
constexpr bool IsScreen(int index)
{
    return index >= kMainMenu && index <= kLogo && index != 4;
}
} // namespace front_end_screen
