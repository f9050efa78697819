// The frame's update: posts, conversations, the fishing catch, the death notice, clicks, then the world.
#include "world/client/Client.h"

#include "app/SoundManager.h"

void Client::Update(GraphicsDevice*, Window*, float) {}

void Client::ValidateTargets() {}

void Client::StopMusic()
{
    if (soundManager)
        soundManager->StopMusic();
}
