#pragma once

#include "app/MouseState.h"
#include "app/PointerList.h"
#include "app/widgets/UiButton.h"
#include "app/widgets/UiImage.h"
#include "app/widgets/WidgetQuad.h"

#include <memory>
#include <string>
#include <vector>

struct BitmapFont;
class GraphicsDevice;
class Material;

// Where a drop-down list opens and how its parts are cut from its picture, on the 1024 x 768 virtual screen.
struct DropDownLayout
{
    // Top-left corner of the box.
    float x = 0.0f;
    float y = 0.0f;
    // Of the box, the body, the bottom cap and the items alike.
    float width = 0.0f;
    float boxHeight = 0.0f;
    float bottomHeight = 0.0f;
    // From one item to the next; an item's button is one unit shorter, leaving a gap.
    float itemHeight = 0.0f;
    float captionScale = 1.0f;
    // An item's text from its button's corner.
    float captionOffsetX = 0.0f;
    float captionOffsetY = 0.0f;
    TextureRect boxRect;
    TextureRect bodyRect;
    TextureRect bottomRect;
};

// A list of texts with a value each that opens below a box and answers the value of the item clicked. It
// draws only while open; the closed box is the owning screen's, which shows the current choice itself and
// opens and closes the list through `open`. Items are laid out lazily: adding one marks the list, and the
// first draw after that builds the item buttons at its end, so an open list shows the new items from the
// next draw on. The list holds no references of its picture or font; its owner does.
class DropDownList
{
  public:
    DropDownList(GraphicsDevice* device, Material* texture, const Material* fontTexture,
                 const BitmapFont* font, const DropDownLayout& layout);
    ~DropDownList();
    DropDownList(const DropDownList&) = delete;
    DropDownList& operator=(const DropDownList&) = delete;

    void AddItem(const std::string& text, int value);
    // Nothing while closed: else the box, the body, the bottom cap and the items, then a pending rebuild.
    void Render(GraphicsDevice* device);
    void UpdateHover(MousePoint cursor);
    // The open list's box, items and bottom cap hold the point, edges included.
    bool HitTest(MousePoint cursor) const;
    // The value of the item under the cursor, or -1 (also while closed or without a press). The list stays
    // open either way: closing after a choice is the owner's decision.
    int HandleClick(MousePoint cursor, bool pressed);

    int ItemCount() const { return static_cast<int>(texts.size()); }
    const DropDownLayout& GetLayout() const { return layout; }
    const UiImage& GetBoxImage() const { return *boxImage; }
    const UiImage& GetBodyImage() const { return *bodyImage; }
    const UiImage& GetBottomImage() const { return *bottomImage; }
    const PointerList<UiButton>& GetItemButtons() const { return itemButtons; }
    bool NeedsRebuild() const { return rebuild; }

    bool open = false;

  private:
    void Rebuild(GraphicsDevice* device);

    DropDownLayout layout;
    Material* texture;
    const Material* fontTexture;
    const BitmapFont* font;
    PointerList<UiButton> itemButtons;
    std::unique_ptr<UiImage> boxImage;
    std::unique_ptr<UiImage> bodyImage;
    std::unique_ptr<UiImage> bottomImage;
    bool rebuild = false;
    std::vector<std::string> texts;
    std::vector<int> values;
};
