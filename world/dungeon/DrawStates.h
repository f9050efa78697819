#pragma once

// The device's state values as the passes of the dungeon and the level write them.

#include "platform/device/GraphicsDevice.h"

#include <cstdint>

namespace draw_states
{
inline uint32_t BlendValue(Blend blend)
{
    return static_cast<uint32_t>(blend);
}

inline uint32_t OpValue(TextureOp op)
{
    return static_cast<uint32_t>(op);
}

inline uint32_t CompareValue(CompareFunc func)
{
    return static_cast<uint32_t>(func);
}

inline void SetBlend(GraphicsDevice* device, Blend source, Blend destination)
{
    device->SetRenderState(RenderState::SrcBlend, BlendValue(source));
    device->SetRenderState(RenderState::DestBlend, BlendValue(destination));
}
} // namespace draw_states
