/*
 * Builds the shared manager and drives its parts: the session category, the effects engine, two
 * long-audio channels, and the reactions to application events and interruptions. The mode decides
 * whether music may play, and starting or resuming the music checks that flag together with the
 * mute switch. Depending on the resign behaviour, resigning marks and stops the channels; becoming
 * active applies the mode again before it resumes the marked ones. An interruption unbinds the
 * current OpenAL context, and its end, or a bad-context notification, binds the engine's again.
 */
#include "openal/CDAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "openal/CDNotificationCenter.h"
#include "openal/CDSoundEngine.h"
#include "openal/CDStreamingPlayer.h"

namespace TernAudio {

const char *const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char *const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char *const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

namespace {

std::recursive_mutex &classLock()
{
    // Recursive because initAsynchronously() calls configure() while it already holds the lock.
    static std::recursive_mutex lock;
    return lock;
}

CDAudioManager *sharedManager_ = nullptr;
int configuredMode = kCDModeMusicUnlessOtherAudio;
bool configured = false;
// Atomic because sharedManagerState() reads it without the class lock, possibly while the build
// thread writes it.
std::atomic<int> managerState{kCDManagerStateUninitialised};

// The thread of initAsynchronously; joined by end() and at exit, never left running unowned.
struct Initialiser
{
    std::thread thread;
    ~Initialiser()
    {
        // Destroying a std::thread that is still joinable ends the process through std::terminate,
        // so a build that is running at exit is awaited here.
        if (thread.joinable()) {
            thread.join();
        }
    }
} initialiser;

// How often activation is tried again after an interruption, and how long apart.
const int kActivationRetries = 10;
const double kActivationRetryWait = 0.5;

} // namespace

// ---- the shared manager --------------------------------------------------------------------------------

CDAudioManager *CDAudioManager::sharedManager()
{
    std::lock_guard<std::recursive_mutex> guard(classLock());
    if (!sharedManager_) {
        int mode = configured ? configuredMode : int(kCDModeMusicUnlessOtherAudio);
        sharedManager_ = new CDAudioManager(mode);
        managerState = kCDManagerStateInitialised;
        // Posted after sharedManager_ is set, so an observer that asks for the manager on this
        // thread gets this one instead of starting a second build.
        CDNotificationCenter::defaultCenter()->postNotification(kCDN_AudioManagerInitialised);
    }
    return sharedManager_;
}

CDAudioManager *CDAudioManager::existingManager()
{
    std::lock_guard<std::recursive_mutex> guard(classLock());
    return sharedManager_;
}

int CDAudioManager::sharedManagerState()
{
    return managerState;
}

void CDAudioManager::configure(int mode)
{
    std::lock_guard<std::recursive_mutex> guard(classLock());
    // Read only when a manager is built: a later call leaves the living manager alone but sets the
    // mode of the one built after end().
    configuredMode = mode;
    configured = true;
}

void CDAudioManager::initAsynchronously(int mode)
{
    std::lock_guard<std::recursive_mutex> guard(classLock());
    // The state never returns to uninitialised, not even in end(). Once a build has been started
    // or done, this call does nothing and drops its mode; after end() the next manager is built by
    // sharedManager() on the caller's thread.
    if (managerState != kCDManagerStateUninitialised) {
        return;
    }
    managerState = kCDManagerStateInitialising;
    configure(mode);
    // The new thread waits in sharedManager() until this function gives up the class lock.
    // Assigning over a joinable thread would end the process; the state check above lets this line
    // run at most once.
    initialiser.thread = std::thread([]() { CDAudioManager::sharedManager(); });
}

void CDAudioManager::end()
{
    // The build thread needs the class lock to finish, so it is awaited before the lock is taken.
    if (initialiser.thread.joinable() && initialiser.thread.get_id() != std::this_thread::get_id()) {
        // The id check keeps the build thread from trying to join itself, which cannot succeed.
        initialiser.thread.join();
    }
    std::lock_guard<std::recursive_mutex> guard(classLock());
    if (sharedManager_) {
        CDAudioManager *manager = sharedManager_;
        // Cleared before the release, so existingManager() called during the teardown answers null
        // and not a half-destroyed manager.
        sharedManager_ = nullptr;
        manager->release();
    }
}

// ---- life ----------------------------------------------------------------------------------------------

CDAudioManager::CDAudioManager(int mode)
{
    CDAudioSession::sharedInstance().setDelegate(this);
    setMode(mode);
    soundEngine_ = new CDSoundEngine();
    // Music mixes into the effects' device through a context of its own, so the effects volume (the
    // engine's listener gain) leaves it alone.
    if (ALCcontext *context = soundEngine_->openALContext()) {
        // The device is read back from the engine's context, so the engine has to be built first.
        // Without a context nothing is attached here.
        CDStreamingPlayer::attachOutputDevice(alcGetContextsDevice(context));
    }
    for (int channel = 0; channel < 2; ++channel) {
        CDLongAudioSource *source = new CDLongAudioSource();
        source->setBackgroundMusic(channel == kASC_Left);
        audioSourceChannels.push_back(source);
    }
    backgroundMusic_ = audioSourceChannels[kASC_Left];
    // Only channel 0 gets the manager as its delegate here, so the completion listener is told
    // about the background music and not about the second channel.
    backgroundMusic_->setDelegate(this);
    observerIds_.push_back(
        CDNotificationCenter::defaultCenter()->addObserver(kCDN_BadAlContext, [this]() { badAlContextHandler(); }));
}

CDAudioManager::~CDAudioManager()
{
    // The observers' lambdas capture this, so they are removed before anything is torn down;
    // otherwise a later notification would call into a destroyed manager.
    for (int id : observerIds_) {
        CDNotificationCenter::defaultCenter()->removeObserver(id);
    }
    observerIds_.clear();
    // Uses backgroundMusic_, so it has to run while the channels are still held.
    stopBackgroundMusic();
    // The channels go before the engine: their players play on the engine's device. A channel that
    // someone else still holds keeps its player, silent once the output is detached.
    for (CDLongAudioSource *source : audioSourceChannels) {
        // A channel held elsewhere outlives the manager and must not keep a pointer to it. A
        // delegate that someone else has set is left in place.
        if (source->delegate() == this) {
            source->setDelegate(nullptr);
        }
        source->release();
    }
    audioSourceChannels.clear();
    backgroundMusic_ = nullptr;
    CDStreamingPlayer::detachOutputDevice();
    soundEngine_->release();
    soundEngine_ = nullptr;
    audioSessionSetActive(false);
    // Another manager may have registered itself since, so only this one's own registration is
    // withdrawn.
    if (CDAudioSession::sharedInstance().delegate() == this) {
        CDAudioSession::sharedInstance().setDelegate(nullptr);
    }
}

// ---- mode and session ----------------------------------------------------------------------------------

void CDAudioManager::setMode(int mode)
{
    // The mode is stored as asked, not as resolved, because applicationDidBecomeActive() passes it
    // in again to have the choice made anew. The music flag set below gates later starts and
    // resumes; it does not stop music that is already playing.
    _mode = mode;
    const char *category;
    switch (mode) {
    case kCDModeEffectsOnly:
        category = AVAudioSessionCategoryAmbient;
        willPlayBackgroundMusic_ = false;
        break;
    case kCDModeEffectsAndMusic:
        category = AVAudioSessionCategorySoloAmbient;
        willPlayBackgroundMusic_ = true;
        break;
    case kCDModeMediaPlayback:
        category = AVAudioSessionCategoryPlayback;
        willPlayBackgroundMusic_ = true;
        break;
    case kCDModePlayAndRecord:
        category = AVAudioSessionCategoryPlayAndRecord;
        willPlayBackgroundMusic_ = true;
        break;
    default: // kCDModeMusicUnlessOtherAudio and anything unknown
        // The answer holds for the moment of the call: with other audio playing the result equals
        // kCDModeEffectsOnly, without it kCDModeEffectsAndMusic. An unknown value such as 7 is
        // decided the same way.
        if (isOtherAudioPlaying()) {
            category = AVAudioSessionCategoryAmbient;
            willPlayBackgroundMusic_ = false;
        } else {
            category = AVAudioSessionCategorySoloAmbient;
            willPlayBackgroundMusic_ = true;
        }
        break;
    }
    _audioSessionCategory = category;
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::isDeviceMuted()
{
    std::string route;
    // Counts as muted when there is no route or when its name is empty. The name is tested second
    // because audioRoute() fills it in only on success.
    return !CDAudioSession::sharedInstance().audioRoute(&route) || route.empty();
}

bool CDAudioManager::isOtherAudioPlaying()
{
    return CDAudioSession::sharedInstance().otherAudioIsPlaying();
}

bool CDAudioManager::audioSessionSetCategory(const std::string &category)
{
    return CDAudioSession::sharedInstance().setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active)
{
    // The flag follows only a change the session accepted; after a refused activation
    // audioSessionActive() keeps its earlier answer.
    if (!CDAudioSession::sharedInstance().setActive(active)) {
        return false;
    }
    _audioSessionActive = active;
    return true;
}

// ---- background music ----------------------------------------------------------------------------------

void CDAudioManager::preloadBackgroundMusic(const std::string &filePath)
{
    backgroundMusic_->load(filePath);
}

void CDAudioManager::playBackgroundMusic(const std::string &filePath, bool loop)
{
    // Loading and the loop count come before the check, so they take effect even when the music
    // may not start now. A loop count of -1 repeats without end, 0 plays the file once.
    backgroundMusic_->load(filePath);
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    if (willPlayBackgroundMusic_ && !_mute) {
        backgroundMusic_->play();
    }
}

void CDAudioManager::stopBackgroundMusic()
{
    backgroundMusic_->stop();
}

void CDAudioManager::pauseBackgroundMusic()
{
    backgroundMusic_->pause();
}

void CDAudioManager::resumeBackgroundMusic()
{
    if (willPlayBackgroundMusic_ && !_mute && backgroundMusic_->paused()) {
        backgroundMusic_->resume();
    }
}

void CDAudioManager::rewindBackgroundMusic()
{
    backgroundMusic_->rewind();
}

bool CDAudioManager::isBackgroundMusicPlaying()
{
    return backgroundMusic_->isPlaying();
}

CDLongAudioSource *CDAudioManager::audioSourceForChannel(int channel)
{
    // Tested while still signed: -1 cast to size_t would become a huge index.
    if (channel < 0 || channel >= int(audioSourceChannels.size())) {
        return nullptr;
    }
    return audioSourceChannels[size_t(channel)];
}

CDLongAudioSource *CDAudioManager::audioSourceLoad(const std::string &filePath, int channel)
{
    CDLongAudioSource *source = audioSourceForChannel(channel);
    if (source) {
        source->load(filePath);
    }
    return source;
}

void CDAudioManager::setBackgroundMusicCompletionListener(tern2d::CCObject *listener, tern2d::SEL_CallFunc selector)
{
    // Both values must be set for the callback to run, so passing null switches it off. A listener
    // about to be destroyed has to be unset this way first.
    backgroundMusicCompletionListener = listener;
    backgroundMusicCompletionSelector = selector;
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource *audioSource)
{
    (void)audioSource;
    if (backgroundMusicCompletionSelector && backgroundMusicCompletionListener) {
        (backgroundMusicCompletionListener->*backgroundMusicCompletionSelector)();
    }
}

// ---- switches ------------------------------------------------------------------------------------------

void CDAudioManager::setMute(bool muteValue)
{
    // Only a change is passed on. A source that was muted directly is not brought back in line by
    // repeating the value the manager already has.
    if (muteValue == _mute) {
        return;
    }
    _mute = muteValue;
    soundEngine_->setMute(muteValue);
    for (CDLongAudioSource *source : audioSourceChannels) {
        source->setMute(muteValue);
    }
}

void CDAudioManager::setEnabled(bool enabledValue)
{
    if (enabledValue == enabled_) {
        return;
    }
    enabled_ = enabledValue;
    soundEngine_->setEnabled(enabledValue);
    for (CDLongAudioSource *source : audioSourceChannels) {
        source->setEnabled(enabledValue);
    }
}

// ---- application events --------------------------------------------------------------------------------

void CDAudioManager::setResignBehavior(int resignBehavior, bool autoHandle)
{
    // The observers are added once per manager. Later calls change only the behaviour, and passing
    // false for autoHandle does not remove observers already added.
    if (!_isObservingAppEvents && autoHandle) {
        CDNotificationCenter *center = CDNotificationCenter::defaultCenter();
        observerIds_.push_back(center->addObserver(UIApplicationWillResignActiveNotification,
                                                   [this]() { applicationWillResignActive(); }));
        observerIds_.push_back(center->addObserver(UIApplicationDidBecomeActiveNotification,
                                                   [this]() { applicationDidBecomeActive(); }));
        observerIds_.push_back(center->addObserver(UIApplicationWillTerminateNotification,
                                                   [this]() { applicationWillTerminate(); }));
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void CDAudioManager::applicationWillResignActive()
{
    // Set for every behaviour, since the return has to restore the category even when the music
    // was left alone.
    _resigned = true;
    // Goes round setMode(), so _mode and the music flag keep their values for the return.
    audioSessionSetCategory(AVAudioSessionCategoryAmbient);
    if (_resignBehavior == kCDResignBehaviourPauseAndResume) {
        for (CDLongAudioSource *source : audioSourceChannels) {
            if (source->isPlaying()) {
                // Noted before the stop() loop below, after which it could no longer be seen which
                // channels were playing and where.
                source->setSystemPaused(true);
                source->setSystemPauseLocation(source->audioSourcePlayer()->currentTime());
            } else {
                // A mark can be left over from a return at which music was not allowed. Clearing
                // it keeps a channel that is silent now from being started at the next return.
                source->setSystemPaused(false);
            }
        }
    }
    if (_resignBehavior == kCDResignBehaviourPauseAndResume || _resignBehavior == kCDResignBehaviourStop) {
        for (CDLongAudioSource *source : audioSourceChannels) {
            source->stop();
        }
    }
}

void CDAudioManager::applicationDidBecomeActive()
{
    if (!_resigned) {
        return;
    }
    _resigned = false;
    // Replaces the ambient category set on resigning and, in kCDModeMusicUnlessOtherAudio, asks
    // again about other audio. It has to come first because the resume below depends on the music
    // flag it sets.
    setMode(_mode);
    if (_resignBehavior == kCDResignBehaviourPauseAndResume && willPlayBackgroundMusic_) {
        for (CDLongAudioSource *source : audioSourceChannels) {
            if (source->systemPaused()) {
                source->resume();
                source->setSystemPaused(false);
            }
        }
    }
}

void CDAudioManager::applicationWillTerminate()
{
    stopBackgroundMusic();
}

// ---- interruptions -------------------------------------------------------------------------------------

void CDAudioManager::beginInterruption()
{
    audioSessionInterrupted();
}

void CDAudioManager::endInterruption()
{
    audioSessionResumed();
}

void CDAudioManager::audioSessionInterrupted()
{
    if (_interrupted) {
        return;
    }
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        // Cleared while the context is still there to clear it in.
        alGetError();
        // The context is only unbound, not destroyed, so audioSessionResumed() can make the
        // engine's context current again.
        alcMakeContextCurrent(nullptr);
    }
}

void CDAudioManager::audioSessionResumed()
{
    if (!_interrupted) {
        return;
    }
    _interrupted = false;
    // One attempt here and up to 10 in the loop. With 0.5 seconds before each retry, a session
    // that keeps refusing holds the caller for about 5 seconds, unless the session's wait has been
    // replaced.
    bool active = audioSessionSetActive(true);
    for (int attempt = 0; !active && attempt < kActivationRetries; ++attempt) {
        CDAudioSession::sharedInstance().waitBeforeRetry(kActivationRetryWait);
        active = audioSessionSetActive(true);
    }
    // Effects come back whether or not the session could be reactivated.
    ALCcontext *context = soundEngine_->openALContext();
    // A context that is already current is kept; the engine's does not displace it.
    if (!alcGetCurrentContext() && context) {
        alcMakeContextCurrent(context);
        // Reading the error also clears it, so the next check does not report something left from
        // before.
        alGetError();
    }
}

void CDAudioManager::badAlContextHandler()
{
    // Serves as a late end of the interruption when a bad context is noticed first. A real end
    // that arrives afterwards finds _interrupted false and does nothing.
    if (_interrupted && !alcGetCurrentContext()) {
        audioSessionResumed();
    }
}

} // namespace TernAudio
