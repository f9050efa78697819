#pragma once

#include "platform/core/WindowMessages.h"

// One window message as the application frame and the game see it: a message
// number from platform/WindowMessages.h and its two parameters, packed as
// described there.
struct WindowMessage
{
    unsigned message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// A client position or size as the low and high words of a parameter.
inline LParam MakePointParam(int x, int y)
{
    return static_cast<LParam>(msg::MakeParam(static_cast<unsigned>(x), static_cast<unsigned>(y)));
}
