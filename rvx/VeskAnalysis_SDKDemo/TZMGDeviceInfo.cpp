/*
 * Answers hardware, memory and CPU questions from uname, sysconf and the text files under /proc.
 * Requests by name go through getSysInfoByName and requests by number through getSysInfo; most
 * named getters only call one of these, while the free-memory, resident-size and CPU functions
 * read their sources directly. Nothing is cached, so two calls in a row may give different
 * figures. A source that cannot be read becomes the fallback of the function asked: an absent or
 * empty text, 0, 2147483647 or -1.
 */
#include "VeskAnalysis_SDKDemo/TZMGDeviceInfo.h"

#include <dirent.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// Both pointers refer to string literals, so a row owns nothing and the table needs no set-up at
// start.
struct ModelRow
{
    const char *identifier;
    const char *name;
};

// Names exactly as the publisher's servers expect them, letter case and trailing blank included.
const ModelRow kModels[] = {
    {"i386", "iPhone Simulator"},    {"x86_64", "iPhone Simulator"}, {"iPhone1,1", "iPhone 2G"},
    {"iPhone1,2", "iPhone 3G"},      {"iPhone2,1", "iPhone 3GS"},    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,2", "iPhone 4"},       {"iPhone3,3", "iPhone 4"},      {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5"},       {"iPhone5,2", "iPhone 5"},      {"iPhone5,3", "iPhone 5c"},
    {"iPhone5,4", "iPhone 5c"},      {"iPhone6,1", "iphone 5s"},     {"iPhone6,2", "iphone 5s"},
    {"iPod1,1", "iPod Touch 1G"},    {"iPod2,1", "iPod Touch 2G"},   {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"},    {"iPod5,1", "iPod Touch 5G"},   {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad 2"},           {"iPad2,2", "iPad 2"},          {"iPad2,3", "iPad 2"},
    {"iPad2,4", "iPad 2"},           {"iPad3,1", "iPad 3"},          {"iPad3,2", "iPad 3"},
    {"iPad3,3", "iPad 3"},           {"iPad3,4", "iPad 4"},          {"iPad3,5", "iPad 4"},
    {"iPad3,6", "iPad 4"},           {"iPad4,1", "iPad Air"},        {"iPad4,2", "iPad Air "},
    {"iPad4,4", "iPad Mini"},        {"iPad4,5", "iPad Mini"},       {"iPad2,5", "iPad mini"},
    {"iPad2,6", "iPad mini"},        {"iPad2,7", "ipad mini"},
};

// The phone's hardware-group entry numbers.
enum HardwareEntry : unsigned
{
    kMachine = 1,
    kPhysicalMemory = 5,
    kUserMemory = 6,
    kBusFrequency = 14,
    kCpuFrequency = 15,
};

// Takes the place of a MiB figure that could not be read, so a caller must test for it before
// using the result as a size.
constexpr double kFailedMemory = 2147483647.0;

// Reads until the stream ends instead of asking for the size first, because files under /proc
// report a size of 0. An empty file gives an empty string, not nullopt: inserting no characters
// marks only `bytes` as failed, and the check below looks at `in`.
std::optional<std::string> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return bytes.str();
}

// A "Name:   value kB" line of /proc/meminfo or /proc/self/status, in bytes.
std::optional<uint64_t> kilobyteField(const std::string &path, const std::string &name)
{
    std::ifstream in(path);
    std::string line;
    const std::string prefix = name + ":";
    while (std::getline(in, line)) {
        // The colon belongs to the compared prefix, so a field cannot match a longer name that
        // merely begins the same way.
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        // strtoull reports overflow only through errno, which it leaves alone on success, so an
        // old error has to be cleared first.
        errno = 0;
        char *end = nullptr;
        const unsigned long long kb = std::strtoull(line.c_str() + prefix.size(), &end, 10);
        // `end` still at the start of the number means that no digit was found.
        if (errno != 0 || end == line.c_str() + prefix.size())
            return std::nullopt;
        // The parse skips the blanks before the number and stops at " kB": "VmRSS:   2048 kB"
        // gives 2048 * 1024 = 2097152 bytes.
        return static_cast<uint64_t>(kb) * 1024u;
    }
    return std::nullopt;
}

