// The owner's per-frame update, its steps in their order, and what the button ids of its table do.
#include "ui/GameUI.h"

#include "app/Settings.h"
#include "app/widgets/UiButton.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "characters/ProgressTables.h"
#include "platform/core/VirtualKeys.h"
#include "ui/HudBar.h"
#include "ui/QuestWindow.h"
#include "ui/QuestionPopup.h"
#include "world/client/RunningGame.h"
#include "world/level/Level.h"

namespace
{
bool Clicked(const MouseState& mouse)
{
    return mouse.WasPressed(0) || mouse.WasDoubleClicked(0);
}

bool PetAway(const Character& pet)
{
    return pet.ai.aiState == AiStates::kLeavingForTown || pet.ai.aiState == AiStates::kInTown;
}

// The question popup stands beside an inventory the item comes from, and beside nothing else.
constexpr std::array<WindowSlot, 8> kPopupExcluders{
    WindowSlot::PetStats,     WindowSlot::Quests,     WindowSlot::Journal,        WindowSlot::Skills,
    WindowSlot::PetInventory, WindowSlot::SellWindow, WindowSlot::CharacterStats, WindowSlot::SpellBook};
} // namespace

void GameUI::Update(GraphicsDevice* device, RunningGame& game, Level* level, Window* window, int32_t viewMode,
                    float dt)
{
    // 1-2: a dead or missing hero gives back what the hand holds.
    if ((!player || !player->IsAlive()) && heldItem)
        ReturnHeldItem(level, heldOwner);
    if (IsHoldingForUse() && (mouse.WasPressed(1) || !HeroAlive()))
    {
        ClearHeldState(nullptr);
        mouse.Reset();
    }

    // 3: the question popup only stands beside the inventory it takes its item from.
    if (IsQuestionPopupOpen())
    {
        bool keep = IsOpen(WindowSlot::Inventory) || IsOpen(WindowSlot::PetTradeInventory);
        for (const WindowSlot slot : kPopupExcluders)
            keep = keep && !IsOpen(slot);
        if (!keep)
            WindowAt(WindowSlot::QuestionPopup).Close(level);
    }
    // Closed before a level was at hand: the item it held goes into the level now.
    QuestionPopup& popup = Get<WindowSlot::QuestionPopup>();
    if (!popup.open && popup.pendingItem && level)
        popup.Close(level);

    // 4: the console's line runs on Enter.
    if (keyboard.WasPressed(key::kReturn) && !consoleText.empty())
    {
        RunConsoleCommand(game, level);
        consoleOpen = false;
        consoleText.clear();
    }

    // 5: a pet away in town or dead takes its windows with it.
    if (Character* pet = Pet(); pet && (PetAway(*pet) || !pet->IsAlive()))
    {
        if (IsOpen(WindowSlot::PetStats))
            TogglePetStats();
        if (IsOpen(WindowSlot::PetInventory))
            TogglePetInventory(level);
    }

    // 6-8: help, stop, escape.
    if (keyboard.WasPressed(key::Letter('H')) && !consoleOpen)
    {
        if (!IsModalOpen() && !IsOpen(WindowSlot::HelpOverlay))
        {
            CloseAllAndStop(level);
            WindowAt(WindowSlot::HelpOverlay).SetOpen(true);
            SetHelpReminder(false);
        }
        else if (IsOpen(WindowSlot::HelpOverlay))
            WindowAt(WindowSlot::HelpOverlay).SetOpen(false);
    }
    if (keyboard.WasPressed(key::kSpace) && !consoleOpen && !IsModalOpen() && HeroAlive())
        CloseAllAndStop(level);
    HandleEscape(level);

    // 9-10.
    if (!IsModalOpen() && !(leftPanelsOpen && rightPanelsOpen))
        UpdateFloatingTexts(dt);
    viewportMode = viewMode;

    // 11: the bars follow the hero and his pet; without a pet there is nothing for its windows to show; then
    // the offers of whoever is waited on.
    HudBar& hud = Get<WindowSlot::HudBar>();
    if (Character* pet = Pet())
        hud.SetPetLife(pet->GetMaxLife(), pet->GetLifeFloat());
    if (player)
    {
        hud.SetLife(player->GetMaxLife(), player->GetLifeFloat());
        hud.SetStamina(player->GetMaxStamina(), player->GetStaminaFloat());
        hud.SetMana(player->GetMaxMana(), player->GetManaFloat());
        const int32_t heroLevel = player->stats.level;
        hud.SetExperience(ExperienceToAdvance(heroLevel),
                          heroLevel > 0 ? ExperienceToAdvance(heroLevel - 1) : 0, player->stats.experience);
        if (!Pet())
        {
            WindowAt(WindowSlot::PetInventory).SetOpen(false);
            WindowAt(WindowSlot::PetTradeInventory).SetOpen(false);
        }
        UpdateEnchantCost(device);
        OfferServices(device, level);
    }

    // 12: the windows' own updates, the side ones only while nothing modal holds the game.
    ShareCursor();
    const WindowStep step{window, dt, this, level};
    windows->Walk(WindowOrder::kFrontUpdates,
                  [&](GameWindow& each)
                  {
                      if (each.open)
                          each.Step(step);
                  });
    if (!IsModalOpen())
    {
        ValidateQuickSlots();
        windows->Walk(WindowOrder::kSide,
                      [&](GameWindow& each)
                      {
                          if (each.open)
                              each.Step(step);
                      });
    }

    // 13.
    HandleHotkeys(window);

    // 14: the bar keeps its own copies of the windows it makes way for.
    hud.characterStatsOpen = IsOpen(WindowSlot::CharacterStats);
    hud.skillsOpen = IsOpen(WindowSlot::Skills);
    hud.sellOpen = IsOpen(WindowSlot::SellWindow);

    // 15.
    if (!IsModalOpen())
    {
        if (!consoleOpen)
            HandleWindowKeys(level);
        labelsShown = revealItems != keyboard.IsHeld(key::kAlt);
        if (!consoleOpen)
            HandleBeltKeys(level);
        UpdateOwnButtonHover();
    }
    else
        labelsShown = false;

    // 16-19.
    HandleClicks(device, game, level);
    if (!IsModalOpen())
        HandleRightClick(game, level);

    // 20.
    hoveredItem = nullptr;
    hoveredSpell = nullptr;
    if (!IsModalOpen() && !mouse.IsHeld(0) && !heldItem && !IsHoldingForUse())
        HoveredSlotCode();

    // 21-22.
    keyboard.ClearPressed();
    mouse.ClearPressed();
    leftPanelsOpen = false;
    rightPanelsOpen = false;
    for (size_t i = 0; i < kWindowSlotCount; ++i)
    {
        if (!IsOpen(static_cast<WindowSlot>(i)))
            continue;
        const ScreenHalf half = kSlotFacts[i].half;
        leftPanelsOpen = leftPanelsOpen || half == ScreenHalf::Left || half == ScreenHalf::Both;
        rightPanelsOpen = rightPanelsOpen || half == ScreenHalf::Right || half == ScreenHalf::Both;
    }
}

