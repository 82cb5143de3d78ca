// Whole-file decoding into one block of PCM samples that alBufferData takes.
#pragma once

#include <AL/al.h>

#include <string>

namespace TernAudio {

// Each decoder reads the whole file at `filePath`. On success it answers a block from the C allocator
// (the caller frees it) and writes the size in bytes, the OpenAL format (mono or stereo, 8 or 16 bit)
// and the sample rate in Hz; on failure it answers null and writes nothing.

// Files whose extension is "wav" in any case, or that have none, are read as stored; every other file is
// converted to 16-bit PCM.
void *CDGetOpenALAudioData(const std::string &filePath, ALsizei *outDataSize, ALenum *outDataFormat,
                           ALsizei *outSampleRate);

// Little-endian linear PCM of 8 or 16 bits in one or two channels, as stored. Compressed, big-endian,
// 24- or 32-bit data, more than two channels and wave data shorter than its header declares are refused.
void *CDloadWaveAudioData(const std::string &filePath, ALsizei *outDataSize, ALenum *outDataFormat,
                          ALsizei *outSampleRate);

// Anything the decoder library reads (Ogg Vorbis, FLAC, MP3, AIFF, ...) in one or two channels,
// converted to signed 16-bit native-endian PCM. A file that fails to decode, or decodes to nothing, is
// refused.
void *CDloadCafAudioData(const std::string &filePath, ALsizei *outDataSize, ALenum *outDataFormat,
                         ALsizei *outSampleRate);

} // namespace TernAudio