// A failed uname gives an empty string, which matches no row of the model table and which
// getSysInfoByName turns into nullopt.
std::string machineField()
{
    struct utsname name;
    if (::uname(&name) != 0)
        return std::string();
    return std::string(name.machine);
}

// One thread's CPU use in percent from its /proc stat line: its CPU time over its life so far (the
// kernel keeps totals, not the decaying recent average the phone reports). Nothing when unreadable.
std::optional<double> threadUsage(const std::string &statText, double uptimeSeconds, double ticksPerSecond)
{
    // The command name may hold blanks and parentheses: the fields start after the last ")".
    const std::string::size_type close = statText.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(statText.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0, start = 0;
    // Field 3 (state) is the first after ")"; utime is 14, stime 15, starttime 22.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        // `index` is the kernel's own field number, so the comparisons match the stat layout
        // directly; the fields between are read and dropped.
        if (index == 14)
            utime = std::strtoull(field.c_str(), nullptr, 10);
        else if (index == 15)
            stime = std::strtoull(field.c_str(), nullptr, 10);
        else if (index == 22)
            start = std::strtoull(field.c_str(), nullptr, 10);
    }
    // A line that ends before field 22 leaves the stream failed, so a cut-off line gives nothing
    // instead of a figure made from zeros.
    if (!fields)
        return std::nullopt;
    // The start time counts ticks since boot. With an uptime of 1000 s, 100 ticks per second and a
    // start of 90000, the thread began at 900 s and has lived 100 s; 2500 busy ticks are 25 s,
    // which gives 25 percent.
    const double lifetime = uptimeSeconds - static_cast<double>(start) / ticksPerSecond;
    const double busy = static_cast<double>(utime + stime) / ticksPerSecond;
    // cpu_usage reads the uptime once before it lists the threads, so a thread started after that
    // has a lifetime of zero or less. This branch avoids dividing by it.
    if (lifetime <= 0)
        return busy > 0 ? 100.0 : 0.0;
    return busy / lifetime * 100.0;
}

} // namespace

std::optional<std::string> TZMGDeviceInfo::hardwareName()
{
    // The lookup needs an exact row: a kernel that reports "x86_64" gives "iPhone Simulator", one
    // that reports "aarch64" gives nothing.
    return hardwareNameForIdentifier(machineField());
}

std::optional<std::string> TZMGDeviceInfo::hardwareNameForIdentifier(const std::string &identifier)
{
    for (const ModelRow &row : kModels) {
        if (identifier == row.identifier)
            return std::string(row.name);
    }
    return std::nullopt;
}

std::string TZMGDeviceInfo::platform()
{
    return getSysInfoByName("hw.machine").value_or(std::string());
}

std::optional<std::string> TZMGDeviceInfo::getSysInfoByName(const char *name)
{
    if (!name || !*name)
        return std::nullopt;
    const std::string text(name);
    if (text == "hw.machine") {
        std::string machine = machineField();
        return machine.empty() ? std::nullopt : std::optional<std::string>(machine);
    }
    // Only plain dotted names map into /proc/sys: no separators, no empty or dot-only parts.
    std::string path = "/proc/sys/";
    std::string part;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The loop runs one step past the last character, so the end of the text closes the last
        // part just as a dot does.
        if (i == text.size() || text[i] == '.') {
            // Refuses a leading, trailing or doubled dot. As each dot ends a part, ".." can never
            // become a folder name, and together with the refusal of "/" this keeps the path below
            // /proc/sys.
            if (part.empty())
                return std::nullopt;
            path += part;
            if (i < text.size())
                path += '/';
            part.clear();
        } else if (text[i] == '/') {
            return std::nullopt;
        } else {
            part += text[i];
        }
    }
    std::optional<std::string> value = readFile(path);
    if (value) {
        // Files in /proc/sys end in a newline, which would otherwise become part of the returned
        // text.
        while (!value->empty() && (value->back() == '\n' || value->back() == ' '))
            value->pop_back();
    }
    return value;
}

