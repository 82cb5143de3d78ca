/*
 * Models an audio session inside the process: category, activity, route and other audio are stored
 * values that calls here change and the manager reads. An interruption suspends the registered
 * players, then notifies those that were suspended and after them the delegate; its end goes to
 * the delegate first and then to the same players. One recursive lock guards the state, and the
 * notifications run outside it.
 */
#include "openal/CDAudioSession.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "openal/CDStreamingPlayer.h"

namespace TernAudio {

const char *const AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
const char *const AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const char *const AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
const char *const AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
const char *const AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

CDAudioSession &CDAudioSession::sharedInstance()
{
    static CDAudioSession session;
    return session;
}

void CDAudioSession::setDelegate(CDAudioSessionDelegate *delegate)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    delegate_ = delegate;
}

CDAudioSessionDelegate *CDAudioSession::delegate()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return delegate_;
}

bool CDAudioSession::setCategory(const std::string &category, std::string *error)
{
    static const char *const known[] = {AVAudioSessionCategoryAmbient, AVAudioSessionCategorySoloAmbient,
                                        AVAudioSessionCategoryPlayback, AVAudioSessionCategoryRecord,
                                        AVAudioSessionCategoryPlayAndRecord};
    // Each entry is compared with the std::string by its text, not by pointer. A category that is
    // not in the table leaves the stored one unchanged.
    if (std::find(std::begin(known), std::end(known), category) == std::end(known)) {
        if (error) {
            *error = "unknown audio session category '" + category + "'";
        }
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    category_ = category;
    return true;
}

std::string CDAudioSession::category()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return category_;
}

bool CDAudioSession::setActive(bool active, std::string *error)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Only activations use up the count; a deactivation goes through regardless. After
    // failNextActivations(2), two calls with true fail and leave active_ as it was, and the third
    // succeeds.
    if (active && failingActivations_ > 0) {
        --failingActivations_;
        if (error) {
            *error = "the audio session cannot be activated now";
        }
        return false;
    }
    active_ = active;
    return true;
}

bool CDAudioSession::isActive()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return active_;
}

bool CDAudioSession::isInterrupted()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return interrupted_;
}

bool CDAudioSession::otherAudioIsPlaying()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return otherAudioPlaying_;
}

bool CDAudioSession::audioRoute(std::string *route)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // On failure the caller's string is left untouched. On success a null pointer is accepted from
    // a caller that only wants the yes or no.
    if (!hasRoute_) {
        return false;
    }
    if (route) {
        *route = route_;
    }
    return true;
}

void CDAudioSession::waitBeforeRetry(double seconds)
{
    // The function is copied under the lock and run outside it, so other threads can use the
    // session during the wait.
    std::function<void(double)> wait;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        wait = retryWait_;
    }
    if (wait) {
        wait(seconds);
    } else if (seconds > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

void CDAudioSession::setOtherAudioPlaying(bool playing)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    otherAudioPlaying_ = playing;
}

void CDAudioSession::setAudioRoute(const char *route)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Null means no route at all, an empty string a route without a name. audioRoute() tells the
    // two apart, while the manager's isDeviceMuted() counts both as muted.
    hasRoute_ = route != nullptr;
    route_ = route ? route : "";
}

void CDAudioSession::failNextActivations(int count)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // A negative count acts as 0, which ends a run of failures early.
    failingActivations_ = std::max(count, 0);
}

void CDAudioSession::setRetryWait(std::function<void(double)> wait)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // An empty function brings back the real sleep in waitBeforeRetry().
    retryWait_ = std::move(wait);
}

void CDAudioSession::beginInterruption()
{
    std::vector<CDStreamingPlayer *> paused;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (interrupted_) {
            return;
        }
        interrupted_ = true;
        active_ = false;
        for (CDStreamingPlayer *player : players_) {
            // Only players that answer true are remembered, and they alone are told of the
            // beginning and the end.
            if (player->_suspendForInterruption()) {
                paused.push_back(player);
            }
        }
        // The member is kept for endInterruption() and may shrink through removePlayer() during
        // the callbacks, so the loop below runs over the local list.
        interruptedPlayers_ = paused;
    }
    // A callback may destroy players (or the delegate), so each is looked up again before it is told.
    for (CDStreamingPlayer *player : paused) {
        if (hasPlayer(player)) {
            player->_notifyInterruptionBegan();
        }
    }
    // Fetched only now, because a player's callback may have replaced or cleared the delegate.
    if (CDAudioSessionDelegate *target = delegate()) {
        target->beginInterruption();
    }
}

void CDAudioSession::endInterruption()
{
    std::vector<CDStreamingPlayer *> paused;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!interrupted_) {
            return;
        }
        interrupted_ = false;
        // The swap leaves the member empty, so nothing from this interruption is carried into the
        // next.
        paused.swap(interruptedPlayers_);
    }
    // The delegate goes first, so the manager's attempts to reactivate the session are over before
    // a player is told.
    if (CDAudioSessionDelegate *target = delegate()) {
        target->endInterruption();
    }
    for (CDStreamingPlayer *player : paused) {
        if (hasPlayer(player)) {
            player->_notifyInterruptionEnded();
        }
    }
}

void CDAudioSession::resetSimulation()
{
    // Puts back the simulated conditions and drops an interruption without telling anyone. The
    // category, the active flag, the delegate and the registered players stay as they are.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    otherAudioPlaying_ = false;
    hasRoute_ = true;
    route_ = "Speaker";
    failingActivations_ = 0;
    retryWait_ = nullptr;
    interrupted_ = false;
    interruptedPlayers_.clear();
}

void CDAudioSession::addPlayer(CDStreamingPlayer *player)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // A second registration is ignored, so a player is suspended and told once per interruption.
    // hasPlayer() takes the lock again, which needs it to be recursive.
    if (player && !hasPlayer(player)) {
        players_.push_back(player);
    }
}

void CDAudioSession::removePlayer(CDStreamingPlayer *player)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    players_.erase(std::remove(players_.begin(), players_.end(), player), players_.end());
    // Removed here too; otherwise the stale pointer could match a new player created at the same
    // address and tell it of an interruption it never saw.
    interruptedPlayers_.erase(std::remove(interruptedPlayers_.begin(), interruptedPlayers_.end(), player),
                              interruptedPlayers_.end());
}

bool CDAudioSession::hasPlayer(CDStreamingPlayer *player)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Compares addresses without looking into the player, so it can be asked about one that has
    // already been destroyed.
    return std::find(players_.begin(), players_.end(), player) != players_.end();
}

} // namespace TernAudio
