// The engine against other OpenAL outputs: the wave-file driver, whose captured file must hold the tone
// that was played, and no driver at all. OpenAL reads its driver settings once per process, so each
// test runs its engine part again in a child process of this executable with its own environment.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "AudioFixtures.h"
#include "cocoa/CCAutoreleasePool.h"
#include "openal/CDAudioDevice.h"
#include "openal/CDNotificationCenter.h"
#include "openal/CDSoundEngine.h"
#include "support/ChildProcess.h"

using namespace TernAudio;
using namespace audiotest;

namespace {

const char *kChildMarker = "TERNAUDIO_CHILD";

bool inChild()
{
    return getenv(kChildMarker) != nullptr;
}

// Runs the test `testName` of this executable in a new process whose environment adds `extraEnv`
// ("NAME=value" entries, replacing inherited ones). Answers the exit status; the output goes to `log`.
int runInChild(const std::string &testName, const std::vector<std::string> &extraEnv, const std::string &logPath,
               std::string *log)
{
    char exe[4096];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (length <= 0) {
        return -1;
    }
    exe[length] = '\0';
    std::string filter = "--gtest_filter=" + testName;
    std::vector<char *> argv = {exe, filter.data(), nullptr};

    std::vector<std::string> env = extraEnv;
    env.push_back(std::string(kChildMarker) + "=1");
    for (char **entry = environ; *entry; ++entry) {
        std::string inherited = *entry;
        std::string key = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const std::string &added : env) {
            replaced = replaced || added.compare(0, key.size(), key) == 0;
        }
        if (!replaced) {
            env.push_back(inherited);
        }
    }
    std::vector<char *> envp;
    for (std::string &entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // Everything the child needs is prepared before fork: only async-signal-safe calls follow it.
    int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(out, 2);
        execve(exe, argv.data(), envp.data());
        _exit(127);
    }
    close(out);
    const std::optional<int> ended = testsupport::waitWithLimit(pid);
    if (!ended) {
        return -1;
    }
    const int status = *ended;
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    *log = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void expectChildPassed(int status, const std::string &log)
{
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test."), std::string::npos) << log;
}

TEST(SoundEngineOutput, PlayedToneReachesTheWaveDriversFile)
{
    if (inChild()) {
        CDSoundEngine *engine = new CDSoundEngine();
        ASSERT_TRUE(engine->functioning());
        ASSERT_TRUE(engine->loadBuffer(0, getenv("TERNAUDIO_TONE")));
        ALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
        ASSERT_NE(id, kCDSoundIdNotPlayable);
        ASSERT_NE(id, kCDSoundIdNoSource);
        // The driver writes in real time: wait for the half-second tone to finish.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        ALint state = AL_PLAYING;
        while (state == AL_PLAYING && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            alGetSourcei(id, AL_SOURCE_STATE, &state);
        }
        EXPECT_NE(state, AL_PLAYING);
        engine->release(); // closes the device, which completes the file
        return;
    }

    ScratchDir scratch;
    WaveShape shape;
    shape.frames = shape.rate / 2;
    std::string tone = scratch.path("tone.wav");
    writeBytes(tone, waveFile(shape));
    std::string captured = scratch.path("captured.wav");
    std::string config = scratch.path("alsoft.conf");
    std::ofstream(config) << "[wave]\nfile = " << captured << "\n";

    std::string log;
    int status = runInChild("SoundEngineOutput.PlayedToneReachesTheWaveDriversFile",
                            {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config, "TERNAUDIO_TONE=" + tone},
                            scratch.path("child.log"), &log);
    expectChildPassed(status, log);

    SF_INFO info = {};
    SNDFILE *file = sf_open(captured.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);

    // The first channel: where it sounds, it is loud and crosses zero 880 times a second.
    long first = -1, last = -1;
    float peak = 0.0f;
    for (long f = 0; f < long(info.frames); ++f) {
        float value = samples[size_t(f) * size_t(info.channels)];
        peak = std::max(peak, std::fabs(value));
        if (std::fabs(value) > 0.05f) {
            last = f;
            first = first < 0 ? f : first;
        }
    }
    ASSERT_GT(peak, 0.1f);
    int crossings = 0;
    for (long f = first + 1; f <= last; ++f) {
        float before = samples[size_t(f - 1) * size_t(info.channels)];
        float now = samples[size_t(f) * size_t(info.channels)];
        crossings += (before < 0.0f) != (now < 0.0f);
    }
    double seconds = double(last - first) / info.samplerate;
    EXPECT_NEAR(seconds, 0.5, 0.05);
    EXPECT_NEAR(crossings / 2.0 / seconds, 440.0, 15.0);
}

TEST(SoundEngineOutput, WithoutADeviceTheEngineIsNotFunctioning)
{
    if (inChild()) {
        CDSoundEngine *engine = new CDSoundEngine();
        EXPECT_FALSE(engine->functioning());
        EXPECT_EQ(engine->sourceTotal(), 0);
        EXPECT_EQ(engine->sourceGroupTotal(), 1u);
        EXPECT_FALSE(engine->loadBuffer(0, getenv("TERNAUDIO_TONE")));
        std::vector<int16_t> samples(100);
        EXPECT_FALSE(engine->loadBufferFromData(1, samples.data(), AL_FORMAT_MONO16, 200, 8000));
        EXPECT_FALSE(engine->validateBufferId(0));
        EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundIdNotPlayable);
        EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);

