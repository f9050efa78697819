#pragma once

class GraphicsDevice;

// The 2D overlay pass every screen, window and loading frame draws in, over the 3D scene.

// The 1024 x 768 orthographic view (near 1, far 10) with identity world and view transforms.
void SetOverlayTransforms(GraphicsDevice* device);
// No lighting, blending by the source's alpha, stage 0 taking its alpha from the texture, no depth test or
// depth writes. A drawing inside the pass that changed them (a full-screen fade) sets them again with this.
void SetOverlayStates(GraphicsDevice* device);
// The 3D defaults the pass leaves behind: depth test and writes on, no blending, stage 0 taking its alpha
// from the diffuse colour, blending factors one and zero, lighting on.
void EndOverlayStates(GraphicsDevice* device);
