// morvane-cli render: the song played by the built-in synth into a WAV file, on the driver's
// virtual clock, faster than real time.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/command.h"
#include "tools/play_command_session.h"
#include "tools/play_command_signals.h"

namespace morvane::cli {

namespace {

// Renders a song by playing it on the virtual clock with every track sent to the synth.
// run_render() opens the session, redirects the tracks and gives render_wav() the path;
// session.play() then drives the clock and draws progress() each round. After the run the clock
// moves on by the tail, and render_wav() with a null path completes the file. A signal returns
// before that last call, so the file is not completed.
void progress(uint32_t position, uint32_t from, uint32_t end) {
  // The ticks are unsigned, so a position before the start has to become 0 here instead of
  // wrapping to a huge number.
  const uint64_t done = position > from ? position - from : 0;
  const uint64_t length = end > from ? end - from : 0;
  // From 960 to 4800 at position 1920, 960 * 100 / 3840 gives 25. The 64-bit product cannot
  // overflow, the cap holds while the position runs past the end, and an empty passage counts as
  // complete.
  const int percent = length ? static_cast<int>(std::min<uint64_t>(100, done * 100 / length)) : 100;
  const int filled = percent * 40 / 100;
  // The precision cuts the 40 marks to the filled part and the width pads the rest: 25% prints 10
  // marks and 30 spaces, so a redraw covers the whole bar.
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               40 - filled, "", percent);
}

bool parse(std::span<char* const> args, SessionOptions& o, std::string& out) {
  std::vector<std::string> names;
  for (size_t i = 0; i < args.size(); ++i) {
    if (take_range_option(args, i, o)) continue;
    if (args[i][0] == '-') return false;
    names.push_back(args[i]);
  }
  // The names may stand before, between or after the range options, but there must be two, the
  // song first and the WAV file second.
  if (names.size() != 2) return false;
  o.file = names[0];
  out = names[1];
  return true;
}

int run_render(std::span<char* const> args, CliHost& host) {
  SessionOptions o;
  std::string out;
  if (!parse(args, o, out)) {
    std::fprintf(
        stderr,
        "usage: morvane-cli render FILE OUT.wav [--from BAR:BEAT:TICK] [--to BAR:BEAT:TICK]\n");
    return 2;
  }
  // Set before open(), which switches the driver's clock before it starts the session.
  o.virtual_clock = true;
  PlaybackSession session(host);
  if (!session.open(o)) return 1;
  // Looked up by backend because the synth's index depends on the outputs the driver lists.
  const int synth = session.output_of_backend("synth");
  if (synth < 0 || !session.extras.render_wav) {
    std::fprintf(stderr,
                 "morvane-cli render: the driver's synth output is not available "
                 "(see 'morvane-cli devices --render')\n");
    return 1;
  }
  // Follows open(), which loads the song and with it the tracks' own ports; the notes have to
  // reach the synth to be in the file.
  for (song::TrkInfo& t : session.song.trkinfo) t.port = static_cast<int16_t>(synth);
  // A signal stops the render and leaves no file behind: the driver drops its partial file
  // (OUT.wav.part) when it closes, and the previous OUT.wav stays.
  const StopSignals signals;
  // Comes before play(), so that the file receives the sound from the first tick.
  if (!session.extras.render_wav(out.c_str())) {
    std::fprintf(stderr, "morvane-cli render: cannot write %s\n", out.c_str());
    return 1;
  }
  // With --to, end is already the earlier of that tick and the song's end, so the bar reaches 100%
  // where the passage stops.
  const uint32_t from = session.from_tick(), end = session.end_tick();
  const bool show = isatty(STDERR_FILENO);
  const bool played = session.play([] { return StopSignals::received() != 0; },
                                   [&] {
                                     if (show) progress(session.engine.song_position(), from, end);
                                   });
  // Checked even when play() returned normally, because a signal ends the run the same way as the
  // song's end does. SIGTERM, 15, gives 143.
  if (const int signal = StopSignals::received()) {
    std::fprintf(stderr, "\nmorvane-cli render: stopped, %s not written\n", out.c_str());
    return 128 + signal;
  }
  // The synth's notes ring on after the last event; the file keeps their release.
  session.extras.advance_clock(int64_t{TAIL_MS} * 1000);
  // Has to follow the tail above, or the last notes would be cut off.
  const bool written = session.extras.render_wav(nullptr) != 0;
  // The last round may have drawn less than 100%, so the bar is drawn once more at the end tick.
  if (show) progress(end, from, end), std::fputc('\n', stderr);
  if (!written) std::fprintf(stderr, "morvane-cli render: writing %s failed\n", out.c_str());
  return played && written ? 0 : 1;
}

const RegisterCommand registration{{
    "render",
    "render a song or MIDI file to a WAV file with the built-in synth",
    "usage: morvane-cli render FILE OUT.wav [--from BAR:BEAT:TICK] [--to BAR:BEAT:TICK]\n"
    "Plays a song file or Standard MIDI File through the driver's built-in General MIDI synth\n"
    "on its virtual clock, faster than real time, and writes the sound to OUT.wav (16-bit\n"
    "stereo). Every track plays on the synth whatever its output. A progress bar shows on a\n"
    "terminal. The file is written beside OUT.wav and renamed over it only when complete.\n"
    "  --from B:B:T   start at that bar, beat and tick, with controllers and programs chased\n"
    "  --to B:B:T     end there (the notes' release follows)\n",
    run_render,
}};

}  // namespace

}  // namespace morvane::cli
