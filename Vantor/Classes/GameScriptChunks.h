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
#include <unordered_map>

class GameScriptChunks
{
public:
    // True when `source` names a regular file that the bundle or the documents' "res" tree (the one
    // patches update) holds. What the files said is kept until forget(): a message names the same few
    // functions again and again, and asking the file system each time would cost more than the call.
    bool isScriptFile(const char *source);

    // Forgets what the files said and where the trees are. The game manager calls it once a frame before
    // the frame's messages, so a script a patch adds, or a reset to the bundle's resources removes, is
    // seen by the next frame's messages.
    void forget();

private:
    bool lookUp(const std::string &source);
    // The two trees, each ending in "/": the bundle, and the documents' "res".
    void readRoots();
    bool inRoots(const std::string &path) const;
    bool isScriptPath(const std::string &absolutePath) const;
    bool isRequiredName(const std::string &name) const;

    std::unordered_map<std::string, bool> m_known;
    bool m_rootsRead = false;
    std::string m_bundle;
    std::string m_documentsRes;
};
