#pragma once

// The engine's side of the resource cache: it builds, destroys and resets the engine's
// resource kinds for RefManager. The program installs it once at start-up, before any cache
// is made, the way it installs its graphics system:
//
//     InstallEngineLoaders();

#include "app/EngineResources.h"

// The one process-wide instance; it lives until the program ends, so it outlives every cache.
EngineResources& GetEngineLoaders();

// Makes every RefManager created from now on use GetEngineLoaders().
void InstallEngineLoaders();
