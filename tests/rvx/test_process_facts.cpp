// Memory and CPU numbers read from the kernel.
#include "VeskAnalysis_SDKDemo/TZMGDeviceInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Compares what TZMGDeviceInfo reports with independent readings of the same Linux machine. Total
// memory is checked against /proc/meminfo, changing values against ranges, and unreported ones
// against zero. CPU use is sampled while a second thread spins, timed by its own CPU clock.
unsigned long long memTotalKilobytes()
{
    std::ifstream in("/proc/meminfo");
    std::string name;
    unsigned long long value = 0;
    std::string unit;
    // Reads name, value and unit triples and stops at the first line that does not fit. Without a
    // MemTotal line the result is 0, which the caller asserts against.
    while (in >> name >> value >> unit) {
        if (name == "MemTotal:")
            return value;
    }
    return 0;
}

std::string mebibytes(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", value);
    return text;
}

TEST(ProcessFactsTest, TotalMemoryIsTheMachinesSizeWithoutA32BitWrap)
{
    const unsigned long long kilobytes = memTotalKilobytes();
    ASSERT_GT(kilobytes, 0u);
    const uint64_t total = TZMGDeviceInfo::getTotalMemory();
    // Bytes are divided twice and kilobytes once to reach MiB. Comparing two-decimal text avoids
    // an exact comparison of doubles.
    EXPECT_EQ(mebibytes(static_cast<double>(total) / 1024 / 1024), mebibytes(static_cast<double>(kilobytes) / 1024));
    // A 32-bit wrap can show only on a machine this large; smaller ones skip the check.
    if (kilobytes * 1024 > 0xFFFFFFFFull) {
        EXPECT_GT(total, 0xFFFFFFFFull) << "a machine above 4 GiB reports above 4 GiB";
    }
    EXPECT_EQ(TZMGDeviceInfo::getSysInfo(5), total);
    EXPECT_GT(TZMGDeviceInfo::getUserMemory(), 0u);
    EXPECT_LE(TZMGDeviceInfo::getUserMemory(), total);
}

TEST(ProcessFactsTest, NumbersLinuxDoesNotReportAnswerZero)
{
    EXPECT_EQ(TZMGDeviceInfo::getBusFrequency(), 0u);
    EXPECT_EQ(TZMGDeviceInfo::getCpuFrequency(), 0u);
    EXPECT_EQ(TZMGDeviceInfo::getSysInfo(9999), 0u);
}

TEST(ProcessFactsTest, MemoryOfTheProcessAndTheMachineIsInMebibytes)
{
    const double used = TZMGDeviceInfo::usedMemory();
    EXPECT_GT(used, 1.0);
    EXPECT_LT(used, 1e6);
    const double available = TZMGDeviceInfo::availableMemory();
    EXPECT_GT(available, 0.0);
    // One MiB of slack above the total.
    EXPECT_LT(available, static_cast<double>(TZMGDeviceInfo::getTotalMemory()) / 1024 / 1024 + 1);
    const uint32_t availableBytes = TZMGDeviceInfo::getAvailableMemory();
    EXPECT_GT(availableBytes, 0u);
    EXPECT_NE(availableBytes, 2147483647u);
}

TEST(ProcessFactsTest, KernelValuesByNameStayInsideProcSys)
{
    EXPECT_EQ(TZMGDeviceInfo::getSysInfoByName("kernel.ostype"), std::optional<std::string>("Linux"));
    // Dots separate path steps under /proc/sys, so an empty step, a slash or a bare ".." must give
    // no value.
    EXPECT_EQ(TZMGDeviceInfo::getSysInfoByName("kernel..ostype"), std::nullopt);
    EXPECT_EQ(TZMGDeviceInfo::getSysInfoByName("kernel/../../etc/passwd"), std::nullopt);
    EXPECT_EQ(TZMGDeviceInfo::getSysInfoByName(".."), std::nullopt);
    EXPECT_EQ(TZMGDeviceInfo::getSysInfoByName(""), std::nullopt);
    EXPECT_EQ(TZMGDeviceInfo::getSysInfoByName(nullptr), std::nullopt);
    EXPECT_EQ(TZMGDeviceInfo::getSysInfoByName("no.such.value"), std::nullopt);
}

// Counts CPU time of the calling thread alone, so the main thread's waiting does not add to the
// spinner's figure.
double threadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(ProcessFactsTest, CpuUseRisesWhileASecondThreadSpins)
{
    EXPECT_GE(TZMGDeviceInfo::cpu_usage(), 0.0f);
    std::atomic<bool> busy{false};
    std::atomic<bool> stop{false};
    std::thread spinner([&] {
        volatile unsigned long sink = 0;
        while (!stop.load()) {
            ++sink;
            // The sample waits for 0.3 s of CPU time, not wall time, so a loaded machine cannot
            // have it taken before real work was done.
            if (!busy.load() && threadCpuSeconds() > 0.3)
                busy.store(true);
        }
    });
    while (!busy.load())
        std::this_thread::yield();
    const float usage = TZMGDeviceInfo::cpu_usage();
    // The spinner stops only after the sample, so it is still busy while usage is measured.
    stop.store(true);
    spinner.join();
    char text[32];
    std::snprintf(text, sizeof text, "%0.2f%%", usage);
    EXPECT_STRNE(text, "0.00%");
    EXPECT_GT(usage, 1.0f) << text;
}

} // namespace
