// The bundle's resource directory and the writable documents directory, as the layer names them.
#pragma once

#include <string>

class Path_Help
{
public:
    // Bundle resource directory + "/" + name.
    static std::string GetAppPath(const std::string &name);
    // Documents directory + "/" + name.
    static std::string GetDocPath(const std::string &name);
    // The bundle resource directory (no "/" at the end).
    static std::string GetAppRootPath();
    // The documents directory followed by "/".
    static std::string GetDocmentPath();
};
