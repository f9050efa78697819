/*
 * Turns what the pointer carries or rests on into a text box drawn beside it. GameUI::BuildTooltip
 * gathers the facts and ChooseTooltip picks one kind from them; BuildTooltipText then makes the
 * text and its bands, except for the Button kind, where the windows are asked for a text. Both
 * ways end in DrawTooltip, which measures the text in a label, has PlaceTooltip fit the box to the
 * screen and draws from back to front.
 */
#include "ui/Tooltip.h"

#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "characters/Character.h"
#include "data/Item.h"
#include "data/SpellTemplate.h"
#include "platform/core/VirtualScreen.h"
#include "ui/GameUI.h"
#include "ui/TooltipItem.h"
#include "ui/TooltipSpell.h"
#include "world/client/RunningGame.h"
#include "world/level/Level.h"
#include "world/level/SpellCasting.h"

#include <algorithm>

namespace
{
// The box reaches six units past the text on every side.
constexpr float kBoxMargin = 12.0f;
// The box hangs this far below the pointer, clear of the pointer's picture.
constexpr float kBelowPointer = 48.0f;
// A band is one line of the interface font high, set a little lower than the line's middle where the
// glyphs sit.
constexpr float kBandHeight = 24.0f;
constexpr float kBandDrop = 6.0f;
// The spell book's active-spell button.
constexpr int kSpellBookActiveSpell = 9000;

constexpr float kScreenWidth = static_cast<float>(kVirtualScreenWidth);
constexpr float kScreenHeight = static_cast<float>(kVirtualScreenHeight);
} // namespace

TooltipKind ChooseTooltip(const TooltipFacts& facts)
{
    if (facts.heldSpell)
        return TooltipKind::CastHint;
    if (facts.heldUsable)
        return TooltipKind::UseHint;
    if (facts.hoveredSpell)
        return TooltipKind::Spell;
    if (facts.heldItem || facts.hoveredItem)
        return TooltipKind::Item;
    return TooltipKind::Button;
}

TooltipText BuildTooltipText(const TooltipFacts& facts)
{
    // The cases dereference their pointers untested because ChooseTooltip returns a kind only when
    // its pointer is set. A change to its tests has to keep that promise.
    switch (ChooseTooltip(facts))
    {
    case TooltipKind::CastHint:
        return BuildCastHint(*facts.heldSpell, facts.hero, facts.hoveredItem);
    case TooltipKind::UseHint:
        return BuildUseHint(*facts.heldUsable, facts.hoveredItem);
    case TooltipKind::Spell:
        // The spell text takes the hero by reference, so without one the tooltip stays empty; the
        // cast hint accepts a null hero.
        if (!facts.hero)
            return {};
        // The last argument is true only for the hero's active spell under the spell book's own
        // active-spell button; the same spell hovered elsewhere passes false.
        return BuildSpellTooltip(*facts.hoveredSpell, *facts.hero,
                                 facts.hero->spells.activeSpell == facts.hoveredSpell &&
                                     facts.spellBookHoveredButton == kSpellBookActiveSpell);
    case TooltipKind::Item:
        // A dragged item wins over the item it is dragged across.
        return BuildItemTooltip(facts.heldItem ? *facts.heldItem : *facts.hoveredItem, facts);
    case TooltipKind::Button:
        break;
    }
    return {};
}

TooltipText BuildCastHint(const SpellTemplate& spell, Character* hero, const Item* hovered)
{
    TooltipText tip;
    if (hovered && SpellCanIdentify(spell, *hovered))
    {
        // Without a hero the power cannot be tested, and the hint reads as if the cast were
        // allowed.
        if (hero && !HasIdentifyPower(spell, *hero, *hovered))
            tip.Add("Insufficient " + std::string(DisplayName(kSpellSpheres, spell.sphere)) +
                        " Skill Level To Cast " + spell.name + " on " + hovered->shortName +
                        "\nRight Click to Cancel",
                    {TooltipBands::kRefused, TooltipBands::kNone});
        else
            tip.Add("Left Click to Cast " + spell.name + " on " + hovered->shortName +
                        "\nRight Click to Cancel",
                    {TooltipBands::kUse, TooltipBands::kNone});
        return tip;
    }
    tip.Add("Left Click to Cast " + spell.name + "\nRight Click to Cancel",
            {TooltipBands::kNone, TooltipBands::kNone});
    return tip;
}

TooltipText BuildUseHint(const Item& usable, const Item* hovered)
{
    TooltipText tip;
    // The item's name and the coloured band appear only when this item can be identified by the
    // held one; otherwise the hint stays general.
    if (hovered && usable.CanIdentify(*hovered))
        tip.Add("Left Click to " + usable.description + " " + hovered->shortName + "\nRight Click to Cancel",
                {TooltipBands::kUse, TooltipBands::kNone});
    else
        tip.Add("Left Click to " + usable.description + "\nRight Click to Cancel",
                {TooltipBands::kNone, TooltipBands::kNone});
    return tip;
}

