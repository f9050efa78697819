#pragma once

#include "frontend/FrontEnd.h"
#include "frontend/MenuScreen.h"

class Client;

// The running game a screen hands its choices to; null for a screen made without a manager or a game (a
// test's), which then hands nothing over.
inline Client* GameOf(const MenuScreen& screen)
{
    return screen.frontEnd ? screen.frontEnd->client : nullptr;
}
