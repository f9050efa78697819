/*
 * Checks that one lock file admits one holder at a time and becomes free again by release, by
 * destruction or by the death of the holding process. The fixture gives each test its own folder
 * and lock path.
 */
#include "platform/core/InstanceLock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class InstanceLockTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

    // A folder of this test's own: two test runs sharing the temporary folder
    // must never meet on one lock file.
    TempFolder folder;
    // Built from the folder, so it must stay declared after it: members are initialised in order
    // of declaration.
    std::string path = folder.Path() + "game.lock";
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstReleases)
{
    InstanceLock first;
    InstanceLock second;
    ASSERT_EQ(first.Acquire(path), InstanceLock::Result::Acquired);
    EXPECT_EQ(second.Acquire(path), InstanceLock::Result::HeldByAnother);
    EXPECT_FALSE(second.IsHeld());

    first.Release();
    EXPECT_EQ(second.Acquire(path), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, DestructionReleasesTheLock)
{
    {
        InstanceLock scoped;
        ASSERT_EQ(scoped.Acquire(path), InstanceLock::Result::Acquired);
    }
    InstanceLock next;
    EXPECT_EQ(next.Acquire(path), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, KilledHolderNeverBlocksTheNextStart)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        InstanceLock held;
        const char ok = held.Acquire(path) == InstanceLock::Result::Acquired ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        // The child must not leave this loop, or it would carry on running the tests as a second
        // copy of the program.
        for (;;)
            pause();
    }
    char ok = 0;
    // Blocks until the child has reported, so the attempt below cannot come before the child holds
    // the lock.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    close(ready[0]);
    close(ready[1]);

    InstanceLock mine;
    EXPECT_EQ(mine.Acquire(path), InstanceLock::Result::HeldByAnother);
    // SIGKILL runs no destructors, so only the system can free the lock. Waiting for the child
    // then makes sure it is gone before the next attempt.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(mine.Acquire(path), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, MissingFolderLeavesTheGameUnguardedRatherThanRefused)
{
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(folder.Path() + "no/such/game.lock"), InstanceLock::Result::Unavailable);
    EXPECT_FALSE(lock.IsHeld());
}

} // namespace
