// Shares through the messaging service: a text, a picture, or a web page with a thumbnail, sent to the
// chat, the timeline or the favourites (the share sheet's button index, passed on unchanged). The
// share's result comes back later through the app delegate. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WechatManager
{
public:
    // The kinds of share.
    enum ShareKind
    {
        kShareWebPage = 1,
        kShareImage = 2,
        kShareText = 3,
    };
    // Picture files larger than this are not read (a share picture is a screenshot or an icon).
    static constexpr long kMaxPictureBytes = 32L * 1024 * 1024;

    static WechatManager *sharedInstance();

    // Kind 3 shares the content as text, kind 2 the icon's picture, kind 1 the page at `url` with the
    // icon as thumbnail; any other kind sends nothing.
    void shareForType(int kind, const std::string &url, const std::string &icon, const std::string &title,
                      const std::string &content, int scene);
    // Each answers whether the messaging service took the request.
    bool shareText(const std::string &text, int scene);
    // The picture re-encoded as PNG (no data when the file is not a readable picture); title and
    // description are not sent.
    bool shareImg(const std::string &imagePath, const std::string &title, const std::string &description,
                  int scene);
    bool shareUrl(const std::string &url, const std::string &iconPath, const std::string &title,
                  const std::string &description, int scene);

    // The picture in the file as PNG bytes; empty when it is missing, too large or not a picture.
    static std::vector<uint8_t> pngDataOfFile(const std::string &path);

private:
    WechatManager() = default;
};
