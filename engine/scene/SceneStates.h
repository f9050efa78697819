/*
 * Thin inline overloads that let drawing code pass typed blend, compare, texture and filter values
 * where the device takes plain 32-bit numbers. The value's type picks the overload, which casts it
 * and forwards it to the device at once. Nothing is cached or remembered, so code that changes a
 * state for one draw must put it back itself.
 */
#pragma once

// Device state shorthands for the scene's drawing files. Local to engine/scene.

#include "app/Settings.h"
#include "platform/device/GraphicsDevice.h"

#include <cstdint>

namespace scenestate
{
inline void Set(GraphicsDevice* device, RenderState state, std::uint32_t value)
{
    device->SetRenderState(state, value);
}

inline void Set(GraphicsDevice* device, RenderState state, Blend value)
{
    device->SetRenderState(state, static_cast<std::uint32_t>(value));
}

inline void Set(GraphicsDevice* device, RenderState state, CompareFunc value)
{
    device->SetRenderState(state, static_cast<std::uint32_t>(value));
}

inline void Stage(GraphicsDevice* device, std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    device->SetTextureStageState(stage, state, value);
}

inline void Stage(GraphicsDevice* device, std::uint32_t stage, TextureStageState state, TextureOp op)
{
    device->SetTextureStageState(stage, state, static_cast<std::uint32_t>(op));
}

inline void Stage(GraphicsDevice* device, std::uint32_t stage, TextureStageState state,
                  TextureAddress address)
{
    device->SetTextureStageState(stage, state, static_cast<std::uint32_t>(address));
}

inline void Stage(GraphicsDevice* device, std::uint32_t stage, TextureStageState state, TextureFilter filter)
{
    device->SetTextureStageState(stage, state, static_cast<std::uint32_t>(filter));
}

// Null settings read as 0, so an option tested for a value above 0 counts as off.
inline int Setting(const Settings* settings, int id)
{
    return settings ? settings->GetInt(id) : 0;
}
} // namespace scenestate
