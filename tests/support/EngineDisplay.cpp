/*
 * Forwards to the enginedisplay functions, passing a test output directory: VANTOR_TEST_OUTPUT
 * when set, else the built-in VANTOR_TEST_OUTPUT_DIR.
 */
#include "support/EngineDisplay.h"

#include "WebEngineDisplay.h"

#include <cstdlib>

namespace testsupport {

void prepareTestProcess()
{
    const char *output = std::getenv("VANTOR_TEST_OUTPUT");
    enginedisplay::prepareProcess(std::string(output ? output : VANTOR_TEST_OUTPUT_DIR) + "/");
}

const std::string &engineDisplay()
{
    return enginedisplay::engineDisplay();
}

} // namespace testsupport
