// Stop requests by signal.
#include "tools/play_command_signals.h"

#include <csignal>
#include <iterator>

namespace morvane::cli {

namespace {

// Turns the listed signals into a flag: while a StopSignals lives, the handler only stores the
// number, and received() lets the run loop poll it.
constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
struct sigaction previous[std::size(SIGNALS)];
volatile std::sig_atomic_t stop_signal = 0;

void on_signal(int number) {
  stop_signal = number;
}

}  // namespace

StopSignals::StopSignals() {
  // Cleared before the handlers go in, so that a signal from an earlier run does not stop this
  // one.
  stop_signal = 0;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(SIGNALS); ++i) sigaction(SIGNALS[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < std::size(SIGNALS); ++i) sigaction(SIGNALS[i], &previous[i], nullptr);
}

int StopSignals::received() {
  return stop_signal;
}

}  // namespace morvane::cli
