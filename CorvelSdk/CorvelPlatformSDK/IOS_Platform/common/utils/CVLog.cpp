/*
 * Formats a printf-style message into one string and hands it to the sink, or to standard output
 * when none is set.
 */
#include "common/utils/CVLog.h"

#include "log/LogLevel.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

std::mutex g_sinkMutex;
std::function<void(const std::string &)> g_sink;

void writeLine(const char *format, va_list args)
{
    // Measuring uses up a va_list, so the copy is spent here and args stays fresh for the second
    // vsnprintf.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        // One extra byte for the terminating null: a 5-character line needs a buffer of 6.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(length));
    }
    // Held while the sink runs, so a sink must not call CVLog or CVSetLogSink: this mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
    std::printf("Corvel: %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

void CVLog(const char *format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

void CVLogDebug(const char *format, ...)
{
    if (!format || !host::logsDebug())
        return;
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

void CVSetLogSink(std::function<void(const std::string &line)> sink)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}
