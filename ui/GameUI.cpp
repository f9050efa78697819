#include "ui/GameUI.h"

#include "app/AppStateQueue.h"
#include "app/BitmapFont.h"
#include "app/FrontEndScreens.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/widgets/UiImage.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "data/Item.h"
#include "engine/render/Camera.h"
#include "platform/core/VirtualKeys.h"
#include "platform/core/WindowControl.h"
#include "platform/device/GraphicsDevice.h"
#include "ui/ConfirmDialog.h"
#include "ui/InfoPopup.h"
#include "ui/PauseMenu.h"
#include "ui/QuestionPopup.h"
#include "ui/TipWindow.h"
#include "world/client/Client.h"
#include "world/level/Level.h"

namespace
{
constexpr float kFontLineHeight = 24.0f;
constexpr float kFontSpacing = -4.0f;
constexpr int kFontExtraWidth = 4;
constexpr float kTextFadePerSecond = 300.0f;
constexpr float kTextRisePerSecond = 2.0f;
constexpr float kTextViewRadius = 1.0f;

bool Fishing(const Character& character)
{
    const int32_t state = character.ai.aiState;
    return state >= AiStates::kFishCast && state <= AiStates::kFishDone;
}

bool Clicked(const MouseState& mouse)
{
    return mouse.WasPressed(0) || mouse.WasDoubleClicked(0);
}
} // namespace

