// Keys, the mouse, hover and world clicks.
#include "world/client/Client.h"

#include "app/Settings.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "characters/Player.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "platform/core/VirtualKeys.h"
#include "platform/core/VirtualScreen.h"
#include "world/client/ClientSupport.h"
#include "world/client/GameUiServices.h"
#include "world/level/Level.h"

#include <vector>

namespace
{
constexpr int kMiddleButton = 2;
constexpr float kWheelZoomPerUnit = -0.05f;
constexpr float kNearestZoom = 30.0f;
constexpr float kFarthestZoom = 75.0f;
constexpr float kKeyZoomStep = 2.0f;
// The camera's yaw while a turn key is held; it swings back when the key is let go.
constexpr float kTurnDegrees = 45.0f;
constexpr float kVirtualWidth = static_cast<float>(kVirtualScreenWidth);
constexpr float kVirtualHalfWidth = kVirtualWidth * 0.5f;
constexpr float kVirtualHalfHeight = static_cast<float>(kVirtualScreenHeight) * 0.5f;
constexpr float kMoveRepeatSeconds = 0.1f;
constexpr float kGoldPickUpReach = 6.0f;

bool Pressed(const KeyboardState& keys, int first, int second)
{
    return keys.WasPressed(first) || keys.WasPressed(second);
}

bool Held(const KeyboardState& keys, int first, int second)
{
    return keys.IsHeld(first) || keys.IsHeld(second);
}

bool HasCategory(const Item& item, ItemCategory category)
{
    return item.category == static_cast<int32_t>(category);
}

// The four springs a pet may drink from for its master; the other fixtures only answer the hero.
bool IsFountain(const Item& item)
{
    return item.type >= static_cast<int32_t>(ItemType::HealFountain) &&
           item.type <= static_cast<int32_t>(ItemType::WellnessFountain);
}

bool IsEvil(const Character* character)
{
    return character && character->GetAlignment() == Alignment::Evil;
}

bool IsNeutral(const Character* character)
{
    return character && character->GetAlignment() == Alignment::Neutral;
}

// The cursor on the 1024 x 768 screen, mapped onto the visible half of a half view; false over the covered
// half.
bool CursorOverWorld(Client& client, float& x, float& y)
{
    const Settings& settings = *client.settings;
    const MousePoint point =
        client.mouse.ScaledPosition(static_cast<float>(settings.GetInt(IntSetting::ScreenWidth)),
                                    static_cast<float>(settings.GetInt(IntSetting::ScreenHeight)));
    x = static_cast<float>(point.x);
    y = static_cast<float>(point.y);
    const int32_t viewMode = client.camera ? client.camera->viewMode : kViewModeFull;
    if (viewMode == 1)
    {
        x = 2.0f * x;
        return !(x > kVirtualWidth);
    }
    if (viewMode == 2)
    {
        x = 2.0f * x - kVirtualWidth;
        return !(x < 0.0f);
    }
    return true;
}

// No hover and no world click while the hero is dead, an item rides on the cursor or a dialog holds the
// game.
bool WorldInputBlocked(const Client& client)
{
    const GameUiServices& ui = client.ui;
    return !client.hero || !client.hero->IsAlive() || ui.IsHoldingItem() || ui.IsModalOpen() ||
           ui.IsQuestionPopupOpen();
}
} // namespace

void Client::OnKeyMessage(unsigned message, WParam key)
{
    ui.OnKeyMessage(message, key);
    keyboard.OnKeyMessage(message, key);
}

void Client::OnMouseMessage(unsigned message, WParam wParam)
{
    ui.OnMouseMessage(message, wParam);
    mouse.OnMouseMessage(message, wParam);
}

void Client::ApplyCursor()
{
    ui.ApplyCursor();
}

void Client::ResetInput()
{
    ui.ResetWindowInput();
    mouse.Reset();
    keyboard.Clear();
}

