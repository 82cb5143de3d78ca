// The session time file's bytes through the duration measure and the date parser: whatever the file
// holds, the measure is a number and a dictionary that reads writes back to the same texts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "VeskAnalysis_SDKDemo/GetTimer.h"
#include "VeskAnalysis_SDKDemo/PlistTextDictionary.h"
#include "VeskAnalysis_SDKDemo/TZGetData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    GetTimer::durationOfFileText(bytes);

    // The raw bytes, and their two halves, as date texts.
    long long seconds = 0;
    TZGetData::parseDateText(bytes, seconds);
    TZGetData::mxGetStringTimeDiff(bytes.substr(0, size / 2), bytes.substr(size / 2));

    if (const auto dictionary = PlistTextDictionary::parse(bytes)) {
        const auto again = PlistTextDictionary::parse(dictionary->serialize());
        if (!again)
            std::abort();
        for (const char *key : {"StartTime", "EndTime"}) {
            if (again->text(key) != dictionary->text(key))
                std::abort();
        }
        if (GetTimer::durationOfFileText(dictionary->serialize()) != GetTimer::durationOfFileText(bytes))
            std::abort();
    }
    return 0;
}
