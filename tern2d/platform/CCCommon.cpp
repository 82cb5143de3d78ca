#include "platform/CCCommon.h"

#include "dispatch/MainQueue.h"
#include "log/LogLevel.h"
#include "ui/AlertView.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tern2d {

namespace {

void writeLogLine(const char *format, va_list args)
{
    // "Tern2d: ", the message and the new line go out in one write, so that concurrent lines do not split
    // mid-message on most systems.
    static const char kPrefix[] = "Tern2d: ";
    const int prefixLength = sizeof kPrefix - 1;
    char buffer[prefixLength + kMaxLogLength + 2] = {0};
    std::snprintf(buffer, sizeof buffer, "%s", kPrefix);
    int length = std::vsnprintf(buffer + prefixLength, kMaxLogLength + 1, format, args);
    if (length < 0) {
        length = 0; // an encoding error: the prefix alone marks the line
    } else if (length > kMaxLogLength) {
        length = kMaxLogLength;
    }
    buffer[prefixLength + length] = '\n';
    std::fwrite(buffer, 1, static_cast<size_t>(prefixLength + length + 1), stdout);
    std::fflush(stdout);
}

} // namespace

void CCLog(const char *format, ...)
{
    if (!format) {
        return;
    }
    va_list args;
    va_start(args, format);
    writeLogLine(format, args);
    va_end(args);
}

void CCLogDebug(const char *format, ...)
{
    if (!format || !host::logsDebug()) {
        return;
    }
    va_list args;
    va_start(args, format);
    writeLogLine(format, args);
    va_end(args);
}

void CCLuaLog(const char *text)
{
    if (!text) {
        return;
    }
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void CCLuaLogDebug(const char *text)
{
    if (host::logsDebug()) {
        CCLuaLog(text);
    }
}

void CCMessageBox(const char *message, const char *title)
{
    std::optional<std::string> titleText;
    std::optional<std::string> messageText;
    if (title) {
        titleText = title;
    }
    if (message) {
        messageText = message;
    }
    auto show = [titleText, messageText] {
        host::ui::AlertView::create(titleText, messageText, std::string("OK"))->show();
    };
    if (host::MainQueue::shared().isMainThread()) {
        show();
    } else {
        // The view tree belongs to the main thread: a call from elsewhere is shown on its next pass.
        host::MainQueue::shared().post(show);
    }
}

} // namespace tern2d
