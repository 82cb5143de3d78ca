// Completion of e-mail addresses from a list of mail domains: one matcher shared by the suggestion
// lists and the account login screen. Pure functions, any thread.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk {

// Raised when matching runs without a domain list: the list is the creator's precondition.
class SuggestionListMissing : public std::runtime_error
{
public:
    SuggestionListMissing();
    static constexpr const char *kName = "Please set an array to stringsArray";
    static constexpr const char *kReason = "No array specified";
    const char *name() const { return kName; }
    const char *reason() const { return kReason; }
};

// The 19 public mail domains the account screens offer.
const std::vector<std::string> &commonMailDomains();

// Whether `text` begins with `prefix`, ignoring case and the diacritics of Latin letters.
bool beginsWithFolded(const std::string &text, const std::string &prefix);

// The suggestions for the typed text `t`. With "@": the part before the first "@" joined by "@" to every
// domain when nothing follows it, else to every domain that begins with the part after it (pieces after
// a second "@" are dropped). Without "@": `t` itself, then `t` "@" each domain. An empty list gives none.
// Throws SuggestionListMissing when `domains` is absent.
std::vector<std::string> matchMailSuggestions(const std::string &t,
                                              const std::optional<std::vector<std::string>> &domains);

// The bare table's suggestions: `text`, then `text` followed directly by each ending, unfiltered.
// Throws SuggestionListMissing when `endings` is absent.
std::vector<std::string> joinedSuggestions(const std::string &text,
                                           const std::optional<std::vector<std::string>> &endings);

// What a field owner's suggestion hook matches: the field's text after the change (the replacement
// alone in an empty field); nil for a range the field refuses itself, or, with a refusal logged, when
// `list` is absent, so that a text callback never throws into the field.
std::optional<std::string> suggestionInput(const std::string &current, size_t location, size_t length,
                                           const std::string &replacement,
                                           const std::optional<std::vector<std::string>> &list);

} // namespace vesk