void Client::UpdateCameraZoom(Window* window)
{
    mouse.UpdateCursor(window);
    zoom += static_cast<float>(mouse.wheelDelta) * kWheelZoomPerUnit;
    if (zoom < kNearestZoom)
        zoom = kNearestZoom;
    if (zoom > kFarthestZoom)
        zoom = kFarthestZoom;
    if (mouse.WasPressed(kMiddleButton))
        zoom = kInitialZoom;

    // While the console is open every key is typed into it.
    if (ui.IsConsoleOpen())
        return;
    if (hero && hero->IsAlive())
    {
        if (keyboard.WasPressed(key::Letter('R')))
            ui.ToggleAlwaysRun();
        hero->SetRunning(keyboard.IsHeld(key::kControl) || ui.GetSavedSwitches().alwaysRun);
        hero->placement.faceDestination = keyboard.IsHeld(key::kShift);
    }
    if (ui.IsModalOpen() || ui.IsQuestionPopupOpen())
        return;
    if (Pressed(keyboard, key::kUp, key::Letter('W')))
        zoom -= kKeyZoomStep;
    if (Pressed(keyboard, key::kDown, key::Letter('S')))
        zoom += kKeyZoomStep;
    if (!camera)
        return;
    const bool left = Held(keyboard, key::kLeft, key::Letter('A'));
    const bool right = Held(keyboard, key::kRight, key::Letter('D'));
    if (left && !right)
        camera->yaw = kTurnDegrees;
    else if (right && !left)
        camera->yaw = -kTurnDegrees;
    else
        camera->yaw = 0.0f;
}

void Client::CursorToGround(Vec3& out)
{
    float x = 0.0f;
    float y = 0.0f;
    if (!CursorOverWorld(*this, x, y))
    {
        out = hero ? hero->placement.position : Vec3{};
        hoveredCharacter = nullptr;
        hoveredItem = nullptr;
        return;
    }
    if (!camera)
    {
        out = hero ? hero->placement.position : Vec3{};
        return;
    }
    // Both axes are measured in screen widths, so a pixel is square whatever the aspect.
    const Vec3 cameraSpace{(x - kVirtualHalfWidth) / kVirtualWidth, -(y - kVirtualHalfHeight) / kVirtualWidth,
                           1.0f};
    const Vec3 direction = Vec3Normalize(Vec3TransformNormal(cameraSpace, MatrixInverse(camera->view)));
    // The floor's own height is ignored: the ground is the plane y = 0 everywhere.
    const float t = RayPlaneDistance(camera->eye, direction, Vec3{0.0f, 1.0f, 0.0f}, 0.0f);
    out = camera->eye + direction * t;
}

void Client::UpdateHover()
{
    float x = 0.0f;
    float y = 0.0f;
    if (WorldInputBlocked(*this) || !level || !camera || !CursorOverWorld(*this, x, y))
    {
        hoveredCharacter = nullptr;
        hoveredItem = nullptr;
        return;
    }
    const float sx = (x - kVirtualHalfWidth) / kVirtualHalfWidth;
    const float sy = -(y - kVirtualHalfHeight) / kVirtualHalfHeight;
    hoveredCharacter = level->CharacterUnderCursor(camera->view, camera->projection, sx, sy, hero);
    // A creature in front hides the items behind it; the hero's own followers and the neutral folk do not, so
    // gold lying at a merchant's feet can still be clicked.
    if (hoveredCharacter && hoveredCharacter->party.master != hero && !IsNeutral(hoveredCharacter))
        hoveredItem = nullptr;
    else
        hoveredItem = level->ItemUnderCursor(camera->view, camera->projection, sx, sy);
}

