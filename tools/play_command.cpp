// morvane-cli play: plays a song or MIDI file through the driver, with the transport counter
// on the terminal, until its end, Ctrl-C or q.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/command.h"
#include "tools/play_command_session.h"

namespace morvane::cli {

namespace {

std::atomic<bool> interrupted{false};

void on_interrupt(int) {
  interrupted = true;
}

// Reads keys one at a time without echo while playing, and restores the terminal after.
class RawKeys {
 public:
  RawKeys() : active_(isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!active_) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~RawKeys() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  bool quit_pressed() {
    if (!active_) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    char c = 0;
    return poll(&p, 1, 0) > 0 && read(STDIN_FILENO, &c, 1) == 1 && (c == 'q' || c == 'Q');
  }

 private:
  termios saved_{};
  bool active_;
};

bool parse(std::span<char* const> args, SessionOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--virtual") {
      o.virtual_clock = true;
    } else if (a == "--output" && has_value) {
      const int n = std::atoi(args[++i]);
      if (n < 1) return false;
      o.output = n - 1;
    } else if (a == "--capture" && has_value) {
      o.capture = args[++i];
    } else if (o.file.empty() && !a.empty() && a[0] != '-') {
      o.file = a;
    } else {
      return false;
    }
  }
  return !o.file.empty();
}

int run_play(std::span<char* const> args, CliHost& host) {
  SessionOptions o;
  if (!parse(args, o)) {
    std::fprintf(stderr,
                 "usage: morvane-cli play FILE [--output N] [--capture FILE] [--virtual]\n");
    return 2;
  }
  PlaybackSession session(host);
  if (!session.open(o)) return 1;
  interrupted = false;
  std::signal(SIGINT, on_interrupt);
  RawKeys keys;
  const bool show = isatty(STDOUT_FILENO);
  std::string bbt = session.engine.bbt_counter_text().value_or("");
  std::string smpte = session.engine.smpte_counter_text().value_or("");
  const auto draw = [&] {
    if (auto t = session.engine.bbt_counter_text()) bbt = *t;
    if (auto t = session.engine.smpte_counter_text()) smpte = *t;
    if (show) std::printf("\r%s  %s ", bbt.c_str(), smpte.c_str()), std::fflush(stdout);
  };
  const bool played = session.play([&] { return interrupted.load() || keys.quit_pressed(); }, draw);
  std::signal(SIGINT, SIG_DFL);
  session.engine.shown_pos = 0xFFFFFFFF;
  session.engine.shown_seconds = 255;
  draw();
  std::printf(show ? "\n" : "%s  %s\n", bbt.c_str(), smpte.c_str());
  return played ? 0 : 1;
}

const RegisterCommand registration{{
    "play",
    "play a song or MIDI file through the MIDI driver",
    "usage: morvane-cli play FILE [--output N] [--capture FILE] [--virtual]\n"
    "Plays a song file (.SNG, also the older format) or a Standard MIDI File through the MIDI\n"
    "driver's outputs until its end, showing the bar:beat:tick and SMPTE counters. Ctrl-C or\n"
    "q stops at once, with every sounding note ended.\n"
    "  --output N      play every track on output N (as 'morvane-cli devices' numbers them)\n"
    "  --capture FILE  write what the driver emitted to FILE, one message a line\n"
    "                  (needs the capture output in the driver's configuration)\n"
    "  --virtual       run the driver on its virtual clock, as fast as it can\n",
    run_play,
}};

}  // namespace

}  // namespace morvane::cli
