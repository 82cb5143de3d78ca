// Arbitrary text through the registration's input rules and the decoding of page-action queries: a cut
// by the typing limit holds at most 16 units and ends where the caret may stand, an accepted password
// holds no forbidden ASCII character, and nothing reads outside its text.
#include "Business/Register/RegistrationInput.h"
#include "Common/StringUtils.h"
#include "Core/H5Forwarding/TZBaseAction.h"
#include "Core/H5Forwarding/TZNavigatorURL.h"

#include "text/TextBoundaries.h"
#include "ui/TextField.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace reg = vesk::registration;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the replaced range; the rest splits at the first NUL into the field's
    // text and the replacement.
    const size_t location = data[0] % 24, length = data[1] % 8;
    const std::string rest(reinterpret_cast<const char *>(data + 2), size - 2);
    const size_t split = rest.find('\0');
    const std::string text = rest.substr(0, split);
    const std::string replacement = split == std::string::npos ? std::string() : rest.substr(split + 1);

    if (std::optional<std::string> cut = reg::limitedText(text, location, length, replacement)) {
        // A cut is a prefix of no more than 16 units.
        if (host::ui::TextField::utf16Length(*cut) > reg::kFieldLimit)
            std::abort();
        // Of valid UTF-8, which the field and the filter count alike, it is a head of the proposed text that
        // ends where the caret may stand.
        if (StringUtils::isUtf8(text) && StringUtils::isUtf8(replacement)) {
            const std::optional<std::string> proposed =
                host::ui::TextField::replacedText(text, location, length, replacement);
            if (!proposed || proposed->compare(0, cut->size(), *cut) != 0)
                std::abort();
            const size_t previous = host::text::previousCaretPosition(*proposed, cut->size());
            if (!cut->empty() && host::text::nextCaretPosition(*proposed, previous) != cut->size())
                std::abort();
        }
    }
    reg::isValidUserName(rest);
    reg::checkSimplePassword(rest);
    const bool allowed = reg::checkPassword(rest);
    if (allowed && (rest.empty() || rest.find_first_of(" ,'\"") != std::string::npos))
        std::abort();
    reg::validate(text, replacement);

    TZBaseAction::URLEncodedString_ch(rest);
    if (std::shared_ptr<TZNavigatorURL> url = TZNavigatorURL::URLWithString("ios://gotoTelRegist?" + rest)) {
        if (std::shared_ptr<const TZNavigatorURL::Query> query = url->queryDict())
            TZBaseAction::decodedValue(*query, "url");
    }
    return 0;
}
