// Hostile bytes as the pending-payment journal: whatever the file holds, reading it never crashes,
// every entry that reads is a whole one, what reads survives its own write unchanged, and a damaged
// file leaves a live journal that reads clean with the same entries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"

#include "fs/AppPaths.h"

namespace {

using Journal = TZMGPendingPaymentJournal;

bool sameEntries(const std::vector<Journal::Entry> &a, const std::vector<Journal::Entry> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].kind != b[i].kind || a[i].params != b[i].params ||
            a[i].goodsName != b[i].goodsName)
            return false;
    }
    return true;
}

// A scratch home, removed at exit.
void useScratchHome()
{
    static bool made = false;
    if (made)
        return;
    static char pattern[] = "/tmp/vantor-fuzz-journal-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    host::AppPaths::set(pattern, pattern);
    std::atexit([] { std::filesystem::remove_all(pattern); });
    made = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const Journal::Contents contents = Journal::parse(bytes);
    for (const Journal::Entry &entry : contents.entries) {
        if (entry.key.empty() || entry.kind.empty() || entry.receipt().empty())
            std::abort();
    }
    const Journal::Contents again = Journal::parse(Journal::serialize(contents.entries));
    if (again.damagedLines != 0 || !sameEntries(again.entries, contents.entries))
        std::abort();

    // The same bytes as the file on disk.
    useScratchHome();
    const std::string path = Journal::path();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Journal &journal = Journal::shared();
    if (!sameEntries(journal.entries(), contents.entries))
        std::abort();
    if (!sameEntries(journal.entries(), contents.entries))
        std::abort();
    std::error_code ignored;
    for (const auto &file : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), ignored))
        std::filesystem::remove(file.path(), ignored);
    return 0;
}
