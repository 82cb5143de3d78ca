// Everything below a directory as one comparable value: each file's bytes, each folder, each link's
// target, by relative path. Tests compare trees before and after to show that nothing else changed.
#pragma once

#include <map>
#include <set>
#include <string>

namespace testsupport {

// Relative path → "file:" + bytes, "folder", or "link:" + target. Top-level names in `skip` (and what
// lies below them) are left out.
std::map<std::string, std::string> fileTree(const std::string &directory, const std::set<std::string> &skip = {});

} // namespace testsupport
