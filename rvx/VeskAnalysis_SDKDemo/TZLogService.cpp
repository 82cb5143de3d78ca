/*
 * Turns game events into rows of log files, one file per kind of event under a root folder. Most
 * methods fill missing session values with applyDefaults, build a header and row with
 * columnRecord, and pass them to LogFileStore. For the root named by kNewRoot, the activation,
 * login, register and charge-click methods then also call TZFileASIUpload. event and eventNew work
 * differently: their header is derived from a "#" line that event keeps in the shared
 * TZRVXGameinfo, so that line has to arrive before the events it describes.
 */
#include "VeskAnalysis_SDKDemo/TZLogService.h"

#include "VeskAnalysis_SDKDemo/LogFileStore.h"
#include "VeskAnalysis_SDKDemo/SessionValues.h"
#include "VeskAnalysis_SDKDemo/TZData.h"
#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"
#include "VeskAnalysis_SDKDemo/TZGetData.h"
#include "VeskAnalysis_SDKDemo/TZMGDeviceInfo.h"
#include "VeskAnalysis_SDKDemo/TZRVXGameinfo.h"

#include "defaults/UserDefaultsStore.h"
#include "dispatch/WallClock.h"
#include "fs/AtomicFile.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Roots are compared with this text exactly; just this one triggers the TZFileASIUpload calls.
const char *const kNewRoot = "NEWRVX";

// Says which session values a record kind wants filled before it is built. Callers set it by
// position, so {true, false, true} means account and user id without the realm; reordering the
// fields would silently change every caller.
struct Defaults
{
    bool account = false;
    bool realm = false;
    bool userId = false;
};

// An empty text counts as absent, so a session value set to "" still receives its default.
bool isEmpty(const std::optional<std::string> &value)
{
    return !value || value->empty();
}

// The writer's session-value defaults, applied to the store before any value is read.
void applyDefaults(Defaults defaults)
{
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    // Fills a gap only: a value the game has set is kept. The default is stored in the shared
    // session, so later records see it as well.
    if (defaults.account && isEmpty(info->appaccountid()))
        info->setAppaccountid(TZGetData::getopenUDID());
    if (defaults.realm && isEmpty(info->appgamerealm()))
        info->setAppgamerealm(std::string("默认分区"));
    // Unlike the two above, the stored "userid" replaces a session value that is already set.
    // Without a stored entry the session value stays as it is.
    if (defaults.userId) {
        if (auto stored = host::UserDefaultsStore::standard().stringForKey("userid"))
            info->setUserID(std::move(*stored));
    }
}

// Header and row of a column record: the common columns, then the kind's own.
struct ColumnRecord
{
    std::string header;
    std::string row;
};

// Names and values pair up by position and nothing checks that their counts match, so a column
// must be added to both lists at the same place. Everything before the kind's own names comes from
// getKeyWithStrings, which therefore has to cover the date that leads the row.
ColumnRecord columnRecord(const std::vector<const char *> &names, const std::vector<std::string> &values,
                          bool trailingSeparator = false)
{
    ColumnRecord record;
    record.header = TZData::getKeyWithStrings();
    for (const char *name : names) {
        record.header += kRecordSeparator;
        record.header += name;
    }
    // Goes into the header alone; the row still ends with its last value. The two register records
    // ask for it.
    if (trailingSeparator)
        record.header += kRecordSeparator;
    record.header += "\n";

    TZData data;
    record.row = TZGetData::getDate() + kRecordSeparator + data.getValueWithStrings();
    for (const std::string &value : values) {
        record.row += kRecordSeparator;
        record.row += value;
    }
    record.row += "\n";
    return record;
}

// The callers here ignore the Outcome, so a failed write does not hold back the upload call that
// follows it.
LogFileStore::Outcome write(const std::string &root, const char *file, const ColumnRecord &record)
{
    return LogFileStore::writeRecord(root, file, record.header, record.row);
}

