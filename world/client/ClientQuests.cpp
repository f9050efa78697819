// The quest givers' conversations: offers, notices of met objectives, hand-ins.
#include "world/client/Client.h"

void Client::QuestGiverDialog(GraphicsDevice*) {}

void Client::AnswerQuestOffer() {}
