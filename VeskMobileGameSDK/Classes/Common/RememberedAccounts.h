// The accounts the device remembers under the user default "userCount": account names, oldest first,
// at most 10, no two equal. The login screen, both registrations and the quick entry add to it by one
// rule, kept here.
#pragma once

#include <string>
#include <vector>

namespace vesk {

class RememberedAccounts
{
public:
    static const char *const kDefaultsKey; // "userCount"
    static constexpr std::size_t kLimit = 10;

    // The rule: an equal entry leaves the list as it is (it does not move to the end); otherwise, with
    // exactly kLimit entries the oldest goes, and `name` is appended.
    static std::vector<std::string> remembering(std::vector<std::string> list, const std::string &name);

    // The stored list (empty when none is stored or the value is no array; entries that are no texts
    // are skipped).
    static std::vector<std::string> stored();
    // Stores `list` as it is (the drop-down's deletions). False when the defaults could not be written.
    static bool store(const std::vector<std::string> &list);
    // Applies the rule to the stored list and stores it again when it changed. False when the defaults
    // could not be written.
    static bool remember(const std::string &name);
};

} // namespace vesk