        // Everything else is answered without OpenAL and without harm.
        const int sizes[] = {8};
        engine->defineSourceGroups(sizes, 1);
        EXPECT_EQ(engine->sourceGroupTotal(), 1u);
        engine->setSourceGroupNonInterruptible(0, true);
        engine->setSourceGroupEnabled(0, true);
        engine->stopSourceGroup(0);
        for (ALuint id : {0u, 1u, kCDSoundIdNoSource}) {
            engine->stopSound(id);
            engine->pauseSound(id);
            engine->resumeSound(id);
        }
        engine->stopAllSounds();
        engine->pauseAllSounds();
        engine->resumeAllSounds();
        engine->setMute(true);
        engine->setMute(false);
        engine->setEnabled(false);
        engine->setEnabled(true);
        engine->unloadBuffer(0);

        int completions = 0;
        int observer = CDNotificationCenter::defaultCenter()->addObserver(kCDN_AsynchLoadComplete,
                                                                          [&completions]() { ++completions; });
        engine->loadBuffersAsynchronously({CDBufferLoadRequest(2, getenv("TERNAUDIO_TONE"))});
        engine->release(); // waits for the load
        CDNotificationCenter::defaultCenter()->removeObserver(observer);
        EXPECT_EQ(completions, 1);
        return;
    }

    ScratchDir scratch;
    std::string tone = scratch.path("tone.wav");
    writeBytes(tone, waveFile(WaveShape()));
    std::string log;
    int status = runInChild("SoundEngineOutput.WithoutADeviceTheEngineIsNotFunctioning",
                            {"ALSOFT_DRIVERS=no-such-driver", "TERNAUDIO_TONE=" + tone}, scratch.path("child.log"),
                            &log);
    expectChildPassed(status, log);
}

// An output device that cannot be opened through the ALSA library (a name it does not know, as on a
// machine without a sound card): at the normal level one line of ours, said once for two engines, and
// none of the libraries' own; at the debug level theirs are there as well.
TEST(SoundEngineOutput, AMissingDeviceIsOneLineUnlessDebugging)
{
    if (inChild()) {
        // What the game's start-up does before its first thread.
        CDSetAudioEnvironment();
        for (int i = 0; i < 2; ++i) {
            CDSoundEngine *engine = new CDSoundEngine();
            EXPECT_FALSE(engine->functioning());
            engine->release();
        }
        return;
    }
    ScratchDir scratch;
    const std::string config = scratch.path("alsoft.conf");
    std::ofstream(config) << "[alsa]\ndevice = no-such-pcm\n";
    const std::string ours = "TernAudio: no sound device could be opened; the game plays without sound";
    const auto count = [](const std::string &text, const std::string &part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    for (const std::string level : {"normal", "debug"}) {
        std::string log;
        const int status = runInChild("SoundEngineOutput.AMissingDeviceIsOneLineUnlessDebugging",
                                      {"ALSOFT_DRIVERS=alsa", "ALSOFT_CONF=" + config, "VANTOR_LOG=" + level},
                                      scratch.path("child-" + level + ".log"), &log);
        expectChildPassed(status, log);
        EXPECT_EQ(count(log, ours), 1u) << level << ":\n" << log;
        const bool libraries = log.find("ALSA lib") != std::string::npos || log.find("AL lib") != std::string::npos;
        EXPECT_EQ(libraries, level == "debug") << level << ":\n" << log;
    }
}

} // namespace
