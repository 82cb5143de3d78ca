// The ten common columns that every column record begins with: their header names, and the device,
// app and network facts of columns 2 to 10 (the writer puts the time in front).
#pragma once

#include <optional>
#include <string>

// The field separator of record lines and event texts: the one byte 0x01.
extern const char *const kRecordSeparator;
// The record version text that the kinds with a "version" column write.
extern const char *const mVersion;

// An absent value as the records and posts write it.
std::string textOrNull(const std::optional<std::string> &value);

class TZData
{
public:
    std::string tzTime;
    std::string tzMacaddress;
    std::string tzChannelID;
    std::string tzGameVersion;
    std::string tzOperators;
    std::string tzSystemName;
    std::string tzDeviceName;
    std::string tzResolution;
    std::string tzNetWorking;
    std::string tzJailbroken;
    std::string tzIPAddress;

    // "time", "deviceid", ..., "isjailbreak" joined by the separator.
    static std::string getKeyWithStrings();
    // Reads the nine facts of columns 2 to 10, keeps each in its property and returns them joined by
    // the separator.
    std::string getValueWithStrings();
};
