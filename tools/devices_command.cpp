// morvane-cli devices: the MIDI driver's outputs and inputs, with their state.
#include <cstdio>
#include <cstring>

#include "midimux/tools/devices.h"
#include "tools/command.h"

namespace morvane::cli {

namespace {

// Checks its words first and then hands over to the driver's own listing, whose return value
// becomes the exit code. An unknown word ends the command with 2 before that call, while --render
// only switches the virtual clock on, so repeating it changes nothing.
int run_devices(std::span<char* const> args, CliHost&) {
  bool virtual_clock = false;
  for (const char* a : args) {
    if (std::strcmp(a, "--render") == 0) {
      virtual_clock = true;
    } else {
      std::fprintf(stderr, "morvane-cli devices: unknown option %s\n", a);
      return 2;
    }
  }
  return midimux::run_devices_command(stdout, virtual_clock);
}

// Built during static initialisation, which puts the command in the table that main searches.
const RegisterCommand registration{{
    "devices",
    "list the MIDI driver's outputs and inputs",
    "usage: morvane-cli devices [--render]\n"
    "Loads the MIDI driver as the program does and lists its outputs and inputs, each with\n"
    "its number (as the program shows it), name, backend, state and, for one that could not\n"
    "start, the reason. The configuration file used is named first.\n"
    "  --render   as the driver is set up for rendering (virtual clock, synth without an\n"
    "             audio device)\n",
    run_devices,
}};

}  // namespace

}  // namespace morvane::cli
