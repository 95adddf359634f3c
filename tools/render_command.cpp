// morvane-cli render: the song played by the built-in synth into a WAV file, on the driver's
// virtual clock, faster than real time.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tools/command.h"
#include "tools/play_command_session.h"

namespace morvane::cli {

namespace {

// The synth's notes ring on after the last event; the file keeps their release.
constexpr int64_t TAIL_US = 2'000'000;

void progress(uint32_t position, uint32_t length) {
  const int percent =
      length ? static_cast<int>(std::min<uint64_t>(100, position * 100ull / length)) : 100;
  const int filled = percent * 40 / 100;
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               40 - filled, "", percent);
}

int run_render(std::span<char* const> args, CliHost& host) {
  if (args.size() != 2 || args[0][0] == '-' || args[1][0] == '-') {
    std::fprintf(stderr, "usage: morvane-cli render FILE OUT.wav\n");
    return 2;
  }
  SessionOptions o;
  o.file = args[0];
  o.virtual_clock = true;
  PlaybackSession session(host);
  if (!session.open(o)) return 1;
  const int synth = session.output_of_backend("synth");
  if (synth < 0 || !session.extras.render_wav) {
    std::fprintf(stderr,
                 "morvane-cli render: the driver's synth output is not available "
                 "(see 'morvane-cli devices --render')\n");
    return 1;
  }
  for (song::TrkInfo& t : session.song.trkinfo) t.port = static_cast<int16_t>(synth);
  if (!session.extras.render_wav(args[1])) {
    std::fprintf(stderr, "morvane-cli render: cannot write %s\n", args[1]);
    return 1;
  }
  const uint32_t length = session.song_length();
  const bool show = isatty(STDERR_FILENO);
  const bool played = session.play([] { return false; },
                                   [&] {
                                     if (show) progress(session.engine.song_pos, length);
                                   });
  session.extras.advance_clock(TAIL_US);
  const bool written = session.extras.render_wav(nullptr) != 0;
  if (show) progress(length, length), std::fputc('\n', stderr);
  if (!written) std::fprintf(stderr, "morvane-cli render: writing %s failed\n", args[1]);
  return played && written ? 0 : 1;
}

const RegisterCommand registration{{
    "render",
    "render a song or MIDI file to a WAV file with the built-in synth",
    "usage: morvane-cli render FILE OUT.wav\n"
    "Plays a song file or Standard MIDI File through the driver's built-in General MIDI synth\n"
    "on its virtual clock, faster than real time, and writes the sound to OUT.wav (16-bit\n"
    "stereo). Every track plays on the synth whatever its output. A progress bar shows on a\n"
    "terminal. The file is written beside OUT.wav and renamed over it only when complete.\n",
    run_render,
}};

}  // namespace

}  // namespace morvane::cli
