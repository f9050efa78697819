// The owner's construction and teardown, its roster, what the game asks of it, the dialogs it shows for the
// game and the quick slots.
#include "ui/GameUI.h"

#include "app/BitmapFont.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiButton.h"
#include "app/widgets/UiImage.h"
#include "characters/Character.h"
#include "data/Item.h"
#include "engine/render/Camera.h"
#include "platform/core/WindowControl.h"
#include "ui/ConfirmDialog.h"
#include "ui/EffectIcons.h"
#include "ui/HudBar.h"
#include "ui/InfoPopup.h"
#include "ui/PauseMenu.h"
#include "ui/QuestionPopup.h"
#include "ui/RevivalDialog.h"
#include "ui/TipWindow.h"
#include "ui/Tooltip.h"
#include "world/level/Level.h"

#include <vector>

namespace
{
constexpr int kCrossSide = 23;
// The odd side gives a true middle pixel: 23 / 2 is 11, with 11 pixels on either side of it.
constexpr int kCrossCentre = kCrossSide / 2;

// The desktop's cross: a white cross hair, one pixel wide in a dark outline, with the hot spot at its middle.
const std::vector<uint32_t>& CrossPicture()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<uint32_t> pixels = []
    {
        // Pixels that no arm covers keep the value 0, which is fully transparent.
        std::vector<uint32_t> cross(kCrossSide * kCrossSide, 0u);
        // Each step paints three pixels of the horizontal arm (rows 10 to 12) and three of the
        // vertical one (columns 10 to 12). With i = 0 and width = -1, across is 10, so the dark
        // outline goes to index 10 * 23 + 0 = 230 and to index 0 * 23 + 10 = 10.
        for (int i = 0; i < kCrossSide; ++i)
            for (int width = -1; width <= 1; ++width)
            {
                const uint32_t colour = width == 0 ? 0xFFFFFFFFu : 0xFF000000u;
                const int across = kCrossCentre + width;
                cross[static_cast<size_t>(across * kCrossSide + i)] = colour;
                cross[static_cast<size_t>(i * kCrossSide + across)] = colour;
            }
        cross[static_cast<size_t>(kCrossCentre * kCrossSide + kCrossCentre)] = 0xFFFFFFFFu;
        return cross;
    }();
    return pixels;
}
} // namespace

void SetDesktopCursor(DesktopCursor cursor)
{
    switch (cursor)
    {
    case DesktopCursor::Arrow:
        // An empty picture of size 0 x 0 stands for the ordinary arrow.
        SetSystemCursorPicture({}, 0, 0, 0, 0);
        break;
    case DesktopCursor::Cross:
        SetSystemCursorPicture(CrossPicture(), kCrossSide, kCrossSide, kCrossCentre, kCrossCentre);
        break;
    case DesktopCursor::Hidden:
        // A single transparent pixel hides the cursor; an empty picture could not be used for
        // that, since it already means the arrow.
        SetSystemCursorPicture({0u}, 1, 1, 0, 0);
        break;
    }
}

GameUI::GameUI(GraphicsDevice* device, RefManager* resources, Settings* settings, ParticleManager* particles,
               GlowManager* glows, AppStateQueue* stateQueue)
    : settings(settings), resources(resources), stateQueue(stateQueue), particles(particles), glows(glows)
{
    // The pointer art is loaded only for the custom cursor. pointerImage is made either way, so it
    // exists even when the desktop's cursor is in use.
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
    highlightsTexture =
        resources->AddTexture(device, "FONT/highlights.png", "FONT/highlightsa.png", false, true);
    font = resources->AddFont("FONT/font.ini");
    // The metrics are set only if the font id resolves to a font.
    if (auto* metrics = FromId<BitmapFont>(font))
        SetInterfaceMetrics(*metrics);
    // This must follow the font and highlights loads above: CreateWindows builds its labels from
    // fontTexture and font, and its icons from highlightsTexture.
    CreateWindows(device);
    errorSound = resources->AddSample("SOUNDS/UI/error.wav", false);
    lowManaSound = resources->AddSample("SOUNDS/UI/lowmana.wav", false);
    selectSound = resources->AddSample("SOUNDS/UI/levelup.wav", false);
    goldSound = resources->AddSample("SOUNDS/ITEMS/gold.wav", false);
}

