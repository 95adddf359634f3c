// morvane-cli play: plays a song or MIDI file through the driver, with the transport counter
// on the terminal, until its end, Ctrl-C or q.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/command.h"
#include "tools/play_command_session.h"
#include "tools/play_command_signals.h"
#include "tools/raw_keys.h"

namespace morvane::cli {

namespace {

// Turns the words into SessionOptions, opens a PlaybackSession with them, checks the outputs and
// plays, with one callback asking whether to stop and another redrawing the counters. The session
// must be open before its outputs are checked, and both must succeed before signals and keys are
// watched. When play returns, the counters are drawn a last time and the exit code is chosen from
// the signal, if one came, or else from play's result.
const char* const USAGE =
    "usage: morvane-cli play FILE [--output N] [--from BAR:BEAT:TICK] [--to BAR:BEAT:TICK]\n"
    "                        [--capture FILE] [--virtual] [--sync clock|mtc]\n";

// Fills o from left to right and gives up at the first word it cannot use, so o is meaningful only
// on true. An option that lacks its value matches none of the value branches; unless
// take_range_option takes it, its leading dash gets it refused at the end.
bool parse(std::span<char* const> args, SessionOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--virtual") {
      o.virtual_clock = true;
    } else if (a == "--output" && has_value) {
      // Outputs count from 1 for the user and from 0 inside, so --output 3 stores 2. atoi gives 0
      // for a word that is not a number, which the next test refuses along with 0 and negative
      // numbers.
      const int n = std::atoi(args[++i]);
      if (n < 1) return false;
      o.output = n - 1;
    } else if (a == "--capture" && has_value) {
      o.capture = args[++i];
    } else if (a == "--sync" && has_value) {
      const std::string source = args[++i];
      // After this test a source other than clock can only be mtc, which the choice below relies
      // on.
      if (source != "clock" && source != "mtc") return false;
      o.sync = source == "clock" ? MX_SYNC_CLOCK : MX_SYNC_MTC;
    } else if (!take_range_option(args, i, o)) {
      // The file is the single bare word: a second one, an empty one or an unknown option fails
      // the parse.
      if (o.file.empty() && !a.empty() && a[0] != '-')
        o.file = a;
      else
        return false;
    }
  }
  // On the virtual clock nothing from outside can start the run.
  return !o.file.empty() && !(o.virtual_clock && o.sync != MX_SYNC_INTERNAL);
}

// Says which outputs play, or why they cannot; false when the run would sound nowhere. A
// capture run goes on all the same: the capture records every message whatever its output.
bool outputs_can_play(PlaybackSession& session, const SessionOptions& o) {
  const OutputCheck check = session.check_outputs(o);
  for (const std::string& line : check.lines)
    std::fprintf(stderr, "morvane-cli play: %s\n", line.c_str());
  if (check.ok) return true;
  if (o.capture.empty()) return false;
  std::fprintf(stderr, "morvane-cli play: playing for the capture only\n");
  return true;
}

int run_play(std::span<char* const> args, CliHost& host) {
  SessionOptions o;
  if (!parse(args, o)) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  PlaybackSession session(host);
  if (!session.open(o) || !outputs_can_play(session, o)) return 1;
  // Signals and keys are set up after the early returns, so a refused run never gets here. Being
  // declared after the session, they are also destroyed before it.
  const StopSignals signals;
  RawKeys keys;
  // Redrawing in place suits only a terminal; into a pipe or a file just the final line is
  // written.
  const bool show = isatty(STDOUT_FILENO);
  // The last texts are kept outside draw because the engine may have none to give; draw then shows
  // the old one again.
  std::string bbt = session.engine.bbt_counter_text().value_or("");
  std::string smpte = session.engine.smpte_counter_text().value_or("");
  const auto draw = [&] {
    if (auto t = session.engine.bbt_counter_text()) bbt = *t;
    if (auto t = session.engine.smpte_counter_text()) smpte = *t;
    // The carriage return overwrites the previous counters. As no newline follows, the line has to
    // be flushed to appear at once.
    if (show) std::printf("\r%s  %s ", bbt.c_str(), smpte.c_str()), std::fflush(stdout);
  };
  // A signal and the quit key feed the same stop condition, so play returns in both cases and the
  // closing steps below still run.
  const bool played =
      session.play([&] { return StopSignals::received() != 0 || keys.quit_pressed(); }, draw);
  // Must come before the last draw, which keeps an older text for a counter the engine gives
  // nothing for.
  session.engine.forget_shown_counters();
  draw();
  // On a terminal the counters already stand on the line and only the newline is missing; printf
  // ignores the surplus arguments. Elsewhere this prints the one counter line.
  std::printf(show ? "\n" : "%s  %s\n", bbt.c_str(), smpte.c_str());
  // Ctrl-C is the user's way to stop; another signal ended the program, as it says.
  const int signal = StopSignals::received();
  // SIGTERM, number 15, gives 143. SIGINT falls through and is judged by play's result like an
  // ordinary stop.
  if (signal != 0 && signal != SIGINT) return 128 + signal;
  return played ? 0 : 1;
}

const RegisterCommand registration{{
    "play",
    "play a song or MIDI file through the MIDI driver",
    "usage: morvane-cli play FILE [--output N] [--from BAR:BEAT:TICK] [--to BAR:BEAT:TICK]\n"
    "                        [--capture FILE] [--virtual] [--sync clock|mtc]\n"
    "Plays a song file (.SNG, also the older format) or a Standard MIDI File through the MIDI\n"
    "driver's outputs until its end, showing the bar:beat:tick and SMPTE counters. Ctrl-C or\n"
    "q stops at once; so do kill, hang-up and a closed pipe, always with every sounding note\n"
    "ended. It says which outputs play; when one the song needs cannot play (no audio\n"
    "device, no ALSA sequencer) it says why, names those that can, and exits with 1.\n"
    "  --output N      play every track on output N (as 'morvane-cli devices' numbers them)\n"
    "  --from B:B:T    start at that bar, beat and tick (1:1:0 is the start), with the\n"
    "                  controllers and programs before it chased\n"
    "  --to B:B:T      stop there\n"
    "  --capture FILE  write what the driver emitted to FILE, one message a line\n"
    "                  (needs the capture output in the driver's configuration)\n"
    "  --virtual       run the driver on its virtual clock, as fast as it can\n"
    "  --sync clock    wait for the MIDI clock of the driver's sync input to start the run\n"
    "                  (Start or Continue), follow its tempo, stop at its Stop\n"
    "  --sync mtc      wait for MIDI time code on that input, chase it, stop when it stops\n"
    "                  (the input is sync.input of the configuration; not with --virtual)\n"
    "Exit status: 0 played (or stopped by Ctrl-C or q), 1 the file could not be read or\n"
    "nothing can play it, 2 bad options, 128+N ended by signal N.\n",
    run_play,
}};

}  // namespace

}  // namespace morvane::cli
