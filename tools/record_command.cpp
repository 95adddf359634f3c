// morvane-cli record: records the driver's MIDI input into a track through the engine's own
// recording path, optionally while a song plays, and saves the result.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "files/save_song.h"
#include "tools/command.h"
#include "tools/play_command_session.h"
#include "tools/play_command_signals.h"
#include "tools/raw_keys.h"
#include "tools/record_command_options.h"

namespace morvane::cli {

namespace {

// Records one take and saves it. run_record() opens a session on the song to play or a new one,
// checks the input, sets the echo and picks the track, and only then takes over signals and the
// keyboard. session.record() runs until a signal, q, the time limit or the engine ends it, and the
// song is written afterwards whichever of these it was. The exit status is worked out before
// saving and returned after it.
const char* const USAGE =
    "usage: morvane-cli record OUT [--input N] [--echo PORT:CHANNEL] [--from BAR:BEAT:TICK]\n"
    "                          [--track N] [--seconds S] [--play SONG]\n";

// The first track without events, from the first one on; -1 when all 64 hold some.
int first_empty_track(const song::Song& song) {
  // An empty track still holds its end event, so a count of 1 is as free as 0.
  for (int t = 0; t < song::NUM_TRACKS; ++t)
    if (song.patinfo[t].num_events <= 1) return t;
  return -1;
}

// Whether input (0-based) exists and can receive; says why not on stderr.
bool input_can_record(PlaybackSession& session, int input) {
  MxDeviceInfo info{};
  // A driver that cannot describe its inputs is treated like one that lacks this input.
  if (!session.extras.input_info || !session.extras.input_info(input, &info)) {
    std::fprintf(stderr, "morvane-cli record: there is no input %d\n", input + 1);
    return false;
  }
  if (info.state == MX_DEVICE_OPEN) return true;
  std::fprintf(stderr, "morvane-cli record: input %d (%s) cannot record: %s\n", input + 1,
               info.name, info.reason);
  return false;
}

// Echo on to the chosen output and channel, or off.
bool set_echo(PlaybackSession& session, const RecordOptions& o) {
  engine::Engine& engine = session.engine;
  // Without --echo the port is -1, which passes this check and switches echo off below.
  if (o.echo_port >= engine.output_count()) {
    std::fprintf(stderr, "morvane-cli record: there is no output %d to echo on\n", o.echo_port + 1);
    return false;
  }
  engine.set_echo(o.echo_port >= 0);
  if (o.echo_port >= 0) engine.set_thru(o.input, o.echo_channel, o.echo_port);
  return true;
}

int run_record(std::span<char* const> args, CliHost& host) {
  const std::optional<RecordOptions> parsed = parse_record_options(args);
  if (!parsed) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  const RecordOptions& o = *parsed;
  // The output stays at its default -1, so the tracks of a song played along keep their own ports.
  SessionOptions session_options;
  session_options.file = o.play;
  session_options.from = o.from;
  PlaybackSession session(host);
  // The order matters: the two checks use the driver entries and the engine that open() has set
  // up, and a failure in one skips the rest. Each prints its own message.
  if (!session.open(session_options) || !input_can_record(session, o.input) ||
      !set_echo(session, o))
    return 1;
  // Chosen after the song is open, since its tracks decide which is free: with events in tracks 1
  // to 3 the result is 3, shown as track 4.
  const int track = o.track >= 0 ? o.track : first_empty_track(session.song);
  if (track < 0) {
    std::fprintf(stderr, "morvane-cli record: every track holds events; choose one with --track\n");
    return 1;
  }
  // The engine records into the single selected track, so any other selection has to go first.
  song::select_only(session.song, track);
  // Has to be set before the run, because record() keeps or drops the take by this answer.
  host.default_answer = ANSWER_YES;  // "Save recording?"

  const StopSignals signals;
  // Declared after signals and so destroyed before it: the terminal is restored while a signal
  // still only sets the flag, and cannot end the program with echo off.
  RawKeys keys;
  // The limit counts from here, just before the run starts, on a clock that changes of the system
  // time do not move.
  const auto started = std::chrono::steady_clock::now();
  const auto time_is_up = [&] {
    return o.seconds > 0 &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >=
               o.seconds;
  };
  const bool show = isatty(STDOUT_FILENO);
  const auto draw = [&] {
    // The carriage return rewrites the same line; with no newline the text needs the flush to
    // appear at once.
    if (auto t = session.engine.bbt_counter_text(); t && show)
      std::printf("\r%s ", t->c_str()), std::fflush(stdout);
  };
  std::fprintf(stderr, "morvane-cli record: recording into track %d%s\n", track + 1,
               o.seconds > 0 ? "" : "; q or Ctrl-C ends it");
  // The loop asks this once a round, and each call of quit_pressed() takes at most one waiting
  // key, so other keys typed are used up one by one.
  const bool recorded = session.record(
      [&] { return StopSignals::received() != 0 || keys.quit_pressed() || time_is_up(); }, draw);
  if (show) std::printf("\n");
  if (!recorded) return 1;

  // A take is saved whatever ended the run, so that a signal never loses it.
  const int signal = StopSignals::received();
  // Ctrl-C is a normal way to end a take and gives 0, while SIGTERM, 15, gives 143.
  const int status = signal != 0 && signal != SIGINT ? 128 + signal : 0;
  if (!session.song.song_modified) {
    std::fprintf(stderr, "morvane-cli record: nothing was recorded; %s not written\n",
                 o.out.c_str());
    // A signal's status goes before the plain failure, so a caller still sees what ended the run.
    return status ? status : 1;
  }
  if (files::save_song(session.song, o.out, files::MidiExportOptions{}) != 1) {
    std::fprintf(stderr, "morvane-cli record: cannot write %s\n", o.out.c_str());
    return 1;
  }
  // The end event is not counted for the user: a track with 121 events is reported as holding 120.
  std::fprintf(stderr, "morvane-cli record: track %d holds %u events; saved %s\n", track + 1,
               session.song.patinfo[track].num_events - 1, o.out.c_str());
  return status;
}

// The first two usage lines repeat USAGE, which is printed for bad options, so a new option has to
// be added to both.
const RegisterCommand registration{{
    "record",
    "record MIDI input into a track and save it, optionally while a song plays",
    "usage: morvane-cli record OUT [--input N] [--echo PORT:CHANNEL] [--from BAR:BEAT:TICK]\n"
    "                          [--track N] [--seconds S] [--play SONG]\n"
    "Records what the MIDI driver's inputs receive (a keyboard connected to the ALSA port\n"
    "\"Morvane in\", say) into a track, as the Record button does: the take replaces the\n"
    "track's events (with --play, the song's own overdub and punch settings hold), only the\n"
    "channels the song records are kept, and notes still held at the end are ended at the end\n"
    "of their bar. Then OUT is written: a MIDI file when its name ends in .mid, else a song\n"
    "file. Recording ends after S seconds, at q or Ctrl-C, or with --play at the song's end;\n"
    "kill and hang-up end it too, and the take is saved all the same.\n"
    "  --input N          the input to record from and echo (1-based as 'morvane-cli devices'\n"
    "                     numbers them; default 1); it must be open. The driver merges what\n"
    "                     all its inputs receive into the one recording.\n"
    "  --echo PORT:CHANNEL  play the input at once on output PORT, channel 1-16\n"
    "  --from B:B:T       start at that bar, beat and tick (default 1:1:0)\n"
    "  --track N          record into track N, 1-64 (default: the first empty track)\n"
    "  --seconds S        stop after S seconds\n"
    "  --play SONG        play SONG (a song or MIDI file) while recording, and save the\n"
    "                     take together with it\n"
    "Exit status: 0 saved, 1 nothing recorded or a file or device failed, 2 bad options,\n"
    "128+N ended by signal N (after saving).\n",
    run_record,
}};

}  // namespace

}  // namespace morvane::cli
