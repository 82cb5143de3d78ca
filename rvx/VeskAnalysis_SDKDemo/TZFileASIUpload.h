// The ad-tracking posts: activation, login, registration and charge, each one form post on a
// background worker, repeated 5 s later (up to a shared budget) when the service does not confirm it.
// Settings (the service's address, the repeat delay, the time-out) are process-wide; tests shorten
// them. Any thread.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TZFileASIUpload
{
public:
    enum class PostKind
    {
        Activation,
        Login,
        Registration,
        Charge,
    };

    // What a post's reply asks for.
    enum class Verdict
    {
        Confirmed, // delivered and confirmed
        Failed,    // a JSON reply that does not confirm it: repeat within the budget
        Dropped,   // transport failure or a reply that is no JSON object: never repeated
    };

    static void uploadActive();
    static void uploadLogin();
    static void uploadRegister();
    static void uploadChargeWithPaymoney(const std::optional<std::string> &amount);

    // The ad-tracking service, "http://host[:port]" without a trailing "/". Its default comes from
    // VANTOR_ADTRACK_URL; without it the posts go to a host that never resolves and are dropped.
    static void setAdTrackingBaseUrl(const std::string &url);
    static std::string adTrackingBaseUrl();
    // The delay before a repeat (5 s) and the request time-out (10 s).
    static void setRepeatDelay(double seconds);
    static void setPostTimeout(double seconds);

    // The verdict on a reply; `transportFailed` for a request that got no whole reply.
    static Verdict judgeReply(PostKind kind, bool transportFailed, int status, const std::string &body);
    // The form body: name=value joined by "&", values percent-encoded (all but letters, digits and
    // "-._~"), an absent value as "(null)".
    static std::string formBody(const std::vector<std::pair<std::string, std::optional<std::string>>> &fields);
    static std::string percentEncode(const std::string &text);
    // The form fields of a post, facts read now in the order the service expects.
    static std::vector<std::pair<std::string, std::optional<std::string>>>
    formFields(PostKind kind, const std::optional<std::string> &amount);
    static const char *pathOf(PostKind kind);

    // The repeat counters: one shared by activation, login and registration, one for the charge.
    static int sharedRepeatCount();
    static int chargeRepeatCount();
    static void setRepeatCounts(int shared, int charge);
    // Posts started (first sends and repeats) that have not finished yet, scheduled repeats included.
    static int pendingPosts();
};
