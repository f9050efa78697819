#pragma once

// The frame's default render and stage states (as the application sets them after every
// device creation and reset), and a snapshot to check that a renderer hands them back.

#include <string>
#include <vector>

#include "platform/device/GraphicsDevice.h"

void ApplyFrameDefaults(GraphicsDevice* device);

struct StateSnapshot
{
    std::vector<uint32_t> renderStates;
    std::vector<uint32_t> stageStates; // stages 0 to 2
};

StateSnapshot TakeStates(GraphicsDevice* device);
// The states that differ, by name. The texture factor is left out: it is no default the
// frame sets, and every pass that reads it sets it first.
std::vector<std::string> StateDifferences(const StateSnapshot& before, const StateSnapshot& after);
