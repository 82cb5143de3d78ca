/*
 * Fills the simulated in-app store from a property list in the bundle at start-up. The list is
 * read into a tree of engine objects, each usable entry is copied into a product and handed to the
 * shared store, and the tree is released at the end.
 */
#include "InAppStoreConfiguration.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "fs/AppPaths.h"
#include "platform/linux/CCPlistFile.h"
#include "sdk/InAppStore.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

// A missing key and a value that is not a string both give empty text, since the cast yields null
// for either.
std::string textOf(tern2d::CCDictionary *entry, const char *key)
{
    auto *text = dynamic_cast<tern2d::CCString *>(entry->objectForKey(key));
    return text ? std::string(text->getCString()) : std::string();
}

} // namespace

std::string inAppStoreConfigurationPath()
{
    return host::AppPaths::bundleDir() + "InAppStore.plist";
}

int configureInAppStore()
{
    const std::string path = inAppStoreConfigurationPath();
    struct stat st;
    // No file is a normal case and stays silent, unlike a malformed one.
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    tern2d::CCObject *root = tern2d::ccPlistReadFile(path);
    auto *dictionary = dynamic_cast<tern2d::CCDictionary *>(root);
    auto *products = dictionary ? dynamic_cast<tern2d::CCArray *>(dictionary->objectForKey("Products")) : nullptr;
    int added = 0;
    if (!products) {
        std::fprintf(stderr, "vantor: %s is not a property list with a \"Products\" array; the in-app store "
                             "sells nothing\n", path.c_str());
    } else {
        for (unsigned int i = 0; i < products->count(); ++i) {
            auto *entry = dynamic_cast<tern2d::CCDictionary *>(products->objectAtIndex(i));
            host::InAppStore::Product product;
            if (entry) {
                product.identifier = textOf(entry, "ProductIdentifier");
                product.title = textOf(entry, "Title");
                product.price = textOf(entry, "Price");
            }
            // An entry that is not a dictionary left the product blank, so it is refused here too.
            // With three entries whose second lacks an identifier, the message names product 1
            // (counted from 0) and the result is 2.
            if (product.identifier.empty()) {
                std::fprintf(stderr, "vantor: %s: product %u has no \"ProductIdentifier\"; left out\n",
                             path.c_str(), i);
                continue;
            }
            host::InAppStore::shared().addProduct(product);
            ++added;
        }
    }
    // Released whatever its type, and only now because products and its entries belong to this
    // tree.
    if (root)
        root->release();
    return added;
}
