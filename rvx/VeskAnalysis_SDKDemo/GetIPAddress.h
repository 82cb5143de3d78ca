// The device's IP address as the analytics report it: the second up IPv4 interface of the kernel's
// interface list (the first is normally loopback). The table is process-wide and rebuilt by every
// call; calls from several threads take turns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

constexpr int kMaxInterfaceAddresses = 32;

struct InterfaceAddressTable
{
    // Interface names, cut at the first ":".
    std::string if_names[kMaxInterfaceAddresses];
    // Dotted-decimal IPv4 addresses.
    std::string ip_names[kMaxInterfaceAddresses];
    // The same addresses in network order.
    uint32_t ip_addrs[kMaxInterfaceAddresses] = {};
    int nextAddr = 0;
};

// The process-wide table's helpers. Each takes the table's lock.
void InitAddresses();   // empties every column
void FreeAddresses();   // releases the texts, nextAddr 0, then empties the table
void GetIPAddresses();  // fills the table from the kernel's interface list

class GetIPAddress
{
public:
    // The dotted text of the table's second entry after a rebuild; "(null)" with fewer than two.
    static std::string getIPAdress();

    // The flags of an interface by name; nothing when they cannot be read.
    using FlagsQuery = std::function<std::optional<short>(const std::string &name)>;
    // Records the up IPv4 entries of an interface configuration list (`length` bytes of whole
    // `struct ifreq` entries, as SIOCGIFCONF returns them) in `table`: aliases ("eth0:1") under their
    // interface's name, an entry with the same name as the previous IPv4 entry skipped, at most
    // kMaxInterfaceAddresses.
    static void recordInterfaces(const void *list, size_t length, const FlagsQuery &flags,
                                 InterfaceAddressTable &table);
    // The second entry's text, or "(null)".
    static std::string secondAddress(const InterfaceAddressTable &table);
};
