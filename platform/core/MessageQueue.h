#pragma once

#include "platform/core/WindowMessage.h"

#include <deque>
#include <memory>
#include <vector>

// SDL stays out of the frame's headers: only the translator, inside platform, sees it.
union SDL_Event;
class EventTranslator;

// The frame's message queue: SDL events arrive translated into window messages,
// in the order they happened, behind anything the game posted itself.
class MessageQueue
{
  public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Takes what SDL has waiting, then hands out the oldest message; false when
    // nothing is waiting. With remove false the message stays at the front.
    bool Peek(WindowMessage& message, bool remove);

    void Post(const WindowMessage& message);
    // Ends the loop once the messages already waiting have been handled.
    void PostQuit(int exitCode);

    // Lets tests queue synthetic SDL events without a display.
    void Translate(const SDL_Event& event);

  private:
    void PumpPlatformEvents();

    std::unique_ptr<EventTranslator> translator;
    std::deque<WindowMessage> pending;
    std::vector<WindowMessage> scratch;
};
