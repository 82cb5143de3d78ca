// Pictures of image views fetched by address: the placeholder shows at once, the picture is fetched and
// decoded on a worker, and set on the main thread, on the view it was asked for, while the view lives
// and has not been given another picture since. Only http and https addresses are fetched; any other
// (a file path, an empty text) keeps the placeholder and is never read.
#pragma once

#include "ui/ImageView.h"

#include <functional>
#include <memory>
#include <string>

namespace host {
namespace ui {

class ImageLoader
{
public:
    // Main thread. The view is held weakly.
    static void setImageWithURL(const std::shared_ptr<ImageView> &view, const std::string &url,
                                std::shared_ptr<Image> placeholder);
    // The same; `completed` runs on the main thread once the picture has been set on the view (not for
    // a failed fetch, a picture that is no PNG, a view that has gone, or a load a later one replaced).
    static void setImageWithURL(const std::shared_ptr<ImageView> &view, const std::string &url,
                                std::shared_ptr<Image> placeholder, std::function<void()> completed);
    // Loads started and not yet handed back (tests drain the main queue until it is 0).
    static int pendingLoads();
};

} // namespace ui
} // namespace host
