/*
 * Keeps a process-wide register of service names by address and uses it to say the first failure
 * at an address aloud and the later ones at the debug level. Naming and reporting both reduce
 * their argument with serviceAddress, so a URL and a "host:port" that give the same address share
 * one entry. A name has to be registered before the first failure to appear in its line.
 */
#include "net/OutsideService.h"

#include "http/HttpReplyParsing.h"
#include "log/LogLevel.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace host {

namespace {

struct Registry
{
    std::mutex mutex;
    std::map<std::string, std::vector<std::string>> names;
    std::set<std::string> said;
};

Registry &registry()
{
    static Registry *instance = new Registry(); // outlives the threads still sending at exit
    return *instance;
}

} // namespace

void nameOutsideService(const std::string &urlOrHostPort, const std::string &description)
{
    const std::string address = serviceAddress(urlOrHostPort);
    if (address.empty() || description.empty())
        return;
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Creates the list on first use; names keep the order in which they were added, which is also
    // their order in the printed line.
    std::vector<std::string> &names = r.names[address];
    if (std::find(names.begin(), names.end(), description) == names.end())
        names.push_back(description);
}

bool reportUnreachable(const std::string &urlOrHostPort, const std::string &why)
{
    // Only the host and port are said: an address that is neither URL nor "host:port" may carry anything
    // (a user, a token in a query), so it is not repeated.
    std::string address = serviceAddress(urlOrHostPort);
    // Malformed addresses share this one key, so only the first failure among them is said aloud.
    if (address.empty())
        address = "(malformed address)";
    std::string named;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        // Testing and marking are one step under the lock, so of two threads failing together just
        // one prints the full line.
        if (!r.said.insert(address).second) {
            debugLog("host: %s failed: %s", address.c_str(), why.c_str());
            return false;
        }
        // Two names join as "A; B". The text is built in a local string so that printing happens
        // after the lock is released.
        for (const std::string &name : r.names[address])
            named += (named.empty() ? "" : "; ") + name;
    }
    if (named.empty())
        std::fprintf(stderr, "host: %s failed (%s); later failures there are logged at the debug level\n",
                     address.c_str(), why.c_str());
    else
        std::fprintf(stderr,
                     "host: %s at %s failed (%s); later failures there are logged at the debug level\n",
                     named.c_str(), address.c_str(), why.c_str());
    return true;
}

void resetOutsideServices()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.names.clear();
    r.said.clear();
}

} // namespace host
