// The publisher SDK's diagnostic lines (the screens' traces, each gateway request, the records and
// answers they dump) are written at the debug level; these suites check many of them, and check that
// no secret reaches even those: the whole executable runs at the debug level.
#include "log/LogLevel.h"

namespace {

const bool kAtDebugLevel = (host::setLogLevel(host::LogLevel::Debug), true);

} // namespace
