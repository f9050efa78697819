#pragma once

// The engine's side of the resource cache: it builds, destroys and resets the engine's
// resource kinds for RefManager. The program hands it to each cache it makes:
//
//     RefManager cache(settings, hardware, folder, &GetEngineLoaders());

#include "app/EngineResources.h"

// The one process-wide instance; it lives until the program ends, so it outlives every cache.
EngineResources& GetEngineLoaders();
