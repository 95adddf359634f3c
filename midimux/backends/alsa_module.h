// What the driver and the ALSA sequencer's module share: the client lives in
// libmidimux_alsa.so, so that libasound, and the reading of ALSA's configuration that opening
// the sequencer begins with, wait until the client starts. The ports' names follow from the
// configuration, so that the driver knows them before.
#pragma once

#include <string>

#include "midimux/backends/module.h"
#include "midimux/config.h"

namespace morvane::midimux {

inline constexpr const char* ALSA_MODULE_NAME = "libmidimux_alsa.so";
inline constexpr const char* ALSA_MODULE_ENTRY = "midimux_alsa_backend";

inline std::string alsa_output_name(const std::string& client_name, int local) {
  return client_name + " out " + std::to_string(local + 1);
}
inline std::string alsa_input_name(const std::string& client_name) {
  return client_name + " in";
}

// The client as the driver loads it: its outputs and its one input named from config.
ModuleDevice alsa_module_device(const Config& config);

}  // namespace morvane::midimux
