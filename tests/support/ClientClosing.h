// For tests that close the HTTP client as the process's end does (host::HttpClient::closeForTermination)
// while a stand-in server holds its answer: at the end of the scope the held answers go and the client is
// open again, so the server's stop does not wait for them and the next test can send.
#pragma once

#include "http/HttpClient.h"

#include <atomic>
#include <functional>
#include <memory>

namespace testsupport {

class ClientClosing
{
public:
    ClientClosing() = default;
    ClientClosing(const ClientClosing &) = delete;
    ClientClosing &operator=(const ClientClosing &) = delete;
    ~ClientClosing()
    {
        releaseHeld();
        host::HttpClient::reopen();
    }

    // For a reply's `faults.release`: true once the held answers may go.
    std::function<bool()> release() const
    {
        return [released = m_released] { return released->load(); };
    }
    // Lets the held answers go before the scope ends.
    void releaseHeld() { *m_released = true; }

private:
    std::shared_ptr<std::atomic<bool>> m_released = std::make_shared<std::atomic<bool>>(false);
};

} // namespace testsupport
