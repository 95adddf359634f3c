// The start-up work begun before the application object.
#include "shell/start_ahead.h"

#include <fontconfig/fontconfig.h>

namespace morvane {

StartAhead::StartAhead() : fontconfig_([] { FcInit(); }) {}

void StartAhead::wait_for_fontconfig() {
  fontconfig_.wait();
}

}  // namespace morvane
