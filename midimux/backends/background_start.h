// A device that takes long to start, such as the synth loading its SoundFont, started on a
// thread of its own so that the driver opens at once; the thread begins when the driver begins
// it (begin_start), or when asked to wait, and never for a device never begun. Until it is up a
// stand-in takes its place: it names the device's outputs and holds every message sent to it.
// Once the device is up it gets the held messages first, in the order they came, and then
// everything else directly. A device that fails to start reports its reason like one that
// failed at once, and the messages held for it are dropped. Outputs only: such a device has
// no inputs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midimux/backends/backend.h"

namespace morvane::midimux {

struct BackgroundStart {
  const char* kind;
  std::vector<std::string> output_names;
  std::function<std::unique_ptr<Backend>()> make;  // runs on the starting thread; never null
};

std::unique_ptr<Backend> start_in_background(BackgroundStart start);

}  // namespace morvane::midimux
