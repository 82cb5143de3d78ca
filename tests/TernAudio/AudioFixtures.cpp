/*
 * Builds tone files and raw byte files for tests and owns the directory they go in. Wave files are
 * assembled in memory from the sample bytes, so header sizes follow from the real data, while
 * other formats go through libsndfile. Writing bytes to disk is a separate step, which lets a test
 * store contents that are no audio at all.
 */
#include "AudioFixtures.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace audiotest {

namespace {

// Tests that run the executable directly get silent audio too; CTest sets the same itself.
const bool nullAudio = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

// Appends the low `bytes` bytes of the value. 0x0102 in two bytes shifts by 8 then 0 for
// big-endian, giving 01 02, and by 0 then 8 otherwise, giving 02 01.
void put(std::vector<uint8_t> &out, uint32_t value, int bytes, bool bigEndian)
{
    for (int i = 0; i < bytes; ++i) {
        int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        out.push_back(uint8_t(value >> shift));
    }
}

double tone(int frame, int rate)
{
    return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / rate);
}

} // namespace

std::vector<uint8_t> waveSamples(const WaveShape &shape)
{
    std::vector<uint8_t> out;
    int bytes = shape.bits / 8;
    for (int f = 0; f < shape.frames; ++f) {
        double value = tone(f, shape.rate);
        for (int c = 0; c < shape.channels; ++c) {
            if (shape.bits == 8) {
                // 8-bit wave samples are unsigned around 128: a value of 0.5 rounds 63.5 to 64 and
                // is stored as 192.
                out.push_back(uint8_t(128 + std::lround(value * 127)));
            } else {
                // Full scale for 16 bits is 32767, so 0.5 becomes 16384. Negative values keep
                // their two's complement low bytes through the unsigned cast.
                long scaled = std::lround(value * ((1L << (shape.bits - 1)) - 1));
                put(out, uint32_t(scaled), bytes, shape.bigEndian);
            }
        }
    }
    return out;
}

std::vector<uint8_t> waveFile(const WaveShape &shape)
{
    std::vector<uint8_t> samples = waveSamples(shape);
    bool be = shape.bigEndian;
    int blockAlign = shape.channels * shape.bits / 8;
    std::vector<uint8_t> out;
    for (char ch : std::string(be ? "RIFX" : "RIFF")) {
        out.push_back(uint8_t(ch));
    }
    // Counts everything after this field: "WAVE", the fmt header and its 16 bytes, the data header
    // and the samples. The default shape has 8820 sample bytes, so 8856 is written.
    put(out, uint32_t(4 + 8 + 16 + 8 + samples.size()), 4, be);
    for (char ch : std::string("WAVEfmt ")) {
        out.push_back(uint8_t(ch));
    }
    put(out, 16, 4, be);
    put(out, uint32_t(shape.formatTag), 2, be);
    put(out, uint32_t(shape.channels), 2, be);
    put(out, uint32_t(shape.rate), 4, be);
    put(out, uint32_t(shape.rate * blockAlign), 4, be);
    put(out, uint32_t(blockAlign), 2, be);
    put(out, uint32_t(shape.bits), 2, be);
    for (char ch : std::string("data")) {
        out.push_back(uint8_t(ch));
    }
    put(out, uint32_t(samples.size()), 4, be);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

bool writeTone(const std::string &path, int sfFormat, int channels, int rate, int frames, float amplitude)
{
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = sfFormat;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            samples.push_back(amplitude * float(std::sin(2.0 * M_PI * 440.0 * f / rate)));
        }
    }
    // Counted in frames, not single samples. The file is closed even after a short write, and
    // either failure gives false.
    bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    // An empty vector still leaves an empty file behind.
    if (!bytes.empty()) {
        fwrite(bytes.data(), 1, bytes.size(), file);
    }
    fclose(file);
}

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ternaudio-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string holds the real directory name
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
}

ScratchDir::~ScratchDir()
{
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

} // namespace audiotest

