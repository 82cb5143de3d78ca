/*
 * Answers lookups in the application's property list from one dictionary that is parsed on first
 * use and then shared. The readers that touch the dictionary take the mutex, fetch it through
 * loadLocked() and turn the entry they find into an object, a text or a list of texts. A failed
 * read is cached as an empty dictionary, so lookups then simply find nothing. reload() drops the
 * cache, and the next reader parses the file again.
 */
#include "platform/linux/CCInfoPlist.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "fs/AppPaths.h"
#include "platform/CCCommon.h"
#include "platform/linux/CCPlistFile.h"

#include <mutex>

namespace tern2d {
namespace {

std::mutex g_mutex;
CCDictionary *g_dictionary = nullptr;

// The caller must hold g_mutex, because the check and the assignment of g_dictionary have to
// happen as one step.
CCDictionary *loadLocked()
{
    if (g_dictionary)
        return g_dictionary;
    const std::string path = host::AppPaths::infoPlistPath();
    CCObject *root = ccPlistReadFile(path);
    // A null root and a root of another type both end up null here; only the second leaves an
    // object to release.
    g_dictionary = dynamic_cast<CCDictionary *>(root);
    if (!g_dictionary) {
        if (root)
            root->release();
        CCLog("Info.plist at %s is missing or not a dictionary; no settings", path.c_str());
        // Keeping the empty dictionary stops later lookups from reading the file and logging again
        // until reload().
        g_dictionary = new CCDictionary();
    }
    return g_dictionary;
}

std::optional<std::string> textOf(CCObject *object)
{
    if (auto *text = dynamic_cast<CCString *>(object))
        return std::string(text->getCString());
    return std::nullopt;
}

} // namespace

CCDictionary *CCInfoPlist::dictionary()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return loadLocked();
}

CCObject *CCInfoPlist::objectForKey(const std::string &key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    CCDictionary *dict = loadLocked();
    // A dictionary keyed by integers cannot hold a text key, so the key counts as absent.
    if (dict->getKeyKind() == CCDictionary::kKeyKindInteger)
        return nullptr;
    return dict->objectForKey(key);
}

bool CCInfoPlist::hasKey(const std::string &key)
{
    // objectForKey() takes g_mutex, which is not recursive; locking it here as well would
    // deadlock.
    return objectForKey(key) != nullptr;
}

std::optional<std::string> CCInfoPlist::stringForKey(const std::string &key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    CCDictionary *dict = loadLocked();
    if (dict->getKeyKind() == CCDictionary::kKeyKindInteger)
        return std::nullopt;
    return textOf(dict->objectForKey(key));
}

std::optional<std::string> CCInfoPlist::stringForKeyInDictionary(const std::string &dictionaryKey,
                                                                  const std::string &key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    CCDictionary *dict = loadLocked();
    if (dict->getKeyKind() == CCDictionary::kKeyKindInteger)
        return std::nullopt;
    auto *inner = dynamic_cast<CCDictionary *>(dict->objectForKey(dictionaryKey));
    if (!inner || inner->getKeyKind() == CCDictionary::kKeyKindInteger)
        return std::nullopt;
    return textOf(inner->objectForKey(key));
}

std::vector<std::string> CCInfoPlist::stringArrayForKey(const std::string &key)
{
    std::vector<std::string> texts;
    std::lock_guard<std::mutex> lock(g_mutex);
    CCDictionary *dict = loadLocked();
    if (dict->getKeyKind() == CCDictionary::kKeyKindInteger)
        return texts;
    auto *array = dynamic_cast<CCArray *>(dict->objectForKey(key));
    if (!array)
        return texts;
    for (unsigned int i = 0; i < array->count(); ++i) {
        // Skipped elements leave no gap: an array of "a", a dictionary and "b" gives two texts,
        // with "b" at index 1.
        if (std::optional<std::string> text = textOf(array->objectAtIndex(i)))
            texts.push_back(*text);
    }
    return texts;
}

void CCInfoPlist::reload()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_dictionary)
        g_dictionary->release();
    g_dictionary = nullptr;
}

} // namespace tern2d
