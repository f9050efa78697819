/*
 * Creates and destroys the interface's windows through a table of maker functions, one per slot,
 * built at compile time. The roster's constructor walks the fixed construction order and calls
 * each slot's maker, which picks the window class named for the slot and the constructor that fits
 * it. The destructor walks the same order again.
 */
#include "ui/WindowRoster.h"

#include "ui/CharacterStatsWindow.h"
#include "ui/ConfirmDialog.h"
#include "ui/HelpOverlay.h"
#include "ui/HudBar.h"
#include "ui/InfoPopup.h"
#include "ui/InventoryWindow.h"
#include "ui/JournalWindow.h"
#include "ui/PauseMenu.h"
#include "ui/PetStatsWindow.h"
#include "ui/QuestWindow.h"
#include "ui/QuestionPopup.h"
#include "ui/RevivalDialog.h"
#include "ui/SellWindow.h"
#include "ui/SkillsWindow.h"
#include "ui/SpellBookWindow.h"
#include "ui/TipWindow.h"

#include <type_traits>
#include <utility>

namespace
{
constexpr float kWidth = kVirtualScreenWidth;
constexpr float kHeight = kVirtualScreenHeight;
constexpr float kHalf = kWidth / 2;

// Where a stand-in lies: its screen half, or the whole screen for one covering both; the heads-up bar's has
// none.
FrameWindow::Area StandInArea(WindowSlot slot)
{
    switch (FactsOf(slot).half)
    {
    case ScreenHalf::Left:
        return {0.0f, 0.0f, kHalf, kHeight};
    case ScreenHalf::Right:
        return {kHalf, 0.0f, kWidth, kHeight};
    case ScreenHalf::Both:
        return {0.0f, 0.0f, kWidth, kHeight};
    case ScreenHalf::None:
        break;
    }
    // The right and bottom edges lie before the left and top ones, so the area holds no point.
    return {0.0f, 0.0f, -1.0f, -1.0f};
}

template <WindowSlot S> std::unique_ptr<GameWindow> Make(const WindowServices& s)
{
    using W = typename SlotWindow<S>::Type;
    // A class whose constructor takes the particle and glow managers gets them; the check needs
    // the complete class, hence its header above.
    std::unique_ptr<GameWindow> window;
    if constexpr (std::is_same_v<W, FrameWindow>)
        window =
            std::make_unique<FrameWindow>(s.device, s.resources, s.settings, s.stateQueue, StandInArea(S));
    else if constexpr (std::is_constructible_v<W, GraphicsDevice*, RefManager*, Settings*, ParticleManager*,
                                               GlowManager*, AppStateQueue*>)
        window = std::make_unique<W>(s.device, s.resources, s.settings, s.particles, s.glows, s.stateQueue);
    else
        window = std::make_unique<W>(s.device, s.resources, s.settings, s.stateQueue);
    // The heads-up bar has no closed state.
    if (S == WindowSlot::HudBar)
        window->open = true;
    return window;
}

using Maker = std::unique_ptr<GameWindow> (*)(const WindowServices&);

template <size_t... I> constexpr std::array<Maker, kWindowSlotCount> Makers(std::index_sequence<I...>)
{
    return {&Make<static_cast<WindowSlot>(I)>...};
}
constexpr std::array<Maker, kWindowSlotCount> kMakers = Makers(std::make_index_sequence<kWindowSlotCount>{});
} // namespace

WindowRoster::WindowRoster(const WindowServices& services)
{
    // A slot absent from this order would keep a null pointer, which operator[] dereferences.
    for (const WindowSlot slot : WindowOrder::kConstruction)
        windows[IndexOf(slot)] = kMakers[IndexOf(slot)](services);
}

WindowRoster::~WindowRoster()
{
    // Left to itself the array would destroy its elements from the last index down, not in this
    // order.
    for (const WindowSlot slot : WindowOrder::kConstruction)
        windows[IndexOf(slot)].reset();
}
