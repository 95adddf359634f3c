// The monkey: random keys, menu commands and clicks over the frame and every window it has,
// from a seed, so that a failure replays. Dialogs it opens are closed again, questions are
// answered at random except that nothing is ever saved over the song's file.
#pragma once

#include <cstdint>
#include <functional>

namespace morvane {

class Program;

struct MonkeyRun {
  uint32_t seed = 1;
  int steps = 300;           // stop after this many actions, or
  double seconds = 0;        // after this many seconds when above zero
  int step_interval_ms = 0;  // pause between actions
};

// Runs the monkey on a started program until the run ends; returns the actions taken.
int run_monkey(Program& program, const MonkeyRun& run);

}  // namespace morvane
