// The owner's input: the key and mouse messages as they come, the hot keys once a frame, the window keys of
// the update, the side panel toggles and closing everything.
#include "ui/GameUI.h"

#include "app/Settings.h"
#include "app/SoundEmitterList.h"
#include "app/widgets/UiImage.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/SpellTemplate.h"
#include "platform/core/VirtualKeys.h"
#include "ui/QuestionPopup.h"
#include "ui/RevivalDialog.h"
#include "world/level/Level.h"

namespace
{
// Zoom steps run from 0 to this one; the press after it hides the map.
constexpr int kLastMapZoom = 3;

bool Fishing(const Character& character)
{
    // Relies on the fishing states being numbered in one run; a state added between the first and
    // the last counts as fishing too.
    const int32_t state = character.ai.aiState;
    return state >= AiStates::kFishCast && state <= AiStates::kFishDone;
}

// Alive and not away on its trip to town.
bool PetAtHand(const Character* pet)
{
    return pet && pet->IsAlive() && pet->ai.aiState != AiStates::kLeavingForTown &&
           pet->ai.aiState != AiStates::kInTown;
}

// The spell behind a heads-up bar button: 18 the active spell, 200 + 6 x school + slot a spell slot.
const SpellTemplate* SpellOfHudButton(const Character& hero, int32_t id)
{
    if (id == UiIds::kActiveSpell)
        return hero.spells.activeSpell;
    // Keeps the array index below in range; other buttons of the bar stand for no spell.
    if (id < UiIds::kHudSpellSlots || id >= UiIds::kHudSpellSlotsEnd)
        return nullptr;
    // With six slots to a row, button 215 gives index 15: school 15 / 6 = 2, slot 15 % 6 = 3.
    const int32_t index = id - UiIds::kHudSpellSlots;
    return hero.spells.spellSlots[static_cast<size_t>(index / kSpellRowLength)]
                                 [static_cast<size_t>(index % kSpellRowLength)];
}
} // namespace

// The keyboard state is updated before any window hears of the key, since the console text below
// reads Shift and caps lock from it. Front windows get the message even while a modal one is open;
// the console and the side windows do not.
void GameUI::OnKeyMessage(unsigned message, WParam key)
{
    keyboard.OnKeyMessage(message, key);
    windows->Walk(WindowOrder::kFrontMessages, [&](GameWindow& window) { window.KeyEvent(message, key); });
    // Asked after the front windows have had the key, so the answer reflects what they have just
    // opened or closed.
    if (IsModalOpen())
        return;
    if (consoleOpen && message == msg::kKeyDown)
    {
        const int code = static_cast<int>(key);
        if (code == key::kBackspace)
        {
            // Removing from an empty string is undefined, hence the test.
            if (!consoleText.empty())
                consoleText.pop_back();
        }
        else
        {
            // Shift and caps lock cancel each other: both together type as neither does.
            const bool shift = keyboard.IsHeld(key::kShift) != keyboard.capsLock;
            const int c = VirtualKeyToChar(code, shift);
            // Keys that yield no name character leave the text as it is.
            if (IsNameCharacter(c))
                consoleText += static_cast<char>(c);
        }
    }
    windows->Walk(WindowOrder::kSide, [&](GameWindow& window) { window.KeyEvent(message, key); });
}

// Follows the same route as the keys: own state, front windows, then the side windows unless a
// modal window is open.
void GameUI::OnMouseMessage(unsigned message, WParam wParam)
{
    mouse.OnMouseMessage(message, wParam);
    windows->Walk(WindowOrder::kFrontMessages,
                  [&](GameWindow& window) { window.MouseEvent(message, wParam); });
    if (!IsModalOpen())
        windows->Walk(WindowOrder::kSide, [&](GameWindow& window) { window.MouseEvent(message, wParam); });
}

