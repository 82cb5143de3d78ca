// Compiled into every test program: the web engine's environment and display are settled before main, where
// no thread runs yet (DECISIONS D39).
#include "support/EngineDisplay.h"

namespace {

const bool prepared = (testsupport::prepareTestProcess(), true);

} // namespace
