// The owner's drawing in the overlay pass, in its order: the floating texts, the effect icons, the location
// and summon labels, the name plates, the quest markers, the hovered target's panel, the map, the windows,
// the tooltip, the item on the cursor, the pointer and the console line.
#include "ui/GameUI.h"

#include "app/Material.h"
#include "app/Settings.h"
#include "app/TimeText.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiButton.h"
#include "app/widgets/UiImage.h"
#include "app/widgets/WidgetBatch.h"
#include "characters/Character.h"
#include "characters/CharacterTables.h"
#include "characters/Quest.h"
#include "data/Item.h"
#include "data/ItemEffect.h"
#include "data/ItemTemplate.h"
#include "engine/scene/BoundingBox.h"
#include "platform/device/GraphicsDevice.h"
#include "ui/EffectIcons.h"
#include "ui/HudBar.h"
#include "ui/RevivalDialog.h"
#include "world/client/RunningGame.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Each row holds at most nine icons, so the last one stands 8 * 28 = 224 units from the first.
constexpr size_t kIconsPerRow = 9;
constexpr float kIconStep = 28.0f;
// The hovered creature's row along the top, the hero's down the left (or past the left half's panel).
constexpr float kTargetIconsY = 16.0f;
// These three x values equal the barX values of the panel places below, so the icon row starts
// where the target's life bar does. Change them together.
constexpr float kTargetIconsXLeftOpen = 568.0f;
constexpr float kTargetIconsXRightOpen = 56.0f;
constexpr float kTargetIconsX = 312.0f;
constexpr float kHeroIconsXLeftOpen = 532.0f;
constexpr float kHeroIconsX = 20.0f;
constexpr float kHeroIconsY = 180.0f;
constexpr float kSummonXLeftOpen = 522.0f;
constexpr float kSummonX = 10.0f;
constexpr float kSummonY = 8.0f;
// This number is only printed in the summon label. Nothing in the drawing enforces it.
constexpr int32_t kSummonLimit = 6;
// Item plates stand above the item by its size, at most this far.
constexpr float kPlateRiseLimit = 6.0f;
// The margin is added to half the text's width and half its height, so it counts on both sides of
// the plate.
constexpr float kPlateMargin = 6.0f;
// The rise is measured in world units along the camera's up direction, before the point is
// projected.
constexpr float kMarkerRise = 5.0f;
// A hero who already carries this many quests sees no marker over quest givers, though hand-in
// markers still show.
constexpr size_t kMaxCarriedQuests = 3;
constexpr float kPanelBarWidth = 400.0f;
constexpr float kPanelBarHeight = 32.0f;
constexpr float kNameY = 48.0f;
constexpr float kLevelY = 25.0f;
constexpr float kInfoY = 80.0f;
constexpr float kEliteY = 50.0f;
constexpr float kBarY = 48.0f;
constexpr float kHeldIconOffset = 24.0f;
// The rows of the life-bar picture: the fill in its two colours.
constexpr TextureRect kFillRows{0.0f, 0.1f, 1.0f, 0.2f};
// These rows are used for a target of Good alignment; other targets take the rows above.
constexpr TextureRect kAlternateFillRows{0.0f, 0.6f, 1.0f, 0.7f};

// Where the target panel stands with the world on the left half, the right half or the whole screen: the
// elite mark, the bars and the labels' x. With both halves covered it keeps its last place.
struct PanelPlace
{
    float eliteX, barX, labelX;
};
constexpr PanelPlace kLeftWorldPanel{66.0f, 56.0f, 256.0f};
constexpr PanelPlace kRightWorldPanel{578.0f, 568.0f, 768.0f};
constexpr PanelPlace kFullPanel{322.0f, 312.0f, 512.0f};

// The damage type is the index. There are seven names for types 0 to 6, so a lookup needs type <
// kUndeadType first.
constexpr const char* kResistanceNames[] = {
    "Piercing Resistance", "Slashing Resistance", "Crushing Resistance",  "Magical Resistance",
    "Fire Resistance",     "Ice Resistance",      "Electrical Resistance"};
// This table has one more name than the resistances, because type 7 can be a weakness but is never
// listed as a resistance.
constexpr const char* kWeaknessNames[] = {"Piercing Weakness",   "Slashing Weakness", "Crushing Weakness",
                                          "Magical Weakness",    "Fire Weakness",     "Ice Weakness",
                                          "Electrical Weakness", "Undead Weakness"};
