/*
 * Spawns children with this process's environment and reaps them by id; a child that is never
 * waited for stays a zombie after it ends.
 */
#include "platform/core/Process.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int64_t StartProcess(const std::string& path, const std::vector<std::string>& arguments)
{
    // An embedded zero byte would cut the path short at c_str().
    if (path.empty() || path.find('\0') != std::string::npos)
        return 0;
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(path);
    for (const std::string& argument : arguments)
        texts.push_back(argument);
    // These pointers refer into texts, which must not change until the spawn returns.
    std::vector<char*> argv;
    argv.reserve(texts.size() + 1);
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn, not posix_spawnp: the path is used as given and no search path is tried.
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    return static_cast<int64_t>(child);
}

bool WaitForProcess(int64_t processId, int* exitCode)
{
    if (processId <= 0)
        return false;
    int status = 0;
    pid_t result = 0;
    // A signal handler can interrupt the wait, so EINTR retries.
    do
        result = waitpid(static_cast<pid_t>(processId), &status, 0);
    while (result < 0 && errno == EINTR);
    if (result != static_cast<pid_t>(processId))
        return false;
    // An exit with 3 gives 3; death by signal 9 gives 137.
    if (exitCode)
        *exitCode =
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return true;
}
