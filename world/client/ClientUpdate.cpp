// The frame's update: posts, conversations, the fishing catch, the death notice, clicks, then the world.
#include "world/client/Client.h"

#include "app/AppStateQueue.h"
#include "app/FrameTimer.h"
#include "app/FrontEndScreens.h"
#include "app/RandomUtils.h"
#include "app/SoundEmitterList.h"
#include "app/SoundManager.h"
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "engine/effects/GlowManager.h"
#include "engine/effects/ParticleManager.h"
#include "world/client/ClientSupport.h"
#include "world/client/GameUiServices.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// A long stall moves the world on by this much at most.
constexpr float kMaxFrameSeconds = 0.3f;
constexpr int32_t kMaxCharacterSteps = 5;
constexpr float kStepsPerSecond = 100.0f;
const Vec3 kCameraOffset{0.35f, 0.86f, -0.35f};
constexpr float kTintRadiusCells = 9.0f;

constexpr int32_t kMagicChance = 20;
constexpr int32_t kSocketChance = 10;

bool HoldsWeight(const WeightedTable& table)
{
    for (int i = 0; i < table.Size(); ++i)
        if (table.Weight(i) > 0)
            return true;
    return false;
}

// At most one of tip, message and question a frame: each opens a modal window, so the next one waits until
// the player closed it. The placement question comes beside them, with the inventory open for the item.
void ShowLevelPosts(GraphicsDevice* device, Level& level, GameUiServices& ui)
{
    if (level.prompts.tipPending)
    {
        if (!level.prompts.tipQueue.empty())
            ui.ShowTip(device, level.prompts.tipQueue.front());
        level.PopTip();
    }
    else if (level.prompts.messagePending)
    {
        ui.ShowInfo(device, level.prompts.messageText, "OK", -1);
        level.AcknowledgeMessage();
    }
    else if (level.prompts.questionPending)
    {
        ui.ShowConfirmDialog(device, level.prompts.messageText, level.prompts.acceptLabel,
                             UiIds::kObjectAccept, level.prompts.declineLabel, UiIds::kObjectDecline, 1.0f);
        level.AcknowledgeQuestion();
    }
    if (level.prompts.placementQuestionPending)
    {
        ui.CloseAllWindows(&level);
        ui.ToggleInventory(&level);
        ui.ShowQuestionPopup(device, level.prompts.placementPosition, level.prompts.messageText,
                             level.prompts.acceptLabel, UiIds::kObjectAccept, level.prompts.declineLabel,
                             UiIds::kObjectDecline, 1.0f);
        level.AcknowledgePlacementQuestion();
    }
}

std::string CatchText(const Item& item)
{
    if (item.type == static_cast<int32_t>(ItemType::PetFood))
        return "Great fishing! You caught a \b" + item.name + "\b!";
    return "Wow! You caught a fish and found a \b" + item.name + "\b in it!";
}
// The windows lose the click that ended the fishing; a hooked fish brings up what the level's table draws.
void CatchFish(Client& game, GraphicsDevice* device)
{
    Level& level = *game.level;
    Player& hero = *game.hero;
    game.ui.ResetWindowInput();
    if (hero.fishing.fishHooked)
    {
        // An empty table names no fish; its pick would fall back on the first template of all.
        const ItemTemplate* caught = nullptr;
        if (game.itemTemplates && HoldsWeight(level.tables.fishTable))
        {
            const int index = level.tables.fishTable.Pick();
            if (index >= 0 && static_cast<size_t>(index) < game.itemTemplates->all.size())
                caught = game.itemTemplates->all[static_cast<size_t>(index)].get();
        }
        if (!caught)
            game.ui.ResetWindowInput();
        else
        {
            PlayOnFreeChannel(game.rewardSound);
            // Made in the level as every found item is, then lifted at once: it never lies on the ground.
            std::unique_ptr<Item> item = level.RemoveItem(level.CreateItem(*caught, hero.GetPosition()));
            if (item)
            {
                if (RandomInt(0, 100) < kMagicChance)
                    item->AddRandomMagic(level.depth, true, -1);
                if (RandomInt(0, 100) < kSocketChance)
                    item->RollSockets(false);
                const std::string text = CatchText(*item);
                hero.PickUpItem(std::move(item), level);
                hero.AddStatistic(kStatisticFishCaught, 1);
                game.ui.ShowInfo(device, text, "OK", -1);
            }
        }
    }
    hero.SetState(AiStates::kIdle);
}
} // namespace