// Releases through resources, so the RefManager must outlive this object. A sample, font or
// texture added in the constructor or in CreateWindows needs its matching release here.
GameUI::~GameUI()
{
    buttons.UnlinkAll();
    for (std::unique_ptr<UiButton>& icon : effectIcons)
        icon.reset();
    exclamationImage.reset();
    exclamation2Image.reset();
    floatingTexts.Clear();
    for (std::unique_ptr<UiImage>& cell : highlightCells)
        cell.reset();
    // An item on the cursor belongs to nobody else.
    heldItem.reset();
    mapBackgroundImage.reset();
    shadowImage.reset();
    // The windows go while the shared font and textures are still held; those are released further
    // down.
    windows.reset();
    images.Clear();
    // locationLabel and summonLabel were handed over to this list in CreateWindows, which is why
    // they are not reset one by one like the other labels.
    texts.Clear();
    tooltipLabel.reset();
    consoleLabel.reset();
    targetNameLabel.reset();
    targetLevelLabel.reset();
    targetInfoLabel.reset();
    buttonTooltipLabel.reset();
    resources->ReleaseSample(errorSound);
    resources->ReleaseSample(lowManaSound);
    resources->ReleaseSample(selectSound);
    resources->ReleaseSample(goldSound);
    resources->ReleaseFont(font);
    resources->ReleaseTexture(fontTexture);
    resources->ReleaseTexture(font2Texture);
    resources->ReleaseTexture(pointerTexture);
    resources->ReleaseTexture(pointerSelectTexture);
    // These are highlightsTexture from the constructor and the seven textures that CreateWindows
    // loads. Note that highlightsTexture and highlightTexture are two different entries.
    for (const ResourceId texture :
         {highlightsTexture, exclamationTexture, exclamation2Texture, healthBarTexture, eliteTexture,
          mapBackgroundTexture, shadowTexture, highlightTexture})
        resources->ReleaseTexture(texture);
    pointerImage.reset();
    targetBarFrame.reset();
    targetBarFill.reset();
    eliteImage.reset();
    mapCamera.reset();
}

