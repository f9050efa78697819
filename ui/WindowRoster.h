#pragma once

// The eighteen windows of the interface, one per slot, made in their construction order and destroyed in
// it. Each slot names its class below; a slot whose class is not built yet holds a `FrameWindow` stand-in.
// Building a window means writing its class (on `GameWindow`, with the constructor (device, resources,
// settings, state queue), or with the particle and glow managers before the state queue) and naming it in
// its slot's line here; the roster makes it, and the owner reaches it by `Get<slot>()` with its own type.

#include "ui/FrameWindow.h"
#include "ui/WindowSlot.h"

#include <array>
#include <memory>

class AppStateQueue;
class CharacterStatsWindow;
class ConfirmDialog;
class GlowManager;
class GraphicsDevice;
class HelpOverlay;
class HudBar;
class InfoPopup;
class InventoryWindow;
class JournalWindow;
class ParticleManager;
class PauseMenu;
class PetInventoryWindow;
class PetStatsWindow;
class PetTradeInventoryWindow;
class QuestWindow;
class QuestionPopup;
class RevivalDialog;
class RefManager;
class SellWindow;
class Settings;
class SkillsWindow;
class SpellBookWindow;
class TipWindow;

template <WindowSlot> struct SlotWindow
{
    using Type = FrameWindow;
};

// One line per built window, a blank line between, so two windows named at once never touch.

template <> struct SlotWindow<WindowSlot::HudBar>
{
    using Type = HudBar;
};

template <> struct SlotWindow<WindowSlot::PauseMenu>
{
    using Type = PauseMenu;
};

template <> struct SlotWindow<WindowSlot::ConfirmDialog>
{
    using Type = ConfirmDialog;
};

template <> struct SlotWindow<WindowSlot::QuestionPopup>
{
    using Type = QuestionPopup;
};

template <> struct SlotWindow<WindowSlot::InfoPopup>
{
    using Type = InfoPopup;
};

template <> struct SlotWindow<WindowSlot::TipWindow>
{
    using Type = TipWindow;
};

template <> struct SlotWindow<WindowSlot::CharacterStats>
{
    using Type = CharacterStatsWindow;
};

template <> struct SlotWindow<WindowSlot::PetStats>
{
    using Type = PetStatsWindow;
};

template <> struct SlotWindow<WindowSlot::Skills>
{
    using Type = SkillsWindow;
};

template <> struct SlotWindow<WindowSlot::SpellBook>
{
    using Type = SpellBookWindow;
};

template <> struct SlotWindow<WindowSlot::Inventory>
{
    using Type = InventoryWindow;
};

template <> struct SlotWindow<WindowSlot::PetInventory>
{
    using Type = PetInventoryWindow;
};

template <> struct SlotWindow<WindowSlot::PetTradeInventory>
{
    using Type = PetTradeInventoryWindow;
};

template <> struct SlotWindow<WindowSlot::SellWindow>
{
    using Type = SellWindow;
};

template <> struct SlotWindow<WindowSlot::Quests>
{
    using Type = QuestWindow;
};

template <> struct SlotWindow<WindowSlot::Journal>
{
    using Type = JournalWindow;
};

template <> struct SlotWindow<WindowSlot::HelpOverlay>
{
    using Type = HelpOverlay;
};

template <> struct SlotWindow<WindowSlot::RevivalDialog>
{
    using Type = RevivalDialog;
};

// What every window is made with.
struct WindowServices
{
    GraphicsDevice* device = nullptr;
    RefManager* resources = nullptr;
    Settings* settings = nullptr;
    AppStateQueue* stateQueue = nullptr;
    ParticleManager* particles = nullptr;
    GlowManager* glows = nullptr;
};

class WindowRoster
{
  public:
    explicit WindowRoster(const WindowServices& services);
    ~WindowRoster();
    WindowRoster(const WindowRoster&) = delete;
    WindowRoster& operator=(const WindowRoster&) = delete;

    GameWindow& operator[](WindowSlot slot) const { return *windows[IndexOf(slot)]; }
    // The slot's window as its own class; the class's header must be included where this is used.
    template <WindowSlot S> typename SlotWindow<S>::Type& Get() const
    {
        return static_cast<typename SlotWindow<S>::Type&>(*windows[IndexOf(S)]);
    }
    // Calls `visit` with each window of the order, in that order.
    template <size_t N, class Visit> void Walk(const std::array<WindowSlot, N>& order, Visit visit) const
    {
        for (const WindowSlot slot : order)
            visit(*windows[IndexOf(slot)]);
    }

  private:
    std::array<std::unique_ptr<GameWindow>, kWindowSlotCount> windows;
};