void Client::HandleWorldClick()
{
    if (WorldInputBlocked(*this))
        return;
    clickIsMove = false;
    if (hero->ai.aiState == AiStates::kFishCast || hero->ai.aiState == AiStates::kFishWait)
        return;

    Character* pet = PetOf(*hero);
    const bool petSent = keyboard.IsHeld(key::kShift) && pet && pet->CanAct();
    Item* item = hoveredItem;

    if (IsEvil(hoveredCharacter))
    {
        // A swing under way at a foe in reach, or a spell, is not broken off by another click.
        const bool busy = (hero->IsAttacking() && hero->InAttackRange()) || hero->IsCasting();
        if (!busy)
        {
            hero->SetTarget(hoveredCharacter, true);
            hero->SetState(AiStates::kApproach);
        }
        heldClickRetarget = false;
        return;
    }
    if (item && (item->takeable || (HasCategory(*item, ItemCategory::Container) && item->unopened)))
    {
        Character& actor = item->takeable && petSent ? *pet : *hero;
        actor.SetTarget(nullptr, true);
        actor.SetInteractionObject(item);
        actor.SetState(AiStates::kUseObject);
        heldClickRetarget = false;
        return;
    }
    if (IsNeutral(hoveredCharacter) && hoveredCharacter->party.isMerchant)
    {
        Character& actor = petSent ? *pet : *hero;
        actor.SetTarget(hoveredCharacter, true);
        actor.SetState(AiStates::kWalkToTrader);
        heldClickRetarget = false;
        return;
    }
    if (IsNeutral(hoveredCharacter) && hoveredCharacter->party.isQuestGiver)
    {
        hero->SetTarget(hoveredCharacter, true);
        hero->SetState(AiStates::kWalkToTrader);
        heldClickRetarget = false;
        return;
    }
    if (item && item->interactive)
    {
        Character& actor = petSent && IsFountain(*item) ? *pet : *hero;
        actor.SetTarget(nullptr, true);
        actor.SetInteractionObject(item);
        actor.SetState(AiStates::kActivateObject);
        heldClickRetarget = false;
        return;
    }
    hoveredCharacter = nullptr;
    heldClickRetarget = false;
    hero->SetTarget(nullptr, true);
    hero->SetInteractionObject(nullptr);
    hero->SetState(AiStates::kIdle);
    ClickToMove();
    clickIsMove = true;
}

void Client::HandleHeldClick()
{
    if (!hero || !hero->IsAlive())
        return;
    const auto engageHovered = [this]
    {
        if (!IsEvil(hoveredCharacter))
            return false;
        hero->SetTarget(hoveredCharacter, true);
        hero->SetState(AiStates::kApproach);
        heldClickRetarget = false;
        return true;
    };
    const bool attacking = hero->IsAttacking();
    const bool casting = hero->IsCasting();
    if (!attacking && !casting && heldClickRetarget)
    {
        UpdateHover();
        if (engageHovered())
            return;
    }
    else if (attacking && !hero->ai.target && !casting)
    {
        UpdateHover();
        if (engageHovered())
            return;
        hoveredCharacter = nullptr;
    }
    if (attacking && hero->ai.target && !heldClickRetarget)
        hoveredCharacter = hero->ai.target;
    if (hero->ai.aiState == AiStates::kIdle || hero->ai.aiState == AiStates::kWander)
    {
        // Holding the button on a foe keeps the fight going; holding it on the ground keeps walking.
        if (IsEvil(hero->ai.target) && !heldClickRetarget)
            hero->SetState(AiStates::kEngage);
        else if (!hero->ai.interactionObject && clickIsMove)
            ClickToMove();
    }
}

void Client::ClickToMove()
{
    if (!hero || !level)
        return;
    Vec3 point;
    CursorToGround(point);
    const Vec3& at = hero->placement.position;
    const bool overCoveredHalf = point.x == at.x && point.y == at.y && point.z == at.z;
    if (overCoveredHalf && !hero->IsCasting())
    {
        hero->MoveTo(*level, point.x, point.z);
        moveRepeatTimer = kMoveRepeatSeconds;
    }
    if (moveRepeatTimer <= 0.0f && !hero->IsCasting())
    {
        hero->MoveTo(*level, point.x, point.z);
        moveRepeatTimer = kMoveRepeatSeconds;
    }
}

void Client::PickUpNearby()
{
    if (!hero || !hero->IsAlive() || !level || level->travel.targetDepth != level->depth)
        return;
    // Taking an item unlinks it from the list of items on screen, so the piles are gathered first.
    std::vector<Item*> piles;
    for (auto* node = level->contents.itemsInView.Head(); node; node = node->next)
    {
        Item* item = node->element;
        if (HasCategory(*item, ItemCategory::Gold) &&
            HorizontalDistance(item->position, hero->placement.position) < kGoldPickUpReach)
            piles.push_back(item);
    }
    for (Item* item : piles)
        hero->PickUpFromLevel(item, *level);
}
