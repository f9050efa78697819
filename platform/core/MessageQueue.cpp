/*
 * Merges translated SDL events and posted messages into one deque, served from the front.
 */
#include "platform/core/MessageQueue.h"

#include "platform/core/EventTranslator.h"
#include "platform/core/WindowMessages.h"

MessageQueue::MessageQueue() : translator(std::make_unique<EventTranslator>()) {}

// Defined here because unique_ptr needs the complete EventTranslator to delete it.
MessageQueue::~MessageQueue() = default;

void MessageQueue::PumpPlatformEvents()
{
    // Without SDL video, polling is skipped but posted messages still come out.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event);
}

void MessageQueue::Translate(const SDL_Event& event)
{
    // Cleared first, or the previous event's messages would be queued again.
    scratch.clear();
    translator->Translate(event, scratch);
    pending.insert(pending.end(), scratch.begin(), scratch.end());
}

bool MessageQueue::Peek(WindowMessage& message, bool remove)
{
    PumpPlatformEvents();
    if (pending.empty())
        return false;
    message = pending.front();
    if (remove)
        pending.pop_front();
    return true;
}

void MessageQueue::Post(const WindowMessage& message)
{
    pending.push_back(message);
}

void MessageQueue::PostQuit(int exitCode)
{
    Post({msg::kQuit, static_cast<uintptr_t>(exitCode), 0});
}
