// The session time file: "VeskAnalysis_SDK-Info.plist" in Documents keeps when the current session
// began ("StartTime") and when the app last went to the background or was about to terminate
// ("EndTime"), so that a session ended while the app was suspended is still measured at the next
// launch. Main thread only.
#pragma once

#include <optional>
#include <string>

class GetTimer
{
public:
    // Store the current date text under "StartTime" / "EndTime", starting an empty file when there is
    // none. A file that is not a readable property list is left as it is.
    static void setStartTime();
    static void setEndTime();
    // The stored text; nothing when the file or the key is missing.
    static std::optional<std::string> getStartTime();
    static std::optional<std::string> getEndTime();
    // EndTime minus StartTime in whole seconds; 0 when the file, a key or a date is missing or
    // unreadable, or EndTime is "0".
    static long getDuration();
    // Both entries "0"; only when the file exists and reads.
    static void initTime();

    static std::string filePath();
    // getDuration over the bytes of a session time file.
    static long durationOfFileText(const std::string &bytes);
};
