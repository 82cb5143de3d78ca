// The game-server link's comings and goings and the animations' time events, which these suites check,
// are diagnostic lines written at the debug level: the whole executable runs at it.
#include "log/LogLevel.h"

namespace {

const bool kAtDebugLevel = (host::setLogLevel(host::LogLevel::Debug), true);

} // namespace
