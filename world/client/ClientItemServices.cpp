// The question popup's item services and the hero's retirement.
#include "world/client/Client.h"

void Client::AnswerQuestionPopup(GraphicsDevice*, Character&) {}
