/*
 * Runs a clickable rectangle that is hit-tested in virtual screen coordinates and drawn as a
 * prebuilt quad moved by a translation. Every change of position goes through
 * SetPositionInVirtualScreen, which brings the translation, the hit rectangle and the captions
 * along. Hovering takes two steps: UpdateHover sets the wanted state from the cursor, and
 * RefreshQuad rewrites the quad's texture coordinates and then records the state as shown. Render
 * picks the caption by the shown state, so text and texture change together.
 */
#include "app/widgets/UiButton.h"

#include "app/SoundEmitterList.h"

UiButton::UiButton(GraphicsDevice* device, Material* material, float x, float y, float width, float height,
                   const TextureRect& normalRect, const TextureRect& hoverRect, int anchor, int id,
                   unsigned virtualWidth, unsigned virtualHeight)
    : UiButton(device, material, 0, 0, x, y, width, height, normalRect, hoverRect, anchor, id, virtualWidth,
               virtualHeight)
{
}

UiButton::UiButton(GraphicsDevice* device, Material* material, ResourceId hoverSample, ResourceId clickSample,
                   float atX, float atY, float width, float height, const TextureRect& normalRect,
                   const TextureRect& hoverRect, int anchor, int id, unsigned virtualWidth,
                   unsigned virtualHeight)
    : id(id), material(material), anchor(anchor), virtualWidth(virtualWidth), virtualHeight(virtualHeight),
      x(atX), y(atY), width(width), height(height), normalRect(normalRect), hoverRect(hoverRect),
      hoverSample(hoverSample), clickSample(clickSample)
{
    // The quad starts with the normal rectangle, which agrees with the initial shown state of 0,
    // so nothing is rewritten before the first hover.
    CreateWidgetQuad(device, vertexBuffer, width, height, anchor, normalRect);
    SetPositionInVirtualScreen(atX, atY, virtualWidth, virtualHeight);
}

UiButton::~UiButton() = default;

void UiButton::SetPositionInVirtualScreen(float atX, float atY, unsigned newVirtualWidth,
                                          unsigned newVirtualHeight)
{
    x = atX;
    y = atY;
    virtualWidth = newVirtualWidth;
    virtualHeight = newVirtualHeight;
    tx = VirtualTranslationX(x, virtualWidth);
    ty = VirtualTranslationY(y, virtualHeight);
    UpdateHitRect();
    // A move gives both captions the button's virtual size, whatever size they were created with.
    PlaceCaptions(virtualWidth, virtualHeight);
}

void UiButton::SetPosition(float atX, float atY)
{
    SetPositionInVirtualScreen(atX, atY, virtualWidth, virtualHeight);
}

void UiButton::UpdateHitRect()
{
    // At (100, 50) with a size of 40 x 20, a centred button covers 80 to 120 by 40 to 60, any
    // other 100 to 140 by 50 to 70.
    if (anchor == kAnchorCentre)
        hitRect = {x - width * 0.5f, y - height * 0.5f, x + width * 0.5f, y + height * 0.5f};
    else
        hitRect = {x, y, x + width, y + height};
}

void UiButton::PlaceCaptions(unsigned labelVirtualWidth, unsigned labelVirtualHeight)
{
    if (caption)
        caption->SetPosition(x + captionOffsetX, y + captionOffsetY, labelVirtualWidth, labelVirtualHeight);
    if (hoverCaption)
        hoverCaption->SetPosition(x + hoverCaptionOffsetX, y + hoverCaptionOffsetY, labelVirtualWidth,
                                  labelVirtualHeight);
}

bool UiButton::HitTest(MousePoint point) const
{
    const auto px = static_cast<float>(point.x);
    const auto py = static_cast<float>(point.y);
    // For a button from x = 100 to 140, the inclusive test takes both 100 and 140, while the
    // strict one starts at 101 and ends at 139. Buttons that share an edge both answer on it when
    // inclusive, and neither does when strict.
    if (inclusiveEdges)
        return hitRect.left <= px && px <= hitRect.right && hitRect.top <= py && py <= hitRect.bottom;
    return hitRect.left < px && px < hitRect.right && hitRect.top < py && py < hitRect.bottom;
}

int UiButton::HitId(MousePoint point) const
{
    return HitTest(point) ? id : -1;
}

void UiButton::UpdateHover(MousePoint point)
{
    if (HitTest(point))
    {
        // Tested before the state is overwritten, since the old value is what tells entering from
        // staying.
        if (hoverState != 1)
            PlayOnFreeChannel(hoverSample);
        hoverState = 1;
    }
    else
    {
        hoverState = 0;
    }
    RefreshQuad();
}

