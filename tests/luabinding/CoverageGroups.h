// The engine classes and global functions each coverage run of the engine package covers, by its fixture
// directory under tests/fixtures/luabinding/. Together the groups are the whole engine registration
// (test_call_coverage.cpp checks it); each group's own test runs its scripts.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace luatest {

const std::map<std::string, std::vector<std::string>> &engineCoverageGroups();
// The group of `directory`; throws for a directory without one.
const std::vector<std::string> &coverageClasses(const std::string &directory);

} // namespace luatest
