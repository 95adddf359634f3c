// morvane-cli: the program's jobs from the command line, for scripts, batch work and checks.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tools/command.h"

namespace morvane::cli {

namespace {

// Keeps the command table and dispatches on it. The RegisterCommand objects fill it during static
// initialisation, whose order across source files is not fixed, so the vector is a function-local
// static that is built on first use. main then matches the first word exactly, answers help
// requests itself, or runs the command with a fresh host and returns its exit code.
std::vector<CliCommand>& table() {
  static std::vector<CliCommand> t;
  return t;
}

void print_help() {
  std::printf("usage: morvane-cli COMMAND [options]\n\ncommands:\n");
  for (const CliCommand& c : commands())
    std::printf("  %-10.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                static_cast<int>(c.summary.size()), c.summary.data());
  std::printf("\n'morvane-cli COMMAND --help' describes one command.\n");
  std::printf(
      "\nEvery command that reads a file: warnings about it go to standard error and the\n"
      "job goes on (exit status 0); a file that cannot be read ends it with exit status\n"
      "1. Bad options give exit status 2.\n");
}

}  // namespace

const std::vector<CliCommand>& commands() {
  return table();
}

RegisterCommand::RegisterCommand(CliCommand command) {
  // Inserting before the first name that is not smaller keeps the table sorted whatever the order
  // of registration: edit goes between dump and play.
  auto& t = table();
  auto at = t.begin();
  while (at != t.end() && at->name < command.name) ++at;
  t.insert(at, command);
}

bool wants_help(std::span<char* const> args) {
  for (const char* a : args)
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) return true;
  return false;
}

}  // namespace morvane::cli

int main(int argc, char** argv) {
  using namespace morvane::cli;
  // argc is tested first because argv[1] is null when no word was given. Both cases print the
  // help, but a missing command exits with 2.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    print_help();
    return argc < 2 ? 2 : 0;
  }
  const std::string_view name = argv[1];
  for (const CliCommand& c : commands()) {
    if (c.name != name) continue;
    std::span<char* const> args(argv + 2, argc - 2);
    // Help is looked for among all the words before the command runs, so adding --help to a full
    // command line does no work.
    if (wants_help(args)) {
      std::printf("%.*s", static_cast<int>(c.usage.size()), c.usage.data());
      return 0;
    }
    CliHost host;
    return c.run(args, host);
  }
  std::fprintf(stderr, "morvane-cli: unknown command '%s'\n", argv[1]);
  print_help();
  return 2;
}
