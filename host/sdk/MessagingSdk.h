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

class MessagingSdk
{
public:
    static MessagingSdk &shared();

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
    bool m_accepts = true;
};

} // namespace host
