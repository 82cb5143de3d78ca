// While one lives, the process can open no more files: the soft limit of descriptors is lowered to the
// lowest free one, as when a process has used them all up (EMFILE). The limit is set back on leaving.
// Files opened before it stay usable; so are those of other threads, which should be idle meanwhile.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

class DescriptorsExhausted
{
public:
    DescriptorsExhausted()
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        // The lowest free descriptor: every later open would need it or one above it.
        const int lowest = ::dup(0);
        if (lowest >= 0)
            ::close(lowest);
        struct rlimit lowered = m_saved;
        lowered.rlim_cur = lowest >= 0 ? static_cast<rlim_t>(lowest) : 0;
        m_lowered = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorsExhausted() { setrlimit(RLIMIT_NOFILE, &m_saved); }

    DescriptorsExhausted(const DescriptorsExhausted &) = delete;
    DescriptorsExhausted &operator=(const DescriptorsExhausted &) = delete;

    // False when the limit could not be lowered (the test then proves nothing and should say so).
    bool active() const { return m_lowered; }

private:
    struct rlimit m_saved = {};
    bool m_lowered = false;
};

} // namespace testsupport
