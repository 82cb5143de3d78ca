// The application's audio session: its category, whether it is active, what the system reports about
// other applications' audio and the output route, and interruptions. A stand-in of the phone's session,
// driven by the host (or by tests) through the simulation calls at the end of the class.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace TernAudio {

class CDStreamingPlayer;

// Session categories, spelled as the platform spells them.
extern const char *const AVAudioSessionCategoryAmbient;
extern const char *const AVAudioSessionCategorySoloAmbient;
extern const char *const AVAudioSessionCategoryPlayback;
extern const char *const AVAudioSessionCategoryRecord;
extern const char *const AVAudioSessionCategoryPlayAndRecord;

// Told when another activity (a call, an alarm) takes the audio away and when it gives it back.
class CDAudioSessionDelegate
{
public:
    virtual ~CDAudioSessionDelegate() {}
    virtual void beginInterruption() = 0;
    virtual void endInterruption() = 0;
};

// Main thread, except that the asynchronous audio manager set-up may set the category and delegate from
// its own thread; the state is locked, and callbacks are made without the lock held.
class CDAudioSession
{
public:
    static CDAudioSession &sharedInstance();

    // Not retained. The delegate hears of interruptions after the players on begin and before them on end.
    void setDelegate(CDAudioSessionDelegate *delegate);
    CDAudioSessionDelegate *delegate();

    // An unknown category is refused with false and a message in `error` (when given).
    bool setCategory(const std::string &category, std::string *error = nullptr);
    std::string category();

    // Activation can fail (see failNextActivations); deactivation always succeeds.
    bool setActive(bool active, std::string *error = nullptr);
    bool isActive();
    bool isInterrupted();

    // The session's property queries.
    bool otherAudioIsPlaying();
    // False when there is no route at all; otherwise the route's name (which may be empty).
    bool audioRoute(std::string *route);

    // Waits before another activation attempt. Sleeps on the calling thread unless a test installed its
    // own wait (setRetryWait).
    void waitBeforeRetry(double seconds);

    // ---- Simulation: what the system would report or do ----

    void setOtherAudioPlaying(bool playing);
    // A null route means none at all.
    void setAudioRoute(const char *route);
    // The next `count` activations fail.
    void failNextActivations(int count);
    // Replaces the real sleep of waitBeforeRetry; an empty function restores it.
    void setRetryWait(std::function<void(double)> wait);
    // Another activity takes the audio: the session turns inactive, every playing player is paused and
    // told, then the delegate. Ignored while already interrupted.
    void beginInterruption();
    // The audio comes back: the delegate is told first (it reactivates the session), then every player
    // that the interruption paused. Ignored when not interrupted.
    void endInterruption();
    // Back to a quiet system: no other audio, the built-in route, no failures, the real wait, not
    // interrupted. Category, activity, delegate and players are kept.
    void resetSimulation();

    // Players register while they exist, so that interruptions reach them.
    void addPlayer(CDStreamingPlayer *player);
    void removePlayer(CDStreamingPlayer *player);

private:
    CDAudioSession() = default;
    bool hasPlayer(CDStreamingPlayer *player);

    std::recursive_mutex lock_;
    CDAudioSessionDelegate *delegate_ = nullptr;
    std::string category_ = AVAudioSessionCategorySoloAmbient;
    bool active_ = false;
    bool interrupted_ = false;
    bool otherAudioPlaying_ = false;
    bool hasRoute_ = true;
    std::string route_ = "Speaker";
    int failingActivations_ = 0;
    std::function<void(double)> retryWait_;
    std::vector<CDStreamingPlayer *> players_;
    std::vector<CDStreamingPlayer *> interruptedPlayers_;
};

} // namespace TernAudio
