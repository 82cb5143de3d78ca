// The messaging service's SDK, simulated: the app hands it share requests through its one send entry,
// and it records each request as it would have gone to the messaging app. Tests read the record and
// choose whether a send is accepted.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace host {

// What a media message carries besides its texts.
enum class MessagingObjectKind
{
    None,
    Image,   // imageData: the picture's file bytes (PNG)
    WebPage, // webPageUrl
};

struct MessagingMediaMessage
{
    std::string title;
    std::string description;
    // The small picture shown with the message (PNG bytes); empty when there is none.
    std::vector<uint8_t> thumbnailData;
    MessagingObjectKind objectKind = MessagingObjectKind::None;
    std::vector<uint8_t> imageData;
    std::string webPageUrl;
};

// One send request: a text message (isText, text) or a media message, to a scene (0 chat, 1 timeline,
// 2 favourites; passed on as given).
struct MessagingSendRequest
{
    bool isText = false;
    std::string text;
    MessagingMediaMessage message;
    int scene = 0;
};

// What the messaging app hands back to this app when it opens it by URL.
struct MessagingRequest
{
    enum class Kind
    {
        LaunchFromMessaging, // the user opened this app from the messaging app
        Other,
    };
    Kind kind = Kind::Other;
};

struct MessagingResponse
{
    enum class Kind
    {
        SendMessage, // the outcome of a send request
        Other,
    };
    Kind kind = Kind::Other;
    int errorCode = 0; // 0 for success
    std::string errorText;
};

// The app's receiver of the messaging app's requests and responses.
class MessagingSdkDelegate
{
public:
    virtual ~MessagingSdkDelegate() = default;
    virtual void onReq(const MessagingRequest &request) = 0;
    virtual void onResp(const MessagingResponse &response) = 0;
};

class MessagingSdk
{
public:
    static MessagingSdk &shared();

    // Registers the app under its messaging app id (the scheme the messaging app opens it with).
    void registerApp(const std::string &appId);
    // "" until registerApp.
    std::string registeredAppId() const;
    // A URL this app was opened with: true when it comes from the messaging app, that is when its scheme
    // is the registered app id; whatever the messaging app hands back then reaches `delegate`. The
    // simulated messaging app hands nothing back, so the delegate is not called. Every URL is recorded.
    bool handleOpenURL(const std::string &url, MessagingSdkDelegate *delegate);
    std::vector<std::string> handledUrls() const;
    // Forgets the registration and the URLs (a test's clean slate).
    void resetRegistration();

    // The single send entry: records the request and answers whether the messaging app took it (true
    // unless a test said otherwise). Any thread.
    bool sendRequest(const MessagingSendRequest &request);

    std::vector<MessagingSendRequest> sentRequests() const;
    void clearSentRequests();
    // What sendRequest answers from now on.
    void setAcceptsRequests(bool accepts);

private:
    MessagingSdk() = default;

    mutable std::mutex m_mutex;
    std::vector<MessagingSendRequest> m_sent;
    std::string m_appId;
    std::vector<std::string> m_urls;
    bool m_accepts = true;
};

} // namespace host
