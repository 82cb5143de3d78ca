// How much the log shows: the one place every layer asks. At the normal level the log carries what a
// person running the game needs (start-up facts, warnings and errors that mean something); the debug
// level adds the diagnostic lines the layers print (traces, dumps, counters, dealloc marks, animation
// events) and every line that names a player (account names, phone numbers, e-mail addresses). Secrets
// reach no line at any level (DECISIONS D30). Each layer keeps its own line format and destination and
// picks a debug variant for its diagnostic lines: CCLogDebug, CVLogDebug, host::debugLog.
#pragma once

#include <string>

namespace host {

enum class LogLevel
{
    Normal,
    Debug,
};

// The process's level: the one set last, else VANTOR_LOG from the environment ("debug" or "normal") as
// it was at the first call, else Normal. The environment is read once, not per line: start-up calls this
// (or setLogLevel) before the first thread, and a later change of VANTOR_LOG changes nothing. Any thread.
LogLevel logLevel();
void setLogLevel(LogLevel level);
// Forgets the level, so the environment decides again at the next call (tests).
void resetLogLevel();
bool logsDebug();

// "debug" or "normal" (the values VANTOR_LOG takes); false for anything else.
bool parseLogLevel(const std::string &text, LogLevel &level);

// printf-style: the line and a new line to standard error, in one write, only at the debug level. A null
// format prints nothing.
void debugLog(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace host
