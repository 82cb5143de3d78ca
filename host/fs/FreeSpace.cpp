/*
 * Multiplies the blocks open to unprivileged users by the fragment size, or by the block size if
 * that is zero, capping an overflowing product at the maximum.
 */
#include "fs/FreeSpace.h"

#include <limits>
#include <sys/statvfs.h>

namespace host {

std::optional<uint64_t> freeBytes(const std::string &path)
{
    struct statvfs st;
    if (statvfs(path.c_str(), &st) != 0)
        return std::nullopt;
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    const uint64_t blocks = st.f_bavail;
    if (unit != 0 && blocks > std::numeric_limits<uint64_t>::max() / unit)
        return std::numeric_limits<uint64_t>::max();
    return blocks * unit;
}

} // namespace host
