#pragma once

#include "app/CacheList.h"
#include "platform/core/VirtualScreen.h"

#include <memory>
#include <string>

class GraphicsDevice;

// The interface widgets an item makes for its icon and its floating name: a textured screen rectangle and a
// word-wrapped text. The interface layer implements them; the data layer sees only these calls, and its
// tests record them. All positions are on the virtual screen.

class UiImageWidget
{
  public:
    virtual ~UiImageWidget() = default;
};

struct TextExtent
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

class TextLabelWidget
{
  public:
    virtual ~TextLabelWidget() = default;
    virtual void SetHighlighted(GraphicsDevice* device, bool highlighted) = 0;
    // Where the laid-out text lies.
    virtual TextExtent GetExtent() const = 0;
};

// The interface's font as it hands it to items for their labels.
struct LabelFont
{
    ResourceId font = 0;
};

class ItemWidgetFactory
{
  public:
    virtual ~ItemWidgetFactory() = default;
    // `material` 0 draws untextured.
    virtual std::unique_ptr<UiImageWidget> CreateUiImage(GraphicsDevice* device, ResourceId material, float x,
                                                         float y, float width, float height, float left,
                                                         float top, float right, float bottom, bool flag,
                                                         int screenWidth, int screenHeight) = 0;
    virtual std::unique_ptr<TextLabelWidget> CreateTextLabel(GraphicsDevice* device, const LabelFont& font,
                                                             const std::string& text, float width,
                                                             float height, float scale, int extra,
                                                             int alignment, int screenWidth,
                                                             int screenHeight) = 0;
};
