// morvane-cli dump: a song as text, one item a line, read from any file the program opens.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "files/instrument_db.h"
#include "files/open_file.h"
#include "song/song_dump.h"
#include "tools/command.h"
#include "tools/demo_song.h"

namespace morvane::cli {

namespace {

// Reads the song the arguments name into s; returns 0 on success, else the exit code.
int load_song(std::span<char* const> args, song::Song& s, CliHost& host) {
  std::string path;
  files::OpenOptions options;
  // The header has no increment because an option may span two words, as --track N does:
  // take_open_option moves i past what it takes, and other words are stepped over at args[i++].
  for (size_t i = 0; i < args.size();) {
    std::string error;
    if (files::take_open_option(args, i, options, error)) continue;
    if (!error.empty()) {
      std::fprintf(stderr, "morvane-cli dump: %s\n", error.c_str());
      return 2;
    }
    const std::string word = args[i++];
    if (word == "--demo") {
      if (!build_demo_song(s)) return 1;
      return args.size() == 1 ? 0 : 2;
    }
    // There is nothing to build here, since run_dump has already made s a new song. Like --demo,
    // the word must stand alone.
    if (word == "--new") return args.size() == 1 ? 0 : 2;
    // One song is printed, so a second file name is refused like an unknown option. A name that
    // begins with a dash counts as an option.
    if (!path.empty() || word.starts_with("-")) {
      std::fprintf(stderr, "morvane-cli dump: unexpected '%s'\n", word.c_str());
      return 2;
    }
    path = word;
  }
  if (path.empty()) {
    std::fprintf(stderr, "morvane-cli dump: give a FILE, --demo or --new\n");
    return 2;
  }
  files::InstrumentDb instruments;
  // file_read judges the messages loaded through the host as well as the result, so s.host must be
  // set before this call.
  return host.file_read(files::open_file(s, path, options, instruments)) ? 0 : 1;
}

// The song is made new before the arguments are read, so load_song can fill it, merge a file into
// it or leave it empty. The dump is written only after loading succeeded; otherwise load_song's
// code becomes the exit status.
int run_dump(std::span<char* const> args, CliHost& host) {
  song::Song s;
  s.host = &host;
  song::new_song(s);
  if (const int code = load_song(args, s, host)) return code;
  song::dump_song(s, std::cout);
  return 0;
}

const RegisterCommand registration{{
    "dump",
    "print a song as text, one item a line",
    "usage: morvane-cli dump FILE [--merge] [--no-tempo] [--no-meter] [--track N]\n"
    "       morvane-cli dump --demo | --new\n"
    "Prints the song in the dump format (docs/dump-format.md) on standard output.\n"
    "FILE is a song file, an older song file or a MIDI file, read as File > Open reads it.\n"
    "  --merge      merge a MIDI file into the tracks instead of replacing them\n"
    "  --no-tempo   leave the tempo map of a MIDI file out\n"
    "  --no-meter   leave the time signatures of a MIDI file out\n"
    "  --track N    the first selected track (1-64): where a MIDI file's tracks go\n"
    "  --demo       the built-in demo song\n"
    "  --new        a new, empty song\n",
    run_dump,
}};

}  // namespace

}  // namespace morvane::cli
