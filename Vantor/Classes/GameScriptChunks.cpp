#include "GameScriptChunks.h"

#include <sys/stat.h>

#include "fs/AppPaths.h"
#include "fs/PathParts.h"
#include "platform/CCFileUtils.h"

namespace {

// A path below a root as the loaders build it: every part names a file or a folder (no empty or "."
// part, which the loaders never write, and no "..", a lexical climb out of the tree) and no control
// character (a string chunk's text has line breaks). A backslash or a colon is a plain byte of a file
// name here: the path is looked up on this file system, never unpacked.
bool isPlainRelativePath(const std::string &path)
{
    for (const std::string_view part : host::splitPath(path)) {
        if (host::isEmptyOrDot(part) || part == "..") {
            return false;
        }
    }
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isRegularFile(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void GameScriptChunks::readRoots()
{
    m_bundle = host::AppPaths::bundleDir();
    m_documentsRes = host::AppPaths::documentsDir() + "res/";
    m_rootsRead = true;
}

bool GameScriptChunks::inRoots(const std::string &path) const
{
    for (const std::string *root : {&m_bundle, &m_documentsRes}) {
        if (path.size() > root->size() && path.compare(0, root->size(), *root) == 0) {
            return isPlainRelativePath(path.substr(root->size()));
        }
    }
    return false;
}

bool GameScriptChunks::isScriptPath(const std::string &absolutePath) const
{
    return inRoots(absolutePath) && isRegularFile(absolutePath);
}

// The engine's file loader names a module by the file name it asked the search paths for (always ending
// in ".lua"); the first search path that has the file is the one it read.
bool GameScriptChunks::isRequiredName(const std::string &name) const
{
    if (!endsWith(name, ".lua")) {
        return false;
    }
    if (name[0] == '/') {
        return isScriptPath(name);
    }
    if (!isPlainRelativePath(name)) {
        return false;
    }
    // The lookup without the file reader's cache or its report of missing names: a miss here is a
    // refusal, logged once by the caller.
    tern2d::CCFileUtils *files = tern2d::CCFileUtils::sharedFileUtils();
    const std::string mapped = files->getNewFilename(name.c_str());
    for (const std::string &searchPath : files->getSearchPaths()) {
        for (const std::string &resolution : files->getSearchResolutionsOrder()) {
            const std::string found = files->getPathForFilename(mapped, resolution, searchPath);
            if (!found.empty()) {
                return isScriptPath(found);
            }
        }
    }
    return false;
}

bool GameScriptChunks::isScriptFile(const char *source)
{
    if (source == nullptr || source[0] == '\0' || source[0] == '=') {
        return false;
    }
    const std::string name(source);
    const auto known = m_known.find(name);
    if (known != m_known.end()) {
        return known->second;
    }
    const bool script = lookUp(name);
    m_known.emplace(name, script);
    return script;
}

void GameScriptChunks::forget()
{
    m_known.clear();
    m_rootsRead = false;
}

bool GameScriptChunks::lookUp(const std::string &source)
{
    if (!m_rootsRead) {
        readRoots();
    }
    if (source[0] == '@') {
        // A path the run-by-path loaders took as given; a relative one was read from wherever the
        // process stood, not from the game's trees.
        const std::string path = source.substr(1);
        return !path.empty() && path[0] == '/' && isScriptPath(path);
    }
    return isRequiredName(source);
}
