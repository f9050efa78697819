/*
 * Gives a screen its lists of buttons, texts, images and drop-downs and keeps track of the
 * resources loaded for them. The loading methods record the ids they get, and the destructor hands
 * these back to the manager after emptying the lists. Derived screens add widgets, then draw them
 * list by list or all at once with RenderWidgets(). Widgets go in at the front and are drawn from
 * the head, so within one list the newest is drawn first and older ones cover it.
 */
#include "frontend/WidgetScreen.h"

#include "app/BitmapFont.h"
#include "app/FileUtils.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "frontend/DropDownList.h"

namespace
{
// Takes out one link and stops, so the node is not read again once it is unlinked. A widget linked
// twice stays in once, and asking for one that is not linked changes nothing.
template <class Widget> void UnlinkFirst(PointerList<Widget>& list, const Widget* widget)
{
    for (auto* node = list.Head(); node; node = node->next)
        if (node->element == widget)
        {
            list.Unlink(node);
            return;
        }
}

template <class Widget> void RenderEach(const PointerList<Widget>& list, GraphicsDevice* device)
{
    for (auto* node = list.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
}
} // namespace

WidgetScreen::WidgetScreen(RefManager* resources, Settings* settings)
    : settings(settings), resources(resources)
{
}

WidgetScreen::~WidgetScreen()
{
    // Widgets are built with materials and fonts from the manager, so the lists are emptied before
    // those are released.
    dropDowns.Clear();
    images.Clear();
    texts.Clear();
    buttons.Clear();
    if (!resources)
        return;
    for (const ResourceId sample : heldSamples)
        resources->ReleaseSample(sample);
    resources->ReleaseFont(font);
    resources->ReleaseTexture(fontTexture);
    for (const ResourceId texture : heldTextures)
        resources->ReleaseTexture(texture);
}

UiButton* WidgetScreen::AddButton(UiButton* button)
{
    return buttons.AddToFront(button);
}

TextLabel* WidgetScreen::AddText(TextLabel* text)
{
    return texts.AddToFront(text);
}

UiImage* WidgetScreen::AddSprite(UiImage* image)
{
    return images.AddToFront(image);
}

DropDownList* WidgetScreen::AddDropDown(DropDownList* list)
{
    return dropDowns.AddToFront(list);
}

void WidgetScreen::RemoveButton(const UiButton* button)
{
    UnlinkFirst(buttons, button);
}

void WidgetScreen::RemoveText(const TextLabel* text)
{
    UnlinkFirst(texts, text);
}

void WidgetScreen::RenderButtons(GraphicsDevice* device) const
{
    RenderEach(buttons, device);
}

void WidgetScreen::RenderSprites(GraphicsDevice* device) const
{
    RenderEach(images, device);
}

void WidgetScreen::RenderTexts(GraphicsDevice* device) const
{
    RenderEach(texts, device);
}

void WidgetScreen::RenderDropDowns(GraphicsDevice* device)
{
    for (auto* node = dropDowns.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
}

// Later groups cover earlier ones: drop-downs come last so that an open list lies over the buttons
// and texts.
void WidgetScreen::RenderWidgets(GraphicsDevice* device)
{
    RenderSprites(device);
    RenderButtons(device);
    RenderTexts(device);
    RenderDropDowns(device);
}

void WidgetScreen::CloseDropDowns()
{
    for (auto* node = dropDowns.Head(); node; node = node->next)
        if (node->element)
            node->element->open = false;
}

bool WidgetScreen::AnyDropDownOpen() const
{
    for (auto* node = dropDowns.Head(); node; node = node->next)
        if (node->element && node->element->open)
            return true;
    return false;
}

ResourceId WidgetScreen::LoadTexture(GraphicsDevice* device, const std::string& colourName,
                                     const std::string& alphaName, bool compress)
{
    // Each load adds its own entry, even for a name loaded before, so the destructor makes one
    // release for every load.
    return heldTextures.emplace_back(resources->AddTexture(device, colourName, alphaName, false, compress));
}

ResourceId WidgetScreen::LoadColorKeyedTexture(GraphicsDevice* device, const std::string& name)
{
    return heldTextures.emplace_back(
        resources->AddColorKeyedTexture(device, name, true, kDefaultColorKey, false, true));
}

// Returns null and loads nothing when the colour file is missing. The place functions receive the
// texture's size: a placeX that returns 1000 - width puts a picture 200 wide at 800, with its
// right edge at 1000.
UiImage* WidgetScreen::AddOptionalPicture(GraphicsDevice* device, const std::string& name,
                                          const std::string& alphaName, float (*placeX)(float width),
                                          float (*placeY)(float height))
{
    const std::string path = ResolveDataPath(GetExeDirectory(), name);
    if (path.empty() || !FileExists(path))
        return nullptr;
    Material* picture = FromId<Material>(LoadTexture(device, name, alphaName, false));
    const float width = picture ? static_cast<float>(picture->GetTextureWidth()) : 0.0f;
    const float height = picture ? static_cast<float>(picture->GetTextureHeight()) : 0.0f;
    return AddSprite(new UiImage(device, picture, placeX(width), placeY(height), width, height, 0.0f, 0.0f,
                                 1.0f, 1.0f, kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight));
}

ResourceId WidgetScreen::LoadSample(const std::string& name)
{
    return heldSamples.emplace_back(resources->AddSample(name, false));
}

void WidgetScreen::LoadScreenFont(GraphicsDevice* device, bool interfaceMetrics)
{
    // A repeated call does not load again what already has an id, which matches the single release
    // in the destructor. It still applies the metrics asked for.
    if (fontTexture == 0)
        fontTexture = resources->AddTexture(device, "FONT/font.png", "FONT/fonta.png", false, true);
    if (font == 0)
        font = resources->AddFont("FONT/font.ini");
    BitmapFont* metrics = FromId<BitmapFont>(font);
    if (!metrics)
        return;
    if (interfaceMetrics)
        SetInterfaceMetrics(*metrics);
    else
        metrics->lineHeight = kInterfaceLineHeight;
}

Material* WidgetScreen::FontTexture() const
{
    return FromId<Material>(fontTexture);
}

const BitmapFont* WidgetScreen::Font() const
{
    return FromId<BitmapFont>(font);
}
