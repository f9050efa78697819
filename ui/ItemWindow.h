#pragma once

#include "ui/GameWindow.h"

#include <memory>

class Character;
class Item;
class Material;
struct Quest;

// Whether the quest asks for an item and this is one: the same socket count, unique flag, number of passive
// effects and name as the item the quest describes. False for a null item or a quest that wants none.
bool ItemMatchesDescriptor(const Quest& quest, const Item* item);

// What the windows that show items on a grid share: the three parts of their frame, the Close button, and
// the marks drawn over an item: the rarity backdrop, one quest mark per quest that wants it, the grade star
// with the elite mark over it, and the sockets with their gems. Two images serve every mark and socket of a
// frame, drawn at each place with the mark's texture bound just before.
//
// A window built on it moves no item: it draws the items of a character's inventory and answers which slot
// lies under the cursor, as a slot code; the interface owner does the rest.
class ItemWindow : public GameWindow
{
  public:
    ItemWindow(GraphicsDevice* device, RefManager* resources, Settings* settings, AppStateQueue* stateQueue);
    ~ItemWindow() override;

    // The rarity backdrop of an item that shows magic (a passive effect or a damage kind of its own): the
    // artifact's over the unique's over the magic one; null for a plain item.
    const Material* BackdropOf(const Item& item) const;

    ResourceId socketArt = 0;
    ResourceId magicBackdrop = 0;
    ResourceId uniqueBackdrop = 0;
    ResourceId artifactBackdrop = 0;
    ResourceId questMark = 0;
    ResourceId gradeMark = 0;
    ResourceId eliteMark = 0;
    ResourceId buttonArt = 0;
    // 48 x 48 about its centre, drawn once per socket and once per gem.
    std::unique_ptr<UiImage> socketImage;
    // 32 x 32 from its top-left corner, drawn with a mark's texture bound.
    std::unique_ptr<UiImage> markImage;

  protected:
    // The art every item window loads, after the frame's click sound and before the window's own.
    void LoadButtonAndSocketArt(GraphicsDevice* device);
    void LoadMarkArt(GraphicsDevice* device);
    // The top, centre and bottom of the frame, keyed on opaque magenta, as sprites from its left edge.
    void AddFrame(GraphicsDevice* device, float left, const char* top, const char* centre,
                  const char* bottom);
    void AddCloseButton(GraphicsDevice* device, float x, float y, int id);
    void MakeMarkImages(GraphicsDevice* device);

    // Draws `material` over the image's quad at a top-left corner; nothing when the material has no picture,
    // so the texture bound last never shows in its place.
    void DrawWith(GraphicsDevice* device, const Material* material, const UiImage& quad, float x,
                  float y) const;
    // The quest marks of the quest owner's quests at (left, top), then the grade star and the elite mark in
    // the 32 x 32 corner left of `right`.
    void DrawMarks(GraphicsDevice* device, const Item& item, const Character* questOwner, float left,
                   float top, float right) const;
    // The item's sockets in a column 48 apart centred on (x, y), each with its gem when it holds one.
    void DrawSockets(GraphicsDevice* device, const Item& item, float x, float y) const;
    // The item windows leave stage 0 filtering as the rest of the interface expects it.
    void RestoreFiltering(GraphicsDevice* device) const;
};

// The item's icon, when it has a picture to draw.
const UiImage* IconOf(const Item& item);
