/*
 * Trims trailing slashes from the host's directories before adding its own, so "/a/docs//" and
 * "res" give "/a/docs/res".
 */
#include "common/utils/Path_Help.h"

#include "fs/AppPaths.h"

namespace {

std::string withoutSlash(std::string path)
{
    // A lone "/" is kept, so the root never becomes an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string Path_Help::GetAppPath(const std::string &name)
{
    return GetAppRootPath() + "/" + name;
}

std::string Path_Help::GetDocPath(const std::string &name)
{
    return withoutSlash(host::AppPaths::documentsDir()) + "/" + name;
}

std::string Path_Help::GetAppRootPath()
{
    return withoutSlash(host::AppPaths::bundleDir());
}

std::string Path_Help::GetDocmentPath()
{
    return withoutSlash(host::AppPaths::documentsDir()) + "/";
}