std::string twoDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", value);
    return text;
}

// The process sample of online records and game steps: hardware name, CPU use, bus frequency,
// total memory, memory used.
std::vector<std::string> processSample()
{
    // The order is tied to the first five column names in onlineWithPath, and eventNew appends the
    // same five without names. Total memory becomes a double before the divisions, so 536000000
    // gives 511.17 and not 511.00.
    return {textOrNull(TZMGDeviceInfo::hardwareName()), twoDecimals(TZMGDeviceInfo::cpu_usage()) + "%",
            std::to_string(TZMGDeviceInfo::getBusFrequency() / 1000),
            twoDecimals(static_cast<double>(TZMGDeviceInfo::getTotalMemory()) / 1024 / 1024),
            twoDecimals(TZMGDeviceInfo::usedMemory())};
}

std::string compactDate()
{
    const time_t seconds = static_cast<time_t>(std::floor(host::WallClock::nowSeconds()));
    struct tm local;
    // Starts empty so that a failed localtime_r returns an empty text. Otherwise 2014-06-12
    // 16:05:09 becomes "20140612160509".
    char text[32] = "";
    if (::localtime_r(&seconds, &local))
        std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

// The stored "#" line without its line end, split on the separator; absent fields read "(null)".
std::vector<std::string> prefixFields(const std::optional<std::string> &stored, size_t count)
{
    std::vector<std::string> fields;
    if (stored) {
        std::string text = *stored;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // Empty fields between two separators are kept, so later fields hold their positions. With
        // a count of 5, a line of two fields returns those two and three "(null)"; a line of eight
        // returns all eight, uncut.
        size_t start = 0;
        while (true) {
            const size_t sep = text.find('\x01', start);
            fields.push_back(text.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
            if (sep == std::string::npos)
                break;
            start = sep + 1;
        }
    }
    // A "#" line of fewer fields leaves the rest as absent values instead of reading past its end.
    while (fields.size() < count)
        fields.push_back("(null)");
    return fields;
}

std::string withoutUnderscores(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c != '_')
            out += c;
    }
    return out;
}

std::string joined(const std::vector<std::string> &fields)
{
    // Puts separators between fields only, none at either end, so prefixFields splits the result
    // back into the same fields.
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += kRecordSeparator;
        out += fields[i];
    }
    return out;
}

bool isNewRoot(const std::string &path)
{
    return path == kNewRoot;
}

} // namespace

void TZLogService::sdkStartwithPath(const std::string &path)
{
    write(path, "sdkstart.log", columnRecord({"code", "version"}, {"1000", mVersion}));
}

void TZLogService::activeWithPath(const std::string &path)
{
    // Built once, before the lock, so on a first start active.log and start.log carry the same
    // time and common values.
    const ColumnRecord start = columnRecord({"code", "version"}, {"1000", mVersion});
    // Only the existence of this file counts; it is written empty. The name is appended directly,
    // so rootDir has to end with a slash.
    const std::string marker = LogFileStore::rootDir(path) + "app.active";
    {
        // Held over the marker test and the writes together, so two threads starting the same root
        // cannot both find the marker missing. The calls inside are the Locked variants for that
        // reason.
        std::lock_guard<std::mutex> lock(LogFileStore::rootLock(path));
        struct stat st;
        if (::stat(marker.c_str(), &st) == 0) {
            LogFileStore::writeRecordLocked(path, "start.log", start.header, start.row);
            return;
        }
        // The activation row is the start row with its code.
        std::string activeRow = start.row;
        const std::string code = std::string(kRecordSeparator) + "1000" + kRecordSeparator + mVersion + "\n";
        // Cuts exactly the tail that columnRecord put there: separator, "1000", separator,
        // version, newline. It works by length, without a search, so a change to the start
        // record's own columns or code must be repeated in the text above.
        activeRow.replace(activeRow.size() - code.size(), code.size(),
                          std::string(kRecordSeparator) + "1001" + kRecordSeparator + mVersion + "\n");
        // The marker comes last: a process killed before it writes the activation again at the next
        // start (replacing the file, so still one row) instead of never.
        const bool written = LogFileStore::replaceFileLocked(path, "active.log", start.header + activeRow) &&
                             LogFileStore::replaceFileLocked(path, "start.log", start.header + start.row) &&
                             host::writeFileAtomically(marker, std::string());
        // The && chain stops at the first failure, so the marker is then not left behind and the
        // next call goes through the first-start path again.
        if (!written)
            std::fprintf(stderr, "rvx: first-start records of %s not written\n", path.c_str());
    }
    // Reached on the first-start path alone, as a repeat start has returned above, and also when
    // the records could not be written. The root's lock is already released here.
    if (isNewRoot(path))
        TZFileASIUpload::uploadActive();
}

