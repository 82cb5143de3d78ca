// The SDK's fixture image bundles, copied into the test home's application bundle, with the bundle
// lookups forgotten so the copies are found.
#pragma once

#include "Common/TZMGResources.h"

#include "support/ImageCompare.h"

#include "fs/AppPaths.h"

#include <filesystem>
#include <string>

namespace vesktest {

inline void copySdkBundles()
{
    namespace fs = std::filesystem;
    for (const char *bundle : {"TZMGResources.bundle", "TZMGUSERResources.bundle"})
        fs::copy(testsupport::fixturePath(std::string("vesk/") + bundle),
                 fs::path(host::AppPaths::bundleDir()) / bundle, fs::copy_options::recursive);
    vesk::TZMGResourcesBundle::forgetLookups();
}

} // namespace vesktest