// Loads the remaining textures first, then makes the images and labels that use them, and then the
// window roster. The local helpers fill in the arguments that stay the same, such as the virtual
// screen size.
void GameUI::CreateWindows(GraphicsDevice* device)
{
    const auto texture = [&](const char* colour, const char* alpha)
    { return resources->AddTexture(device, colour, alpha, false, true); };
    exclamationTexture = texture("MENUS/exclamation.png", "MENUS/exclamationa.png");
    exclamation2Texture = texture("MENUS/exclamation2.png", "MENUS/exclamationa.png");
    healthBarTexture = texture("MENUS/healthbar.png", "MENUS/healthbara.png");
    eliteTexture = texture("MENUS/elite.png", "MENUS/elitea.png");
    mapBackgroundTexture = texture("MENUS/mapbackground.png", "MENUS/mapbackgrounda.png");
    shadowTexture = texture("MENUS/shadow.png", "MENUS/shadowa.png");
    highlightTexture = texture("MENUS/highlight.png", "MENUS/highlighta.png");

    const auto image =
        [&](ResourceId art, float x, float y, float width, float height, const TextureRect& rect, int anchor)
    {
        return std::make_unique<UiImage>(device, FromId<Material>(art), x, y, width, height, rect.u0, rect.v0,
                                         rect.u1, rect.v1, anchor, kVirtualScreenWidth, kVirtualScreenHeight);
    };
    const TextureRect whole{};
    mapBackgroundImage = image(mapBackgroundTexture, 16.0f, 384.0f, 256.0f, 256.0f, whole, kAnchorTopLeft);
    exclamationImage = image(exclamationTexture, 0.0f, 0.0f, 64.0f, 64.0f, whole, kAnchorCentre);
    exclamation2Image = image(exclamation2Texture, 0.0f, 0.0f, 64.0f, 64.0f, whole, kAnchorCentre);
    shadowImage = image(shadowTexture, 0.0f, 0.0f, 48.0f, 48.0f, whole, kAnchorCentre);

    const auto label = [&](float x, float y, float scale, bool highlighted, int alignment)
    {
        return std::make_unique<TextLabel>(device, FromId<Material>(fontTexture), FromId<BitmapFont>(font),
                                           "", x, y, scale, highlighted, alignment, kVirtualScreenWidth,
                                           kVirtualScreenHeight);
    };
    // These labels start empty and are owned by their members, not by the texts list.
    tooltipLabel = label(512.0f, 48.0f, 1.0f, false, TextLabel::kAlignCentre);
    consoleLabel = label(2.0f, 384.0f, 1.5f, false, TextLabel::kAlignLeft);
    targetNameLabel = label(512.0f, 48.0f, 1.0f, false, TextLabel::kAlignCentre);
    targetLevelLabel = label(512.0f, 25.0f, 0.75f, false, TextLabel::kAlignCentre);
    targetInfoLabel = label(512.0f, 70.0f, 0.75f, true, TextLabel::kAlignCentre);
    buttonTooltipLabel = label(512.0f, 48.0f, 0.8f, false, TextLabel::kAlignCentre);
    // Frame and fill cover the same 400 x 32 screen rectangle and differ only in the strip of the
    // health bar texture they show: v 0.3 to 0.4 for the frame, 0.1 to 0.2 for the fill.
    targetBarFrame =
        image(healthBarTexture, 312.0f, 48.0f, 400.0f, 32.0f, {0.0f, 0.3f, 1.0f, 0.4f}, kAnchorTopLeft);
    targetBarFill =
        image(healthBarTexture, 312.0f, 48.0f, 400.0f, 32.0f, {0.0f, 0.1f, 1.0f, 0.2f}, kAnchorTopLeft);
    eliteImage = image(eliteTexture, 0.0f, 0.0f, 32.0f, 32.0f, whole, kAnchorTopLeft);

    // The roster receives the effect managers as they are at this moment; SetEffectManagers deals
    // with a later change.
    windows = std::make_unique<WindowRoster>(
        WindowServices{device, resources, settings, stateQueue, particles, glows});

    // release() passes ownership to the texts list, and the member keeps a plain pointer for later
    // text changes. It must not be used after texts is cleared.
    locationLabel = texts.AddToFront(label(1016.0f, 8.0f, 1.0f, false, TextLabel::kAlignRight).release());
    locationLabel->SetText(device, "Level 1");
    summonLabel = texts.AddToFront(label(10.0f, 108.0f, 1.0f, false, TextLabel::kAlignLeft).release());
    // Cell i shows band i, so an effect type's cell number also indexes this array. Cell 6, the
    // one for mana effects, shows v 0.64 to 0.66.
    for (size_t i = 0; i < highlightCells.size(); ++i)
        highlightCells[i] = image(highlightsTexture, 0.0f, 0.0f, 32.0f, 32.0f,
                                  HighlightBand(static_cast<int32_t>(i)), kAnchorCentre);
    // Icon i of the first row and icon i of the second start at the same place, x 20 and y 180 +
    // 32 i, so the third of each is at y 244. They all carry the id kEffectIcon, so the id alone
    // does not tell which one was hit.
    for (size_t i = 0; i < kEffectIconRow; ++i)
        for (const size_t row : {size_t{0}, kEffectIconRow})
            effectIcons[row + i] = std::make_unique<UiButton>(
                device, FromId<Material>(highlightsTexture), 20.0f, 180.0f + 32.0f * static_cast<float>(i),
                24.0f, 24.0f, whole, whole, kAnchorTopLeft, UiIds::kEffectIcon, kVirtualScreenWidth,
                kVirtualScreenHeight);
    mapCamera = std::make_unique<Camera>(settings);
}

// False without a hero as well as for a dead one, so callers need no null test of their own.
bool GameUI::HeroAlive() const
{
    return player && player->IsAlive();
}

