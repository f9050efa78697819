#pragma once

#include <string>

// Keeps a second copy of the game from running at the same time. The guard is
// an exclusive advisory lock on a file: the kernel drops it when the process
// ends in any way, so a crashed game never stops the next start.
class InstanceLock
{
  public:
    enum class Result
    {
        Acquired,      // this process is the only instance
        HeldByAnother, // another running process holds the lock
        Unavailable,   // the lock file could not be opened; the game runs unguarded
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result Acquire(const std::string& lockFilePath);
    void Release();
    bool IsHeld() const { return fd >= 0; }

  private:
    int fd = -1;
};
