#pragma once

class GraphicsDevice;

// The pass the widgets are drawn in, after the scene: an orthographic projection over the 1024 x 768 virtual
// screen, no lighting, alpha blending of the texture's alpha, and no depth test or depth writes. The end
// hands the scene's states back for the next frame.
void BeginOverlayPass(GraphicsDevice* device);
void EndOverlayPass(GraphicsDevice* device);