// The pet is the first minion of the hero's party. Null means no hero or no minions, and the
// pointer is borrowed from the party.
Character* GameUI::Pet() const
{
    return player && !player->party.minions.empty() ? player->party.minions.front() : nullptr;
}

bool GameUI::IsModalOpen() const
{
    // Counts through the slot numbers instead of WindowOrder::kConstruction because kSlotFacts is
    // indexed by slot.
    for (size_t i = 0; i < kWindowSlotCount; ++i)
        if (kSlotFacts[i].modal && IsOpen(static_cast<WindowSlot>(i)))
            return true;
    return false;
}

bool GameUI::IsQuestionPopupOpen() const
{
    return IsOpen(WindowSlot::QuestionPopup);
}

bool GameUI::IsRevivalOpen() const
{
    return IsOpen(WindowSlot::RevivalDialog);
}

// The heads-up bar is left out, so it alone never makes this true. The console counts although it
// has no slot in the roster.
bool GameUI::IsAnyWindowOpen() const
{
    for (const WindowSlot slot : WindowOrder::kConstruction)
        if (slot != WindowSlot::HudBar && IsOpen(slot))
            return true;
    return consoleOpen;
}

bool GameUI::IsMouseOverWindow() const
{
    // A window opened since the last update has not seen the cursor yet.
    ShareCursor();
    // Closed windows are asked too, so each IsMouseOver has to answer false by itself while its
    // window is closed. The heads-up bar is not left out here as it is in IsAnyWindowOpen.
    for (const WindowSlot slot : WindowOrder::kConstruction)
        if (WindowAt(slot).IsMouseOver())
            return true;
    return false;
}

// Each window keeps its own mouse state. Only the position is copied, so button presses do not
// reach the windows this way. The method can be const because it changes the windows behind the
// pointer, not this object's members.
void GameUI::ShareCursor() const
{
    windows->Walk(WindowOrder::kConstruction,
                  [this](GameWindow& window)
                  {
                      window.mouse.cursorX = mouse.cursorX;
                      window.mouse.cursorY = mouse.cursorY;
                  });
}

// Clears the input held by each window as well as the owner's own mouse and keyboard; resetting
// only one side would leave old input in the other.
void GameUI::ResetWindowInput()
{
    windows->Walk(WindowOrder::kConstruction, [](GameWindow& window) { window.ResetInput(); });
    mouse.Reset();
    keyboard.Clear();
}

void GameUI::SetPlayer(Character* hero)
{
    // player must be set before Pet() is called, because Pet() reads it. A null hero therefore
    // gives the windows a null pet too.
    player = hero;
    Character* pet = Pet();
    // The windows keep the two pointers as they are now. If the party's first minion changes
    // later, this walk has to run again for them to see it.
    windows->Walk(WindowOrder::kConstruction,
                  [&](GameWindow& window)
                  {
                      window.hero = hero;
                      window.pet = pet;
                  });
}

void GameUI::SetEffectManagers(ParticleManager* particleManager, GlowManager* glowManager)
{
    particles = particleManager;
    glows = glowManager;
    // Storing the new pair in the members does not reach the roster, which was built with the
    // earlier one, so the dialog is told directly.
    Get<WindowSlot::RevivalDialog>().SetEffectManagers(particleManager, glowManager);
}

void GameUI::SetHelpReminder(bool on)
{
    Get<WindowSlot::HudBar>().helpPending = on;
}

void GameUI::SetHovered(Character* character, Item* item)
{
    // Both are plain pointers that this object does not own. Passing null clears them, which the
    // caller has to do before the character or item goes away.
    hoveredCharacter = character;
    hoveredWorldItem = item;
}

void GameUI::ShowInfo(GraphicsDevice* device, const std::string& text, const std::string& caption, int32_t id)
{
    Get<WindowSlot::InfoPopup>().Show(device, text, caption, id);
}

