// Whole-file decoding: wave files as stored, everything else converted to 16 bit, and the files that
// must be refused without output.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "AudioFixtures.h"
#include "openal/CDOpenALSupport.h"

using namespace TernAudio;
using namespace audiotest;

namespace {

// One decoding result together with its buffer, which is released with free when the result goes
// out of scope.
struct Decoded
{
    // A deleter that is a plain function pointer has no usable default, so it must be given here
    // even while the pointer is null.
    std::unique_ptr<uint8_t, decltype(&free)> data{nullptr, &free};
    // Sentinels show whether a failure wrote anything.
    ALsizei size = -7;
    ALenum format = -7;
    ALsizei rate = -7;
};

Decoded decode(const std::string &path)
{
    Decoded out;
    out.data.reset(static_cast<uint8_t *>(CDGetOpenALAudioData(path, &out.size, &out.format, &out.rate)));
    return out;
}

// A refusal means a null buffer and three outputs never written, so all of them must still hold
// -7. The label names the file in a failure message.
void expectRefused(const Decoded &d, const std::string &what)
{
    EXPECT_EQ(d.data, nullptr) << what;
    EXPECT_EQ(d.size, -7) << what;
    EXPECT_EQ(d.format, -7) << what;
    EXPECT_EQ(d.rate, -7) << what;
}

class OpenALSupportTest : public ::testing::Test
{
protected:
    ScratchDir scratch;
};

TEST_F(OpenALSupportTest, WaveFilesLoadAsStored)
{
    struct Case
    {
        int channels, bits, rate;
        ALenum format;
    };
    const Case cases[] = {
        {1, 8, 22050, AL_FORMAT_MONO8},
        {2, 8, 11025, AL_FORMAT_STEREO8},
        {1, 16, 44100, AL_FORMAT_MONO16},
        {2, 16, 48000, AL_FORMAT_STEREO16},
    };
    for (const Case &c : cases) {
        WaveShape shape;
        shape.channels = c.channels;
        shape.bits = c.bits;
        shape.rate = c.rate;
        // An odd count makes the 8-bit mono data 1001 bytes long. RIFF pads odd chunks to an even
        // length, and such a byte must not be counted in the size. The other cases hold 2002, 2002
        // and 4004 bytes.
        shape.frames = 1001;
        std::string path = scratch.path("tone" + std::to_string(c.channels) + "x" + std::to_string(c.bits) + ".wav");
        writeBytes(path, waveFile(shape));

        Decoded d = decode(path);
        std::vector<uint8_t> stored = waveSamples(shape);
        ASSERT_NE(d.data, nullptr) << path;
        EXPECT_EQ(d.format, c.format) << path;
        EXPECT_EQ(d.rate, c.rate) << path;
        // This has to be fatal, because the comparison below reads stored.size() bytes from the
        // decoded buffer.
        ASSERT_EQ(d.size, ALsizei(stored.size())) << path;
        EXPECT_EQ(memcmp(d.data.get(), stored.data(), stored.size()), 0) << path;
    }
}

TEST_F(OpenALSupportTest, ExtensionChoosesTheDecoder)
{
    // The same 8-bit wave bytes: the wave path keeps 8 bit, the converting path makes 16 bit of it.
    WaveShape shape;
    shape.bits = 8;
    shape.rate = 22050;
    std::vector<uint8_t> bytes = waveFile(shape);
    // The extension is compared without regard to case, and a name without one takes the wave
    // path. The converting path accepts wave bytes even under .caf, .aif or .mp3, so there the
    // contents decide how the file is read.
    const struct
    {
        const char *name;
        ALenum format;
    } cases[] = {
        {"a.wav", AL_FORMAT_MONO8}, {"b.WAV", AL_FORMAT_MONO8}, {"c.Wav", AL_FORMAT_MONO8},
        {"noextension", AL_FORMAT_MONO8}, {"d.caf", AL_FORMAT_MONO16}, {"e.aif", AL_FORMAT_MONO16},
        {"f.mp3", AL_FORMAT_MONO16},
    };
    for (const auto &c : cases) {
        writeBytes(scratch.path(c.name), bytes);
        Decoded d = decode(scratch.path(c.name));
        ASSERT_NE(d.data, nullptr) << c.name;
        EXPECT_EQ(d.format, c.format) << c.name;
        EXPECT_EQ(d.rate, 22050) << c.name;
        // The data is mono, so a frame is one byte when kept as stored and two after conversion.
        EXPECT_EQ(d.size, c.format == AL_FORMAT_MONO8 ? shape.frames : shape.frames * 2) << c.name;
    }
}

TEST_F(OpenALSupportTest, CompressedFilesBecomeSixteenBit)
{
    const struct
    {
        const char *name;
        int sfFormat, channels, rate;
        ALenum format;
    } cases[] = {
        {"stereo.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, AL_FORMAT_STEREO16},
        {"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, AL_FORMAT_MONO16},
        {"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, AL_FORMAT_STEREO16},
        {"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 32000, AL_FORMAT_MONO16},
    };
    for (const auto &c : cases) {
        std::string path = scratch.path(c.name);
        // Half a second of tone, whatever the rate.
        ASSERT_TRUE(writeTone(path, c.sfFormat, c.channels, c.rate, c.rate / 2)) << c.name;
        Decoded d = decode(path);
        ASSERT_NE(d.data, nullptr) << c.name;
        EXPECT_EQ(d.format, c.format) << c.name;
        EXPECT_EQ(d.rate, c.rate) << c.name;
        int bytesPerFrame = 2 * c.channels;
        // A remainder would mean that the buffer ends inside a frame, with the channels out of
        // step.
        EXPECT_EQ(d.size % bytesPerFrame, 0) << c.name;
        // Lossy codecs add or trim a little at the edges.
        int frames = d.size / bytesPerFrame;
        // The margin is a twentieth of a second: at 44100 Hz, 22050 frames give or take 2205.
        EXPECT_NEAR(frames, c.rate / 2, c.rate / 20) << c.name;
        // The tone survives the conversion at about half scale.
        const int16_t *samples = reinterpret_cast<const int16_t *>(d.data.get());
        int peak = 0;
        for (int i = 0; i < frames * c.channels; ++i) {
            // The sample is widened to int first, since the magnitude of -32768 does not fit in 16
            // bits.
            peak = std::max(peak, std::abs(int(samples[i])));
        }
        // Half of the 16-bit full scale of 32768 is 16384. The margin of about 15 percent leaves
        // room for the changes a lossy codec makes to the waveform.
        EXPECT_NEAR(peak, 16384, 2500) << c.name;
    }
}

// FLAC keeps 16-bit samples bit for bit, so here the conversion can be held to exact equality,
// where the lossy formats allow only a rough check.
TEST_F(OpenALSupportTest, LosslessSixteenBitConvertsExactly)
{
    std::string path = scratch.path("exact.flac");
    ASSERT_TRUE(writeTone(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, 800));
    // What the file holds, read back as integers by the library itself.
    SF_INFO info = {};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<int16_t> expected(800);
    ASSERT_EQ(sf_readf_short(file, expected.data(), 800), 800);
    sf_close(file);

    Decoded d = decode(path);
    ASSERT_NE(d.data, nullptr);
    // 800 mono frames of two bytes each; the comparison below relies on that length.
    ASSERT_EQ(d.size, 1600);
    EXPECT_EQ(memcmp(d.data.get(), expected.data(), 1600), 0);
}

TEST_F(OpenALSupportTest, UnplayableFilesAreRefusedWithoutOutput)
{
    // Each shape differs from the playable default in the property its name gives, so a refusal
    // can be traced to that property.
    WaveShape deep;
    deep.bits = 24;
    WaveShape wide;
    wide.channels = 3;
    WaveShape bigEndian;
    bigEndian.bigEndian = true;
    WaveShape floating;
    floating.bits = 32;
    floating.formatTag = 3;
    WaveShape empty;
    empty.frames = 0;

    std::vector<uint8_t> good = waveFile(WaveShape());
    // The header is intact and still promises 100 bytes more than the file holds. A short read
    // must refuse the file, not return the part that was there.
    std::vector<uint8_t> cutInData(good.begin(), good.end() - 100);
    // The fmt fields of a plain wave file run from byte 20 to byte 35, so the cut at 30 falls
    // among them.
    std::vector<uint8_t> cutInHeader(good.begin(), good.begin() + 30);
    std::vector<uint8_t> corruptFmt = good;
    // The channel count is the little-endian pair at bytes 22 and 23; for a small count, clearing
    // the low byte makes it zero.
    corruptFmt[22] = 0; // no channels
    std::vector<uint8_t> noise;
    // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    srand(7);
    for (int i = 0; i < 4096; ++i) {
        noise.push_back(uint8_t(rand()));
    }

    // Noise and empty contents appear under several names because the extension picks the decoder,
    // and both paths have to refuse them.
    const std::pair<std::string, std::vector<uint8_t>> files[] = {
        {"deep.wav", waveFile(deep)},
        {"wide.wav", waveFile(wide)},
        {"bigendian.wav", waveFile(bigEndian)},
        {"float.wav", waveFile(floating)},
        {"empty.wav", waveFile(empty)},
        {"cutindata.wav", cutInData},
        {"cutinheader.wav", cutInHeader},
        {"corruptfmt.wav", corruptFmt},
        {"noise.wav", noise},
        {"noise.ogg", noise},
        {"noise.mp3", noise},
        {"noise", noise},
        {"zero.wav", {}},
        {"zero.ogg", {}},
    };
    for (const auto &f : files) {
        writeBytes(scratch.path(f.first), f.second);
        expectRefused(decode(scratch.path(f.first)), f.first);
    }
    expectRefused(decode(scratch.path("missing.wav")), "missing file");
    expectRefused(decode(scratch.path("missing.ogg")), "missing file");
    // On POSIX systems a directory can often be opened for reading and fails only at the read, so
    // a successful open proves nothing.
    expectRefused(decode(scratch.dir()), "directory");
}

TEST_F(OpenALSupportTest, CompressedWaveAndBrokenCodecFilesAreRefused)
{
    // Written by the library so that the headers are right and only the contents are unsupported.
    ASSERT_TRUE(writeTone(scratch.path("ulaw.wav"), SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000, 800));
    ASSERT_TRUE(writeTone(scratch.path("adpcm.wav"), SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000, 800));
    // AIFF contents under a wave name: the wave path must refuse them and not hand the file to the
    // converting path, which could read it.
    ASSERT_TRUE(writeTone(scratch.path("aiff16.wav"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, 800));
    // The results are mono or stereo only, so four channels have no format to be returned in.
    ASSERT_TRUE(writeTone(scratch.path("quad.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 4, 8000, 800));
    // One second of audio in each, meant to be cut below.
    ASSERT_TRUE(writeTone(scratch.path("full.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, 22050));
    ASSERT_TRUE(writeTone(scratch.path("full.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, 22050));
    for (const char *name : {"ulaw.wav", "adpcm.wav", "aiff16.wav", "quad.ogg"}) {
        expectRefused(decode(scratch.path(name)), name);
    }
    // Cut short: the codec reports the damage, so nothing half-decoded comes out.
    for (const char *name : {"full.flac", "full.ogg"}) {
        FILE *in = fopen(scratch.path(name).c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::vector<uint8_t> bytes(3000);
        // Shrinks the buffer to what was really read, so no zero bytes are added after the cut.
        bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
        fclose(in);
        // The prefix leaves the extension in place, so "cut-full.ogg" still goes to the converting
        // path.
        std::string cut = std::string("cut-") + name;
        writeBytes(scratch.path(cut), bytes);
        expectRefused(decode(scratch.path(cut)), cut);
    }
}

} // namespace
