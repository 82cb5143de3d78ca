#include "ui/ImageLoader.h"

#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "http/HttpClient.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace host {
namespace ui {

namespace {

std::atomic<int> g_pending{0};
// The latest load asked for each view (main thread only): an older answer never overwrites a newer ask.
std::map<const ImageView *, uint64_t> g_latest;
uint64_t g_serial = 0;

bool isWebAddress(const std::string &url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The reply's body decoded as a PNG; null (logged) when it is not one. The decoder reads files, so the
// body passes through a private temporary file.
std::shared_ptr<Image> decode(const std::string &body)
{
    const char *dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vantor-image-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        std::fprintf(stderr, "host: image loader: no temporary file\n");
        return nullptr;
    }
    size_t written = 0;
    while (written < body.size()) {
        const ssize_t n = ::write(fd, body.data() + written, body.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
    std::shared_ptr<Image> image = written == body.size() ? Image::fromPngFile(path) : nullptr;
    ::unlink(path.c_str());
    return image;
}

} // namespace

void ImageLoader::setImageWithURL(const std::shared_ptr<ImageView> &view, const std::string &url,
                                  std::shared_ptr<Image> placeholder)
{
    setImageWithURL(view, url, std::move(placeholder), nullptr);
}

void ImageLoader::setImageWithURL(const std::shared_ptr<ImageView> &view, const std::string &url,
                                  std::shared_ptr<Image> placeholder, std::function<void()> completed)
{
    if (!view)
        return;
    view->setImage(std::move(placeholder));
    if (!isWebAddress(url)) {
        // Cancels an earlier load of this view: the placeholder it was given now stays.
        g_latest.erase(view.get());
        return;
    }
    const uint64_t serial = ++g_serial;
    g_latest[view.get()] = serial;
    std::weak_ptr<ImageView> weak = view;
    const ImageView *key = view.get();
    g_pending.fetch_add(1);
    const bool posted = GlobalQueue::shared().post([weak, key, serial, url, completed] {
        HttpRequest request;
        request.url = url;
        const HttpResponse response = HttpClient::shared().send(request);
        std::shared_ptr<Image> image;
        if (response.ok() && response.status == 200)
            image = decode(response.body);
        else
            std::fprintf(stderr, "host: image loader: picture not fetched (status %d)\n", response.status);
        MainQueue::shared().post([weak, key, serial, image, completed] {
            g_pending.fetch_sub(1);
            auto found = g_latest.find(key);
            if (found == g_latest.end() || found->second != serial)
                return;
            g_latest.erase(found);
            std::shared_ptr<ImageView> target = weak.lock();
            if (target && image) {
                target->setImage(image);
                if (completed)
                    completed();
            }
        });
    });
    if (!posted)
        g_pending.fetch_sub(1);
}

int ImageLoader::pendingLoads()
{
    return g_pending.load();
}

} // namespace ui
} // namespace host
