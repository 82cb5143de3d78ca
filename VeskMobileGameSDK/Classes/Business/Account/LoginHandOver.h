// The seconds between a login the SDK has made and its record reaching the host's account delegate (a
// registration's hand-over, the automatic login's wait): the window's root screen shows the login's
// indicator meanwhile, so that a person sees the login run and a tap on the screen under it opens no
// second login (DECISIONS D41). Main thread.
#pragma once

#include "ui/ProgressIndicator.h"

#include <memory>

namespace vesk {

// The indicator's words, as the login screen shows them while it signs in.
extern const char *const kLoginHandOverText;

// Shows the indicator over the window's root screen (over the window while it has none); one at a time.
void beginLoginHandOver();
// Takes it away at once; nothing when none is shown.
void endLoginHandOver();
// The indicator shown now, or null.
std::shared_ptr<host::ui::ProgressIndicator> loginHandOverIndicator();

} // namespace vesk
