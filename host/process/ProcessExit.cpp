#include "process/ProcessExit.h"

#include "http/HttpClient.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace host {

namespace {

std::mutex &hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

ProcessExit::Hook &hook()
{
    static ProcessExit::Hook installed;
    return installed;
}

} // namespace

void ProcessExit::exit(int status)
{
    Hook replacement;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        replacement = hook();
    }
    if (replacement) {
        replacement(status);
        return;
    }
    std::fflush(stdout);
    // The exit joins the background queues: none may still be waiting for a server.
    HttpClient::closeForTermination();
    std::exit(status);
}

void ProcessExit::setHook(Hook replacement)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(replacement);
}

} // namespace host
