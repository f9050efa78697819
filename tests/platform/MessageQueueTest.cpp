#include "platform/core/MessageQueue.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace
{

TEST(MessageQueueTest, MessagesComeOutInArrivalOrderAndPeekCanLeaveThem)
{
    // A window of an earlier test in this process may have left its events in the system queue.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    MessageQueue queue;
    WindowMessage m;
    EXPECT_FALSE(queue.Peek(m, true));

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    queue.Translate(close);
    queue.PostQuit(3);

    ASSERT_TRUE(queue.Peek(m, false));
    EXPECT_EQ(m.message, msg::kClose);
    ASSERT_TRUE(queue.Peek(m, true));
    EXPECT_EQ(m.message, msg::kClose);
    ASSERT_TRUE(queue.Peek(m, true));
    EXPECT_EQ(m.message, msg::kQuit);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(queue.Peek(m, true));
}

} // namespace