constexpr int32_t kUndeadType = 7;
constexpr int32_t kDamageTypeCount = 8;

bool Fishing(const Character& character)
{
    return character.ai.aiState == AiStates::kFishCast || character.ai.aiState == AiStates::kFishWait;
}

// The camera's up direction in the world: the second column of the view matrix.
Vec3 CameraUp(const Matrix& view)
{
    // Adding a multiple of this vector moves a point straight up on the screen however the camera
    // is tilted, which the world's own vertical would not do.
    return {view.m[0][1], view.m[1][1], view.m[2][1]};
}

void SetText(GraphicsDevice* device, TextLabel& label, const std::string& text)
{
    // The callers run every frame, so the label is given new text only when the words have
    // changed.
    if (label.GetText() != text)
        label.SetText(device, text);
}
} // namespace

bool ShowsNamePlate(const Character& character)
{
    // A character that passes this test gets a plate over its head when hovered. The target panel
    // and the hovered row of effect icons both leave it out, so it is never described twice.
    return character.party.isStash;
}

// The point given is the middle of the text's top edge. The label's text must already be set,
// because the clamping reads its size.
void GameUI::PositionPlate(TextLabel& label, UiImage* backdrop, Vec2 at, ResourceId backdropTexture) const
{
    // A text 100 wide gives hw = 56, so a plate asked for at x = 20 moves to x = 56 and its left
    // edge meets the screen's.
    const float hw = label.GetTextWidth() / 2 + kPlateMargin;
    const float hh = label.GetTextHeight() / 2 + kPlateMargin;
    if (at.x - hw < 0.0f)
        at.x = hw;
    if (at.y < 0.0f)
        at.y = 0.0f;
    if (at.x + hw > kVirtualScreenWidth)
        at.x = kVirtualScreenWidth - hw;
    // Since y is the top and not the middle, the whole height counts here: a text 20 high gives hh
    // = 16, and y may be at most the screen height less 32.
    if (at.y + 2 * hh > kVirtualScreenHeight)
        at.y = kVirtualScreenHeight - 2 * hh;
    label.SetPosition(at.x, at.y, kVirtualScreenWidth, kVirtualScreenHeight);
    if (backdrop)
    {
        const float centreY = at.y + label.GetTextHeight() / 2;
        // A centred backdrop takes the text's middle as it is. Any other anchor is treated as the
        // top left corner, so half the backdrop's size is taken off first.
        if (backdrop->GetAnchor() == kAnchorCentre)
            backdrop->SetPosition(at.x, centreY);
        else
            backdrop->SetPosition(at.x - backdrop->GetWidth() / 2, centreY - backdrop->GetHeight() / 2);
        // The material is set on each placing, since the same plate changes between the shadow and
        // the highlight as the cursor comes and goes.
        backdrop->material = FromId<Material>(backdropTexture);
    }
}

void GameUI::PlacePlate(GraphicsDevice* device, TextLabel& label, UiImage* backdrop, Vec2 at,
                        ResourceId backdropTexture) const
{
    // Placing comes before drawing, and the backdrop is drawn before the text so that it lies
    // underneath.
    PositionPlate(label, backdrop, at, backdropTexture);
    if (backdrop)
        backdrop->Render(device);
    label.Render(device);
}

