// Opening the sound output. A machine without a sound device is an ordinary machine: the audio
// libraries' own error stacks (OpenAL Soft's and that of the ALSA library it loads) are kept off the
// terminal at the normal log level, and one line of ours says the game plays without sound. At the debug
// level the libraries speak for themselves.
#pragma once

#include <AL/alc.h>

namespace TernAudio {

// The audio library's setting that only its environment carries: OpenAL Soft's own lines off unless the
// log is at the debug level (or the person set ALSOFT_LOGLEVEL). It changes the environment, which is not
// safe while another thread may read it: start-up code calls it once, after the log level is fixed and
// before the first thread (DECISIONS D39). A process that never calls it hears the library's errors and
// warnings.
void CDSetAudioEnvironment();

// Quiets the ALSA library's error output for the log level, once per process. Called before the first
// OpenAL call, which loads it. Any thread.
void CDPrepareAudioLibraries();

// The default output device, or null when there is none (said once per process).
ALCdevice *CDOpenOutputDevice();

} // namespace TernAudio
