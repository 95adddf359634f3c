// Devices that live in modules of their own beside the driver (the synth, the ALSA sequencer),
// so that the libraries they use are loaded only when the device starts, and not while the
// program opens the driver. A module is loaded from beside the code that loads it (the driver
// library, or a program the driver is linked into), else through the library path, and stays
// loaded for the life of the process.
#pragma once

#include <memory>

#include "midimux/backends/backend.h"

namespace morvane::midimux {

// What the driver knows of a device in a module before loading it.
struct ModuleDevice {
  DeviceNames names;
  const char* module;  // the module's file name
  const char* entry;   // its one entry point, a ModuleEntry
};

// Every module's entry point: the device, started (or failed, with its reason).
using ModuleEntry = Backend* (*)(const Config* config, int virtual_clock);

// The device made by its module, on this thread. When the module cannot be loaded, a device
// that is there with the names given and unavailable with the reason.
std::unique_ptr<Backend> load_module_device(const ModuleDevice& device, const Config& config,
                                            bool virtual_clock);

// On the virtual clock, which needs every device from the start, the device made at once; on
// the real clock, loaded and started on a thread of its own (start_in_background).
std::unique_ptr<Backend> make_module_backend(const ModuleDevice& device, const Config& config,
                                             bool virtual_clock);

}  // namespace morvane::midimux
