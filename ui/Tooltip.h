#pragma once

// The tooltip beside the pointer: what it says about what the pointer rests on or carries, and the box it is
// drawn in. The texts are built afresh every frame from the facts the interface passes in; nothing here keeps
// state. A text comes with one band per line (a colour strip behind the line, or none) in step with its
// lines: entry i belongs to line i, lines past the list have none.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Character;
class GraphicsDevice;
class Item;
class MonsterTemplateSet;
class SpellDatabase;
class SpellTemplate;
class TextLabel;
class UiImage;

// The colour strips behind tooltip lines, by use; each is one of the ten bands of the highlights picture.
namespace TooltipBands
{
// Names of magic items and spells, spell effects, added damage, writing a scroll into the book.
inline constexpr int kMagic = 0;
// Unmet requirements, prices out of reach, refusals, attack magic.
inline constexpr int kRefused = 1;
// Met requirements, charm magic, improved statistics.
inline constexpr int kMet = 2;
inline constexpr int kPenalty = 3;
// Payable and selling prices, artifacts' names.
inline constexpr int kPrice = 4;
// Bonuses of items and gems, uses left, what pet food does.
inline constexpr int kBonus = 5;
// Defense magic, mana, hints that name what a click does to an item.
inline constexpr int kUse = 6;
inline constexpr int kSocket = 7;
inline constexpr int kUnique = 8;
inline constexpr int kCount = 10;
inline constexpr int kNone = 10;
} // namespace TooltipBands

struct TooltipText
{
    std::string text;
    std::vector<int> bands;

    // Appends text holding the given lines' bands.
    void Add(const std::string& lines, std::initializer_list<int> lineBands)
    {
        text += lines;
        bands.insert(bands.end(), lineBands);
    }
};

// What the tooltip reads of the interface and the game this frame.
struct TooltipFacts
{
    Character* hero = nullptr;
    Item* hoveredItem = nullptr;
    const SpellTemplate* hoveredSpell = nullptr;
    // The item dragged on the cursor.
    Item* heldItem = nullptr;
    // A usable item, or a spell, picked up to be applied to an item slot.
    Item* heldUsable = nullptr;
    const SpellTemplate* heldSpell = nullptr;
    // Whose slot the item under the pointer lies in: the hero, the pet or a merchant.
    Character* heldOwner = nullptr;
    bool sellOpen = false;
    // The spell book's button under the pointer, -1 for none (the book closed among them).
    int spellBookHoveredButton = -1;
    // The current level's depth, 0 in town.
    int32_t depth = 0;
    const SpellDatabase* spells = nullptr;
    const MonsterTemplateSet* monsters = nullptr;
};

enum class TooltipKind
{
    // Nothing is held or hovered: the tooltip of the window button under the pointer, if any.
    Button,
    CastHint,
    UseHint,
    Spell,
    Item,
};

// In this order: a held spell's hint, a held usable item's hint, the hovered spell, the held or else the
// hovered item; with none of them the window buttons.
TooltipKind ChooseTooltip(const TooltipFacts& facts);
// The text of every kind but Button; empty for Button.
TooltipText BuildTooltipText(const TooltipFacts& facts);

// The two lines while a spell waits to be cast on an item slot, with the hovered item (null for none).
TooltipText BuildCastHint(const SpellTemplate& spell, Character* hero, const Item* hovered);
// The two lines while a usable item waits to be used on another, with the hovered item (null for none).
TooltipText BuildUseHint(const Item& usable, const Item* hovered);

// Where a tooltip box of a text's size goes for a pointer on the 1024 x 768 screen: x is the middle of the
// box and of the text, y the text's top. Below the pointer where it fits, else above it; never past the
// screen's left, right or top edge.
struct TooltipPlace
{
    float x = 0.0f;
    float y = 0.0f;
    float boxWidth = 0.0f;
    float boxHeight = 0.0f;
};
TooltipPlace PlaceTooltip(float cursorX, float cursorY, float textWidth, float textHeight);

// What a tooltip is drawn with: the label (centred), the box behind it (centred on its anchor) and the ten
// band pictures.
struct TooltipWidgets
{
    TextLabel* label = nullptr;
    UiImage* box = nullptr;
    std::array<UiImage*, TooltipBands::kCount> bands{};
};

// Lays the text into the label, places box and label beside the pointer and draws the box, the bands (null
// for none, as a button's tooltip has) and the text. An empty text draws nothing.
void DrawTooltip(GraphicsDevice* device, const TooltipWidgets& widgets, const std::string& text,
                 const std::vector<int>* bands, float cursorX, float cursorY);
