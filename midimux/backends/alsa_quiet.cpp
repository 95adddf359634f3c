// libasound's error handler, set to one that says nothing.
#include "midimux/backends/alsa_quiet.h"

#include <alsa/asoundlib.h>

namespace morvane::midimux {

namespace {

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_alsa_library() {
  snd_lib_error_set_handler(say_nothing);
}

}  // namespace morvane::midimux