void GameUI::HandleClicks(GraphicsDevice* device, RunningGame& game, Level* level)
{
    const bool clicked = Clicked(mouse);
    if (!clicked)
        return;
    WindowSlot from = WindowSlot::HudBar;
    int32_t id = UiIds::kNone;
    // The first window of the order with a button under the cursor takes the click.
    const auto ask = [&](const auto& order)
    {
        for (const WindowSlot slot : order)
            if ((id = WindowAt(slot).ClickedButton(clicked)) != UiIds::kNone)
            {
                from = slot;
                return true;
            }
        return false;
    };
    // Between the front windows and the side ones: the owner's own buttons.
    const auto own = [&]
    {
        const UiButton* button = OwnButtonUnderCursor();
        if (!button)
            return false;
        button->PlayClickSound();
        id = button->id;
        from = WindowSlot::HudBar;
        return true;
    };
    if (!ask(WindowOrder::kFrontClicks) && (IsModalOpen() || (!own() && !ask(WindowOrder::kSide))))
    {
        // A click on no button still puts down what the hand holds.
        HandleSlotClick(game, level, UiIds::kNone);
        return;
    }

    if (from == WindowSlot::ConfirmDialog)
    {
        if (id == UiIds::kQuestOfferAccept || id == UiIds::kQuestOfferDecline)
        {
            Get<WindowSlot::Quests>().OnButton(id);
            CloseConfirmDialog();
            ResetWindowInput();
        }
        else
            confirmAnswer = id;
        return;
    }
    if (from == WindowSlot::QuestionPopup)
    {
        // The item slot is a place to drop an item, not an answer.
        if (id != SlotCodes::kQuestionPopup)
        {
            questionAnswer = id;
            return;
        }
    }
    ActOnButton(device, game, level, id);
    HandleSlotClick(game, level, id);
}