void TZLogService::loginClickWithPath(const std::string &path)
{
    write(path, "loginbut.log", columnRecord({"code", "version"}, {"2015", mVersion}));
    if (isNewRoot(path))
        TZFileASIUpload::uploadLogin();
}

void TZLogService::loginWithPath(const std::string &path)
{
    // Has to run before columnRecord: the values below are read from the session while the
    // argument lists are built.
    applyDefaults({true, true, true});
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    write(path, "login.log",
          columnRecord({"accountid", "gamerealm", "userid", "code", "version"},
                       {textOrNull(info->appaccountid()), textOrNull(info->appgamerealm()),
                        textOrNull(info->userID()), "2060", mVersion}));
    if (isNewRoot(path))
        TZFileASIUpload::uploadLogin();
}

void TZLogService::registerClickWithPath(const std::string &path)
{
    // The realm is left alone, so a registration does not store the default realm text in the
    // session.
    applyDefaults({true, false, true});
    write(path, "registerbut.log", columnRecord({"code", "version"}, {"1015", mVersion}, true));
    if (isNewRoot(path))
        TZFileASIUpload::uploadRegister();
}

void TZLogService::registerWithPath(const std::string &path)
{
    applyDefaults({true, false, true});
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    write(path, "register.log",
          columnRecord({"userid", "code", "version"}, {textOrNull(info->userID()), "1045", mVersion}, true));
    if (isNewRoot(path))
        TZFileASIUpload::uploadRegister();
}

void TZLogService::onlineWithPath(const std::string &path)
{
    // Tested before the defaults, so with the flag off a call changes neither the log nor the
    // session.
    if (!ONLINE_FLAG.load())
        return;
    applyDefaults({true, true, true});
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    std::vector<std::string> values = processSample();
    // The loop variable is a copy of each list element, which is what allows it to be moved from.
    // These four follow the five sample values and match the last four of the nine names below.
    for (std::string value : {textOrNull(info->appgamerealm()), textOrNull(info->userID()), std::string("9950"),
                              std::string(mVersion)})
        values.push_back(std::move(value));
    write(path, "online.log",
          columnRecord({"hardwarename", "cpuusage", "cpubusfrequency", "memorytotal", "memoryusage", "gamerealm",
                        "userid", "code", "version"},
                       values));
}

void TZLogService::onChargeClickWithPath(const std::string &path)
{
    applyDefaults({true, true, true});
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    write(path, "rechargebut.log",
          columnRecord({"gamerealm", "level", "userid", "roleid", "code", "version"},
                       {textOrNull(info->appgamerealm()), std::to_string(info->applevel()), textOrNull(info->userID()),
                        textOrNull(info->approleId()), "5005", mVersion}));
    // Shares uploadLogin with the two login methods.
    if (isNewRoot(path))
        TZFileASIUpload::uploadLogin();
}

