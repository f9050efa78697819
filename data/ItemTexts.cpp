#include "data/Item.h"

#include "data/ItemWords.h"

#include <cmath>
#include <cstdlib>

namespace
{
inline constexpr float kLabelWidth = 512.0f;
inline constexpr float kLabelHeight = 48.0f;
inline constexpr float kLabelScale = 0.8f;
inline constexpr int kAlignCentred = 2;
// The backdrop reaches this far past the text on every side together.
inline constexpr float kBackdropMargin = 12.0f;

std::string EffectLine(const ItemEffect& effect)
{
    const int32_t t = effect.type;
    if (t < 0 || t >= EffectTypes::kCount)
        return {};
    // Action effects carry no amount worth showing; their name says what they do.
    if (t > EffectTypes::kLastPercent)
        return std::string(kEffectBonusNames[t]);
    const int32_t v = SaturatedInt(effect.value);
    const std::string a = std::to_string(std::abs(static_cast<int64_t>(v)));
    const bool bonus = MagicSign(static_cast<float>(v)) == MagicSign(kEffectTypes[t].positiveBound);
    const std::string_view label = bonus ? kEffectBonusNames[t] : kEffectPenaltyNames[t];
    if (t >= EffectTypes::kPercentStrength)
        return a + std::string(label);
    if (bonus)
        return (effect.value >= 0.0f ? "+" : "") + a + " " + std::string(label);
    return (effect.value < 0.0f ? "-" : "") + a + " " + std::string(label);
}
} // namespace

void Item::BuildNameLabel(GraphicsDevice* device, const LabelFont& font)
{
    DropNameLabel();
    ItemWidgetFactory* widgets = services.itemWidgets;
    if (!widgets)
        return;
    std::string text = identified ? fullName : shortName;
    if (sockets > 0)
        text += "\n\b-socketed-\b";
    nameLabel = widgets->CreateTextLabel(device, font, text, kLabelWidth, kLabelHeight, kLabelScale, 0,
                                         kAlignCentred, kVirtualScreenWidth, kVirtualScreenHeight);
    if (!nameLabel)
        return;
    if (!effects[Activations::kPassive].empty() || !damageKinds.empty())
        nameLabel->SetHighlighted(device, true);
    const TextExtent extent = nameLabel->GetExtent();
    nameBackdrop = widgets->CreateUiImage(
        device, 0, extent.left - kBackdropMargin / 2.0f, extent.top - kBackdropMargin / 2.0f,
        extent.right - extent.left + kBackdropMargin, extent.bottom - extent.top + kBackdropMargin, 0.0f,
        0.0f, 1.0f, 1.0f, false, kVirtualScreenWidth, kVirtualScreenHeight);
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
