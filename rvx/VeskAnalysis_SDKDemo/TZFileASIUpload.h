// The analytics' HTTP traffic. The ad-tracking posts: activation, login, registration and charge, each
// one form post on a background worker, repeated 5 s later (up to a shared budget) when the service
// does not confirm it. The log uploads: every archive waiting under a root, one multipart post each,
// deleted once the collector confirms it. Settings (addresses, delays, time-outs) are process-wide;
// tests shorten them. Any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What bounds a pass's sending: a flag that ends the request in flight and keeps every later one from
// starting, and a deadline of real time that the pass's requests share (each waits at most the time left,
// and none starts after it). An archive not confirmed for either reason waits on disk for a later pass.
struct UploadLimits
{
    const std::atomic<bool> *cancel = nullptr;
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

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

    // ---- log uploads ----

    // Sends every archive waiting under "RVX" to the BI upload endpoint ("/upload"), and under "NEWRVX"
    // to the monitoring server ("/AppServer/UploadFileServlet", port 81), deleting each one confirmed.
    // Block until every request has finished, timed out or met `limits`.
    static void uploadData(const UploadLimits &limits = UploadLimits());
    static void newUploadData(const UploadLimits &limits = UploadLimits());
    // Sends the archives of `root` to `url`.
    static void uploadArchives(const std::string &root, const std::string &url,
                               const UploadLimits &limits = UploadLimits());
    // A new UUID text, upper case, 8-4-4-4-12.
    static std::string uuid();
    // Whether an upload reply confirms its archive: a JSON object whose "success" reads as the integer
    // 1 (1, true or "1"), whatever the status.
    static bool uploadConfirmed(const std::string &body);

    // "http://host" of the BI upload endpoint (VANTOR_BI_UPLOAD_URL) and "http://host:81" of the
    // monitoring server (VANTOR_MONITOR_URL); hosts that never resolve when unset.
    static void setUploadBaseUrls(const std::string &biUpload, const std::string &monitor);
    static std::string biUploadUrl();
    static std::string monitorUploadUrl();
    // The upload request time-out (60 s).
    static void setUploadTimeout(double seconds);

    // The repeat counters: one shared by activation, login and registration, one for the charge.
    static int sharedRepeatCount();
    static int chargeRepeatCount();
    static void setRepeatCounts(int shared, int charge);
    // Posts started (first sends and repeats) that have not finished yet, scheduled repeats included.
    static int pendingPosts();
};
