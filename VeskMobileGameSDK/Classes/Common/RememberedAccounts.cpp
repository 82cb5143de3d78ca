/*
 * Keeps the account list as a JSON array in the user defaults. Remembering a name reads the array,
 * applies the rule to a copy in memory and writes the whole array back if the copy differs.
 * Nothing is cached between calls, so each one starts from what the defaults hold.
 */
#include "Common/RememberedAccounts.h"

#include "Common/TZMGUserDefaultConfig.h"

#include <algorithm>

namespace vesk {

const char *const RememberedAccounts::kDefaultsKey = "userCount";

std::vector<std::string> RememberedAccounts::remembering(std::vector<std::string> list, const std::string &name)
{
    if (std::find(list.begin(), list.end(), name) != list.end())
        return list;
    // A list that some other writer left longer than the limit is cut back to it as well.
    if (list.size() >= kLimit)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - kLimit + 1));
    // Room is made before the append: 10 entries lose 10 - 10 + 1 = 1, 12 lose 3, so 9 remain and
    // this makes 10.
    list.push_back(name);
    return list;
}

std::vector<std::string> RememberedAccounts::stored()
{
    std::vector<std::string> list;
    const Json::Value value = TZMGUserDefaultConfig::getValueForKey(kDefaultsKey);
    if (value.isArray()) {
        for (const Json::Value &entry : value) {
            if (entry.isString())
                list.push_back(entry.asString());
        }
    }
    return list;
}

bool RememberedAccounts::remember(const std::string &name)
{
    const std::vector<std::string> before = stored();
    const std::vector<std::string> after = remembering(before, name);
    // An unchanged list needs no write and counts as success.
    if (after == before)
        return true;
    return store(after);
}

bool RememberedAccounts::store(const std::vector<std::string> &list)
{
    Json::Value array(Json::arrayValue);
    for (const std::string &entry : list)
        array.append(entry);
    return TZMGUserDefaultConfig::setKey(kDefaultsKey, array);
}

} // namespace vesk
