// The SDK's image bundles inside the application bundle ("TZMGResources.bundle" for every SDK image,
// "TZMGUSERResources.bundle" for the store's second set), the lookups of the resource bundle and its
// language folder, and the rounded-corner image. Main thread.
#pragma once

#include "Common/VeskText.h"

#include "ui/Image.h"

#include <memory>
#include <string>

namespace vesk {

// The pixels per point of every picture of both bundles: they are drawn for a screen of scale 2, and
// keep that size in points on a screen of any scale (DECISIONS D29).
constexpr float kBundlePictureScale = 2;

// The image of that file name ("back_.png") in "TZMGResources.bundle", read from disk on every call;
// null (logged) when there is no such file or it is no readable PNG. A name that would reach outside the
// bundle (empty, or with a "/") is refused.
std::shared_ptr<host::ui::Image> imageNamedFromTZMGBundle(const std::string &name);
// The same from "TZMGUSERResources.bundle".
std::shared_ptr<host::ui::Image> userChangeImageNamedFromTZMGBundle(const std::string &name);

// `image` drawn scaled into a picture of size (the components cut to integers) whose corners are
// clipped round by ellipses of 50 x 50 points; the corners are transparent. Null for no image or an
// empty size.
std::shared_ptr<host::ui::Image> createRoundedRectImage(const std::shared_ptr<host::ui::Image> &image, float width,
                                                        float height);

class TZMGResourcesBundle
{
public:
    // The directory "TZMGResources.bundle" of the application bundle; nil when it is not there. Looked up
    // once per process.
    static Text myResourcesBundle();
    // Looked up once per process: the folder "<first preferred language>.lproj" inside the resource
    // bundle, or the resource bundle itself when there is none.
    static Text myPreferredLanguageResourcesBundle();
    // The choice behind the lookup above, for one bundle and language.
    static Text languageBundle(const Text &resourcesBundle, const std::string &language);
    // Forgets both lookups (tests change the application bundle between cases).
    static void forgetLookups();
};

} // namespace vesk
