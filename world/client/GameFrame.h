#pragma once

// The frame of the running game in the order the application's in-game state runs it, step by step, for
// the application and for the headless tools alike: what a tool plays is then what the game does.
//
// The update: the services every state of the application steps (the sound manager's poll, the resource
// cache's step of its video textures and animated texture stages, the state queue's step), then the in-game
// state's own work (the motion blur, the running game's update). The drawing: the off-screen passes before
// the scene; inside it the world on the cleared viewport, then the overlay pass on the 1024 x 768 screen
// (the interface, then what the caller draws over it). Services a caller lacks are passed as null.

#include <cstdint>
#include <functional>

class AppStateQueue;
class Client;
class GraphicsDevice;
class RefManager;
class SoundManager;
class Window;

namespace game_frame
{
void StepServices(SoundManager* sound, RefManager* cache, AppStateQueue* queue, float dt);
void Update(Client& client, GraphicsDevice* device, Window* window, float dt);

// The whole frame for a caller with no application around it: the update, the drawing (the interface
// in the overlay pass) on a viewport of the given size, and the present.
void Run(Client& client, RefManager* cache, GraphicsDevice* device, float dt, uint32_t width,
         uint32_t height);
} // namespace game_frame
