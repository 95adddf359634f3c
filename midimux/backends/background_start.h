// A device that takes long to start, such as the synth loading its SoundFont or the ALSA
// sequencer client loading libasound and making its ports, started on a thread of its own so
// that the driver opens at once; the thread begins when the driver begins it (begin_start),
// or when asked to wait, and never for a device never begun. Until it is up a stand-in takes
// its place: it names the device's outputs and inputs and holds every message sent to it.
// Once the device is up it gets the held messages first, in the order they came, and then
// everything else directly; its input begins then, into the sink the driver gave the
// stand-in. A device that fails to start reports its reason like one that failed at once, and
// the messages held for it are dropped.
#pragma once

#include <functional>
#include <memory>

#include "midimux/backends/backend.h"

namespace morvane::midimux {

struct BackgroundStart {
  DeviceNames names;
  std::function<std::unique_ptr<Backend>()> make;  // runs on the starting thread; never null
};

std::unique_ptr<Backend> start_in_background(BackgroundStart start);

}  // namespace morvane::midimux
