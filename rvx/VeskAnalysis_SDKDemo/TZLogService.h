// The record writers: every analytics happening becomes one line of its log file under a log root
// ("RVX" or "NEWRVX"); under "NEWRVX" some kinds then start an ad-tracking post. No failure is
// reported: a record that cannot be written is lost (and logged). Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TZLogService
{
public:
    using Text = std::optional<std::string>;

    static void sdkStartwithPath(const std::string &path);
    // Start records; on the first start with a root also the activation record (and, under "NEWRVX",
    // the activation post).
    static void activeWithPath(const std::string &path);
    static void loginClickWithPath(const std::string &path);
    static void loginWithPath(const std::string &path);
    static void registerClickWithPath(const std::string &path);
    static void registerWithPath(const std::string &path);
    // Only while the app is active (ONLINE_FLAG).
    static void onlineWithPath(const std::string &path);
    static void onChargeClickWithPath(const std::string &path);
    static void itemBuy(const Text &commodityId, const Text &commodityName, int32_t commodityCount,
                        const Text &goldId, const Text &goldName, int32_t goldCount, const std::string &path);
    static void itemUse(const Text &commodityId, const Text &commodityName, int32_t commodityCount,
                        const std::string &path);
    // A game step (action ID) in gameevent.log.
    static void eventNew(const Text &actionId, const std::string &path);
    // A publisher analytics event text: a "#" text becomes the session prefix and writes nothing;
    // any other text is appended to event.log, whose first line is the recomposed prefix.
    static void event(const Text &text, const std::string &path);
    // These write nothing.
    static void durationlogWithPath(const std::string &path);
    static void upgrade(int32_t level, const std::string &path);
    static void charge(double amount, const Text &productId, const Text &productName, const Text &payId,
                       const Text &payName, const std::string &path);

    // The session prefix recomposed from a stored "#" line (absent: every field "(null)").
    static std::string recomposedPrefix(const Text &stored);
};
