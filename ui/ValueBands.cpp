/*
 * Prepares ten strips of one picture up front and draws the one a caller names, resized and moved
 * to the value's box just before rendering. BandOf and Breakdown compare the same pair of numbers,
 * so colour and text agree.
 */
#include "ui/ValueBands.h"

#include "app/widgets/WidgetQuad.h"
#include "platform/core/VirtualScreen.h"

ValueBands::ValueBands(GraphicsDevice* device, Material* bandArt)
{
    for (size_t i = 0; i < bands.size(); ++i)
    {
        // Band 2 starts at 0.2 and samples 0.24 to 0.26 of the picture's height.
        const float v = 0.1f * static_cast<float>(i);
        bands[i] = std::make_unique<UiImage>(device, bandArt, 0, 0, 32, 32, 0.0f, v + 0.04f, 1.0f, v + 0.06f,
                                             kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
    }
}

int ValueBands::BandOf(int64_t effective, int64_t base)
{
    if (effective > base)
        return kRaised;
    if (effective < base)
        return kLowered;
    return kNone;
}

std::string ValueBands::Breakdown(const std::string& base, int64_t effective, int64_t baseValue)
{
    // Base 50 raised to 65 reads 50 + 15, the 15 between \b marks.
    if (effective > baseValue)
        return base + " + \b" + std::to_string(effective - baseValue) + "\b";
    if (effective < baseValue)
        return base + " - \b" + std::to_string(baseValue - effective) + "\b";
    return base;
}

void ValueBands::Draw(GraphicsDevice* device, int band, float x, float y, float width, float height)
{
    if (band < 0 || band >= static_cast<int>(bands.size()))
        return;
    UiImage& image = *bands[static_cast<size_t>(band)];
    image.SetSize(width, height);
    image.SetPosition(x, y);
    image.Render(device);
}
