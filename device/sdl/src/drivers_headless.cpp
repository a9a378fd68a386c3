// A build with only the silent drivers: the handheld's tools that draw and play to nobody.
#include "drivers_dummy.h"

namespace sdlbackend {

const VideoDriver* ChooseVideoDriver() { return &DummyVideo; }
const InputDriver* ChooseInputDriver() { return nullptr; }
const AudioDriver* ChooseAudioDriver() { return &DummyAudio; }

}  // namespace sdlbackend
