// morvane-cli dump: the song as text, one item a line.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "song/song_dump.h"
#include "tools/command.h"
#include "tools/demo_song.h"

namespace morvane::cli {

namespace {

int run_dump(std::span<char* const> args, CliHost& host) {
  song::Song s;
  s.host = &host;
  if (args.size() == 1 && std::strcmp(args[0], "--demo") == 0) {
    if (!build_demo_song(s)) return 1;
  } else if (args.size() == 1 && std::strcmp(args[0], "--new") == 0) {
    song::new_song(s);
  } else {
    std::fprintf(stderr, "morvane-cli dump: give --demo or --new\n");
    return 2;
  }
  song::dump_song(s, std::cout);
  return 0;
}

const RegisterCommand registration{{
    "dump",
    "print a song as text, one item a line",
    "usage: morvane-cli dump --demo | --new\n"
    "Prints the song in the dump format (docs/dump-format.md) on standard output.\n"
    "  --demo   the built-in demo song\n"
    "  --new    a new, empty song\n",
    run_dump,
}};

}  // namespace

}  // namespace morvane::cli