void TZLogService::itemBuy(const Text &commodityId, const Text &commodityName, int32_t commodityCount,
                           const Text &goldId, const Text &goldName, int32_t goldCount, const std::string &path)
{
    // The user id is not refreshed because this record has no column of its own for it. There are
    // no code and version columns either.
    applyDefaults({true, true, false});
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    write(path, "propsbuy.log",
          columnRecord({"accountid", "gamerealm", "level", "commodityid", "commodityname", "commoditycount", "goldid",
                        "goldname", "goldcount"},
                       {textOrNull(info->appaccountid()), textOrNull(info->appgamerealm()),
                        std::to_string(info->applevel()), textOrNull(commodityId), textOrNull(commodityName),
                        std::to_string(commodityCount), textOrNull(goldId), textOrNull(goldName),
                        std::to_string(goldCount)}));
}

void TZLogService::itemUse(const Text &commodityId, const Text &commodityName, int32_t commodityCount,
                           const std::string &path)
{
    // Same leading columns as itemBuy, without the three for gold.
    applyDefaults({true, true, false});
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    write(path, "propsexpend.log",
          columnRecord({"accountid", "gamerealm", "level", "commodityid", "commodityname", "commoditycount"},
                       {textOrNull(info->appaccountid()), textOrNull(info->appgamerealm()),
                        std::to_string(info->applevel()), textOrNull(commodityId), textOrNull(commodityName),
                        std::to_string(commodityCount)}));
}

void TZLogService::eventNew(const Text &actionId, const std::string &path)
{
    // Seven fields in all: the compact date, the action id behind an underscore, and the five
    // sample values.
    std::vector<std::string> row = {compactDate(), "_" + textOrNull(actionId)};
    for (std::string &value : processSample())
        row.push_back(std::move(value));

    const std::vector<std::string> p = prefixFields(TZRVXGameinfo::sharedInstance()->prefixStr(), 5);
    // The fourth stored field gives way to strChannel, and the user id comes from the defaults
    // store, not from the session as in recomposedPrefix. The stored prefix is only read here;
    // event is what rewrites it.
    const std::string header =
        joined({p[0], withoutUnderscores(p[1]), p[2], textOrNull(strChannel.get()), p[4],
                host::UserDefaultsStore::standard().stringForKey("userid").value_or("0"),
                textOrNull(TZGetData::getAppVersion())}) +
        "\n";
    LogFileStore::writeRecord(path, "gameevent.log", header, joined(row) + "\n");
}

std::string TZLogService::recomposedPrefix(const Text &stored)
{
    const std::vector<std::string> p = prefixFields(stored, 5);
    // Five stored fields, then user id, channel and app version, eight in all. Fed its own result,
    // it keeps the first five and renews the last three, so repeated use does not make the line
    // grow.
    return joined({p[0], withoutUnderscores(p[1]), p[2], p[3], p[4],
                   TZRVXGameinfo::sharedInstance()->userID().value_or("0"), textOrNull(strChannel.get()),
                   textOrNull(TZGetData::getAppVersion())}) +
           "\n";
}

void TZLogService::event(const Text &text, const std::string &path)
{
    // Every caller passes a text; an absent one is written as the absent value.
    const std::string line = textOrNull(text);
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    // A "#" line replaces the stored prefix and writes no record. The newline added here is the
    // one prefixFields strips again.
    if (!line.empty() && line[0] == '#') {
        info->setPrefixStr(line + "\n");
        return;
    }
    const std::string prefix = recomposedPrefix(info->prefixStr());
    // Stored back, so eventNew reads the recomposed line too. With no prefix stored yet, the first
    // five fields become "(null)" and stay so until a "#" line arrives.
    info->setPrefixStr(prefix);
    LogFileStore::writeRecord(path, "event.log", prefix, line + "\n");
}

void TZLogService::durationlogWithPath(const std::string &)
{
}

void TZLogService::upgrade(int32_t, const std::string &)
{
}

void TZLogService::charge(double, const Text &, const Text &, const Text &, const Text &, const std::string &)
{
}
