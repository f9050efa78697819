#pragma once

// The eighteen window slots of the in-game interface, in their fixed order, with what each slot is (modal,
// which screen half it covers, which exclusive group of side panels it belongs to) and the orders in which
// the interface walks them. Every uniform call (messages, updates, clicks, hover, reset, closing, drawing)
// walks one of the orders below over the roster, so a new window changes nothing here.

#include <array>
#include <cstddef>
#include <cstdint>

enum class WindowSlot : int32_t
{
    HudBar,
    PauseMenu,
    ConfirmDialog,
    QuestionPopup,
    InfoPopup,
    TipWindow,
    Inventory,
    PetInventory,
    PetTradeInventory,
    CharacterStats,
    SpellBook,
    PetStats,
    SellWindow,
    Skills,
    Quests,
    Journal,
    HelpOverlay,
    RevivalDialog,
};

inline constexpr size_t kWindowSlotCount = 18;

constexpr size_t IndexOf(WindowSlot slot)
{
    return static_cast<size_t>(slot);
}

// The half of the screen a window covers while open; the side flags and the view mode follow from it.
enum class ScreenHalf : uint8_t
{
    None,
    Left,
    Right,
    Both,
};

// At most one side panel of a group is open: opening one closes the others of its group and leaves the
// other group as it is. A is on the right, B on the left.
enum class SideGroup : uint8_t
{
    None,
    A,
    B,
};

struct SlotFacts
{
    // Blocks the rest of the interface and the world while open.
    bool modal;
    ScreenHalf half;
    SideGroup group;
};

inline constexpr std::array<SlotFacts, kWindowSlotCount> kSlotFacts{{
    {false, ScreenHalf::None, SideGroup::None},  // heads-up bar
    {true, ScreenHalf::None, SideGroup::None},   // pause menu
    {true, ScreenHalf::None, SideGroup::None},   // confirm dialog
    {false, ScreenHalf::None, SideGroup::None},  // question popup
    {true, ScreenHalf::None, SideGroup::None},   // info popup
    {true, ScreenHalf::None, SideGroup::None},   // tip window
    {false, ScreenHalf::Right, SideGroup::A},    // inventory
    {false, ScreenHalf::Left, SideGroup::B},     // pet inventory
    {false, ScreenHalf::Right, SideGroup::None}, // pet trade inventory
    {false, ScreenHalf::Left, SideGroup::B},     // character statistics
    {false, ScreenHalf::Left, SideGroup::B},     // spell book
    {false, ScreenHalf::Right, SideGroup::A},    // pet statistics
    {false, ScreenHalf::Left, SideGroup::None},  // sell window
    {false, ScreenHalf::Right, SideGroup::A},    // skills
    {false, ScreenHalf::Right, SideGroup::A},    // quests
    {false, ScreenHalf::Right, SideGroup::A},    // journal
    {true, ScreenHalf::None, SideGroup::None},   // help overlay
    {true, ScreenHalf::Both, SideGroup::None},   // revival dialog
}};

constexpr const SlotFacts& FactsOf(WindowSlot slot)
{
    return kSlotFacts[IndexOf(slot)];
}

namespace WindowOrder
{
using S = WindowSlot;

// Made in this order, their input reset in it and destroyed in it.
inline constexpr std::array<WindowSlot, kWindowSlotCount> kConstruction{
    S::HudBar,        S::PauseMenu, S::ConfirmDialog, S::QuestionPopup,     S::HelpOverlay,
    S::RevivalDialog, S::TipWindow, S::InfoPopup,     S::Inventory,         S::Skills,
    S::Quests,        S::Journal,   S::PetInventory,  S::PetTradeInventory, S::CharacterStats,
    S::SpellBook,     S::PetStats,  S::SellWindow};

// Key and mouse messages reach these always (each takes them only while open)...
inline constexpr std::array<WindowSlot, 7> kFrontMessages{S::PauseMenu,   S::ConfirmDialog, S::QuestionPopup,
                                                          S::HelpOverlay, S::RevivalDialog, S::TipWindow,
                                                          S::InfoPopup};
// ...and these only while no modal window is open; their updates and clicks go in the same order.
inline constexpr std::array<WindowSlot, 11> kSide{
    S::HudBar,       S::Inventory,         S::Skills,         S::Quests,    S::Journal,
    S::PetInventory, S::PetTradeInventory, S::CharacterStats, S::SpellBook, S::PetStats,
    S::SellWindow};

// The windows that update whatever else is open.
inline constexpr std::array<WindowSlot, 7> kFrontUpdates{S::PauseMenu,    S::ConfirmDialog, S::QuestionPopup,
                                                         S::TipWindow,    S::InfoPopup,     S::HelpOverlay,
                                                         S::RevivalDialog};
// The first to be asked for a click; the tip window takes its own clicks in its update.
inline constexpr std::array<WindowSlot, 6> kFrontClicks{S::PauseMenu, S::ConfirmDialog, S::QuestionPopup,
                                                        S::InfoPopup, S::HelpOverlay,   S::RevivalDialog};

// Drawn in this order, so the pause menu lies over everything.
inline constexpr std::array<WindowSlot, kWindowSlotCount> kDrawing{
    S::HudBar,      S::Inventory,     S::PetInventory,  S::PetTradeInventory, S::CharacterStats,
    S::SpellBook,   S::Skills,        S::Quests,        S::Journal,           S::PetStats,
    S::SellWindow,  S::QuestionPopup, S::ConfirmDialog, S::TipWindow,         S::InfoPopup,
    S::HelpOverlay, S::RevivalDialog, S::PauseMenu};

// Asked in turn, after the front windows, for the button whose tooltip shows.
inline constexpr std::array<WindowSlot, 11> kTooltips{
    S::HudBar, S::Inventory, S::PetInventory, S::PetTradeInventory, S::CharacterStats, S::SpellBook,
    S::Skills, S::Quests,    S::Journal,      S::PetStats,          S::SellWindow};

// Asked in turn for the item or spell slot under the cursor.
inline constexpr std::array<WindowSlot, 7> kSlotCodes{
    S::HudBar,     S::Inventory, S::PetInventory, S::PetTradeInventory,
    S::SellWindow, S::SpellBook, S::QuestionPopup};
} // namespace WindowOrder
