// Keeps libasound's own messages (from the sequencer, or from an audio driver that finds no
// card) off the program's standard error. Each module that loads libasound calls it first.
#pragma once

namespace morvane::midimux {

void quiet_alsa_library();

}  // namespace morvane::midimux
