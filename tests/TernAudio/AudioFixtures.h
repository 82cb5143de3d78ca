// Audio files made on the fly for the audio tests: wave files byte by byte, other formats through the
// decoder library's writer, in a scratch directory of each test's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// A 440 Hz tone at half scale, stored as a wave file.
struct WaveShape
{
    int channels = 1;
    int bits = 16;
    int rate = 44100;
    int frames = 4410;
    bool bigEndian = false; // "RIFX" with big-endian samples
    int formatTag = 1;      // 1 = integer PCM
};

// The sample bytes of the tone as the file stores them.
std::vector<uint8_t> waveSamples(const WaveShape &shape);
// The whole file: RIFF header, "fmt " and "data" chunks.
std::vector<uint8_t> waveFile(const WaveShape &shape);

// Interleaved 440 Hz tone at `amplitude`, written through the decoder library as `sfFormat` (its format
// constants). False when the library cannot write that format.
bool writeTone(const std::string &path, int sfFormat, int channels, int rate, int frames, float amplitude = 0.5f);

void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes);

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    // `name` inside the directory.
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    const std::string &dir() const { return dir_; }

private:
    std::string dir_;
};

} // namespace audiotest
