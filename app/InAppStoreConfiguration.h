// The simulated in-app store's configuration of this app: the file "InAppStore.plist" at the bundle's
// root holds what the store sells for it, as the store's own records of an app would (a dictionary whose
// "Products" array holds dictionaries with "ProductIdentifier", "Title" and "Price", the price as the
// store shows it, e.g. "6.00"). A bundle without the file sells nothing in the store.
#pragma once

#include <string>

// Adds the bundle's products to the store; answers how many. A file that is not such a list, and each
// entry without an identifier, is refused with a line on standard error naming what is wrong. Main
// thread, at start-up, after the app's paths are set.
int configureInAppStore();

// The file's path under the bundle.
std::string inAppStoreConfigurationPath();
