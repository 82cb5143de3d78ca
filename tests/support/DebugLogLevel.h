// For tests that check a diagnostic line the layers write at the debug level: while one of these lives
// the log is at the debug level; then the level is the environment's again.
#pragma once

#include "log/LogLevel.h"

namespace testsupport {

class DebugLogLevel
{
public:
    DebugLogLevel() { host::setLogLevel(host::LogLevel::Debug); }
    ~DebugLogLevel() { host::resetLogLevel(); }
    DebugLogLevel(const DebugLogLevel &) = delete;
    DebugLogLevel &operator=(const DebugLogLevel &) = delete;
};

} // namespace testsupport