void GameUI::PlaceEffectIcons()
{
    // The owner's button list holds the icons shown this frame and nothing else.
    buttons.UnlinkAll();
    // The list is emptied before this return, so no icon of the last frame stays linked while both
    // halves are covered.
    if (leftPanelsOpen && rightPanelsOpen)
        return;
    // The row fills the slice of effectIcons that begins at first. Only accepted effects raise
    // shown, so a skipped one leaves no gap on the screen.
    const auto row = [this](const Character& character, size_t first, Vec2 start, Vec2 step)
    {
        size_t shown = 0;
        for (const auto& list : character.effectState.effects)
            for (const std::unique_ptr<ItemEffect>& effect : list)
            {
                // Empty slots, negative durations and types outside the table are passed over. The
                // type must be checked before it picks an icon cell and a name.
                if (shown == kIconsPerRow || !effect || effect->duration < 0 || effect->type < 0 ||
                    effect->type >= EffectTypes::kCount)
                    continue;
                UiButton& icon = *effectIcons[first + shown];
                const auto i = static_cast<float>(shown);
                // The hero's third icon has i = 2 and stands at y = 180 + 2 * 28 = 236.
                icon.SetPosition(start.x + step.x * i, start.y + step.y * i);
                const TextureRect cell = EffectIconCell(effect->type);
                icon.SetNormalRect(cell);
                icon.SetHoverRect(cell);
                // A nameless effect goes by its type's name, as a spell's line names it.
                const std::string name =
                    effect->name.empty()
                        ? std::string(EffectName(effect->type, IsEffectGain(effect->type, effect->value)))
                        : effect->name;
                // The time shown is what is left: a duration of 60 with 12.5 elapsed gives
                // ClockText 47.5.
                icon.SetTooltip("\b" + name + "\b\n" +
                                ClockText(static_cast<float>(effect->duration) - effect->elapsed) +
                                " remaining");
                buttons.AddToFront(&icon);
                ++shown;
            }
    };
    if (hoveredCharacter && !ShowsNamePlate(*hoveredCharacter))
    {
        // Both sides cannot be open here because of the return above, so testing the left one
        // first hides no case.
        const float x = leftPanelsOpen    ? kTargetIconsXLeftOpen
                        : rightPanelsOpen ? kTargetIconsXRightOpen
                                          : kTargetIconsX;
        row(*hoveredCharacter, kEffectIconRow, {x, kTargetIconsY}, {kIconStep, 0.0f});
    }
    if (player)
        row(*player, 0, {leftPanelsOpen ? kHeroIconsXLeftOpen : kHeroIconsX, kHeroIconsY}, {0.0f, kIconStep});
}

void GameUI::UpdateOwnLabels(GraphicsDevice* device, const Level* level)
{
    std::string location;
    // The text stays empty during a revival or without a level, which clears the label. Depth 0 is
    // the town, and depth 5 reads "Level 5".
    if (!IsRevivalOpen() && level)
        location = level->depth == 0 ? "The Town of Grove" : "Level " + std::to_string(level->depth);
    SetText(device, *locationLabel, location);
    const size_t minions = player ? player->party.minions.size() : 0;
    // One minion is left out of the count: four minions read "3/6", while one or none leaves the
    // label empty.
    SetText(device, *summonLabel,
            minions > 1
                ? "Summoned : \b" + std::to_string(minions - 1) + "/" + std::to_string(kSummonLimit) + "\b"
                : std::string());
    summonLabel->SetPosition(leftPanelsOpen ? kSummonXLeftOpen : kSummonX, kSummonY, kVirtualScreenWidth,
                             kVirtualScreenHeight);
}

void GameUI::RenderItemPlates(GraphicsDevice* device, Level& level, const Matrix& view,
                              const Matrix& projection)
{
    if (heldItem)
        return;
    // An item or spell hovered in a window takes precedence over the item on the ground, which
    // then gets an ordinary plate if labels are shown, or none.
    const bool nothingHovered = !hoveredItem && !hoveredSpell;
    const Vec3 up = CameraUp(view);
    // True means the item has a label and a screen position for this frame. DrawPlates uses
    // nameLabel without a check, so only such items may be handed to it.
    const auto place = [&](Item& item, ResourceId backdrop)
    {
        Vec3 anchor = item.position;
        // The rise is the diagonal of the item's box up to the limit: a box of 3 by 4 by 0 rises
        // 5, and one of 6 by 8 by 0 has a diagonal of 10 but rises 6. Without a box the plate
        // stands at the item's position.
        if (item.box)
            anchor = anchor + up * std::min(Vec3Length(item.box->localMaximum - item.box->localMinimum),
                                            kPlateRiseLimit);
        Vec2 at;
        if (!ProjectToScreen(anchor, view, projection, at))
            return false;
        // The label is built on first need and again when the item's identified state no longer
        // matches the one it was built for.
        if (!item.nameLabel || item.labelIdentified != item.identified)
            item.BuildNameLabel(FromId<Material>(fontTexture), FromId<BitmapFont>(font));
        // Building may leave no label, so it is tested again before use.
        if (!item.nameLabel)
            return false;
        PositionPlate(*item.nameLabel, item.nameBackdrop.get(), at, backdrop);
        return true;
    };
    std::vector<Item*> plated;
    if (labelsShown)
        for (auto* node = level.contents.items.Head(); node; node = node->next)
            if (node->element && (node->element != hoveredWorldItem || !nothingHovered) &&
                place(*node->element, shadowTexture))
                plated.push_back(node->element);
    // The hovered item was kept out of this list and is drawn afterwards, so its highlighted plate
    // lies over the others.
    DrawPlates(device, plated);
    if (hoveredWorldItem && nothingHovered && place(*hoveredWorldItem, highlightTexture))
    {
        if (hoveredWorldItem->nameBackdrop)
            hoveredWorldItem->nameBackdrop->Render(device);
        hoveredWorldItem->nameLabel->Render(device);
    }
}