void Client::Update(GraphicsDevice* device, Window* window, float dt)
{
    if (!level || !hero || !camera)
        return;
    level->ClearWorldTexts();
    const double start = FrameTimer(kTimerGetAbsoluteTime);
    const auto paused = [this] { return ui.IsModalOpen() || ui.IsQuestionPopupOpen(); };

    if (hero->IsAlive() && !ui.IsModalOpen())
        ShowLevelPosts(device, *level, ui);
    if (hero->IsAlive() && !paused())
    {
        QuestGiverDialog(device);
        if (soundManager && !soundManager->IsMusicPlaying())
            StartMusic();
    }
    if (hero->IsAlive() && !paused() && hero->ai.aiState == AiStates::kFishDone)
        CatchFish(*this, device);

    // The info popup and the revival dialog are both modal, so the notice comes back only once both closed.
    const bool leaving = stateQueue && stateQueue->currentState == AppStateQueue::kStateLeaveGame;
    if (hero->ai.aiState == AiStates::kDead && !ui.IsRevivalOpen() && !paused() && !leaving)
        ui.ShowInfo(device, "You have perished!", "OK", UiIds::kDeathNotice);

    ValidateTargets();
    level->CollectItemsOnScreen(camera->view, camera->projection);
    level->CollectCharactersOnScreen(camera->view, camera->projection);

    // A click that started on a window, a modal window or the popup, or that moved an item to or from the
    // cursor, belongs to the interface and never reaches the world.
    const bool blocked = ui.IsMouseOverWindow() || paused();
    const bool held = ui.IsHoldingItem();
    ui.Update(device, *this, level.get(), window, camera->viewMode, dt);
    if (ui.TakeSaveAndExitRequest())
        SaveAndExit();
    PickUpNearby();
    if (held != ui.IsHoldingItem())
        mouse.Reset();
    if ((blocked || ui.IsMouseOverWindow() || paused()) && (mouse.WasPressed(0) || mouse.WasDoubleClicked(0)))
        mouse.Reset();
    UpdateCameraZoom(window);

    if (moveRepeatTimer > 0.0f)
        moveRepeatTimer -= dt;
    if (!mouse.IsHeld(0))
    {
        heldClickRetarget = true;
        UpdateHover();
    }
    if (mouse.WasPressed(0) || mouse.WasDoubleClicked(0))
    {
        UpdateHover();
        heldClickRetarget = true;
        moveRepeatTimer = 0.0f;
        HandleWorldClick();
    }
    else if (mouse.IsHeld(0))
        HandleHeldClick();
    else
    {
        heldClickRetarget = true;
        moveRepeatTimer = 0.0f;
    }
    if (hoveredCharacter)
        hoveredCharacter->visuals.highlighted = true;

    // The interface and the narrator keep running while the world stands still, the narrator once a frame.
    float t = std::min(dt, kMaxFrameSeconds);
    if (paused())
    {
        hero->UpdateNarrator(t);
        t = 0.0f;
    }
    const auto [left, right] = ui.PanelsOpen();
    if (left && right)
    {
        if (t != 0.0f)
            hero->UpdateNarrator(t);
        t = 0.0f;
        camera->viewMode = 0;
    }
    else if (right)
        camera->viewMode = 1;
    else if (left)
        camera->viewMode = 2;
    else
        camera->viewMode = kViewModeFull;

    const int32_t steps = static_cast<int32_t>(
        std::clamp(std::ceil(t * kStepsPerSecond), 1.0f, static_cast<float>(kMaxCharacterSteps)));
    const float step = t / static_cast<float>(steps);
    if (level->travel.targetDepth == level->depth)
        for (int32_t i = 0; i < steps; ++i)
            level->UpdateCharacters(hero->GetPosition(), step);
    level->AnimateCharacters(t);
    level->UpdateTints(hero->GetPosition(), t, level->grids.mapCellSize * kTintRadiusCells);

    const Vec3 at = hero->GetPosition();
    camera->target = Vec3{at.x, 0.0f, at.z};
    camera->offsetDirection = kCameraOffset;
    camera->distance = zoom;
    camera->UpdateFollow(t);

    level->Update(t);
    level->RevealAround(hero->GetPosition());
    if (particles)
        particles->Update(t);
    if (glows)
        glows->Update(t);
    // The listener turns with the view, so a sound to the right of the screen is heard on the right.
    if (soundEmitters)
        soundEmitters->Update(hero->GetPosition(), camera->billboard);
    blurClock += t;

    mouse.ClearPressed();
    keyboard.ClearPressed();
    ValidateTargets();
    updateTime = static_cast<float>(FrameTimer(kTimerGetAbsoluteTime) - start);
}

void Client::ValidateTargets()
{
    if (ui.IsModalOpen() || ui.IsQuestionPopupOpen())
    {
        hoveredItem = nullptr;
        hoveredCharacter = nullptr;
    }
    if (hero && (hero->ai.aiState == AiStates::kFishCast || hero->ai.aiState == AiStates::kFishWait))
    {
        hoveredItem = nullptr;
        hoveredCharacter = nullptr;
    }
    // Membership first: a target that left the level may be gone, and is never looked into.
    if (hoveredItem &&
        (!level || !level->ContainsItem(hoveredItem) ||
         (hoveredItem->category == static_cast<int32_t>(ItemCategory::Container) && !hoveredItem->unopened)))
        hoveredItem = nullptr;
    if (hoveredCharacter &&
        (!level || !level->ContainsCharacter(hoveredCharacter) || !hoveredCharacter->IsAlive()))
        hoveredCharacter = nullptr;
    if (!hero || !hero->IsAlive())
    {
        hoveredItem = nullptr;
        hoveredCharacter = nullptr;
    }
    ui.SetPlayer(hero);
    ui.SetHovered(hoveredCharacter, hoveredItem);
}

void Client::SaveAndExit()
{
    if (level)
        level->FinishAllDying();
    // A game that was not written is not left: the player plays on and is told.
    const bool failed = SaveFailed(SaveGame());
    if (failed && level)
        level->PostMessage(kNotSavedText);
    else if (!failed && stateQueue)
        stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
    ui.CloseAllAndStop(level.get());
}

void Client::StopMusic()
{
    if (soundManager)
        soundManager->StopMusic();
}
