// Hardware and process facts: the model name, kernel values by name or number, memory and CPU use.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TZMGDeviceInfo
{
public:
    // The model name of the hardware model identifier (the machine field of uname); nothing when the
    // identifier is not in the model table.
    static std::optional<std::string> hardwareName();
    // The model table itself: the name of `identifier`, by exact, case-sensitive match.
    static std::optional<std::string> hardwareNameForIdentifier(const std::string &identifier);
    // The hardware model identifier, read by name ("hw.machine").
    static std::string platform();
    // A named kernel value as text. "hw.machine" is the machine field of uname; any other dotted name
    // is read from /proc/sys (dots as folders, "kernel.ostype" from /proc/sys/kernel/ostype). Nothing
    // when the name is unknown or leaves /proc/sys.
    static std::optional<std::string> getSysInfoByName(const char *name);
    // A hardware-group kernel value by its entry number (the phone's numbering: 5 physical memory,
    // 6 user memory, 14 bus frequency, 15 CPU frequency). 64 bits wide, so memory above 4 GiB does not
    // wrap. 0 for an entry the kernel has no answer to.
    static uint64_t getSysInfo(unsigned entry);

    // Linux reports neither frequency as a kernel value: both answer 0.
    static uint64_t getCpuFrequency();
    static uint64_t getBusFrequency();
    // Physical memory in bytes.
    static uint64_t getTotalMemory();
    // Memory not held by the kernel itself, in bytes.
    static uint64_t getUserMemory();
    // Free memory in bytes, saturated at 4294967295; 2147483647 when it cannot be read.
    static uint32_t getAvailableMemory();
    // Free memory in MiB; 2147483647.0 when it cannot be read.
    static double availableMemory();
    // The process's resident size in MiB; 2147483647.0 when it cannot be read.
    static double usedMemory();
    // The process's CPU use in percent, the sum over its threads (above 100 on several cores); -1.0
    // when the threads cannot be read.
    static float cpu_usage();
    // The largest receive buffer a socket may ask for, in bytes; 0 when it cannot be read.
    static uint64_t maxSocketBufferSize();
};
