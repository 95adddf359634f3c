// morvane-monkey: the long monkey run. Starts the program hidden on the offscreen platform with
// a song loaded from a file and set-up files of its own, runs the monkey for the given time and
// checks that the song's file was not touched. Usage: morvane-monkey [SECONDS] [SEED]; the seed
// is printed so a failure replays.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/MORVANE.h"
#include "shell/monkey/monkey.h"
#include "shell/monkey/monkey_song.h"
#include "shell/monkey/private_setup.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 600;
  const uint32_t seed =
      argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10))
               : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::printf("monkey seed %u, %.0f s (replay: morvane-monkey %.0f %u)\n", seed, seconds, seconds,
              seed);
  std::fflush(stdout);
  const morvane::PrivateSetup setup;
  QTemporaryDir dir;
  if (!setup.ok() || !dir.isValid()) {
    std::fprintf(stderr, "monkey: cannot make its scratch folders\n");
    return 1;
  }
  QDir::setCurrent(dir.path());
  const QString song = dir.filePath("MONKEY.SNG");
  morvane::write_monkey_song(song);
  const QByteArray before = morvane::file_digest(song);

  morvane::Program program;
  morvane::StartOptions options;
  options.args = {song};
  options.show = true;
  if (morvane::start_program(program, options) != morvane::StartResult::Ok) {
    std::fprintf(stderr, "monkey: the program did not start\n");
    return 1;
  }
  const int actions = morvane::run_monkey(program, {seed, 0, seconds, 0});
  const bool intact = morvane::file_digest(song) == before;
  std::printf("monkey: %d actions, song file %s\n", actions, intact ? "unchanged" : "CHANGED");
  return intact ? 0 : 1;
}