// For a pointer at (100, 700) and a text of 200 x 48 the box is 212 x 60. Its left edge would be
// at -6, so x moves from 100 to 106. Below the pointer y would be 748 and the box would end at
// 808, so y is first raised to 708 and then, as that is too close to the pointer, set to 640.
TooltipPlace PlaceTooltip(float cursorX, float cursorY, float textWidth, float textHeight)
{
    TooltipPlace place;
    place.boxWidth = textWidth + kBoxMargin;
    place.boxHeight = textHeight + kBoxMargin;
    const float halfWidth = place.boxWidth / 2.0f;
    // The box's top lies half a margin above the text's: that is what must stay on the screen.
    const float top = kBoxMargin / 2.0f;
    float x = cursorX;
    float y = cursorY + kBelowPointer;
    if (x - halfWidth < 0.0f)
        x = halfWidth;
    if (y < top)
        y = top;
    if (x + halfWidth > kScreenWidth)
        x = kScreenWidth - halfWidth;
    if (y + place.boxHeight > kScreenHeight)
        y = kScreenHeight - place.boxHeight;
    // Being pushed up from the bottom edge would lay the box over the pointer, so it goes above
    // the pointer instead.
    if (y < cursorY + kBelowPointer)
        y = cursorY - place.boxHeight;
    // A box too tall for either side ends at the top: 700 high with the pointer at 300 gives -400,
    // which becomes 6.
    if (y < top)
        y = top;
    place.x = x;
    place.y = y;
    return place;
}

void DrawTooltip(GraphicsDevice* device, const TooltipWidgets& widgets, const std::string& text,
                 const std::vector<int>* bands, float cursorX, float cursorY)
{
    if (text.empty() || !widgets.label || !widgets.box)
        return;
    TextLabel& label = *widgets.label;
    // The text goes in first because the width and height read below are measured from it.
    label.SetText(device, text);
    if (!bands)
        label.SetHighlighted(device, false);
    const float height = label.GetTextHeight();
    const TooltipPlace place = PlaceTooltip(cursorX, cursorY, label.GetTextWidth(), height);
    widgets.box->SetSize(place.boxWidth, place.boxHeight);
    // The box is anchored at its centre and the label at its top, hence the half height. The
    // margin then spreads evenly, six units above and six below.
    widgets.box->SetPosition(place.x, place.y + height / 2.0f);
    widgets.box->Render(device);
    if (bands)
        for (std::size_t i = 0; i < bands->size(); ++i)
        {
            // kNone equals kCount, so the range test skips it. The index still advances, which
            // keeps later bands on their own lines.
            const int band = (*bands)[i];
            if (band < 0 || band >= TooltipBands::kCount || !widgets.bands[band])
                continue;
            UiImage& strip = *widgets.bands[band];
            strip.SetSize(place.boxWidth, kBandHeight);
            strip.SetPosition(place.x, place.y + (static_cast<float>(i) + 0.5f) * kBandHeight + kBandDrop);
            strip.Render(device);
        }
    label.SetPosition(place.x, place.y, kVirtualScreenWidth, kVirtualScreenHeight);
    label.Render(device);
}

void GameUI::BuildTooltip(GraphicsDevice* device, RunningGame& game)
{
    if (!tooltipLabel || !buttonTooltipLabel || !shadowImage)
        return;
    TooltipWidgets widgets;
    widgets.box = shadowImage.get();
    // The widgets only borrow these pictures; the interface keeps ownership. Bands without a
    // picture stay null and are skipped when drawing.
    for (std::size_t i = 0; i < highlightCells.size() && i < widgets.bands.size(); ++i)
        widgets.bands[i] = highlightCells[i].get();
    TooltipFacts facts;
    facts.hero = player;
    facts.hoveredItem = hoveredItem;
    facts.hoveredSpell = hoveredSpell;
    facts.heldItem = heldItem.get();
    facts.heldUsable = heldUsable;
    facts.heldSpell = heldSpell;
    facts.heldOwner = heldOwner;
    facts.sellOpen = IsOpen(WindowSlot::SellWindow);
    facts.spellBookHoveredButton = WindowAt(WindowSlot::SpellBook).HoveredButton();
    // With no current level the defaults stand: depth 0, as in town, and no spell or monster
    // tables to look names up in.
    if (const Level* level = game.CurrentLevel())
    {
        facts.depth = level->depth;
        facts.spells = level->GetSpellDatabase();
        facts.monsters = level->GetMonsterTemplates();
    }
    const float x = pointerImage->GetX();
    const float y = pointerImage->GetY();
    // This branch returns even when the built text is empty, so a window button never answers in
    // place of a held or hovered thing.
    if (ChooseTooltip(facts) != TooltipKind::Button)
    {
        const TooltipText tip = BuildTooltipText(facts);
        widgets.label = tooltipLabel.get();
        DrawTooltip(device, widgets, tip.text, &tip.bands, x, y);
        return;
    }
    // The first window with a button under the pointer answers, even with an empty tooltip; the side windows
    // and the owner's own buttons (the effect icons) only while nothing modal is open.
    std::string text;
    // Asks the windows in the given order and stops at the first that reports a button, leaving
    // that button's text in the captured string.
    const auto ask = [&](const auto& order)
    {
        for (const WindowSlot slot : order)
            if (WindowAt(slot).HoveredTooltip(text) != UiIds::kNone)
                return true;
        return false;
    };
    // Short-circuiting sets the order: the front messages first, then nothing more if a modal
    // window is open, else the other windows and last the interface's own buttons.
    if (!ask(WindowOrder::kFrontMessages) &&
        (IsModalOpen() || (!ask(WindowOrder::kTooltips) && HoveredTooltip(text) == UiIds::kNone)))
        return;
    widgets.label = buttonTooltipLabel.get();
    DrawTooltip(device, widgets, text, nullptr, x, y);
}