void GameUI::DrawPlates(GraphicsDevice* device, const std::vector<Item*>& plated) const
{
    // Plates crowd round the hero, and a later one covers an earlier one where they meet. Plates that meet
    // go in layers in their order and a layer never holds two that meet, so drawing a layer's backdrops in
    // one draw and then its texts in another gives the picture of drawing them plate by plate.
    std::vector<WidgetBox> boxes;
    boxes.reserve(plated.size());
    // The boxes follow the order of plated, because layers[i] is later read as the layer of
    // plated[i].
    for (const Item* item : plated)
        boxes.push_back(
            Union(item->nameBackdrop ? BoxOf(*item->nameBackdrop) : WidgetBox{}, BoxOf(*item->nameLabel)));
    const std::vector<uint32_t> layers = OverlapLayers(boxes);
    // Layers count from 0, so layers 0, 1, 0 need two passes. The empty test keeps max_element's
    // end iterator from being dereferenced.
    const uint32_t layerCount = layers.empty() ? 0 : *std::max_element(layers.begin(), layers.end()) + 1;
    WidgetBatch backdrops;
    WidgetBatch texts;
    for (uint32_t layer = 0; layer < layerCount; ++layer)
    {
        // Both batches are reused from layer to layer, and without clearing them the earlier
        // plates would be drawn again.
        backdrops.Clear();
        texts.Clear();
        for (size_t i = 0; i < plated.size(); ++i)
            if (layers[i] == layer)
            {
                if (plated[i]->nameBackdrop)
                    backdrops.AddImage(*plated[i]->nameBackdrop);
                texts.AddLabel(*plated[i]->nameLabel);
            }
        // One texture serves the whole batch. That works because each listed plate was placed with
        // the shadow texture; a highlighted one could not share this draw.
        BindWidgetTexture(device, FromId<Material>(shadowTexture));
        backdrops.Draw(device);
        BindWidgetTexture(device, FromId<Material>(fontTexture));
        texts.Draw(device);
    }
}

void GameUI::RenderMarkers(GraphicsDevice* device, Level& level, const Matrix& view, const Matrix& projection)
{
    if (leftPanelsOpen && rightPanelsOpen)
        return;
    const Vec3 up = CameraUp(view);
    // One marker image serves many characters: it is moved and drawn at once, before the next
    // character moves it again. A point that does not project draws nothing.
    const auto mark = [&](UiImage& marker, const Character& over)
    {
        Vec2 at;
        if (ProjectToScreen(over.GetPosition() + up * kMarkerRise, view, projection, at))
        {
            marker.SetPosition(at.x, at.y);
            marker.Render(device);
        }
    };
    for (auto* node = level.contents.characters.Head(); node; node = node->next)
    {
        Character* character = node->element;
        if (!character)
            continue;
        // This plate does not depend on the hero, so it comes before the check for a missing
        // player.
        if (character == hoveredCharacter && ShowsNamePlate(*character))
        {
            if (!character->visuals.nameLabel)
                character->BuildNameLabel(FromId<Material>(fontTexture), FromId<BitmapFont>(font));
            Vec2 at;
            if (character->visuals.nameLabel &&
                ProjectToScreen(character->GetPosition() + up * kMarkerRise, view, projection, at))
                PlacePlate(device, *character->visuals.nameLabel, character->visuals.nameBackdrop.get(), at,
                           highlightTexture);
        }
        if (!player)
            continue;
        // A single quest whose objective is met is enough, and its giver is matched to the
        // character by name.
        bool handIn = false;
        for (const std::unique_ptr<Quest>& quest : player->journey.quests)
            handIn = handIn || (quest && quest->objectiveMet && quest->giverName == character->identity.name);
        // Handing in comes before offering, so a character has one marker at most. The hero
        // himself gets this one while a fish is biting.
        if (handIn || (character == player && Fishing(*player) && player->fishing.fishBiting))
            mark(*exclamation2Image, *character);
        else if (character->party.isQuestGiver && !character->journey.quests.empty() &&
                 player->journey.quests.size() < kMaxCarriedQuests)
            mark(*exclamationImage, *character);
    }
}

