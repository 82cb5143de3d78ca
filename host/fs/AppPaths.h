// The two directories the app lives in: the read-only bundle (resources, Info.plist) and the writable
// home (Documents/, Library/Caches/, Library/Preferences/).
#pragma once

#include <string>

namespace host {

class AppPaths
{
public:
    // Set once at start-up by the app (from --bundle / --home) or by a test, before the engine asks for
    // files. Relative directories are taken from the current directory. An empty argument keeps the
    // default: the current directory for the bundle, $XDG_DATA_HOME/vantor (or ~/.local/share/vantor)
    // for the home. The settings file goes back to the new bundle's own Info.plist.
    static void set(const std::string &bundleDir, const std::string &homeDir);

    // Absolute, ending in "/". Nothing is created.
    static std::string bundleDir();
    static std::string homeDir();

    // The app's settings file: the bundle's "Info.plist" unless a run names another file (a variant of
    // the same bundle, `--info-plist`), set after set(). Every reader of Info.plist opens this path. An
    // empty argument goes back to the bundle's own; a relative path is taken from the current directory.
    static void setInfoPlist(const std::string &path);
    static std::string infoPlistPath();

    // Absolute, ending in "/"; each is created (with its parents) on demand. When creation fails the
    // path is still returned, so that the write that follows fails and reports it.
    static std::string documentsDir();
    static std::string cachesDir();
    static std::string preferencesDir();
};

// Creates `path` and any missing parents (mode 0755). True when it exists as a directory afterwards.
bool makeDirectories(const std::string &path);

} // namespace host
