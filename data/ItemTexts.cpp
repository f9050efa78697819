#include "data/Item.h"

#include "data/EffectTables.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Where the label is first laid out; the interface moves it over the item each frame.
inline constexpr float kLabelX = 512.0f;
inline constexpr float kLabelY = 48.0f;
inline constexpr float kLabelScale = 0.8f;
// The backdrop reaches this far past the text on every side together.
inline constexpr float kBackdropMargin = 12.0f;

std::string EffectLine(const ItemEffect& effect)
{
    const int32_t t = effect.type;
    if (!IsEffectTypeInRange(t))
        return {};
    // Action effects carry no amount worth showing; their name says what they do.
    if (t > EffectTypes::kLastPercent)
        return std::string(ItemEffectName(t, true));
    const int32_t v = SaturatedInt(effect.value);
    const std::string a = std::to_string(std::abs(static_cast<int64_t>(v)));
    const bool bonus = IsEffectGain(t, static_cast<float>(v));
    const std::string_view label = ItemEffectName(t, bonus);
    if (IsPercentEffect(t))
        return a + std::string(label);
    if (bonus)
        return (effect.value >= 0.0f ? "+" : "") + a + " " + std::string(label);
    return (effect.value < 0.0f ? "-" : "") + a + " " + std::string(label);
}
} // namespace

void Item::BuildNameLabel(const Material* fontTexture, const BitmapFont* font)
{
    DropNameLabel();
    GraphicsDevice* const device = services.device;
    std::string text = identified ? fullName : shortName;
    if (sockets > 0)
        text += "\n\b-socketed-\b";
    nameLabel =
        std::make_unique<TextLabel>(device, fontTexture, font, text, kLabelX, kLabelY, kLabelScale, false,
                                    TextLabel::kAlignCentre, kVirtualScreenWidth, kVirtualScreenHeight);
    if (!effects[Activations::kPassive].empty() || !damageKinds.empty())
        nameLabel->SetHighlighted(device, true);
    // The text's box on the virtual screen: the label's position is the top of its first line.
    const float left = nameLabel->GetX() + nameLabel->GetBoundsMin().x;
    const float top = nameLabel->GetY();
    nameBackdrop = std::make_unique<UiImage>(
        device, nullptr, left - kBackdropMargin / 2.0f, top - kBackdropMargin / 2.0f,
        nameLabel->GetTextWidth() + kBackdropMargin, nameLabel->GetTextHeight() + kBackdropMargin, 0.0f, 0.0f,
        1.0f, 1.0f, kAnchorTopLeft, kVirtualScreenWidth, kVirtualScreenHeight);
    labelIdentified = identified;
}

std::string Item::DescriptionText(int32_t list) const
{
    std::string text;
    if (list < 0 || list >= Activations::kCount)
        return text;
    bool first = true;
    for (const std::unique_ptr<ItemEffect>& effect : effects[list])
    {
        if (!first)
            text += "\n";
        first = false;
        text += EffectLine(*effect);
    }
    return text;
}
