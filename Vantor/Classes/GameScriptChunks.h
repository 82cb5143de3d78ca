// Tells the game's own script files from every other Lua chunk by the chunk's name (lua_getinfo's "S"
// source), in each form the engine's loaders give it:
//   - require through the engine's file loader: the module's file name as the search paths resolved it,
//     relative ("res/scripts/net.lua"): the documents' resources first, then the bundle's;
//   - a script run by path (executeScriptFile, loadfile, the runtime's own package.path searcher): "@"
//     and the file's path.
// A name of any other form is no script file: "=..." (the binding runtime's own Lua code, C functions)
// and a chunk made from a string, whose name is its text. Names are matched as they are; chunks are
// never renamed, so tracebacks read as before. Main thread only.
#pragma once

#include <string>

class GameScriptChunks
{
public:
    // True when `source` names a regular file that the bundle or the documents' "res" tree (the one
    // patches update) holds now: a script a patch adds counts at once, one it removed no longer does.
    bool isScriptFile(const char *source);

private:
    // The two trees, each ending in "/": the bundle, and the documents' "res". Read again when the app's
    // home changes (tests set it per case); the documents' path is not asked for every message, since
    // asking creates its folders.
    void refreshRoots();
    bool inRoots(const std::string &path) const;
    bool isScriptPath(const std::string &absolutePath) const;
    bool isRequiredName(const std::string &name) const;

    std::string m_home;
    std::string m_bundle;
    std::string m_documentsRes;
};