void GameUI::HandleHotkeys(Window* window)
{
    // Without a window (a run without one) the cursor stays where it was put.
    if (window)
        mouse.UpdateCursor(window);
    const MousePoint cursor =
        mouse.ScaledPosition(static_cast<float>(settings->GetInt(IntSetting::ScreenWidth)),
                             static_cast<float>(settings->GetInt(IntSetting::ScreenHeight)));
    // Moved before the modal check, so the pointer keeps following the mouse over a dialog.
    pointerImage->SetPosition(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
    if (IsModalOpen())
        return;
    if (HeroAlive())
    {
        if (keyboard.WasPressed(key::kLeftBracket))
        {
            player->CycleActiveSpell(-1);
            PlayOnFreeChannel(selectSound);
        }
        if (keyboard.WasPressed(key::kRightBracket))
        {
            player->CycleActiveSpell(1);
            PlayOnFreeChannel(selectSound);
        }
    }
    if (keyboard.WasPressed(key::kBackquote) && keyboard.IsHeld(key::kControl) &&
        keyboard.IsHeld(key::kShift))
    {
        // The text is cleared on closing as well as on opening, so a half-typed line does not come
        // back.
        consoleOpen = !consoleOpen;
        consoleText.clear();
    }
    if (!player)
        return;
    // Decides what the function keys do: over a spell button they store that spell, elsewhere they
    // recall the stored one.
    const SpellTemplate* hovered = SpellOfHudButton(*player, WindowAt(WindowSlot::HudBar).HoveredButton());
    for (int32_t slot = 0; slot < kQuickSlotCount; ++slot)
    {
        // Slot 0 answers to F1, slot 2 to F3; this needs the function key codes to be consecutive.
        if (!keyboard.WasPressed(key::kF1 + slot))
            continue;
        if (hovered)
        {
            // The slot keeps the spell's name, and the recall below finds the spell by it; an
            // empty name marks a free slot.
            AssignQuickSlot(slot, hovered->name);
            PlayOnFreeChannel(selectSound);
        }
        else if (!quickSlots[static_cast<size_t>(slot)].empty())
            player->SetActiveSpellByName(quickSlots[static_cast<size_t>(slot)]);
    }
}

// The keys are tested one by one without an else, so two pressed in the same frame both act, in
// the order written here.
void GameUI::HandleWindowKeys(Level* level)
{
    const auto pressed = [this](char letter) { return keyboard.WasPressed(key::Letter(letter)); };
    if (pressed('I'))
        ToggleInventory(level);
    if (pressed('Q'))
        ToggleQuests();
    if (pressed('J'))
        ToggleJournal();
    if (pressed('V') && HeroAlive())
        OpenPauseMenu(level);
    if (pressed('P') && PetAtHand(Pet()))
        TogglePetInventory(level);
    if (pressed('C'))
        ToggleCharacterStats(level);
    if (pressed('K'))
        ToggleSkills();
    if (pressed('B'))
        ToggleSpellBook();
    if (pressed('T') && PetAtHand(Pet()))
        TogglePetStats();
    if (keyboard.WasPressed(key::kTab) || pressed('M'))
        CycleMap();
}

// From a hidden map at zoom 0, the first press shows it, the next three step to 1, 2 and 3, and
// the fifth hides it and sets the zoom back to 0.
void GameUI::CycleMap()
{
    if (!mapShown)
    {
        mapShown = true;
        return;
    }
    if (++mapZoom > kLastMapZoom)
    {
        mapZoom = 0;
        mapShown = false;
    }
}

// Keeps one window open per side group: after opening this one it closes the others sharing its
// group. Windows of other groups are left alone.
void GameUI::OpenInGroup(WindowSlot slot)
{
    WindowAt(slot).SetOpen(true);
    const SideGroup group = FactsOf(slot).group;
    for (size_t i = 0; i < kWindowSlotCount; ++i)
    {
        const auto other = static_cast<WindowSlot>(i);
        if (other != slot && kSlotFacts[i].group == group && IsOpen(other))
            WindowAt(other).SetOpen(false);
    }
}

void GameUI::ToggleSidePanel(WindowSlot slot)
{
    // During a trade these panels neither open nor close, which keeps the trade windows from being
    // pushed out of their group.
    if (IsOpen(WindowSlot::SellWindow))
        return;
    if (IsOpen(slot))
        WindowAt(slot).SetOpen(false);
    else
        OpenInGroup(slot);
}

// Ends a running trade as well as toggling the window. A pet's trade is looked for first, then the
// hero's own; with the inventory closed and no pet trading, the window opens.
void GameUI::ToggleInventory(Level* level)
{
    if (IsOpen(WindowSlot::SellWindow) && IsOpen(WindowSlot::PetTradeInventory))
    {
        // The pet was trading: the trade ends, the hero's own inventory stays as it is.
        ReturnHeldItem(level, nullptr);
        WindowAt(WindowSlot::SellWindow).SetOpen(false);
        WindowAt(WindowSlot::PetTradeInventory).SetOpen(false);
        if (Character* pet = Pet(); pet && pet->IsAlive())
            pet->SetState(AiStates::kIdle);
        return;
    }
    if (IsOpen(WindowSlot::Inventory))
    {
        WindowAt(WindowSlot::Inventory).SetOpen(false);
        if (IsOpen(WindowSlot::SellWindow))
        {
            // An item still on the cursor is returned as part of ending the trade; null as the
            // character leaves a fall to the ground at its owner's feet.
            ReturnHeldItem(level, nullptr);
            WindowAt(WindowSlot::SellWindow).SetOpen(false);
            WindowAt(WindowSlot::PetTradeInventory).SetOpen(false);
            // Takes a living hero out of the trading state; a dead one keeps the state he is in.
            if (HeroAlive())
                player->SetState(AiStates::kIdle);
        }
        return;
    }
    OpenInGroup(WindowSlot::Inventory);
    if (player && level)
        player->ShowContextTip(*level, TipContext::Inventory);
}

void GameUI::TogglePetInventory(Level* level)
{
    // Outside a trade and without a question waiting this is a plain toggle. Otherwise the key
    // ends the pet's trade, and does nothing if the pet is not the one trading.
    if (!IsOpen(WindowSlot::SellWindow) && !IsQuestionPopupOpen())
    {
        if (!Pet())
            return;
        if (IsOpen(WindowSlot::PetInventory))
            WindowAt(WindowSlot::PetInventory).SetOpen(false);
        else
            OpenInGroup(WindowSlot::PetInventory);
        // Tested again because the lines above may just as well have closed the window.
        if (IsOpen(WindowSlot::PetInventory) && player && level)
            player->ShowContextTip(*level, TipContext::PetInventory);
        return;
    }
    if (!IsOpen(WindowSlot::PetTradeInventory))
        return;
    ReturnHeldItem(level, nullptr);
    WindowAt(WindowSlot::SellWindow).SetOpen(false);
    WindowAt(WindowSlot::QuestionPopup).Close(level);
    WindowAt(WindowSlot::PetTradeInventory).SetOpen(false);
    if (Character* pet = Pet(); pet && pet->IsAlive())
        pet->SetState(AiStates::kIdle);
}

void GameUI::ToggleCharacterStats(Level* level)
{
    ToggleSidePanel(WindowSlot::CharacterStats);
    // Asked even when the trade kept the window from opening.
    if (IsOpen(WindowSlot::CharacterStats) && player && player->stats.statPoints > 0 && level)
        player->ShowContextTip(*level, TipContext::LevelUp2);
}

void GameUI::ToggleSpellBook()
{
    ToggleSidePanel(WindowSlot::SpellBook);
}

void GameUI::TogglePetStats()
{
    ToggleSidePanel(WindowSlot::PetStats);
}

void GameUI::ToggleSkills()
{
    ToggleSidePanel(WindowSlot::Skills);
}

void GameUI::ToggleQuests()
{
    ToggleSidePanel(WindowSlot::Quests);
}

void GameUI::ToggleJournal()
{
    ToggleSidePanel(WindowSlot::Journal);
}

// Returns the held item, empties the console and closes each open window in construction order.
// Characters keep their states; CloseAllAndStop deals with those.
void GameUI::CloseAllWindows(Level* level)
{
    ReturnHeldItem(level, nullptr);
    consoleOpen = false;
    consoleText.clear();
    windows->Walk(WindowOrder::kConstruction,
                  [level](GameWindow& window)
                  {
                      if (window.open)
                          window.Close(level);
                  });
    // The walk closes the bar along with the rest, so it is opened again here.
    WindowAt(WindowSlot::HudBar).open = true;
}

void GameUI::CloseAllAndStop(Level* level)
{
    CloseAllWindows(level);
    // A fishing hero is left in his state, so closing the windows does not break off the fishing.
    if (HeroAlive() && !Fishing(*player))
        player->SetState(AiStates::kIdle);
    if (Character* pet = Pet(); pet && pet->CanAct())
        pet->SetState(AiStates::kIdle);
}

void GameUI::OpenPauseMenu(Level* level)
{
    // Refused while both sides of the screen are taken by panels, as well as under a modal window.
    if (IsModalOpen() || (leftPanelsOpen && rightPanelsOpen))
        return;
    // Closing comes before the menu opens; the other way round the menu could be closed with the
    // rest.
    CloseAllAndStop(level);
    WindowAt(WindowSlot::PauseMenu).SetOpen(true);
    WindowAt(WindowSlot::PauseMenu).ResetInput();
    ReturnHeldItem(level, nullptr);
}

void GameUI::StartRevival(GraphicsDevice* device, Level* level)
{
    // Everything is closed before the dialog is shown, so that the sweep cannot take the dialog
    // with it.
    CloseAllAndStop(level);
    Get<WindowSlot::RevivalDialog>().Show(device, level);
}

// With windows open, a living hero's first press closes them and the next opens the pause menu.
// Under a modal window, or with the hero dead, the key just closes the pause menu.
void GameUI::HandleEscape(Level* level)
{
    if (!keyboard.WasPressed(key::kEscape))
        return;
    if (!IsModalOpen() && HeroAlive())
    {
        // Must be read before the closing below, after which the answer would be lost and every
        // press would open the menu.
        const bool anyOpen = IsAnyWindowOpen();
        CloseAllAndStop(level);
        if (!anyOpen)
        {
            WindowAt(WindowSlot::PauseMenu).SetOpen(true);
            WindowAt(WindowSlot::PauseMenu).ResetInput();
            ReturnHeldItem(level, nullptr);
        }
    }
    else
    {
        WindowAt(WindowSlot::PauseMenu).SetOpen(false);
    }
}
