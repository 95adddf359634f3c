// The subcommands of morvane-cli. Each lives in its own tools/<name>_command.cpp and adds
// itself to the table with a RegisterCommand at namespace scope; main dispatches by name.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "tools/cli_host.h"

namespace morvane::cli {

struct CliCommand {
  std::string_view name;
  std::string_view summary;  // one line for morvane-cli --help
  std::string_view usage;    // the full text of morvane-cli NAME --help
  // args are the words after the command name; returns the process exit code.
  int (*run)(std::span<char* const> args, CliHost& host);
};

const std::vector<CliCommand>& commands();

struct RegisterCommand {
  explicit RegisterCommand(CliCommand command);
};

// True when args hold --help or -h.
bool wants_help(std::span<char* const> args);

}  // namespace morvane::cli
