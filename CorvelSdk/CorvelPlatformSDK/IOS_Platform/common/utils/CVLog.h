// The developer layer's log: one line per call on standard output, "Corvel: " first. Tests may take
// the lines instead (a sink), which is safe from any thread. Never pass a password, token, sign or
// receipt in a line.
#pragma once

#include <functional>
#include <optional>
#include <string>

// A text the layer can hold as null (never set, or a value that could not be read), which it tells
// apart from the empty text.
using CVText = std::optional<std::string>;

void CVLog(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// CVLog at the debug level (host/log/LogLevel.h): the layer's diagnostic lines and lines that name a
// player. Nothing at the normal level.
void CVLogDebug(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Replaces standard output as the destination of CVLog's lines (without prefix or newline); an empty
// sink restores it.
void CVSetLogSink(std::function<void(const std::string &line)> sink);
