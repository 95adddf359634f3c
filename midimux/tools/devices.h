// The driver's outputs and inputs, each with its number, name, state and, for one that could
// not start, the reason: read by loading the driver by name, as the program loads it (from the
// program's directory first, then through the library path), for "morvane-cli devices" and
// the set-up program.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace morvane::midimux {

struct DeviceEntry {
  int number = 0;  // 1-based, as users see ports
  std::string name, backend, state, reason;
};

struct DeviceList {
  std::string error;  // why the driver could not be loaded or opened; empty when it was
  std::string config_path;
  std::vector<DeviceEntry> outputs, inputs;
  int sync_source = 0;  // parameter 3: 0 internal, 1 MIDI clock, 2 MTC
  int sync_input = 0;   // 1-based: the input followed
};

// "internal", "MIDI clock from input N" or "MTC from input N".
std::string sync_text(const DeviceList& list);

// virtual_clock opens the driver as a renderer would (synth without audio device);
// library_dir, when given, is searched instead of the program's directory.
DeviceList read_devices(bool virtual_clock, const char* library_dir = nullptr);

// Prints the list on out; returns the process exit code (1 when the driver cannot be loaded
// or opened).
int run_devices_command(std::FILE* out, bool virtual_clock, const char* library_dir = nullptr);

}  // namespace morvane::midimux
