#pragma once

class GraphicsDevice;

// The display's brightness from the GAMMARAMP setting: each of the red, green and blue ramps follows
// 65535 x (i / 255) ^ ((331 - GAMMARAMP) / 255). The application sets it at start-up and on coming back to
// the window, the options screen whenever the slider moves.
void ApplyGammaSetting(GraphicsDevice& device, int gammaSetting);
