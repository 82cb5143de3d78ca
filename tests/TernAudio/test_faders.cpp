// Curves and the property modifiers that drive audio objects along them.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <sndfile.h>

#include <cmath>
#include <limits>

#include "AudioFixtures.h"
#include "cocoa/CCAutoreleasePool.h"
#include "dispatch/MainQueue.h"
#include "openal/CDAudioManager.h"
#include "openal/CDAudioSession.h"
#include "openal/CDFloatInterpolator.h"
#include "openal/CDPropertyModifier.h"
#include "openal/CDSoundEngine.h"
#include "openal/CDSoundSource.h"

using namespace TernAudio;
using namespace audiotest;

namespace {

// The expected values can be worked out by hand. The S curve fits t * t * (3 - 2t): 0.0625 * 2.5 =
// 0.15625 at 0.25. The falling exponential fits 2^(-10t), giving 2^-5 = 0.03125 at 0.5. The rising
// one fits 2^(10(t - 1)) - 0.001, giving 0.03025 there; at 0 that formula is slightly negative, by
// more than the tolerance, so the start value has to come out exactly.
TEST(FloatInterpolatorTest, CurvesGiveTheirValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int type;
        float start, end, t, expected;
    };
    const Case cases[] = {
        {kCDInterpolationLinear, 1.0f, 0.0f, 0.5f, 0.5f},
        {kCDInterpolationSCurve, 1.0f, 0.0f, 0.5f, 0.5f},
        {kCDInterpolationExponential, 1.0f, 0.0f, 0.5f, 0.03125f},
        {kCDInterpolationExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {kCDInterpolationExponential, 0.0f, 1.0f, 0.5f, 0.030250f},
        {kCDInterpolationLinear, 0.0f, 2.0f, 0.25f, 0.5f},
        {kCDInterpolationSCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
        {kCDInterpolationSCurve, 0.0f, 1.0f, 0.0f, 0.0f},
        {kCDInterpolationExponential, 1.0f, 0.0f, 0.0f, 1.0f},
        {kCDInterpolationExponential, 0.5f, 0.5f, 0.5f, 0.5f}, // flat: the falling branch
        // The end value from 1 on, and for NaN.
        {kCDInterpolationLinear, 0.0f, 0.7f, 1.0f, 0.7f},
        {kCDInterpolationExponential, 0.0f, 0.7f, 3.0f, 0.7f},
        {kCDInterpolationSCurve, 0.2f, 0.7f, nan, 0.7f},
        // Unknown types give 0 before the end.
        {7, 0.3f, 0.7f, 0.5f, 0.0f},
        {7, 0.3f, 0.7f, 1.0f, 0.7f},
    };
    for (const Case &c : cases) {
        CDFloatInterpolator curve(c.type, c.start, c.end);
        EXPECT_NEAR(curve.interpolate(c.t), c.expected, 1e-6f)
            << "type " << c.type << " from " << c.start << " to " << c.end << " at " << c.t;
    }
}

// An audio manager on silent output, with a short tone loaded as effect 0 and a long one as music.
class FaderTest : public ::testing::Test
{
protected:
    // A fatal failure in here makes googletest skip the test body, so the tests can use effect 0
    // and both files without checking them again. TearDown still runs.
    void SetUp() override
    {
        host::MainQueue::shared().bindToCurrentThread();
        CDAudioSession::sharedInstance().resetSimulation();
        tern2d::CCPoolManager::sharedPoolManager()->push();
        manager = CDAudioManager::sharedManager();
        engine = manager->soundEngine();
        // 8000 frames at 8000 Hz last one second; the music below has 16000 frames and lasts two.
        ASSERT_TRUE(writeTone(scratch.path("hit.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 8000));
        ASSERT_TRUE(writeTone(scratch.path("theme.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 16000));
        ASSERT_TRUE(engine->loadBuffer(0, scratch.path("hit.wav")));
    }

    // The manager ends while the autorelease pool is still in place, so objects autoreleased
    // during shutdown have a pool to go to. The main queue is cleared after both.
    void TearDown() override
    {
        CDAudioManager::end();
        tern2d::CCPoolManager::sharedPoolManager()->pop();
        host::MainQueue::shared().clear();
    }

    ScratchDir scratch;
    // Borrowed pointers: the tests never release them, and they must not be used after the manager
    // has ended in TearDown.
    CDAudioManager *manager = nullptr;
    CDSoundEngine *engine = nullptr;
};

TEST_F(FaderTest, TheLongAudioFaderSetsTheEndVolumeAndPausesTheMusic)
{
    manager->playBackgroundMusic(scratch.path("theme.wav"), true);
    CDLongAudioSource *music = manager->backgroundMusic();
    CDLongAudioSourceFader *fader = new CDLongAudioSourceFader(music, kCDInterpolationLinear, 1.0f, 0.2f);
    // The fader retains its target, which adds one to the count of 1 seen again after the fader's
    // release at the end of the test.
    EXPECT_EQ(music->retainCount(), 2u);

    fader->modify(0.5f);
    // Halfway from 1.0 to 0.2 is 1.0 - 0.8 * 0.5 = 0.6, and the volume must also reach the player
    // that makes the sound.
    EXPECT_FLOAT_EQ(music->volume(), 0.6f);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->outputGain(), 0.6f);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    // Without the flag the end only sets the volume.
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(music->volume(), 0.2f);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // The same modifier is driven to its end again, now with the flag set. The new end value of
    // 0.1 differs from the 0.2 already in place, so the check proves that the volume is still
    // written when the music is halted.
    fader->setStopTargetWhenComplete(true);
    fader->setEndValue(0.1f);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.1f);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(music->volume(), 0.1f);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The music is left paused, where the sound source modifiers stop their target.
    EXPECT_TRUE(music->paused());
    EXPECT_FLOAT_EQ(fader->_getTargetProperty(), 0.1f);
    EXPECT_TRUE(fader->_allowableType() == typeid(CDLongAudioSource));
    fader->release();
    EXPECT_EQ(music->retainCount(), 1u);
}

TEST_F(FaderTest, SettersReshapeTheCurve)
{
    CDSoundEngineFader *fader = new CDSoundEngineFader(engine, kCDInterpolationLinear, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(fader->startValue(), 1.0f);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.0f);
    EXPECT_FALSE(fader->stopTargetWhenComplete());
    // 1.0 - 1.0 * 0.25 = 0.75.
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.75f);

    fader->setStartValue(0.5f);
    fader->setEndValue(1.0f);
    // The setters act on the existing curve from the next call on: 0.5 + 0.5 * 0.5 = 0.75.
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.75f);
    fader->setInterpolationType(kCDInterpolationExponential);
    EXPECT_EQ(fader->interpolationType(), kCDInterpolationExponential);
    // The exponential curve is scaled into the new range. Its value at 0.5 for a rise from 0 to 1
    // is 0.03025, so the gain becomes 0.5 + 0.5 * 0.03025 = 0.515125.
    fader->modify(0.5f);
    EXPECT_NEAR(engine->masterGain(), 0.5f + 0.5f * 0.030250f, 1e-6f);
    EXPECT_NEAR(fader->_getTargetProperty(), 0.5f + 0.5f * 0.030250f, 1e-6f);

    // Stopping the engine stops every sound.
    ALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    // The returned id is used below as an OpenAL source name, so a refusal has to end the test
    // here.
    ASSERT_LT(id, kCDSoundIdNotPlayable);
    fader->setStopTargetWhenComplete(true);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 1.0f);
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
    fader->release();
}

TEST_F(FaderTest, SoundSourceModifiersDriveGainPanAndPitchAndStopTheSource)
{
    CDSoundSource *source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    // The tone lasts one second and could otherwise end by itself, which would look like a
    // modifier having stopped it.
    source->setLooping(true);

    CDSoundSourceFader *fader = new CDSoundSourceFader(source, kCDInterpolationLinear, 1.0f, 0.0f);
    CDSoundSourcePanner *panner = new CDSoundSourcePanner(source, kCDInterpolationLinear, -1.0f, 1.0f);
    CDSoundSourcePitchBender *bender = new CDSoundSourcePitchBender(source, kCDInterpolationSCurve, 1.0f, 2.0f);
    // At a quarter the gain is 1 - 0.25 = 0.75 and the pan is -1 + 2 * 0.25 = -0.5. The S curve
    // gives 0.5 at its middle, so the pitch is 1.5.
    fader->modify(0.25f);
    panner->modify(0.25f);
    bender->modify(0.5f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(fader->_getTargetProperty(), 0.75f);
    EXPECT_FLOAT_EQ(panner->_getTargetProperty(), -0.5f);
    EXPECT_FLOAT_EQ(bender->_getTargetProperty(), 1.5f);

    CDPropertyModifier *modifiers[] = {fader, panner, bender};
    for (CDPropertyModifier *modifier : modifiers) {
        // Each modifier stops the shared source, so it has to be started again before the next one
        // can show the same.
        ASSERT_TRUE(source->play());
        ASSERT_TRUE(source->isPlaying());
        modifier->setStopTargetWhenComplete(true);
        // A time past 1 counts as the end. Extended lines would give a gain of -0.5 and a pan of
        // 2; the checks after the loop expect the end values 0 and 1 instead.
        modifier->modify(1.5f);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_TRUE(modifier->_allowableType() == typeid(CDSoundSource));
    }
    EXPECT_FLOAT_EQ(source->gain(), 0.0f);
    EXPECT_FLOAT_EQ(source->pan(), 1.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 2.0f);
    for (CDPropertyModifier *modifier : modifiers) {
        modifier->release();
    }
}

TEST_F(FaderTest, TheBaseModifierAndANullTargetChangeNothing)
{
    // Its curve would give 0.25 and then 0.5, so a master gain still at 0.9 shows that the base
    // class computes nothing into its target.
    CDPropertyModifier *base = new CDPropertyModifier(engine, kCDInterpolationLinear, 0.0f, 0.5f);
    engine->setMasterGain(0.9f);
    base->setStopTargetWhenComplete(true);
    base->modify(0.5f);
    base->modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.9f);
    EXPECT_FLOAT_EQ(base->_getTargetProperty(), 0.0f);
    EXPECT_TRUE(base->_allowableType() == typeid(tern2d::CCObject));
    base->release();

    // Without a target, setting, reading and completing must all do nothing, and reading gives 0.
    // The flag is set so that the stop at the end also meets the null pointer, as does the final
    // release.
    CDSoundSourceFader *orphan = new CDSoundSourceFader(nullptr, kCDInterpolationLinear, 1.0f, 0.0f);
    orphan->setStopTargetWhenComplete(true);
    orphan->modify(0.5f);
    orphan->modify(1.0f);
    EXPECT_FLOAT_EQ(orphan->_getTargetProperty(), 0.0f);
    orphan->release();
}

} // namespace
