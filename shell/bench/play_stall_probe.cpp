// The longest time the program's event loop is held up while the demo song plays (again from
// the top at its end) for 30 s on the driver's virtual clock: the clock moves 10 ms per loop round,
// and a heartbeat timer measures the longest gap between two rounds after the first. Prints the
// figures; exits 1 when the run cannot start.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "engine/driver_library.h"
#include "shell/MORVANE.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  morvane::engine::DriverExtras extras;
  morvane::Program program;
  morvane::StartOptions options;
  options.args = {"--demo"};
  options.driver = [&extras] {
    std::shared_ptr<morvane::Driver> driver = morvane::engine::load_driver_library();
    if (!driver || !morvane::engine::driver_extras(*driver, extras) || !extras.use_virtual_clock)
      return std::shared_ptr<morvane::Driver>();
    extras.use_virtual_clock(1);
    return driver;
  };
  if (morvane::start_program(program, options) != morvane::StartResult::Ok || !extras.advance_clock)
    return 1;
  program.session->engine.TransportKey('p');

  constexpr int64_t STEP_US = 10000, RUN_US = 30000000;
  int64_t played = 0;
  int restarts = 0;
  // The loop's first round also paints the frame for the first time: that belongs to the
  // start-up, and is reported on its own.
  qint64 first_round_ns = -1, longest_ns = 0;
  QElapsedTimer gap;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    if (gap.isValid()) {
      if (first_round_ns < 0)
        first_round_ns = gap.nsecsElapsed();
      else
        longest_ns = std::max(longest_ns, gap.nsecsElapsed());
    }
    gap.restart();
    if (played >= RUN_US) {
      QApplication::exit(0);
      return;
    }
    extras.advance_clock(STEP_US);
    played += STEP_US;
    // The demo song is short: at its end it is started again from the top.
    if (!program.session->transport_running()) {
      program.session->engine.TransportKey('w');
      program.session->engine.TransportKey('p');
      ++restarts;
    }
  });
  QElapsedTimer total;
  total.start();
  heartbeat.start(0);
  QApplication::exec();
  std::printf(
      "30 s virtual play: longest event-loop stall %.2f ms (the first round, with the first "
      "paint: %.2f ms), %d restarts, run took %.2f s\n",
      longest_ns / 1e6, first_round_ns / 1e6, restarts, total.nsecsElapsed() / 1e9);
  return 0;
}
