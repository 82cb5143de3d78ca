/*
 * Turns the host's calls and the application's life-cycle notifications into analytics records,
 * some written under both log roots and some under kNewRoot alone. onStart has to come first: it
 * stores the key and channel, fills the session values with placeholders and registers the
 * handlers. From then on the handlers keep the session times in GetTimer, and the dates of the
 * last resign and activation decide whether a return continues the session or opens a new one.
 */
#include "Tzlib/Tzlib.h"

#include "VeskAnalysis_SDKDemo/GetIPAddress.h"
#include "VeskAnalysis_SDKDemo/GetTimer.h"
#include "VeskAnalysis_SDKDemo/SessionValues.h"
#include "VeskAnalysis_SDKDemo/TZData.h"
#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"
#include "VeskAnalysis_SDKDemo/TZGetData.h"
#include "VeskAnalysis_SDKDemo/TZLogService.h"
#include "VeskAnalysis_SDKDemo/TZRVXGameinfo.h"

#include "dispatch/NotificationCenter.h"

#include <mutex>
#include <vector>

namespace {

const char *const kRoots[] = {"RVX", "NEWRVX"};
const char *const kNewRoot = "NEWRVX";

// The dates the app last resigned and regained active (main thread only).
std::string chuTime;
std::string ruTime;

// Guards the observer ids, which onStart fills and resetForTesting empties; a non-empty list means
// the handlers are registered.
std::mutex s_observerMutex;
std::vector<int> s_observers;

// Ends a session on a return from a long absence. Both roots get their duration record before
// initTime, so the two are written from the same session's times.
void measureAndReset()
{
    GetTimer::getDuration();
    for (const char *root : kRoots)
        TZLogService::durationlogWithPath(root);
    GetTimer::initTime();
}

} // namespace

// The setters belong after this call, since it puts the placeholders over whatever they stored.
// Only the registration below is guarded against a repeat; the key, channel and session values are
// written again each time.
void Tzlib::onStart(const Text &appKey, const Text &channelId)
{
    strAppkey.set(appKey ? *appKey : std::string("(null)"));
    strChannel.set(channelId ? *channelId : std::string("UNKNOWN"));
    TZRVXGameinfo *info = TZRVXGameinfo::sharedInstance();
    info->setUserID(std::string("0"));
    info->setApproleName(std::string("0"));
    info->setAppaccountid(std::string("0"));
    info->setApproleId(std::string("0"));
    info->setAppgamerealm(std::string("0"));
    info->setApplevel(0);

    host::NotificationCenter &center = host::NotificationCenter::defaultCenter();
    {
        // Held only while the observers are added, so the launch handler called at the end runs
        // without the lock.
        std::lock_guard<std::mutex> lock(s_observerMutex);
        // Called once per process; a second call must not observe every notification twice.
        if (s_observers.empty()) {
            s_observers = {
                center.addObserver(host::UIApplicationDidFinishLaunchingNotification, didFinishLaunchingApplication),
                center.addObserver(host::UIApplicationDidBecomeActiveNotification, didBecomeActive),
                center.addObserver(host::UIApplicationWillResignActiveNotification, willResignActive),
                center.addObserver(host::UIApplicationDidEnterBackgroundNotification, didEnterBackground),
                center.addObserver(host::UIApplicationWillTerminateNotification, willTerminate),
            };
        }
    }
    // A host that starts its platform layer late (after the launch notification went by) would
    // otherwise lose the run's start and activation records, its session start and the upload thread.
    if (center.hasPosted(host::UIApplicationDidFinishLaunchingNotification))
        didFinishLaunchingApplication();
}

std::string Tzlib::popularizeChannelID()
{
    return textOrNull(strChannel.get());
}

std::string Tzlib::TZDeviceID()
{
    return TZGetData::getopenUDID();
}

std::string Tzlib::userIP()
{
    return GetIPAddress::getIPAdress();
}

// This and the setters below pass the value on as given, an absent one included, in place of the
// placeholder from onStart.
void Tzlib::setAccountId(const Text &value)
{
    TZRVXGameinfo::sharedInstance()->setAppaccountid(value);
}

void Tzlib::setServer(const Text &value)
{
    TZRVXGameinfo::sharedInstance()->setAppgamerealm(value);
}

void Tzlib::setRoleId(const Text &value)
{
    TZRVXGameinfo::sharedInstance()->setApproleId(value);
}

void Tzlib::setRoleName(const Text &value)
{
    TZRVXGameinfo::sharedInstance()->setApproleName(value);
}

void Tzlib::setLevel(int32_t value)
{
    TZRVXGameinfo::sharedInstance()->setApplevel(value);
}