void GameUI::ShowConfirmDialog(GraphicsDevice* device, const std::string& text,
                               const std::string& acceptCaption, int32_t acceptId,
                               const std::string& declineCaption, int32_t declineId, float scale)
{
    // The old answer is wiped before the dialog opens, so a reply to the previous question cannot
    // be taken for a reply to this one.
    confirmAnswer = UiIds::kNone;
    Get<WindowSlot::ConfirmDialog>().Show(device, text, acceptCaption, acceptId, declineCaption, declineId,
                                          scale);
}

void GameUI::ShowQuestionPopup(GraphicsDevice* device, const Vec3& position, const std::string& text,
                               const std::string& acceptCaption, int32_t acceptId,
                               const std::string& declineCaption, int32_t declineId, float scale)
{
    // Wiped for the same reason as confirmAnswer; the two dialogs keep separate answers and can be
    // asked independently.
    questionAnswer = UiIds::kNone;
    Get<WindowSlot::QuestionPopup>().Show(device, position, text, acceptCaption, acceptId, declineCaption,
                                          declineId, scale);
}

void GameUI::ShowTip(GraphicsDevice* device, const std::string& text)
{
    Get<WindowSlot::TipWindow>().Show(device, text);
}

void GameUI::CloseConfirmDialog()
{
    WindowAt(WindowSlot::ConfirmDialog).SetOpen(false);
    // Closing forgets the answer, so whoever asked must read it before calling this.
    confirmAnswer = UiIds::kNone;
}

void GameUI::CloseQuestionPopup(Level* level)
{
    WindowAt(WindowSlot::QuestionPopup).Close(level);
    questionAnswer = UiIds::kNone;
}

Item* GameUI::QuestionItem() const
{
    // Lends the item: the popup still owns it. Null when no item is pending.
    return Get<WindowSlot::QuestionPopup>().pendingItem.get();
}

Character* GameUI::QuestionItemOwner() const
{
    return Get<WindowSlot::QuestionPopup>().pendingItemOwner;
}

// Moves the pending item out to the caller. The owner is forgotten here, so read QuestionItemOwner
// first. Afterwards the popup holds nothing, and a second call returns null.
std::unique_ptr<Item> GameUI::TakeQuestionItem()
{
    QuestionPopup& popup = Get<WindowSlot::QuestionPopup>();
    popup.pendingItemOwner = nullptr;
    return std::move(popup.pendingItem);
}

bool GameUI::TakeSaveAndExitRequest()
{
    // Reading the request also clears it, so one request is reported once.
    const bool requested = saveAndExitRequested;
    saveAndExitRequested = false;
    return requested;
}

void GameUI::OpenQuestWindow()
{
    // ToggleQuests would close a window that is already open, hence the test.
    if (!IsOpen(WindowSlot::Quests))
        ToggleQuests();
}

UiSavedSwitches GameUI::GetSavedSwitches() const
{
    // The values are matched to the struct by position, so their order must follow its members;
    // revealItems travels as showAllItems.
    return {mapShown, mapZoom, alwaysRun, revealItems};
}

void GameUI::SetSavedSwitches(const UiSavedSwitches& value)
{
    mapShown = value.mapShown;
    mapZoom = value.mapZoom;
    alwaysRun = value.alwaysRun;
    revealItems = value.showAllItems;
}

std::string GameUI::GetQuickSlotName(int32_t slot) const
{
    // A slot number out of range gives the same empty string as an empty slot.
    if (slot < 0 || slot >= kQuickSlotCount)
        return {};
    return quickSlots[static_cast<size_t>(slot)];
}

// The name must not be a reference into quickSlots: clearing that slot would change the name while
// the loop still compares with it. The change flag is set even if no slot matched.
void GameUI::ClearQuickSlotsNamed(const std::string& name)
{
    for (std::string& slot : quickSlots)
        if (slot == name)
            slot.clear();
    quickSlotsChanged = true;
}

