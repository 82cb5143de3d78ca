// A JSON UI layout from hostile bytes, loaded through the layout entry as a game screen is.
namespace {
const char *const kFuzzName = "fuzz_ui_layout_json";
}

#include "UiLayoutFuzz.h"

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return loadLayout(data, size, &GUIReader::widgetFromJsonFile);
}