void Tzlib::setUserID(const Text &value)
{
    TZRVXGameinfo::sharedInstance()->setUserID(value);
}

void Tzlib::SDKStart()
{
    TZLogService::sdkStartwithPath(kNewRoot);
}

void Tzlib::loginClick()
{
    for (const char *root : kRoots)
        TZLogService::loginClickWithPath(root);
}

void Tzlib::onLogin()
{
    for (const char *root : kRoots)
        TZLogService::loginWithPath(root);
}

void Tzlib::registerClick()
{
    for (const char *root : kRoots)
        TZLogService::registerClickWithPath(root);
}

void Tzlib::onRegister()
{
    for (const char *root : kRoots)
        TZLogService::registerWithPath(root);
}

void Tzlib::chargeClick()
{
    for (const char *root : kRoots)
        TZLogService::onChargeClickWithPath(root);
}

void Tzlib::online()
{
    TZLogService::onlineWithPath(kNewRoot);
}

void Tzlib::onEvent(const Text &eventText)
{
    TZLogService::event(eventText, kNewRoot);
}

void Tzlib::onEventActionID(const Text &actionId)
{
    TZLogService::eventNew(actionId, kNewRoot);
}

void Tzlib::onSDKEvent(const Text &eventCode, const Text &date)
{
    // For date D and code E the text is D, "0" and E, each followed by the separator; the closing
    // one makes the empty last field. An absent date or code is written as "(null)", so the number
    // of fields stays the same. As it goes through onEvent, it is recorded under kNewRoot only.
    onEvent(textOrNull(date) + kRecordSeparator + "0" + kRecordSeparator + textOrNull(eventCode) + kRecordSeparator);
}

void Tzlib::onCharge(double, const Text &, const Text &, const Text &, const Text &)
{
}

void Tzlib::onItemBuy(const Text &, const Text &, int32_t, const Text &, const Text &, int32_t)
{
}

void Tzlib::onItemUse(const Text &, const Text &, int32_t)
{
}

void Tzlib::onUpgrade(int32_t)
{
}

void Tzlib::didFinishLaunchingApplication()
{
    // The previous run's last session, when its end was recorded.
    if (GetTimer::getDuration() > 0) {
        for (const char *root : kRoots)
            TZLogService::durationlogWithPath(root);
        // The old times go before the new start is set, so the earlier run's end is not paired
        // with this run's start.
        GetTimer::initTime();
    }
    GetTimer::setStartTime();
    for (const char *root : kRoots)
        TZLogService::activeWithPath(root);
    TZFileUploadService::Threadrun();
}

void Tzlib::didBecomeActive()
{
    ONLINE_FLAG.store(true);
    ruTime = TZGetData::getDate();
    // No resign yet means the first activation after launch, whose session the launch handler
    // starts.
    if (chuTime.empty())
        return;
    // The session goes on after a gap of exactly 30 seconds; 31 opens a new one.
    if (TZGetData::mxGetStringTimeDiff(chuTime, ruTime) <= kSessionGapSeconds)
        return;
    // The old session has to be recorded first, as setStartTime begins the next one.
    measureAndReset();
    GetTimer::setStartTime();
}

void Tzlib::willResignActive()
{
    ONLINE_FLAG.store(false);
    // Losing the active state need not lead to the background, so only the date for the gap is
    // noted here; the session's end is set in didEnterBackground.
    chuTime = TZGetData::getDate();
}

void Tzlib::didEnterBackground()
{
    // Set on each move to the background, because the app may be ended there without
    // willTerminate; the next launch then finds an end to record. A later background or
    // termination sets it again.
    GetTimer::setEndTime();
}

void Tzlib::willTerminate()
{
    GetTimer::setEndTime();
    if (GetTimer::getDuration() > 0) {
        for (const char *root : kRoots)
            TZLogService::durationlogWithPath(root);
        // Cleared once recorded, so the next launch does not write the same session a second time.
        GetTimer::initTime();
    }
    // The upload loop ends with the app, and the last pass sends what it can in under a second: the app
    // ends at once whatever the collector does (DECISIONS D42).
    TZFileUploadService::uploadingAtTermination();
}

void Tzlib::resetForTesting()
{
    std::lock_guard<std::mutex> lock(s_observerMutex);
    for (int id : s_observers)
        host::NotificationCenter::defaultCenter().removeObserver(id);
    // The empty list lets the next onStart register the handlers again. The shared game info and
    // the GetTimer times are left as they are.
    s_observers.clear();
    chuTime.clear();
    ruTime.clear();
    strAppkey.set(std::nullopt);
    strChannel.set(std::nullopt);
    ONLINE_FLAG.store(false);
}
