#pragma once

#include "app/CacheList.h"
#include "app/PointerList.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiButton.h"
#include "app/widgets/UiImage.h"

#include <string>
#include <vector>

struct BitmapFont;
class DropDownList;
class GraphicsDevice;
class Material;
class RefManager;
class Settings;

// What every picture of the front end is made of: its four widget lists (buttons, images, text labels and
// drop-down lists, each owning what it holds) and the cache references it took for its art, fonts and
// samples. The menu screens and the loading screen build on it.
//
// New widgets go to the head of their list, so every walk meets the widget added last first. The lists are
// emptied when the screen goes (drop-down lists, then images, texts and buttons); every reference taken
// through the Load calls is given back after them. A widget taken out with RemoveButton or RemoveText is its
// remover's again, and this frame never deletes it.
class WidgetScreen
{
  public:
    WidgetScreen(RefManager* resources, Settings* settings);
    virtual ~WidgetScreen();
    WidgetScreen(const WidgetScreen&) = delete;
    WidgetScreen& operator=(const WidgetScreen&) = delete;

    UiButton* AddButton(UiButton* button);
    TextLabel* AddText(TextLabel* text);
    UiImage* AddSprite(UiImage* image);
    DropDownList* AddDropDown(DropDownList* list);
    // The first node holding the widget goes; nothing happens when it is not listed.
    void RemoveButton(const UiButton* button);
    void RemoveText(const TextLabel* text);

    void RenderButtons(GraphicsDevice* device) const;
    void RenderSprites(GraphicsDevice* device) const;
    void RenderTexts(GraphicsDevice* device) const;
    // A list laid out anew since its last draw builds its items here, after drawing.
    void RenderDropDowns(GraphicsDevice* device);
    // Images, buttons, texts, then drop-down lists, so an open list lies over everything.
    void RenderWidgets(GraphicsDevice* device);
    void CloseDropDowns();
    bool AnyDropDownOpen() const;

    Settings* settings;
    RefManager* resources;
    PointerList<UiButton> buttons;
    PointerList<UiImage> images;
    PointerList<TextLabel> texts;
    PointerList<DropDownList> dropDowns;

  protected:
    // A colour image with its alpha image; compressed unless told otherwise (splash pictures are not).
    ResourceId LoadTexture(GraphicsDevice* device, const std::string& colourName,
                           const std::string& alphaName, bool compress = true);
    // A picture whose opaque magenta is transparent.
    ResourceId LoadColorKeyedTexture(GraphicsDevice* device, const std::string& name);
    // A picture the program may ship beside itself (a splash), uncompressed, as an image of its own pixel
    // size with its top-left corner placed by `place` from that size; null, and nothing loaded, without the
    // file.
    UiImage* AddOptionalPicture(GraphicsDevice* device, const std::string& name, const std::string& alphaName,
                                float (*placeX)(float width), float (*placeY)(float height));
    // 0 when the sample cannot be had; playing 0 sounds nothing.
    ResourceId LoadSample(const std::string& name);
    // "FONT/font.png" with "FONT/fonta.png" and the shared "FONT/font.ini" at the menus' line height.
    // With interfaceMetrics the spacing and extra glyph width the whole program draws with are set too.
    void LoadScreenFont(GraphicsDevice* device, bool interfaceMetrics);
    Material* FontTexture() const;
    const BitmapFont* Font() const;

    ResourceId fontTexture = 0;
    ResourceId font = 0;

  private:
    std::vector<ResourceId> heldTextures;
    std::vector<ResourceId> heldSamples;
};
