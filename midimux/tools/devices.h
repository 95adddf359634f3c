// "morvane-cli devices": the driver's outputs and inputs, each with its number, name, state
// and, for one that could not start, the reason. The driver is loaded by name, as the
// program loads it: from the program's directory first, then through the library path.
#pragma once

#include <cstdio>

namespace morvane::midimux {

// Prints the list on out; returns the process exit code (1 when the driver cannot be loaded
// or opened). virtual_clock opens the driver as a renderer would (synth without audio device).
// library_dir, when given, is searched instead of the program's directory.
int run_devices_command(std::FILE* out, bool virtual_clock, const char* library_dir = nullptr);

}  // namespace morvane::midimux