void GameUI::RenderTargetPanel(GraphicsDevice* device)
{
    if (!hoveredCharacter || ShowsNamePlate(*hoveredCharacter) || (leftPanelsOpen && rightPanelsOpen))
        return;
    const Character& target = *hoveredCharacter;
    // Update stores the view mode. A mode other than 1 to 3 leaves panelPlace alone, and that is
    // how the panel keeps its last place.
    if (viewportMode == 1)
        panelPlace = 1;
    else if (viewportMode == 2)
        panelPlace = 2;
    else if (viewportMode == 3)
        panelPlace = 3;
    const PanelPlace place = panelPlace == 1   ? kLeftWorldPanel
                             : panelPlace == 2 ? kRightWorldPanel
                                               : kFullPanel;
    eliteImage->SetPosition(place.eliteX, kEliteY);
    targetBarFrame->SetPosition(place.barX, kBarY);
    targetBarFill->SetPosition(place.barX, kBarY);
    // The frame is drawn before the fill, which lies over it.
    targetBarFrame->Render(device);

    const float maximum = static_cast<float>(target.GetMaxLife());
    // A maximum of zero gives an empty bar instead of a division by zero, and negative life counts
    // as none. Life 30 of 120 gives 0.25, a fill 100 units wide.
    const float fraction = maximum > 0.0f ? std::max(target.GetLife() / maximum, 0.0f) : 0.0f;
    targetBarFill->SetSize(kPanelBarWidth * fraction, kPanelBarHeight);
    const TextureRect rows = target.party.alignment == Alignment::Good ? kAlternateFillRows : kFillRows;
    targetBarFill->SetTextureRect(rows.u0, rows.v0, rows.u1, rows.v1);
    if (fraction > 0.0f)
        targetBarFill->Render(device);

    const std::string name =
        target.identity.isBoss ? "\b" + target.identity.name + "\b" : target.identity.name;
    SetText(device, *targetNameLabel, name);
    SetText(device, *targetLevelLabel, "level " + std::to_string(target.stats.level));
    std::string info;
    for (int32_t type = 0; type < kDamageTypeCount; ++type)
    {
        // A value of 25 for fire reads "25% Fire Resistance" and -40 reads "40% Fire Weakness";
        // zero says nothing. For the undead type zero itself is the weakness and a positive value
        // is silent. The negative is widened to 64 bits before its sign is turned, since the
        // lowest int32_t has no positive counterpart.
        const int32_t value = target.GetResistance(type);
        if (value > 0 && type < kUndeadType)
            info += std::to_string(value) + "% " + kResistanceNames[type] + "\n";
        else if (value < 0)
            info += "\b" + std::to_string(-int64_t{value}) + "% " + kWeaknessNames[type] + "\b\n";
        else if (value == 0 && type == kUndeadType)
            info += "\bUndead Weakness\b\n";
    }
    if (target.effectState.summonTimeLeft > 0.0f)
        info += "\b" + ClockText(target.effectState.summonTimeLeft) + "\b";
    SetText(device, *targetInfoLabel, info);
    targetNameLabel->SetPosition(place.labelX, kNameY, kVirtualScreenWidth, kVirtualScreenHeight);
    targetLevelLabel->SetPosition(place.labelX, kLevelY, kVirtualScreenWidth, kVirtualScreenHeight);
    targetInfoLabel->SetPosition(place.labelX, kInfoY, kVirtualScreenWidth, kVirtualScreenHeight);
    targetNameLabel->Render(device);
    targetLevelLabel->Render(device);
    targetInfoLabel->Render(device);
    // The mark is drawn last, over the bars and labels, for targets with a rarity above zero.
    if (target.identity.rarity > 0)
        eliteImage->Render(device);
}

