// Arbitrary addresses through the web cashier's navigation rules and its awid reader, with the built-in
// configuration: nothing crashes, a card entry happens only for the card types and starts with their
// prefix, only an address holding the completion text before its query counts as paid, and an awid
// never runs past its parameter.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Business/Payment/ViewControllers/TZMGZarPayViewController.h"

#include "fs/AppPaths.h"

namespace {

using Cashier = TZMGZarPayViewController;
using Outcome = Cashier::NavigationOutcome;

// A scratch home with no stored configuration, removed at exit.
void useScratchHome()
{
    static bool made = false;
    if (made)
        return;
    static char pattern[] = "/tmp/vantor-fuzz-cashier-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    host::AppPaths::set(pattern, pattern);
    std::atexit([] { std::filesystem::remove_all(pattern); });
    made = true;
}

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    useScratchHome();
    if (size == 0)
        return 0;
    const int type = data[0] % 5; // 0 and 4 stand for types the page is never opened with
    const std::string url(reinterpret_cast<const char *>(data) + 1, size - 1);

    const Cashier::NavigationDecision decision = Cashier::decideNavigation(url, type);
    switch (decision.outcome) {
    case Outcome::BackToRoot:
        if (url != std::string(Cashier::kDefaultCancelMarker) + "/")
            std::abort();
        break;
    case Outcome::CardEntry:
        if (!(type == 2 && startsWith(decision.cardUrl, Cashier::kDefaultCreditCardUrl)) &&
            !(type == 3 && startsWith(decision.cardUrl, Cashier::kDefaultSavingCardUrl)))
            std::abort();
        break;
    case Outcome::Paid: {
        const size_t at = url.find(Cashier::kDefaultCompletionUrl);
        if (at == std::string::npos || at >= url.find('?'))
            std::abort();
        break;
    }
    case Outcome::Cancelled:
        if (url != Cashier::kDefaultCancelMarker)
            std::abort();
        break;
    case Outcome::Load:
        break;
    }
    if (decision.allowsLoad() != (decision.outcome == Outcome::Cancelled || decision.outcome == Outcome::Load))
        std::abort();

    if (std::shared_ptr<TZNavigatorURL> parsed = TZNavigatorURL::URLWithString(url)) {
        const vesk::Text awid = Cashier::getAwid(*parsed);
        if (awid && (awid->find('&') != std::string::npos || awid->find('#') != std::string::npos))
            std::abort();
    }
    return 0;
}
