// Opening the sound output. A machine without a sound device is an ordinary machine: the audio
// libraries' own error stacks (OpenAL Soft's and that of the ALSA library it loads) are kept off the
// terminal at the normal log level, and one line of ours says the game plays without sound. At the debug
// level the libraries speak for themselves.
#pragma once

#include <AL/alc.h>

namespace TernAudio {

// Sets the libraries' own error output for the log level, once per process. Called before the first
// OpenAL call, which reads the library's settings.
void CDPrepareAudioLibraries();

// The default output device, or null when there is none (said once per process).
ALCdevice *CDOpenOutputDevice();

} // namespace TernAudio