uint64_t TZMGDeviceInfo::getSysInfo(unsigned entry)
{
    switch (entry) {
    case kMachine:
        return maxSocketBufferSize();
    case kPhysicalMemory: {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        // sysconf answers -1 on failure, so both values are checked before the cast to unsigned.
        // Widening each factor first keeps the product whole where long has 32 bits.
        return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
    }
    case kUserMemory: {
        const auto total = kilobyteField("/proc/meminfo", "MemTotal");
        if (!total)
            return 0;
        uint64_t kernel = 0;
        // A field that is missing counts as 0, so only a missing MemTotal makes the whole answer
        // 0.
        for (const char *field : {"Slab", "KernelStack", "PageTables"})
            kernel += kilobyteField("/proc/meminfo", field).value_or(0);
        // The comparison prevents unsigned wrap-around. With MemTotal at 1000 kB and 100 kB over
        // the three kernel fields, 900 * 1024 = 921600 bytes remain.
        return *total > kernel ? *total - kernel : 0;
    }
    case kBusFrequency:
    case kCpuFrequency:
    default:
        return 0;
    }
}

uint64_t TZMGDeviceInfo::getCpuFrequency()
{
    return getSysInfo(kCpuFrequency);
}

uint64_t TZMGDeviceInfo::getBusFrequency()
{
    return getSysInfo(kBusFrequency);
}

uint64_t TZMGDeviceInfo::getTotalMemory()
{
    return getSysInfo(kPhysicalMemory);
}

uint64_t TZMGDeviceInfo::getUserMemory()
{
    return getSysInfo(kUserMemory);
}

uint32_t TZMGDeviceInfo::getAvailableMemory()
{
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Zero free pages is a valid reading; only a negative count means failure.
    if (pages < 0 || pageSize <= 0)
        return 2147483647u;
    // The product is formed in 64 bits so that the limit can be tested: 2000000 pages of 4096
    // bytes are 8192000000 bytes, which is returned as 4294967295.
    const uint64_t bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    // The phone's 32-bit answer wrapped above 4 GiB; saturating keeps it a lower bound.
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

double TZMGDeviceInfo::availableMemory()
{
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages < 0 || pageSize <= 0)
        return kFailedMemory;
    return static_cast<double>(pages) * static_cast<double>(pageSize) / 1024.0 / 1024.0;
}

double TZMGDeviceInfo::usedMemory()
{
    const auto resident = kilobyteField("/proc/self/status", "VmRSS");
    // kilobyteField has already turned the value into bytes, so two divisions by 1024 are needed
    // to reach MiB.
    return resident ? static_cast<double>(*resident) / 1024.0 / 1024.0 : kFailedMemory;
}

float TZMGDeviceInfo::cpu_usage()
{
    const long ticks = ::sysconf(_SC_CLK_TCK);
    const std::optional<std::string> uptimeText = readFile("/proc/uptime");
    if (ticks <= 0 || !uptimeText)
        return -1.0f;
    // /proc/uptime holds two numbers; strtod stops after the first, the seconds since boot.
    const double uptime = std::strtod(uptimeText->c_str(), nullptr);

    DIR *tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return -1.0f;
    double total = 0;
    bool failed = false;
    while (const dirent *entry = ::readdir(tasks)) {
        // Skips "." and ".."; the other entries are named by thread ID.
        if (entry->d_name[0] == '.')
            continue;
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        const std::optional<std::string> stat = readFile(dir + "/stat");
        if (!stat || stat->empty()) {
            // A thread that ended between the listing and the read has no use left to count.
            if (::access(dir.c_str(), F_OK) != 0)
                continue;
            // A living thread that cannot be read spoils the whole sum, since a total without it
            // would look valid but be too low. The flag and break, instead of a return, let the
            // directory still be closed.
            failed = true;
            break;
        }
        const std::optional<double> usage = threadUsage(*stat, uptime, static_cast<double>(ticks));
        if (!usage) {
            failed = true;
            break;
        }
        total += *usage;
    }
    ::closedir(tasks);
    return failed ? -1.0f : static_cast<float>(total);
}

uint64_t TZMGDeviceInfo::maxSocketBufferSize()
{
    // Resolves to /proc/sys/net/core/rmem_max through the dotted-name path.
    const std::optional<std::string> text = getSysInfoByName("net.core.rmem_max");
    return text ? std::strtoull(text->c_str(), nullptr, 10) : 0;
}
