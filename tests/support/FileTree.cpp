/*
 * Walks a directory recursively into a sorted map, so two trees can be compared with ==.
 */
#include "FileTree.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

std::map<std::string, std::string> fileTree(const std::string &directoryName, const std::set<std::string> &skip)
{
    std::string directory = directoryName;
    // "a/b//" becomes "a/b", while "/" stays as it is.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    std::map<std::string, std::string> tree;
    std::error_code error;
    // A directory that cannot be opened gives an empty tree.
    for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(directory);
        // Only the first component counts: skipping "log" drops log and log/x but keeps sub/log.
        if (skip.count(relative.begin()->string())) {
            if (it->is_directory(error) && !it->is_symlink(error))
                it.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = it->symlink_status(error);
        // The link itself is examined, not its target, so a link to a folder is recorded as a
        // link.
        if (fs::is_symlink(status)) {
            tree[relative.generic_string()] = "link:" + fs::read_symlink(it->path(), error).string();
        } else if (fs::is_directory(status)) {
            tree[relative.generic_string()] = "folder";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            tree[relative.generic_string()] = "file:" + bytes.str();
        }
    }
    return tree;
}

} // namespace testsupport