// The first case that fits is used: the held item's icon, then the custom pointer, then the
// desktop cursor.
void GameUI::RenderCursor(GraphicsDevice* device)
{
    const bool custom = settings->GetInt(IntSetting::CustomCursor) != 0;
    const UiImage* icon = heldItem ? heldItem->icon.get() : nullptr;
    // A held item whose icon has no material falls through to the ordinary pointer, so the hand is
    // not left without one.
    if (icon && icon->material)
    {
        icon->RenderAt(device, pointerImage->GetX() - kHeldIconOffset, pointerImage->GetY() - kHeldIconOffset,
                       kVirtualScreenWidth, kVirtualScreenHeight);
        // Clearing cursorValid keeps this branch from running again each frame, and it makes the
        // last check of this method call ApplyCursor once the item is put down.
        if (!custom && cursorValid)
        {
            SetDesktopCursor(DesktopCursor::Hidden);
            cursorValid = false;
        }
        return;
    }
    if (custom)
    {
        if (pointerTexture == 0)
            return;
        // The select picture is bound by hand and drawn through the pointer's own image, so that
        // image's material and position stay as they are.
        if (IsHoldingForUse() && pointerSelectTexture != 0)
        {
            if (const Material* select = FromId<Material>(pointerSelectTexture))
                device->SetTexture(0, select->GetTexture());
            pointerImage->RenderWithBoundTexture(device);
        }
        else
            pointerImage->Render(device);
        return;
    }
    // The desktop's own cursor: the cross while something waits to be applied, the arrow otherwise.
    const bool cross = IsHoldingForUse();
    // The desktop cursor is applied again only after it was lost or when its shape must change.
    if (!cursorValid || cursorIsCross != cross)
        ApplyCursor();
}

// The matrices are not read: the dialog draws its model from the device and the game alone.
void GameUI::RenderRevivalModel(GraphicsDevice* device, RunningGame& game, const Matrix&, const Matrix&)
{
    Get<WindowSlot::RevivalDialog>().RenderModel(device, game);
}

void GameUI::Render(GraphicsDevice* device, RunningGame& game, const Matrix& view, const Matrix& projection)
{
    Level* level = game.CurrentLevel();
    if (level)
        AddWorldLabels(device, *level, view, projection);
    if (!IsRevivalOpen())
        RenderFloatingTexts(device, view, projection);
    // These two calls only link, place and fill widgets and draw nothing themselves, so they come
    // before the widget lists are drawn.
    PlaceEffectIcons();
    UpdateOwnLabels(device, level);
    RenderWidgetLists(device);
    if (level)
    {
        RenderItemPlates(device, *level, view, projection);
        RenderMarkers(device, *level, view, projection);
    }
    RenderTargetPanel(device);
    RenderMap(device, level);

    // The bar's facts are filled in before the windows are walked, so it draws this frame's state.
    // The quick slots are passed by pointer, and the bar therefore reads the owner's own.
    HudFacts& hud = Get<WindowSlot::HudBar>().ownerFacts;
    hud.alwaysRun = alwaysRun;
    hud.revealItems = revealItems;
    hud.leftOccupied = leftPanelsOpen;
    hud.rightOccupied = rightPanelsOpen;
    hud.questionPopupOpen = IsQuestionPopupOpen();
    hud.revivalOpen = IsRevivalOpen();
    hud.quickSlots = &quickSlots;
    hud.quickSlotsChanged = &quickSlotsChanged;
    const WindowDrawing drawing{hoveredItem,
                                heldItem && heldItem->type == static_cast<int32_t>(ItemType::Gem), this};
    windows->Walk(WindowOrder::kDrawing,
                  [&](GameWindow& window)
                  {
                      if (window.open)
                          window.Draw(device, drawing);
                  });
    // The tooltip and then the cursor follow the windows, so that no window covers them.
    BuildTooltip(device, game);
    RenderCursor(device);
    if (consoleOpen)
    {
        // The question mark is added for display only and is not part of consoleText.
        SetText(device, *consoleLabel, "?" + consoleText);
        consoleLabel->Render(device);
    }
}
