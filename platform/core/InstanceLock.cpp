#include "platform/core/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::~InstanceLock()
{
    Release();
}

InstanceLock::Result InstanceLock::Acquire(const std::string& lockFilePath)
{
    Release();
    // Close-on-exec: a child program must not inherit and keep the lock alive.
    const int file = open(lockFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        return Result::Unavailable;
    int rc;
    do
        rc = flock(file, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
    {
        const bool busy = errno == EWOULDBLOCK;
        close(file);
        return busy ? Result::HeldByAnother : Result::Unavailable;
    }
    fd = file;
    return Result::Acquired;
}

void InstanceLock::Release()
{
    if (fd < 0)
        return;
    // The file itself stays: removing it would let a third start lock a fresh
    // file while a second one still waits on the old one.
    flock(fd, LOCK_UN);
    close(fd);
    fd = -1;
}