GameUI::GameUI(GraphicsDevice* device, RefManager* resources, Settings* settings, ParticleManager* particles,
               GlowManager* glows, AppStateQueue* stateQueue)
    : settings(settings), resources(resources), stateQueue(stateQueue), particles(particles), glows(glows)
{
    if (settings->GetInt(IntSetting::CustomCursor) != 0)
    {
        pointerTexture =
            resources->AddTexture(device, "MENUS/pointer.png", "MENUS/pointeralpha.png", false, true);
        pointerSelectTexture = resources->AddTexture(device, "MENUS/pointerselect.png",
                                                     "MENUS/pointerselectalpha.png", false, true);
    }
    pointerImage = std::make_unique<UiImage>(device, FromId<Material>(pointerTexture), 0.0f, 0.0f,
                                             kPointerSize, kPointerSize, 0.0f, 0.0f, 1.0f, 1.0f,
                                             kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
    // Every window shares the one font entry, so its metrics are set before the first window lays out.
    fontTexture = resources->AddTexture(device, "FONT/font.png", "FONT/fonta.png", false, true);
    font2Texture = resources->AddTexture(device, "FONT/font2.png", "FONT/fonta.png", false, true);
    font = resources->AddFont("FONT/font.ini");
    if (auto* metrics = FromId<BitmapFont>(font))
    {
        metrics->lineHeight = kFontLineHeight;
        metrics->spacing = kFontSpacing;
        metrics->extraWidth = kFontExtraWidth;
    }
    pauseMenu = std::make_unique<PauseMenu>(device, resources, settings, stateQueue);
    confirmDialog = std::make_unique<ConfirmDialog>(device, resources, settings, stateQueue);
    questionPopup = std::make_unique<QuestionPopup>(device, resources, settings, stateQueue);
    tipWindow = std::make_unique<TipWindow>(device, resources, settings, stateQueue);
    infoPopup = std::make_unique<InfoPopup>(device, resources, settings, stateQueue);
    PushState();
}

GameUI::~GameUI()
{
    // An item on the cursor belongs to nobody else.
    delete state.heldItem;
    state.heldItem = nullptr;
    floatingTexts.Clear();
    pauseMenu.reset();
    confirmDialog.reset();
    questionPopup.reset();
    tipWindow.reset();
    infoPopup.reset();
    pointerImage.reset();
    resources->ReleaseFont(font);
    resources->ReleaseTexture(fontTexture);
    resources->ReleaseTexture(font2Texture);
    resources->ReleaseTexture(pointerTexture);
    resources->ReleaseTexture(pointerSelectTexture);
}

std::array<GameWindow*, 5> GameUI::Windows() const
{
    return {pauseMenu.get(), confirmDialog.get(), questionPopup.get(), tipWindow.get(), infoPopup.get()};
}

bool GameUI::ConfirmOpen() const
{
    return confirmDialog->open && state.confirmOpen;
}

bool GameUI::QuestionPopupOpen() const
{
    return questionPopup->open && state.questionPopupOpen;
}

void GameUI::PullState(Level* level)
{
    if (!ConfirmOpen())
        confirmDialog->open = false;
    // The game took the placed item it was shown: the item is the game's now, not the popup's to drop or
    // delete.
    if (questionPopup->pendingItem && questionPopup->pendingItem.get() == shownQuestionItem &&
        state.questionItem != shownQuestionItem)
    {
        [[maybe_unused]] Item* taken = questionPopup->pendingItem.release();
        questionPopup->pendingItemOwner = nullptr;
    }
    if (questionPopup->open && !state.questionPopupOpen)
        CloseQuestionPopupInto(level);
    // Closed while it was not given a level to drop into: the item waits in the popup until it is.
    else if (!questionPopup->open && questionPopup->pendingItem && level)
        questionPopup->SetOpen(*level, false);
}

void GameUI::PushState()
{
    state.confirmOpen = confirmDialog->open;
    state.questionPopupOpen = questionPopup->open;
    state.questionItem = shownQuestionItem = questionPopup->pendingItem.get();
    if (!state.questionItem)
        state.questionItemOwner = nullptr;
    state.revivalOpen = false;
    state.leftPanelOpen = false;
    state.rightPanelOpen = false;
}

void GameUI::CloseQuestionPopupInto(Level* level)
{
    if (level)
        questionPopup->SetOpen(*level, false);
    else
        questionPopup->open = false;
}

bool GameUI::HeroAlive() const
{
    return player && player->IsAlive();
}

bool GameUI::IsModalOpen() const
{
    return pauseMenu->open || ConfirmOpen() || infoPopup->open || tipWindow->open;
}

bool GameUI::IsAnyWindowOpen() const
{
    return IsModalOpen() || QuestionPopupOpen() || state.consoleOpen;
}

bool GameUI::IsMouseOverWindow() const
{
    // A window opened since the last update has not seen the cursor yet.
    ShareCursor();
    return (pauseMenu->open && pauseMenu->IsMouseOver()) || (ConfirmOpen() && confirmDialog->IsMouseOver()) ||
           (QuestionPopupOpen() && questionPopup->IsMouseOver()) || infoPopup->IsMouseOver() ||
           tipWindow->IsMouseOver();
}

void GameUI::ResetWindowInput()
{
    mouse.Reset();
    keyboard.Clear();
    for (GameWindow* window : Windows())
        window->ResetInput();
}

void GameUI::OnKeyMessage(unsigned message, WParam key)
{
    keyboard.OnKeyMessage(message, key);
    pauseMenu->KeyEvent(message, key);
    confirmDialog->KeyEvent(message, key);
    questionPopup->KeyEvent(message, key);
    tipWindow->KeyEvent(message, key);
    infoPopup->KeyEvent(message, key);
}

void GameUI::OnMouseMessage(unsigned message, WParam wParam)
{
    const bool modal = IsModalOpen();
    mouse.OnMouseMessage(message, wParam);
    pauseMenu->MouseEvent(message, wParam);
    confirmDialog->MouseEvent(message, wParam);
    infoPopup->MouseEvent(message, wParam);
    tipWindow->MouseEvent(message, wParam);
    if (!modal)
        questionPopup->MouseEvent(message, wParam);
}

void GameUI::ApplyCursor()
{
    // Nothing is held that would ask for the cross yet, so the desktop's cursor is the arrow.
    if (settings->GetInt(IntSetting::CustomCursor) != 0)
        return;
    if (cursorIsCross || !cursorValid)
        SetSystemCursorPicture({}, 0, 0, 0, 0);
    cursorIsCross = false;
    cursorValid = true;
}

void GameUI::CloseAllWindows(Level* level)
{
    PullState(level);
    state.consoleOpen = false;
    pauseMenu->open = false;
    confirmDialog->open = false;
    CloseQuestionPopupInto(level);
    tipWindow->open = false;
    infoPopup->open = false;
    PushState();
}

void GameUI::CloseAllAndStop(Level* level)
{
    CloseAllWindows(level);
    if (HeroAlive() && !Fishing(*player))
        player->SetState(AiStates::kIdle);
    if (player && !player->party.minions.empty())
    {
        Character* pet = player->party.minions.front();
        if (pet && pet->CanAct())
            pet->SetState(AiStates::kIdle);
    }
}

void GameUI::StartRevival(Level* level)
{
    CloseAllAndStop(level);
}

void GameUI::CloseQuestionPopup()
{
    PullState(nullptr);
    questionPopup->open = false;
    state.questionAnswer = -1;
    PushState();
}

void GameUI::ShowInfo(GraphicsDevice* device, const std::string& text, const std::string& caption, int32_t id)
{
    infoPopup->Show(device, text, caption, id);
}

void GameUI::ShowConfirmDialog(GraphicsDevice* device, const std::string& text,
                               const std::string& acceptCaption, int32_t acceptId,
                               const std::string& declineCaption, int32_t declineId, float scale)
{
    confirmDialog->Show(device, text, acceptCaption, acceptId, declineCaption, declineId, scale);
    state.confirmAnswer = -1;
    PushState();
}

void GameUI::ShowQuestionPopup(GraphicsDevice* device, const Vec3& position, const std::string& text,
                               const std::string& acceptCaption, int32_t acceptId,
                               const std::string& declineCaption, int32_t declineId, float scale)
{
    PullState(nullptr);
    questionPopup->Show(device, position, text, acceptCaption, acceptId, declineCaption, declineId, scale);
    state.questionAnswer = -1;
    PushState();
}

void GameUI::ShowTip(GraphicsDevice* device, const std::string& text)
{
    tipWindow->Show(device, text);
}

void GameUI::ClearHovered()
{
    state.hoveredCharacter = nullptr;
    state.hoveredItem = nullptr;
}

std::string GameUI::GetQuickSlotName(int32_t slot) const
{
    if (slot < 0 || slot >= kQuickSlotCount)
        return {};
    return quickSlots[static_cast<size_t>(slot)];
}

void GameUI::ClearQuickSlotsNamed(const std::string& name)
{
    for (std::string& slot : quickSlots)
        if (slot == name)
            slot.clear();
    quickSlotsChanged = true;
}

void GameUI::AssignQuickSlot(int32_t slot, const std::string& name)
{
    if (slot < 0 || slot >= kQuickSlotCount)
        return;
    if (!name.empty())
        ClearQuickSlotsNamed(name);
    const std::string previous = quickSlots[static_cast<size_t>(slot)];
    if (!previous.empty())
        ClearQuickSlotsNamed(previous);
    quickSlots[static_cast<size_t>(slot)] = name;
    quickSlotsChanged = true;
}

void GameUI::ShareCursor() const
{
    for (GameWindow* window : Windows())
    {
        window->mouse.cursorX = mouse.cursorX;
        window->mouse.cursorY = mouse.cursorY;
    }
}

void GameUI::StepWindow(GameWindow& window) const
{
    if (!window.open)
        return;
    window.UpdateHover();
    window.keyboard.ClearPressed();
    window.mouse.ClearPressed();
}

void GameUI::HandleEscape(Level* level)
{
    if (!keyboard.WasPressed(key::kEscape))
        return;
    if (!IsModalOpen() && HeroAlive())
    {
        const bool anyOpen = IsAnyWindowOpen();
        CloseAllAndStop(level);
        if (!anyOpen)
        {
            pauseMenu->open = true;
            pauseMenu->ResetInput();
        }
    }
    else
    {
        pauseMenu->open = false;
    }
}

void GameUI::SaveAndExit(Client& client, Level* level)
{
    if (level)
        level->FinishAllDying();
    client.SaveGame();
    stateQueue->RequestMenu(front_end_screen::kMainMenu, 0.0f);
    CloseAllAndStop(level);
}

void GameUI::HandleClick(Client& client, Level* level)
{
    const bool clicked = Clicked(mouse);
    if (!clicked)
        return;
    if (const int id = pauseMenu->ClickedButton(clicked); id != -1)
    {
        if (id == PauseMenu::kSaveAndExit)
            SaveAndExit(client, level);
        else if (id == PauseMenu::kResumeGame)
            pauseMenu->open = false;
        return;
    }
    if (const int id = ConfirmOpen() ? confirmDialog->ClickedButton(clicked) : -1; id != -1)
    {
        state.confirmAnswer = id;
        return;
    }
    if (const int id = QuestionPopupOpen() ? questionPopup->ClickedButton(clicked) : -1; id != -1)
    {
        // The item slot is a place to drop an item, not an answer.
        if (id != QuestionPopup::kItemSlot)
            state.questionAnswer = id;
        return;
    }
    if (const int id = infoPopup->ClickedButton(clicked); id == kDeathNoticeId)
    {
        infoPopup->open = false;
        client.StopMusic();
        StartRevival(level);
    }
}

void GameUI::Update(GraphicsDevice*, Client& client, Level* level, Window* window, int32_t viewMode, float dt)
{
    PullState(level);
    // Without a window (a headless run) the cursor stays where it was put.
    if (window)
        mouse.UpdateCursor(window);
    const MousePoint cursor =
        mouse.ScaledPosition(static_cast<float>(settings->GetInt(IntSetting::ScreenWidth)),
                             static_cast<float>(settings->GetInt(IntSetting::ScreenHeight)));
    if (keyboard.WasPressed(key::kSpace) && !state.consoleOpen && !IsModalOpen() && HeroAlive())
        CloseAllAndStop(level);
    HandleEscape(level);
    if (!IsModalOpen() && !(state.leftPanelOpen && state.rightPanelOpen))
        UpdateFloatingTexts(dt);
    viewportMode = viewMode;

    ShareCursor();
    StepWindow(*pauseMenu);
    StepWindow(*confirmDialog);
    StepWindow(*questionPopup);
    tipWindow->Update(*this);
    infoPopup->Update(*this);
    pointerImage->SetPosition(static_cast<float>(cursor.x), static_cast<float>(cursor.y));

    HandleClick(client, level);
    keyboard.ClearPressed();
    mouse.ClearPressed();
    PushState();
}

void GameUI::UpdateFloatingTexts(float elapsed)
{
    for (auto* node = floatingTexts.Head(); node;)
    {
        auto* next = node->next;
        WorldText& text = *node->element;
        text.alpha -= elapsed * text.fadeRate * kTextFadePerSecond;
        if (text.alpha <= 0.0f)
            text.alpha = 0.0f;
        text.position.y += kTextRisePerSecond * elapsed;
        if (text.alpha == 0.0f)
            RemoveFloatingText(node);
        node = next;
    }
}

void GameUI::RemoveFloatingText(PointerList<WorldText>::Node* node)
{
    floatingTexts.Remove(node);
}

void GameUI::AddWorldLabels(GraphicsDevice* device, Level& level, const Matrix& view,
                            const Matrix& projection)
{
    Frustum frustum;
    Camera::UpdateFrustum(frustum, view, projection);
    for (auto* node = level.worldTexts.Head(); node;)
    {
        auto* next = node->next;
        WorldText* text = node->element;
        bool inView = text != nullptr;
        for (int i = 0; i < 6 && inView; ++i)
            inView = PlaneDotCoord(frustum.planes[i], text->position) >= -kTextViewRadius;
        if (inView)
        {
            level.worldTexts.Unlink(node);
            text->label = std::make_unique<TextLabel>(
                device, FromId<Material>(text->largeFont ? font2Texture : fontTexture),
                FromId<BitmapFont>(font), text->text, 0.0f, 0.0f, text->scale, text->highlighted,
                TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
            floatingTexts.AddToFront(text);
        }
        node = next;
    }
}

bool GameUI::ProjectToScreen(const Vec3& point, const Matrix& view, const Matrix& projection, Vec2& out) const
{
    const Vec3 projected = Vec3TransformCoord(point, view * projection);
    if (!(projected.z > 0.0f))
        return false;
    out.x = kVirtualScreenWidth / 2.0f + kVirtualScreenWidth / 2.0f * projected.x / projected.z;
    out.y = kVirtualScreenHeight / 2.0f - kVirtualScreenHeight / 2.0f * projected.y / projected.z;
    if (viewportMode == 1)
        out.x /= 2;
    else if (viewportMode == 2)
        out.x = out.x / 2 + kVirtualScreenWidth / 2.0f;
    return true;
}

void GameUI::RenderFloatingTexts(GraphicsDevice* device, const Matrix& view, const Matrix& projection)
{
    if (floatingTexts.IsEmpty() || state.revivalOpen)
        return;
    uint32_t alphaOp = 0, alphaArg2 = 0;
    device->GetTextureStageState(0, TextureStageState::AlphaOp, alphaOp);
    device->GetTextureStageState(0, TextureStageState::AlphaArg2, alphaArg2);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::kTFactor);
    for (auto* node = floatingTexts.Head(); node; node = node->next)
    {
        const WorldText& text = *node->element;
        Vec2 at;
        if (!text.label || !ProjectToScreen(text.position, view, projection, at))
            continue;
        text.label->SetPosition(at.x, at.y, kVirtualScreenWidth, kVirtualScreenHeight);
        const auto alpha = static_cast<uint32_t>(text.alpha);
        device->SetRenderState(RenderState::TextureFactor, (alpha << 24) | 0x00FFFFFFu);
        text.label->Render(device);
    }
    device->SetTextureStageState(0, TextureStageState::AlphaOp, alphaOp);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, alphaArg2);
}

void GameUI::Render(GraphicsDevice* device, Client& client, const Matrix& view, const Matrix& projection)
{
    PullState(client.level.get());
    if (client.level)
        AddWorldLabels(device, *client.level, view, projection);
    RenderFloatingTexts(device, view, projection);
    questionPopup->Render(device);
    if (ConfirmOpen())
        confirmDialog->Render(device);
    tipWindow->Render(device);
    infoPopup->Render(device);
    pauseMenu->Render(device);
    if (settings->GetInt(IntSetting::CustomCursor) != 0 && pointerTexture != 0)
        pointerImage->Render(device);
}

int32_t GameUI::RestoreDeviceObjects(GraphicsDevice*)
{
    cursorValid = false;
    ApplyCursor();
    return 0;
}
