// While one lives, the calling thread cannot read the file at `path`, as a user who is not root could not
// read a file left root's by a run with sudo: the file's mode is 0000, and the thread's effective
// capabilities lack those that let root read it all the same (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so
// an open fails with EACCES. Both are given back on leaving. Capabilities are the thread's own: threads
// started before it read as before (those started meanwhile inherit the lowered ones).
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class FileUnreadable
{
public:
    explicit FileUnreadable(std::string path) : m_path(std::move(path))
    {
        struct stat st;
        if (::stat(m_path.c_str(), &st) != 0)
            return;
        m_mode = st.st_mode & 07777;
        m_chmodded = ::chmod(m_path.c_str(), 0) == 0;
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) == 0) {
            m_capsSaved = true;
            __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
            lowered[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
            ::syscall(SYS_capset, &m_header, lowered);
        }
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_active = fd < 0 && errno == EACCES;
        if (fd >= 0)
            ::close(fd);
    }

    ~FileUnreadable()
    {
        if (m_capsSaved)
            ::syscall(SYS_capset, &m_header, m_saved);
        if (m_chmodded)
            ::chmod(m_path.c_str(), m_mode);
    }

    FileUnreadable(const FileUnreadable &) = delete;
    FileUnreadable &operator=(const FileUnreadable &) = delete;

    // False when an open of the file did not fail with EACCES (the test then proves nothing and should
    // say so).
    bool active() const { return m_active; }

private:
    std::string m_path;
    mode_t m_mode = 0;
    bool m_chmodded = false;
    bool m_capsSaved = false;
    bool m_active = false;
    __user_cap_header_struct m_header = {};
    __user_cap_data_struct m_saved[2] = {};
};

} // namespace testsupport
