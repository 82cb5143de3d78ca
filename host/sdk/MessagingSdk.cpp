#include "sdk/MessagingSdk.h"

namespace host {

MessagingSdk &MessagingSdk::shared()
{
    static MessagingSdk sdk;
    return sdk;
}

bool MessagingSdk::sendRequest(const MessagingSendRequest &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.push_back(request);
    return m_accepts;
}

std::vector<MessagingSendRequest> MessagingSdk::sentRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

void MessagingSdk::clearSentRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.clear();
}

void MessagingSdk::setAcceptsRequests(bool accepts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accepts = accepts;
}

} // namespace host
