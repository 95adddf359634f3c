// morvane-cli convert: opens any file the program opens and saves it as a song file or, for
// a name ending in ".MID", as a Standard MIDI File, through the session as File > Open and
// File > Save As do (a song file takes the comments beside the input along).
#include <cstdio>
#include <string>

#include "files/open_file.h"
#include "session/session.h"
#include "tools/command.h"

namespace morvane::cli {

namespace {

int run_convert(std::span<char* const> args, CliHost& host) {
  files::OpenOptions open;
  files::MidiExportOptions save;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size();) {
    // --no-tempo and --no-meter name the export options here; reading keeps the file's maps.
    const std::string word = args[i];
    if (word == "--selected-only" || word == "--no-tempo" || word == "--no-meter") {
      save.selected_only |= word == "--selected-only";
      save.tempo &= word != "--no-tempo";
      save.meter &= word != "--no-meter";
      ++i;
      continue;
    }
    std::string error;
    if (files::take_open_option(args, i, open, error)) {
      if (!error.empty()) {
        std::fprintf(stderr, "morvane-cli convert: %s\n", error.c_str());
        return 2;
      }
      continue;
    }
    if (word.starts_with("--")) {
      std::fprintf(stderr, "morvane-cli convert: unknown option %s\n", word.c_str());
      return 2;
    }
    paths.push_back(word);
    ++i;
  }
  if (paths.size() != 2) {
    std::fprintf(stderr, "morvane-cli convert: give IN and OUT\n");
    return 2;
  }
  session::Session session(host);
  // Warnings of the reader are on standard error; what it read is written all the same.
  if (!host.file_read(session.open(paths[0], open))) return 1;
  session.export_options = save;
  return session.save_as(paths[1]) ? 0 : 1;
}

const RegisterCommand registration{{
    "convert",
    "read a song or MIDI file and write it as a song or MIDI file",
    "usage: morvane-cli convert [options] IN OUT\n"
    "Reads IN as File > Open does (song file, older song file or MIDI file) and writes OUT:\n"
    "a Standard MIDI File when its name ends in .MID, otherwise a song file.\n"
    "  --track N          import a MIDI file from track N on (default 1)\n"
    "  --selected-only    export only the selected tracks\n"
    "  --no-tempo         export without the tempo changes\n"
    "  --no-meter         export without the meter changes\n"
    "Warnings go to standard error and the file is converted all the same; the exit code\n"
    "is 1 when IN could not be read or OUT could not be written.\n",
    run_convert,
}};

}  // namespace

}  // namespace morvane::cli
