// The answers of the two-step dialogs, collected before the world is drawn.
#include "world/client/Client.h"

bool Client::AnswerDialogs(GraphicsDevice*)
{
    return true;
}
