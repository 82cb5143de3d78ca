/*
 * Loads PNG files from the SDK's two bundle folders, redraws pictures with rounded corners through
 * cairo, and finds the resource folder and its language folder. Both image functions share
 * imageInBundle and differ in the folder and in how a missing file is logged; they read the disk
 * each time. The folder lookups are instead kept in one state behind a mutex until forgetLookups
 * clears it. The language lookup builds on the resource lookup and triggers it when needed.
 */
#include "Common/TZMGResources.h"

#include "device/DeviceProfile.h"
#include "fs/AppPaths.h"
#include "log/LogLevel.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>

namespace vesk {

namespace {

const char *const kResourcesBundle = "TZMGResources.bundle";
const char *const kUserResourcesBundle = "TZMGUSERResources.bundle";
// The corner ellipse of a rounded image.
const double kCornerOval = 50.0;

bool isFile(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// `replacement`: the game's bundle of replacements, which need not hold the image (the SDK's own is used
// then), so a missing one is only a debug line.
std::shared_ptr<host::ui::Image> imageInBundle(const char *bundle, const std::string &name, bool replacement)
{
    if (name.empty() || name.find('/') != std::string::npos) {
        std::fprintf(stderr, "vesk: image name \"%s\" refused: not a file name of %s\n", name.c_str(), bundle);
        return nullptr;
    }
    const std::string path = host::AppPaths::bundleDir() + "/" + bundle + "/" + name;
    if (!isFile(path)) {
        if (replacement)
            host::debugLog("vesk: image \"%s\" is not in %s", name.c_str(), bundle);
        else
            std::fprintf(stderr, "vesk: image \"%s\" is not in %s\n", name.c_str(), bundle);
        return nullptr;
    }
    return host::ui::Image::fromPngFile(path, kBundlePictureScale);
}

// The lookups made once; forgetLookups clears them.
struct Lookups
{
    std::mutex mutex;
    // The flags stand apart from the results because nil is a result too: a folder that was not
    // found is remembered as such and not searched for again.
    bool resourcesDone = false;
    Text resources;
    bool languageDone = false;
    Text language;
};

Lookups &lookups()
{
    // Created on first use and never deleted, so it stays valid for code that runs while the
    // process is shutting down.
    static Lookups *const state = new Lookups();
    return *state;
}

Text findResourcesBundle()
{
    const std::string path = host::AppPaths::bundleDir() + "/" + kResourcesBundle;
    return isDirectory(path) ? Text(path) : Text();
}

} // namespace

std::shared_ptr<host::ui::Image> imageNamedFromTZMGBundle(const std::string &name)
{
    return imageInBundle(kResourcesBundle, name, false);
}

std::shared_ptr<host::ui::Image> userChangeImageNamedFromTZMGBundle(const std::string &name)
{
    return imageInBundle(kUserResourcesBundle, name, true);
}

std::shared_ptr<host::ui::Image> createRoundedRectImage(const std::shared_ptr<host::ui::Image> &image, float width,
                                                        float height)
{
    // Written as !(width >= 1) so that NaN is refused too; width < 1 would let it through. The
    // upper limits are checked before the casts to int below.
    if (!image || !(width >= 1) || !(height >= 1) || width > host::ui::Image::kMaxSide ||
        height > host::ui::Image::kMaxSide) {
        std::fprintf(stderr, "vesk: rounded image not made: no image or an empty size\n");
        return nullptr;
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    return host::ui::Image::drawn(w, h, [&](cairo_t *cr) {
        // The corners are ellipses of kCornerOval on each axis: a unit circle's arcs in a space scaled by
        // the oval, kept within half the picture where it is smaller.
        const double fw = w / kCornerOval;
        const double fh = h / kCornerOval;
        // In units of the oval, so 1 means 50 pixels. A 200 x 100 picture has fw 4 and fh 2, which
        // gives r = 1; a 60 x 40 one has 1.2 and 0.8, which gives r = 0.4, or 20 pixels, half the
        // shorter side.
        const double r = std::min(1.0, std::min(fw, fh) / 2);
        const double pi = 3.14159265358979323846;
        cairo_save(cr);
        cairo_scale(cr, kCornerOval, kCornerOval);
        cairo_new_sub_path(cr);
        // The four arcs run from the bottom right corner through bottom left and top left to top
        // right; cairo joins each to the one before with a straight line, which forms the sides.
        cairo_arc(cr, fw - r, fh - r, r, 0, pi / 2);
        cairo_arc(cr, r, fh - r, r, pi / 2, pi);
        cairo_arc(cr, r, r, r, pi, 3 * pi / 2);
        cairo_arc(cr, fw - r, r, r, 3 * pi / 2, 2 * pi);
        cairo_close_path(cr);
        // The path outlives the restore, but a clip would not: clipping has to come after it. The
        // restore also brings back the pixel units that the drawing below uses.
        cairo_restore(cr);
        cairo_clip(cr);
        image->draw(cr, 0, 0, w, h, true);
    });
}

Text TZMGResourcesBundle::myResourcesBundle()
{
    Lookups &state = lookups();
    // Held during the search as well, so that callers arriving together wait for one result.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.resourcesDone) {
        state.resources = findResourcesBundle();
        state.resourcesDone = true;
    }
    return state.resources;
}

Text TZMGResourcesBundle::languageBundle(const Text &resourcesBundle, const std::string &language)
{
    if (!resourcesBundle) {
        return Text();
    }
    // A language with a "/" could name a folder outside the bundle; like an empty one, it falls
    // through to the bundle itself.
    if (!language.empty() && language.find('/') == std::string::npos) {
        const std::string folder = *resourcesBundle + "/" + language + ".lproj";
        if (isDirectory(folder)) {
            return folder;
        }
    }
    return resourcesBundle;
}

Text TZMGResourcesBundle::myPreferredLanguageResourcesBundle()
{
    // Has to be called before the lock is taken: it locks the same mutex, which is not recursive,
    // and would otherwise block forever.
    const Text resources = myResourcesBundle();
    Lookups &state = lookups();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.languageDone) {
        const std::vector<std::string> languages = host::DeviceProfile::current().preferredLanguages();
        state.language = languageBundle(resources, languages.empty() ? std::string() : languages.front());
        state.languageDone = true;
    }
    return state.language;
}

void TZMGResourcesBundle::forgetLookups()
{
    Lookups &state = lookups();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Both results go together, because the language folder's path is built from the resource
    // folder's.
    state.resourcesDone = false;
    state.resources.reset();
    state.languageDone = false;
    state.language.reset();
}

} // namespace vesk
