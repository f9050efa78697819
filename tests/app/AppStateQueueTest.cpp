/*
 * Drives a queue of timed application-state changes and pins when each one takes effect. A push
 * adds a state with a countdown, and Update moves the front countdown along and applies at most
 * one change per call, writing currentState and currentParameter. Entries wait in push order, and
 * PendingCount tells how many are left. The tests build a fresh queue per case, so nothing carries
 * over between them.
 */
#include "app/AppStateQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct CountdownCase
{
    const char* name;
    float countdown;
    float step;
    int updatesUntilApplied; // the Update call (1-based) on which the state lands
};

TEST(AppStateQueueTest, TransitionLandsOnTheUpdateItsCountdownRunsOut)
{
    // A countdown that reaches exactly zero counts as run out, so 0.25 with a step of 0.25 lands
    // at once. With 0.5 and steps of 0.2 the remainder goes 0.3, 0.1, -0.1, so the third update
    // lands it.
    const std::vector<CountdownCase> cases = {
        {"zero countdown, zero step", 0.0f, 0.0f, 1},   {"zero countdown, long step", 0.0f, 5.0f, 1},
        {"half second at 0.2 s frames", 0.5f, 0.2f, 3}, {"exactly one step", 0.25f, 0.25f, 1},
        {"one second at 0.3 s frames", 1.0f, 0.3f, 4},
    };
    for (const CountdownCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AppStateQueue queue;
        queue.Push(AppStateQueue::kStateMenus, c.countdown);
        // Checks the updates before the last one, so a state that lands too soon fails here and
        // not just one that lands late. With updatesUntilApplied at 1 the loop is skipped.
        for (int i = 1; i < c.updatesUntilApplied; ++i)
        {
            queue.Update(c.step);
            EXPECT_EQ(queue.currentState, AppStateQueue::kStateNone) << "early on update " << i;
        }
        queue.Update(c.step);
        EXPECT_EQ(queue.currentState, AppStateQueue::kStateMenus);
        EXPECT_EQ(queue.currentParameter, AppStateQueue::kDefaultParameter);
        EXPECT_EQ(queue.PendingCount(), 0);
    }
}

TEST(AppStateQueueTest, StartsInStateZeroAndIdleUpdatesChangeNothing)
{
    AppStateQueue queue;
    queue.Update(1.0f);
    EXPECT_EQ(queue.currentState, 0);
    EXPECT_EQ(queue.currentParameter, 15);
}

TEST(AppStateQueueTest, TwoPushesInOneFrameTakeTwoUpdates)
{
    AppStateQueue queue;
    // Both countdowns are already zero, yet the second state must wait for its own Update;
    // otherwise the first would be overwritten before a frame could act on it.
    queue.Push(AppStateQueue::kStateStartGame, 0.0f);
    queue.PushWithValues(AppStateQueue::kStateEnterMenus, 4, 0.0f);

    queue.Update(1.0f);
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateStartGame);
    EXPECT_EQ(queue.PendingCount(), 1);

    queue.Update(1.0f);
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateEnterMenus);
    EXPECT_EQ(queue.currentParameter, 4);
    EXPECT_EQ(queue.PendingCount(), 0);
}

TEST(AppStateQueueTest, SecondTransitionOnlyStartsCountingAfterTheFirstLands)
{
    AppStateQueue queue;
    queue.Push(AppStateQueue::kStateMenus, 0.25f);
    queue.Push(AppStateQueue::kStateQuit, 0.25f);
    // A long frame lands the first; what is left of it must not spill into the
    // second's wait.
    queue.Update(1.0f);
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateMenus);
    // 0.125 and 0.25 are exact in binary, so two of these steps use up the wait with no rounding
    // error. Had the 0.75 left of the long frame carried over, the second state would already have
    // landed.
    queue.Update(0.125f);
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateMenus);
    queue.Update(0.125f);
    EXPECT_EQ(queue.currentState, AppStateQueue::kStateQuit);
}

TEST(AppStateQueueTest, RequestMenuLeavesTheGameOnlyFromTheRunningGame)
{
    const struct
    {
        int from;
        int expected;
    } cases[] = {
        {AppStateQueue::kStateGame, AppStateQueue::kStateLeaveGame},
        {AppStateQueue::kStateMenus, AppStateQueue::kStateEnterMenus},
        {AppStateQueue::kStateNone, AppStateQueue::kStateEnterMenus},
        {AppStateQueue::kStateStartGame, AppStateQueue::kStateEnterMenus},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.from);
        AppStateQueue queue;
        // Puts the queue into the starting state through its normal path, so RequestMenu decides
        // from a currentState that has really been applied.
        queue.Push(c.from, 0.0f);
        queue.Update(0.0f);
        queue.RequestMenu(6, 0.0f);
        queue.Update(0.0f);
        EXPECT_EQ(queue.currentState, c.expected);
        EXPECT_EQ(queue.currentParameter, 6);
    }
}

} // namespace
