/*
 * Keeps share requests and opened URLs in memory and answers from two values that can be set
 * beforehand, the accept flag and the registered app id. One mutex guards all of this state, and
 * the readers return copies, so a caller can walk through a list while other threads add to it.
 */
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

void MessagingSdk::registerApp(const std::string &appId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_appId = appId;
}

std::string MessagingSdk::registeredAppId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_appId;
}

bool MessagingSdk::handleOpenURL(const std::string &url, MessagingSdkDelegate *delegate)
{
    (void)delegate;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_urls.push_back(url);
    return !m_appId.empty() && url.compare(0, m_appId.size() + 3, m_appId + "://") == 0;
}

std::vector<std::string> MessagingSdk::handledUrls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_urls;
}

void MessagingSdk::resetRegistration()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_appId.clear();
    m_urls.clear();
}

void MessagingSdk::setAcceptsRequests(bool accepts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accepts = accepts;
}

} // namespace host
