#include "openal/CDOpenALSupport.h"

#include <sndfile.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace TernAudio {

namespace {

// Closes the decoder's file on every path out.
struct SoundFile
{
    explicit SoundFile(const std::string &path) { file = sf_open(path.c_str(), SFM_READ, &info); }
    ~SoundFile()
    {
        if (file) {
            sf_close(file);
        }
    }
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;

    SF_INFO info = {};
    SNDFILE *file = nullptr;
};

std::string pathExtension(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The decoder reports the byte order of RIFF-family files only when it differs from the family's own.
bool isLittleEndian(int format)
{
    switch (format & SF_FORMAT_ENDMASK) {
    case SF_ENDIAN_LITTLE:
        return true;
    case SF_ENDIAN_BIG:
        return false;
    default:
        break;
    }
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
        return true;
    default:
        return false;
    }
}

uint32_t readUint32(const unsigned char *bytes, bool bigEndian)
{
    if (bigEndian) {
        return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    }
    return (uint32_t(bytes[3]) << 24) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[1]) << 8) | bytes[0];
}

// True when a RIFF wave file's data chunk declares more bytes than the file holds. The decoder quietly
// shortens such data; a cut-off effect is refused instead of being played in part.
bool waveDataCutOff(const std::string &path)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    bool cutOff = false;
    unsigned char header[12];
    if (fread(header, 1, 12, file) == 12 && memcmp(header + 8, "WAVE", 4) == 0 &&
        (memcmp(header, "RIFF", 4) == 0 || memcmp(header, "RIFX", 4) == 0)) {
        bool bigEndian = header[3] == 'X';
        fseek(file, 0, SEEK_END);
        long fileSize = ftell(file);
        long offset = 12;
        unsigned char chunk[8];
        while (fseek(file, offset, SEEK_SET) == 0 && fread(chunk, 1, 8, file) == 8) {
            uint32_t size = readUint32(chunk + 4, bigEndian);
            offset += 8;
            if (memcmp(chunk, "data", 4) == 0) {
                cutOff = int64_t(size) > int64_t(fileSize) - offset;
                break;
            }
            offset += long(size) + long(size & 1);
        }
    }
    fclose(file);
    return cutOff;
}

// Normalised float to signed 16 bit, clipped; 16-bit sources come back unchanged, a NaN becomes silence.
int16_t toSample16(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    float scaled = std::nearbyint(value * 32768.0f);
    if (scaled > 32767.0f) {
        return 32767;
    }
    if (scaled < -32768.0f) {
        return -32768;
    }
    return int16_t(scaled);
}

} // namespace

void *CDGetOpenALAudioData(const std::string &filePath, ALsizei *outDataSize, ALenum *outDataFormat,
                           ALsizei *outSampleRate)
{
    std::string extension = pathExtension(filePath);
    if (!extension.empty() && strcasecmp(extension.c_str(), "wav") != 0) {
        return CDloadCafAudioData(filePath, outDataSize, outDataFormat, outSampleRate);
    }
    return CDloadWaveAudioData(filePath, outDataSize, outDataFormat, outSampleRate);
}

void *CDloadWaveAudioData(const std::string &filePath, ALsizei *outDataSize, ALenum *outDataFormat,
                          ALsizei *outSampleRate)
{
    SoundFile sound(filePath);
    if (!sound.file) {
        return nullptr;
    }
    const SF_INFO &info = sound.info;
    int subtype = info.format & SF_FORMAT_SUBMASK;
    int bits = subtype == SF_FORMAT_PCM_16 ? 16 : (subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8) ? 8 : 0;
    if (info.channels < 1 || info.channels > 2 || bits == 0 || !isLittleEndian(info.format) ||
        info.samplerate <= 0 || info.frames <= 0) {
        return nullptr;
    }
    int64_t byteCount = int64_t(info.frames) * info.channels * (bits / 8);
    if (byteCount > INT_MAX || waveDataCutOff(filePath)) {
        return nullptr;
    }
    unsigned char *data = static_cast<unsigned char *>(calloc(size_t(byteCount), 1));
    if (!data) {
        return nullptr;
    }
    sf_count_t bytesRead = sf_read_raw(sound.file, data, byteCount);
    if (bytesRead <= 0) {
        free(data);
        return nullptr;
    }
    // OpenAL's 8-bit formats are unsigned; signed 8-bit data would play as noise.
    if (subtype == SF_FORMAT_PCM_S8) {
        for (sf_count_t i = 0; i < bytesRead; ++i) {
            data[i] ^= 0x80;
        }
    }
    *outDataSize = ALsizei(bytesRead);
    if (bits == 16) {
        *outDataFormat = info.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    } else {
        *outDataFormat = info.channels > 1 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    }
    *outSampleRate = ALsizei(info.samplerate);
    return data;
}

void *CDloadCafAudioData(const std::string &filePath, ALsizei *outDataSize, ALenum *outDataFormat,
                         ALsizei *outSampleRate)
{
    SoundFile sound(filePath);
    if (!sound.file) {
        return nullptr;
    }
    const SF_INFO &info = sound.info;
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        return nullptr;
    }
    // Decoded to the end rather than to the announced length: compressed formats such as MP3 without a
    // length header only estimate their frame count.
    const int64_t maxSamples = INT_MAX / int64_t(sizeof(int16_t));
    std::vector<int16_t> samples;
    std::vector<float> chunk(4096 * size_t(info.channels));
    sf_count_t framesRead;
    while ((framesRead = sf_readf_float(sound.file, chunk.data(), 4096)) > 0) {
        size_t count = size_t(framesRead) * size_t(info.channels);
        if (int64_t(samples.size() + count) > maxSamples) {
            return nullptr;
        }
        for (size_t i = 0; i < count; ++i) {
            samples.push_back(toSample16(chunk[i]));
        }
    }
    if (sf_error(sound.file) != SF_ERR_NO_ERROR || samples.empty()) {
        return nullptr;
    }
    size_t size = samples.size() * sizeof(int16_t);
    void *data = malloc(size);
    if (!data) {
        return nullptr;
    }
    memcpy(data, samples.data(), size);
    *outDataSize = ALsizei(size);
    *outDataFormat = info.channels < 2 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    *outSampleRate = ALsizei(info.samplerate);
    return data;
}

} // namespace TernAudio