void GameUI::ActOnButton(GraphicsDevice* device, RunningGame& game, Level* level, int32_t id)
{
    Character* pet = Pet();
    const bool petAvailable = pet && pet->IsAvailable();
    switch (id)
    {
    case UiIds::kCharacterStats:
        ToggleCharacterStats(level);
        break;
    case UiIds::kInventory:
        ToggleInventory(level);
        break;
    case UiIds::kMap:
        mapShown = !mapShown;
        break;
    case UiIds::kJournal:
        ToggleJournal();
        break;
    case UiIds::kQuests:
        ToggleQuests();
        break;
    case UiIds::kMenu:
        OpenPauseMenu(level);
        break;
    case UiIds::kUnspentPoints:
        if (IsOpen(WindowSlot::SellWindow))
            break;
        if (!IsOpen(WindowSlot::CharacterStats))
            OpenInGroup(WindowSlot::CharacterStats);
        if (!IsOpen(WindowSlot::Skills))
            OpenInGroup(WindowSlot::Skills);
        mouse.Reset();
        break;
    case UiIds::kSkills:
        ToggleSkills();
        break;
    case UiIds::kSpellBook:
        ToggleSpellBook();
        break;
    case UiIds::kSaveAndExit:
        // The game saves and leaves once this update is over.
        saveAndExitRequested = true;
        break;
    case UiIds::kResume:
    case UiIds::kResumeGame:
        WindowAt(WindowSlot::PauseMenu).SetOpen(false);
        break;
    case UiIds::kDeathNotice:
        WindowAt(WindowSlot::InfoPopup).SetOpen(false);
        game.StopMusic();
        StartRevival(device, level);
        break;
    case UiIds::kSendPetToTown:
        if (petAvailable && player)
            player->SetState(AiStates::kServiceDialog);
        break;
    case UiIds::kPetInventory:
        if (petAvailable && !heldItem)
            TogglePetInventory(level);
        break;
    case UiIds::kPetStats:
        if (petAvailable)
            TogglePetStats();
        break;
    case UiIds::kRun:
        alwaysRun = !alwaysRun;
        break;
    case UiIds::kRevealItems:
        revealItems = !revealItems;
        break;
    case UiIds::kCloseHelp:
        WindowAt(WindowSlot::HelpOverlay).SetOpen(false);
        break;
    case UiIds::kHelp:
        CloseAllAndStop(level);
        WindowAt(WindowSlot::HelpOverlay).SetOpen(true);
        SetHelpReminder(false);
        break;
    case UiIds::kStopFishing:
        if (player)
            player->StopFishing();
        break;
    case UiIds::kSetHook:
        if (player)
            player->SetHook();
        break;
    default:
        break;
    }
}
