// morvane-cli edit: one edit command on a song or MIDI file, for batch work, run through the
// session and the menu's command table.
#include <cstdio>
#include <string>
#include <vector>

#include "commands/batch_edit.h"
#include "session/session.h"
#include "tools/command.h"

namespace morvane::cli {

// Opens IN in a session, applies one operation and saves to OUT, stopping at the first step that
// fails, so a refused edit writes no OUT. The first three words are fixed by position and the rest
// are options. Of these, --yes and --no are held back from the operation's list and set the host's
// answer, which batch_edit also receives.
int run_edit(std::span<char* const> args, CliHost& host) {
  if (args.size() < 3) {
    std::fprintf(stderr, "morvane-cli edit: give IN OUT OPERATION (see --help)\n");
    return commands::BATCH_USAGE;
  }
  const std::string in = args[0], out = args[1];
  session::Session session(host);
  if (!host.file_read(session.open(in, files::OpenOptions{}))) return commands::BATCH_REFUSED;
  std::vector<std::string_view> options;
  // The size check above keeps the offset of 3 within args; with no options it is already the end.
  // When both --yes and --no are given, the later one wins.
  for (auto a = args.begin() + 3; a != args.end(); ++a) {
    const std::string_view option = *a;
    if (option == "--yes" || option == "--no")
      host.default_answer = option == "--yes" ? ANSWER_YES : ANSWER_NO;
    else
      options.push_back(option);
  }
  std::string error;
  const int result = commands::batch_edit(session, args[2], options, error, host.default_answer);
  if (result != commands::BATCH_DONE) {
    if (!error.empty()) std::fprintf(stderr, "morvane-cli edit: %s\n", error.c_str());
    return result;
  }
  return session.save_as(out) ? commands::BATCH_DONE : commands::BATCH_REFUSED;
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
