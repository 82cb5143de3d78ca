/*
 * Turns a share into a request for the messaging SDK and hands it over. shareForType picks one of
 * three senders by kind; the picture and web page senders pass their file through pngDataOfFile,
 * which reads it, recognises its format, decodes it and encodes it again as PNG. The senders
 * return whether the SDK took the request, but shareForType drops that answer, so a caller who
 * needs it must call the sender directly. No state is kept between shares.
 */
#include "operation/WechatManager.h"

#include "common/utils/CVLog.h"
#include "platform/image/ImageCodecs.h"
#include "sdk/MessagingSdk.h"

#include <fstream>
#include <sys/stat.h>

using namespace tern2d::imaging;

namespace {

// The largest side of a picture decoded for sharing.
const unsigned int kMaxPictureSide = 8192;

// Accepts only a regular, non-empty file up to the limit: 33554432 bytes pass, one more is refused
// before any memory is reserved. After a false answer the buffer may already be resized and partly
// filled, so it must not be used.
bool readFile(const std::string &path, std::vector<unsigned char> &bytes)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        info.st_size > WechatManager::kMaxPictureBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.resize(static_cast<size_t>(info.st_size));
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank between the stat and the read delivers fewer bytes than expected and
    // counts as unreadable.
    return in.gcount() == static_cast<std::streamsize>(bytes.size());
}

} // namespace

WechatManager *WechatManager::sharedInstance()
{
    static WechatManager *instance = new WechatManager();
    return instance;
}

std::vector<uint8_t> WechatManager::pngDataOfFile(const std::string &path)
{
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes))
        return {};
    DecodedImage image;
    bool decoded = false;
    // The format is found from the bytes, so a JPEG saved under a .png name still decodes.
    switch (detectImageKind(bytes.data(), bytes.size())) {
    case ImageKind::Png:
        // The side limit is needed besides the file limit, because a small compressed file can
        // describe a very large picture.
        decoded = decodePng(bytes.data(), bytes.size(), kMaxPictureSide, image);
        break;
    case ImageKind::Jpeg:
        decoded = decodeJpeg(bytes.data(), bytes.size(), kMaxPictureSide, image);
        break;
    case ImageKind::Tiff:
        decoded = decodeTiff(bytes.data(), bytes.size(), kMaxPictureSide, image);
        // PNG stores colours that are not multiplied by alpha; without this step half-transparent
        // pixels would come out too dark.
        if (decoded && image.premultiplied)
            unpremultiplyAlpha(image.pixels.get(), static_cast<size_t>(image.width) * image.height);
        break;
    case ImageKind::Webp:
        decoded = decodeWebp(bytes.data(), bytes.size(), kMaxPictureSide, false, image);
        break;
    case ImageKind::Unknown:
        break;
    }
    if (!decoded)
        return {};
    std::vector<unsigned char> png;
    if (!encodePng(image.pixels.get(), image.width, image.height, 4, png))
        return {};
    return png;
}

void WechatManager::shareForType(int kind, const std::string &url, const std::string &icon, const std::string &title,
                                 const std::string &content, int scene)
{
    switch (kind) {
    case kShareText:
        shareText(content, scene);
        break;
    case kShareImage:
        shareImg(icon, title, content, scene);
        break;
    case kShareWebPage:
        shareUrl(url, icon, title, content, scene);
        break;
    default:
        CVLog("share of unknown kind %d: nothing sent", kind);
        break;
    }
}

bool WechatManager::shareText(const std::string &text, int scene)
{
    host::MessagingSendRequest request;
    request.isText = true;
    request.text = text;
    request.scene = scene;
    return host::MessagingSdk::shared().sendRequest(request);
}

bool WechatManager::shareImg(const std::string &imagePath, const std::string &, const std::string &, int scene)
{
    host::MessagingSendRequest request;
    request.isText = false;
    request.message.objectKind = host::MessagingObjectKind::Image;
    // An unreadable picture gives empty data here and the request is still sent, leaving the SDK
    // to answer for it.
    request.message.imageData = pngDataOfFile(imagePath);
    request.scene = scene;
    return host::MessagingSdk::shared().sendRequest(request);
}

bool WechatManager::shareUrl(const std::string &url, const std::string &iconPath, const std::string &title,
                             const std::string &description, int scene)
{
    host::MessagingSendRequest request;
    request.isText = false;
    request.message.title = title;
    request.message.description = description;
    request.message.thumbnailData = pngDataOfFile(iconPath);
    request.message.objectKind = host::MessagingObjectKind::WebPage;
    request.message.webPageUrl = url;
    request.scene = scene;
    return host::MessagingSdk::shared().sendRequest(request);
}