// Keeps a name in at most one slot. With Fire in slot 0 and Ice in slot 1, assigning Fire to slot
// 1 empties slot 0, drops Ice and leaves Fire in slot 1 alone. An empty name just empties the
// slot.
void GameUI::AssignQuickSlot(int32_t slot, const std::string& name)
{
    if (slot < 0 || slot >= kQuickSlotCount)
        return;
    if (!name.empty())
        ClearQuickSlotsNamed(name);
    // This has to be a copy, since ClearQuickSlotsNamed empties the very slot it comes from. If
    // the slot already held the new name, it was emptied just above and nothing is left to drop.
    const std::string previous = quickSlots[static_cast<size_t>(slot)];
    if (!previous.empty())
        ClearQuickSlotsNamed(previous);
    quickSlots[static_cast<size_t>(slot)] = name;
    quickSlotsChanged = true;
}

void GameUI::ValidateQuickSlots()
{
    // Without a hero there is nobody to ask about spells, so the slots stay as they are.
    if (!player)
        return;
    for (std::string& slot : quickSlots)
        if (!slot.empty() && !player->KnowsSpellNamed(slot))
        {
            slot.clear();
            // Set only when a slot was really emptied, so a check that finds nothing wrong does
            // not mark the slots as changed.
            quickSlotsChanged = true;
        }
}

int32_t GameUI::FindQuickSlot(const std::string& name) const
{
    // The lowest matching slot wins. An empty name finds the first empty slot, and -1 means there
    // is no match.
    for (size_t i = 0; i < quickSlots.size(); ++i)
        if (quickSlots[i] == name)
            return static_cast<int32_t>(i);
    return -1;
}

void GameUI::ApplyCursor()
{
    // The custom cursor leaves the desktop's picture alone, and cursorIsCross and cursorValid keep
    // their values.
    if (settings->GetInt(IntSetting::CustomCursor) != 0)
        return;
    const bool cross = IsHoldingForUse();
    SetDesktopCursor(cross ? DesktopCursor::Cross : DesktopCursor::Arrow);
    // Remembered so that RestoreDeviceObjects can tell whether the picture still fits what is
    // being held.
    cursorIsCross = cross;
    cursorValid = true;
}

int32_t GameUI::RestoreDeviceObjects(GraphicsDevice* device)
{
    windows->Walk(WindowOrder::kConstruction,
                  [device](GameWindow& window) { window.RestoreDeviceObjects(device); });
    // The desktop cursor is set again only if the need for the cross has changed since ApplyCursor
    // last ran.
    if (settings->GetInt(IntSetting::CustomCursor) == 0 && cursorIsCross != IsHoldingForUse())
        ApplyCursor();
    return 0;
}

// Searches only the owner's button list, not the buttons inside the windows. The first hit from
// the head wins, and the result is null when there is none.
UiButton* GameUI::OwnButtonUnderCursor()
{
    // The cursor is scaled by the current screen size before the hit test, because the buttons are
    // laid out in virtual screen units.
    const MousePoint point =
        mouse.ScaledPosition(static_cast<float>(settings->GetInt(IntSetting::ScreenWidth)),
                             static_cast<float>(settings->GetInt(IntSetting::ScreenHeight)));
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element && node->element->HitId(point) != -1)
            return node->element;
    return nullptr;
}

void GameUI::UpdateOwnButtonHover()
{
    const MousePoint point =
        mouse.ScaledPosition(static_cast<float>(settings->GetInt(IntSetting::ScreenWidth)),
                             static_cast<float>(settings->GetInt(IntSetting::ScreenHeight)));
    // The point goes to every button, not just the one under the cursor, so that a button the
    // cursor has left can drop its highlight.
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element)
            node->element->UpdateHover(point);
}

int32_t GameUI::HoveredTooltip(std::string& text)
{
    // With panels open on both sides no tooltip is offered. Whenever kNone is returned, text keeps
    // what the caller had in it.
    if (leftPanelsOpen && rightPanelsOpen)
        return UiIds::kNone;
    const UiButton* button = OwnButtonUnderCursor();
    if (!button)
        return UiIds::kNone;
    text = button->GetTooltip();
    return button->id;
}

void GameUI::RenderWidgetLists(GraphicsDevice* device) const
{
    // The order of the three loops is the drawing order: images at the back, buttons over them and
    // texts on top. Nodes without an element are skipped.
    for (auto* node = images.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
    for (auto* node = buttons.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
    for (auto* node = texts.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
}
