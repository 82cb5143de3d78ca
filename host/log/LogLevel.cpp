#include "log/LogLevel.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace host {

namespace {

// -1: not fixed yet; the environment decides once, at the first use.
std::atomic<int> g_level{-1};

LogLevel fromEnvironment()
{
    const char *text = std::getenv("VANTOR_LOG");
    LogLevel level = LogLevel::Normal;
    if (text && *text)
        parseLogLevel(text, level);
    return level;
}

} // namespace

LogLevel logLevel()
{
    int level = g_level.load(std::memory_order_acquire);
    if (level < 0) {
        // Two first uses at once read the same environment; the first to store wins.
        const int read = static_cast<int>(fromEnvironment());
        if (g_level.compare_exchange_strong(level, read, std::memory_order_acq_rel))
            level = read;
    }
    return static_cast<LogLevel>(level);
}

void setLogLevel(LogLevel level)
{
    g_level.store(static_cast<int>(level), std::memory_order_release);
}

void resetLogLevel()
{
    g_level.store(-1, std::memory_order_release);
}

bool logsDebug()
{
    return logLevel() == LogLevel::Debug;
}

bool parseLogLevel(const std::string &text, LogLevel &level)
{
    if (text == "debug") {
        level = LogLevel::Debug;
        return true;
    }
    if (text == "normal") {
        level = LogLevel::Normal;
        return true;
    }
    return false;
}

void debugLog(const char *format, ...)
{
    if (!format || !logsDebug())
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        va_end(args);
        return;
    }
    // The text and its new line go out in one write, so lines of two threads do not split mid-line.
    std::vector<char> line(static_cast<size_t>(length) + 2);
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    line[static_cast<size_t>(length)] = '\n';
    std::fwrite(line.data(), 1, static_cast<size_t>(length) + 1, stderr);
}

} // namespace host