void UiButton::RefreshQuad()
{
    // Keeps a resting cursor from locking the buffer on every update. A shown state of 2 never
    // equals the hover state, which is 0 or 1, so it gets past this check.
    if (shownState == hoverState)
        return;
    const TextureRect& rect = hoverState == 1 ? hoverRect : normalRect;
    // The state is recorded only once the quad holds it: after a failed lock the next refresh tries again.
    if (EditWidgetQuad(vertexBuffer.Get(),
                       [&](WidgetVertex(&quad)[kQuadVertices]) { SetQuadTexture(quad, rect); }))
        shownState = hoverState;
}

void UiButton::PlayClickSound() const
{
    PlayOnFreeChannel(clickSample);
}

void UiButton::SetNormalRect(const TextureRect& rect)
{
    ChangeRect(normalRect, rect, 0);
}

void UiButton::SetHoverRect(const TextureRect& rect)
{
    ChangeRect(hoverRect, rect, 1);
}

void UiButton::ChangeRect(TextureRect& stored, const TextureRect& rect, int state)
{
    if (rect == stored)
        return;
    stored = rect;
    if (shownState == state)
    {
        // Without this mark RefreshQuad would find the states equal and leave the old rectangle in
        // the quad. If the write fails, the mark stays and a later refresh tries again.
        shownState = 2;
        RefreshQuad();
    }
}

void UiButton::SetCaption(GraphicsDevice* device, const std::string& text, const Material* fontTexture,
                          const BitmapFont* font, float offsetX, float offsetY, float scale, bool highlighted,
                          int alignment, unsigned labelVirtualWidth, unsigned labelVirtualHeight)
{
    caption.reset();
    captionOffsetX = offsetX;
    captionOffsetY = offsetY;
    caption = std::make_unique<TextLabel>(device, fontTexture, font, text, 0.0f, 0.0f, scale, highlighted,
                                          alignment, labelVirtualWidth, labelVirtualHeight);
    // The label was built at (0, 0) and gets its real place here. PlaceCaptions moves both labels,
    // so an existing hover caption takes this virtual size as well.
    PlaceCaptions(labelVirtualWidth, labelVirtualHeight);
}

void UiButton::SetHoverCaption(GraphicsDevice* device, const std::string& text, const Material* fontTexture,
                               const BitmapFont* font, float offsetX, float offsetY, float scale,
                               bool highlighted, int alignment, unsigned labelVirtualWidth,
                               unsigned labelVirtualHeight)
{
    hoverCaption.reset();
    hoverCaptionOffsetX = offsetX;
    hoverCaptionOffsetY = offsetY;
    hoverCaption = std::make_unique<TextLabel>(device, fontTexture, font, text, 0.0f, 0.0f, scale,
                                               highlighted, alignment, labelVirtualWidth, labelVirtualHeight);
    PlaceCaptions(labelVirtualWidth, labelVirtualHeight);
}

void UiButton::SetCaptionText(GraphicsDevice* device, const std::string& text)
{
    if (caption)
        caption->SetText(device, text);
}

void UiButton::SetHoverCaptionText(GraphicsDevice* device, const std::string& text)
{
    if (hoverCaption)
        hoverCaption->SetText(device, text);
}

void UiButton::Render(GraphicsDevice* device) const
{
    if (!vertexBuffer)
        return;
    if (material != nullptr)
        DrawWidgetQuad(device, vertexBuffer.Get(), material, MatrixTranslation(tx, ty, 1.0f));
    // The hover caption replaces the normal one and does not stand alone: without a caption it is
    // not drawn.
    if (!caption)
        return;
    if (shownState == 1 && hoverCaption)
        hoverCaption->Render(device);
    else
        caption->Render(device);
}

void UiButton::RenderUntextured(GraphicsDevice* device) const
{
    DrawWidgetQuad(device, vertexBuffer.Get(), nullptr, MatrixTranslation(tx, ty, 1.0f));
}

void UiButton::SetLitCaptions(GraphicsDevice* device, const std::string& text, const Material* fontTexture,
                              const BitmapFont* font, float offsetX, float offsetY, float scale,
                              int alignment)
{
    // The two labels differ only in the highlight flag, and Render swaps them on hover. They hold
    // separate copies of the text, so a new text has to be set on both.
    SetCaption(device, text, fontTexture, font, offsetX, offsetY, scale, true, alignment, kVirtualScreenWidth,
               kVirtualScreenHeight);
    SetHoverCaption(device, text, fontTexture, font, offsetX, offsetY, scale, false, alignment,
                    kVirtualScreenWidth, kVirtualScreenHeight);
}
