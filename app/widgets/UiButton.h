#pragma once

#include "app/CacheList.h"
#include "app/MouseState.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/WidgetQuad.h"

#include <memory>
#include <string>

struct BitmapFont;
class GraphicsDevice;
class Material;

// The clickable widget: a textured rectangle with a normal and a hover texture rectangle, an id its hit
// test answers, optional hover and click sounds, an optional caption and hover caption and a tooltip. It
// only reports; its owner feeds it the cursor and decides what the id does. Without art it is invisible
// but still answers hits, which is how windows make slots and hot areas. Anchor 1 centres the button on its
// position; any other anchor puts its top-left corner there, for the hit rectangle as for the quad.
//
// The material and the samples are the owner's cache handles, never released here. Sounds play once on a
// free channel.
class UiButton
{
  public:
    UiButton(GraphicsDevice* device, Material* material, float x, float y, float width, float height,
             const TextureRect& normalRect, const TextureRect& hoverRect, int anchor, int id,
             unsigned virtualWidth, unsigned virtualHeight);
    UiButton(GraphicsDevice* device, Material* material, ResourceId hoverSample, ResourceId clickSample,
             float x, float y, float width, float height, const TextureRect& normalRect,
             const TextureRect& hoverRect, int anchor, int id, unsigned virtualWidth, unsigned virtualHeight);
    ~UiButton();
    UiButton(const UiButton&) = delete;
    UiButton& operator=(const UiButton&) = delete;

    void SetPositionInVirtualScreen(float x, float y, unsigned virtualWidth, unsigned virtualHeight);
    void SetPosition(float x, float y);
    bool HitTest(MousePoint point) const;
    // `id` when the point is on the button, else -1.
    int HitId(MousePoint point) const;
    // Follows the cursor: the hover sound plays once on entering, not while the cursor stays.
    void UpdateHover(MousePoint point);
    void PlayClickSound() const;
    // A rectangle changed while its state is not shown appears when the button next shows that state.
    void SetNormalRect(const TextureRect& rect);
    void SetHoverRect(const TextureRect& rect);
    // Replace the label: text at the offset from the button's position.
    void SetCaption(GraphicsDevice* device, const std::string& text, const Material* fontTexture,
                    const BitmapFont* font, float offsetX, float offsetY, float scale, bool highlighted,
                    int alignment, unsigned virtualWidth, unsigned virtualHeight);
    void SetHoverCaption(GraphicsDevice* device, const std::string& text, const Material* fontTexture,
                         const BitmapFont* font, float offsetX, float offsetY, float scale, bool highlighted,
                         int alignment, unsigned virtualWidth, unsigned virtualHeight);
    // The menus' and dialogs' pair: the caption drawn lit while the cursor is away and the same text plain
    // while it hovers, both at the offset, on the 1024 x 768 virtual screen.
    void SetLitCaptions(GraphicsDevice* device, const std::string& text, const Material* fontTexture,
                        const BitmapFont* font, float offsetX, float offsetY, float scale, int alignment);
    // A new text for a label that exists; nothing without one.
    void SetCaptionText(GraphicsDevice* device, const std::string& text);
    void SetHoverCaptionText(GraphicsDevice* device, const std::string& text);
    void SetTooltip(const std::string& text) { tooltip = text; }
    const std::string& GetTooltip() const { return tooltip; }

    // The quad (when there is art), then the hover caption while the hover state shows, else the caption.
    void Render(GraphicsDevice* device) const;
    // The quad alone, binding no texture.
    void RenderUntextured(GraphicsDevice* device) const;

    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    int GetHoverState() const { return hoverState; }
    // 0 normal, 1 hover, 2 a rectangle changed and not yet written.
    int GetShownState() const { return shownState; }
    const TextLabel* GetCaption() const { return caption.get(); }
    const TextLabel* GetHoverCaption() const { return hoverCaption.get(); }
    ResourceId GetClickSample() const { return clickSample; }
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer.Get(); }

    // The command the hit test reports; owners change it when they reuse a button.
    int id;
    // Points on the rectangle's edges count as inside (item and spell slots).
    bool inclusiveEdges = false;
    // Not owned; null draws no quad.
    Material* material;

  private:
    struct HitRect
    {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };

    void UpdateHitRect();
    void PlaceCaptions(unsigned labelVirtualWidth, unsigned labelVirtualHeight);
    // Writes the rectangle of the hover state into the quad when the quad shows another.
    void RefreshQuad();
    // A new rectangle for a state is written at once only while the quad shows that state.
    void ChangeRect(TextureRect& stored, const TextureRect& rect, int state);

    int anchor;
    unsigned virtualWidth;
    unsigned virtualHeight;
    float tx = 0.0f;
    float ty = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float captionOffsetX = 0.0f;
    float captionOffsetY = 0.0f;
    float hoverCaptionOffsetX = 0.0f;
    float hoverCaptionOffsetY = 0.0f;
    float width;
    float height;
    DeviceHandle<VertexBuffer> vertexBuffer;
    TextureRect normalRect;
    TextureRect hoverRect;
    HitRect hitRect;
    int hoverState = 0;
    int shownState = 0;
    std::unique_ptr<TextLabel> caption;
    std::unique_ptr<TextLabel> hoverCaption;
    std::string tooltip;
    ResourceId hoverSample;
    ResourceId clickSample;
};
