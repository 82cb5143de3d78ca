/*
 * Reads the kernel's list of IPv4 interfaces into a fixed table and answers with the text of its
 * second row. getIPAdress takes s_tableMutex, empties the table, refills it through a short-lived
 * datagram socket and reads the row, all under one lock so that another thread cannot see a
 * half-built table. The file-local helpers expect that lock to be held already, because std::mutex
 * is not recursive. recordInterfaces and secondAddress work only on the table they are given and
 * take no lock.
 */
#include "VeskAnalysis_SDKDemo/GetIPAddress.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The size of the list buffer handed to the kernel: 100 entries of the Linux ifreq.
constexpr size_t kListBytes = 4000;

std::mutex s_tableMutex;
InterfaceAddressTable s_table;

// Leaves nextAddr alone, so rows added afterwards start where the count stands; freeTable is what
// sets it back to 0.
void clearTable(InterfaceAddressTable &table)
{
    for (int i = 0; i < kMaxInterfaceAddresses; ++i) {
        table.if_names[i].clear();
        table.ip_names[i].clear();
        table.ip_addrs[i] = 0;
    }
}

void freeTable(InterfaceAddressTable &table)
{
    // Swapping with a temporary gives back the string's heap storage, which clear() may keep.
    // nextAddr bounds the loop, so it is reset only afterwards.
    for (int i = 0; i < table.nextAddr && i < kMaxInterfaceAddresses; ++i) {
        std::string().swap(table.if_names[i]);
        std::string().swap(table.ip_names[i]);
    }
    table.nextAddr = 0;
    clearTable(table);
}

void fillTable(InterfaceAddressTable &table)
{
    clearTable(table);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::fprintf(stderr, "socket failed: %s\n", std::strerror(errno));
        return;
    }
    char buffer[kListBytes];
    ifconf conf;
    std::memset(&conf, 0, sizeof conf);
    conf.ifc_len = static_cast<int>(sizeof buffer);
    conf.ifc_buf = buffer;
    if (::ioctl(fd, SIOCGIFCONF, &conf) < 0) {
        std::fprintf(stderr, "ioctl error: %s\n", std::strerror(errno));
        ::close(fd);
        return;
    }
    // The callback borrows fd for its flag queries, so the socket is closed only after this call
    // returns. ifc_len now holds the bytes the kernel wrote, not the buffer's size.
    GetIPAddress::recordInterfaces(
        buffer, static_cast<size_t>(conf.ifc_len),
        [fd](const std::string &name) -> std::optional<short> {
            ifreq request;
            std::memset(&request, 0, sizeof request);
            std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
            if (::ioctl(fd, SIOCGIFFLAGS, &request) < 0)
                return std::nullopt;
            return request.ifr_flags;
        },
        table);
    ::close(fd);
}

} // namespace

void InitAddresses()
{
    std::lock_guard<std::mutex> lock(s_tableMutex);
    clearTable(s_table);
}

void FreeAddresses()
{
    std::lock_guard<std::mutex> lock(s_tableMutex);
    freeTable(s_table);
}

void GetIPAddresses()
{
    std::lock_guard<std::mutex> lock(s_tableMutex);
    fillTable(s_table);
}

std::string GetIPAddress::getIPAdress()
{
    // The main thread and the post workers both ask: one rebuild and read at a time.
    std::lock_guard<std::mutex> lock(s_tableMutex);
    freeTable(s_table);
    fillTable(s_table);
    return secondAddress(s_table);
}

void GetIPAddress::recordInterfaces(const void *list, size_t length, const FlagsQuery &flags,
                                    InterfaceAddressTable &table)
{
    const char *bytes = static_cast<const char *>(list);
    std::string lastName;
    // Linux lists whole struct ifreq entries of one size (the phone's list had variable-length ones).
    for (size_t offset = 0; list && offset + sizeof(ifreq) <= length; offset += sizeof(ifreq)) {
        if (table.nextAddr >= kMaxInterfaceAddresses)
            break;
        // The copy avoids reading an ifreq through a byte pointer that may not be aligned for it.
        ifreq entry;
        std::memcpy(&entry, bytes + offset, sizeof entry);
        if (entry.ifr_addr.sa_family != AF_INET)
            continue;
        std::string name(entry.ifr_name, ::strnlen(entry.ifr_name, IFNAMSIZ));
        const std::string::size_type colon = name.find(':');
        if (colon != std::string::npos)
            name.erase(colon);
        if (name == lastName)
            continue;
        // Set before the flags are checked, so an alias of a down interface is passed over without
        // asking again. With lo, eth0 and eth0:1 all up, the rows are lo and eth0 and the third
        // entry is dropped.
        lastName = name;
        const std::optional<short> interfaceFlags = flags ? flags(name) : std::nullopt;
        if (!interfaceFlags || !(*interfaceFlags & IFF_UP))
            continue;
        sockaddr_in address;
        std::memcpy(&address, &entry.ifr_addr, sizeof address);
        char dotted[INET_ADDRSTRLEN] = {};
        if (!::inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted))
            continue;
        const int index = table.nextAddr++;
        table.if_names[index] = name;
        table.ip_names[index] = dotted;
        table.ip_addrs[index] = address.sin_addr.s_addr;
    }
}

std::string GetIPAddress::secondAddress(const InterfaceAddressTable &table)
{
    return table.nextAddr >= 2 ? table.ip_names[1] : std::string("(null)");
}
