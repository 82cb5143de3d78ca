/*
 * Builds the header line and the value line that records share. getValueWithStrings refreshes nine
 * of the object's fields and joins them; tzTime and tzIPAddress are not touched, and the caller
 * must put the time in front to match the ten header names. The fields are rewritten without a
 * lock, so one object must not be filled from two threads at once.
 */
#include "VeskAnalysis_SDKDemo/TZData.h"

#include "VeskAnalysis_SDKDemo/SessionValues.h"
#include "VeskAnalysis_SDKDemo/TZGetData.h"

const char *const kRecordSeparator = "\x01";
const char *const mVersion = "v1.7";

std::string textOrNull(const std::optional<std::string> &value)
{
    return value ? *value : std::string("(null)");
}

std::string TZData::getKeyWithStrings()
{
    // "gameverion" is the column's name as the servers know it.
    static const char *const kNames[] = {"time",    "deviceid",   "gamechannel", "gameverion", "operators",
                                         "system",  "device",     "resolution",  "network",    "isjailbreak"};
    std::string header;
    for (const char *name : kNames) {
        if (!header.empty())
            header += kRecordSeparator;
        header += name;
    }
    return header;
}

std::string TZData::getValueWithStrings()
{
    tzMacaddress = TZGetData::getopenUDID();
    tzChannelID = textOrNull(strChannel.get());
    tzGameVersion = textOrNull(TZGetData::getAppVersion());
    tzOperators = TZGetData::checkCarrier();
    tzSystemName = TZGetData::getSystemName();
    tzDeviceName = textOrNull(TZGetData::getDeviceName());
    tzResolution = TZGetData::getResolution();
    tzNetWorking = TZGetData::checkNetWoriking();
    tzJailbroken = "0";
    std::string values;
    for (const std::string *value : {&tzMacaddress, &tzChannelID, &tzGameVersion, &tzOperators, &tzSystemName,
                                     &tzDeviceName, &tzResolution, &tzNetWorking, &tzJailbroken}) {
        // The first column is told by its address, not by values being empty: an empty
        // tzMacaddress would otherwise lose its separator and shift the later columns.
        if (value != &tzMacaddress)
            values += kRecordSeparator;
        values += *value;
    }
    return values;
}
