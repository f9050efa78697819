#pragma once

// What every mesh kind draws the same way from a material's texture stages: a stage's
// scroll as the device's texture transform, and the second layer over the main texture.

#include <cstdint>

#include "app/Material.h"
#include "platform/core/Math.h"
#include "platform/device/GraphicsDevice.h"

// The translation a scrolling stage has reached.
Matrix StageScrollMatrix(const StageAnimation& animation);

// Turns on the texture transform of stage and sets transform to the scroll.
void ScrollStage(GraphicsDevice* device, std::uint32_t stage, TransformType transform,
                 const StageAnimation& animation);

// The material draws a second layer of this kind over its main texture.
bool DrawsSecondLayer(const Material* material, std::int32_t kind);

// One piece's second layer: the second texture in stage 0, scrolled as the material's second
// stage scrolls, around draw().
template <class Draw> void DrawSecondLayer(GraphicsDevice* device, const Material& material, Draw draw)
{
    device->SetTexture(0, material.GetSecondTexture());
    const bool scrolling = material.HasStageAnimation(1);
    if (scrolling)
        ScrollStage(device, 0, TransformType::Texture0, material.stages[1]);
    draw();
    if (scrolling)
        device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, TextureTransform::kDisable);
}
