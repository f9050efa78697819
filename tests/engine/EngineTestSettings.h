#pragma once

// Settings with their built-in defaults for engine tests: no file is read or written.

#include <memory>

#include "app/HardwareInfo.h"
#include "app/Settings.h"
#include "support/TempFolder.h"

struct EngineTestSettings
{
    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
};
