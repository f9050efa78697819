/*
 * Turns parallel vectors of texts and values into a column of clickable buttons framed by three
 * pieces cut from one picture. AddItem only stores the pair and raises a flag; the next Render of
 * an open list draws what was there before, then has Rebuild stretch the body, move the cap and
 * remake the buttons. Hovering and clicking walk those buttons, so a fresh item can't be chosen
 * before that draw, although HitTest already counts its row from the texts.
 */
#include "frontend/DropDownList.h"

namespace
{
std::unique_ptr<UiImage> CornerImage(GraphicsDevice* device, Material* texture, float x, float y, float width,
                                     float height, const TextureRect& rect)
{
    return std::make_unique<UiImage>(device, texture, x, y, width, height, rect.u0, rect.v0, rect.u1, rect.v1,
                                     kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
}
} // namespace

DropDownList::DropDownList(GraphicsDevice* device, Material* texture, const Material* fontTexture,
                           const BitmapFont* font, const DropDownLayout& layout)
    : layout(layout), texture(texture), fontTexture(fontTexture), font(font)
{
    const float bodyTop = layout.y + layout.boxHeight;
    boxImage =
        CornerImage(device, texture, layout.x, layout.y, layout.width, layout.boxHeight, layout.boxRect);
    // One unit high as a start, with the cap directly below it, because there are no items yet;
    // Rebuild sets the real height and moves the cap.
    bodyImage = CornerImage(device, texture, layout.x, bodyTop, layout.width, 1.0f, layout.bodyRect);
    bottomImage = CornerImage(device, texture, layout.x, bodyTop + 1.0f, layout.width, layout.bottomHeight,
                              layout.bottomRect);
}

DropDownList::~DropDownList()
{
    itemButtons.Clear();
}

void DropDownList::AddItem(const std::string& text, int value)
{
    texts.push_back(text);
    values.push_back(value);
    rebuild = true;
}

void DropDownList::Render(GraphicsDevice* device)
{
    if (!open)
        return;
    // The box has to be drawn first: the body and the cap draw with the texture it leaves bound,
    // which works because all three share one picture.
    boxImage->Render(device);
    bodyImage->RenderWithBoundTexture(device);
    bottomImage->RenderWithBoundTexture(device);
    for (auto* node = itemButtons.Head(); node; node = node->next)
        if (node->element)
            node->element->Render(device);
    if (rebuild)
        Rebuild(device);
}

void DropDownList::Rebuild(GraphicsDevice* device)
{
    const float count = static_cast<float>(texts.size());
    const float bodyTop = layout.y + layout.boxHeight;
    // With three items of height 20 the body becomes 60 high and the cap moves to 60 below
    // bodyTop.
    bodyImage->SetSize(layout.width, count * layout.itemHeight);
    bottomImage->SetPosition(layout.x, bodyTop + count * layout.itemHeight);
    rebuild = false;
    itemButtons.Clear();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // The item's value becomes the button's id, which is what HandleClick returns.
        auto* button = itemButtons.AddToFront(
            new UiButton(device, nullptr, layout.x, bodyTop + static_cast<float>(i) * layout.itemHeight,
                         layout.width, layout.itemHeight - 1.0f, TextureRect{}, TextureRect{}, kAnchorTopLeft,
                         values[i], kVirtualScreenWidth, kVirtualScreenHeight));
        button->SetCaption(device, texts[i], fontTexture, font, layout.captionOffsetX, layout.captionOffsetY,
                           layout.captionScale, false, TextLabel::kAlignLeft, kVirtualScreenWidth,
                           kVirtualScreenHeight);
        button->SetHoverCaption(device, texts[i], fontTexture, font, layout.captionOffsetX,
                                layout.captionOffsetY, layout.captionScale, true, TextLabel::kAlignLeft,
                                kVirtualScreenWidth, kVirtualScreenHeight);
    }
}

void DropDownList::UpdateHover(MousePoint cursor)
{
    if (!open)
        return;
    for (auto* node = itemButtons.Head(); node; node = node->next)
        if (node->element)
            node->element->UpdateHover(cursor);
}

bool DropDownList::HitTest(MousePoint cursor) const
{
    if (!open)
        return false;
    const auto px = static_cast<float>(cursor.x);
    const auto py = static_cast<float>(cursor.y);
    // A box of 24, three rows of 20 and a cap of 8 put the lower edge 92 below layout.y.
    const float bottom = layout.y + layout.boxHeight + layout.bottomHeight +
                         static_cast<float>(texts.size()) * layout.itemHeight;
    return layout.x <= px && px <= layout.x + layout.width && layout.y <= py && py <= bottom;
}

int DropDownList::HandleClick(MousePoint cursor, bool pressed)
{
    if (!open || !pressed)
        return -1;
    for (auto* node = itemButtons.Head(); node; node = node->next)
    {
        UiButton* button = node->element;
        if (button && button->HitTest(cursor))
        {
            button->PlayClickSound();
            return button->id;
        }
    }
    // An item whose own value is -1 could not be told from a miss, so owners need other values.
    return -1;
}
