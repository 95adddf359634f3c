// morvane-cli edit: one edit command on a song or MIDI file, for batch work.
#include <cstdio>
#include <string>
#include <vector>

#include "commands/batch_edit.h"
#include "commands/key_signature.h"
#include "files/LOADFILE.h"
#include "files/file_io.h"
#include "files/smf_reader.h"
#include "files/smf_writer.h"
#include "tools/command.h"

namespace morvane::cli {

namespace {

bool is_midi(const std::string& path) {
  return files::has_extension(path, ".mid");
}

int read_input(song::Song& s, const std::string& path) {
  if (is_midi(path)) return files::import_midi_file(s, path, files::MidiImportOptions{});
  return files::read_song_file(s, path);
}

int write_output(song::Song& s, const std::string& path) {
  if (is_midi(path)) return files::save_midi_file(s, path, files::MidiExportOptions{});
  return files::write_song_file(s, path);
}

}  // namespace

int run_edit(std::span<char* const> args, CliHost& host) {
  if (args.size() < 3) {
    std::fprintf(stderr, "morvane-cli edit: give IN OUT OPERATION (see --help)\n");
    return commands::BATCH_USAGE;
  }
  const std::string in = args[0], out = args[1];
  song::Song s;
  s.host = &host;
  if (!host.file_read(read_input(s, in))) return commands::BATCH_REFUSED;
  song::KeyTables keys;
  if (!commands::set_key(s, s.seqinfo.key, keys)) keys.note_names = song::note_name_table(0);
  commands::EditState state;
  commands::CommandContext ctx{s, state, nullptr};
  std::vector<std::string_view> options;
  for (auto a = args.begin() + 3; a != args.end(); ++a) {
    const std::string_view option = *a;
    if (option == "--yes" || option == "--no")
      host.default_answer = option == "--yes" ? ANSWER_YES : ANSWER_NO;
    else
      options.push_back(option);
  }
  std::string error;
  const int result = commands::batch_edit(ctx, keys, args[2], options, error);
  if (result != commands::BATCH_DONE) {
    if (!error.empty()) std::fprintf(stderr, "morvane-cli edit: %s\n", error.c_str());
    return result;
  }
  return write_output(s, out) ? commands::BATCH_DONE : commands::BATCH_REFUSED;
}

namespace {

const RegisterCommand registration{{
    "edit",
    "run one edit command on a song or MIDI file",
    commands::BATCH_EDIT_HELP,
    run_edit,
}};

}  // namespace

}  // namespace morvane::cli
