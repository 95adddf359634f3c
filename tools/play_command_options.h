// The command-line words that morvane-cli play and render share, and the check of the
// outputs a play run would sound on.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "song/CONDUCT.h"

namespace morvane::cli {

// BAR:BEAT:TICK as the counter shows it: bar and beat from 1, tick from 0.
std::optional<song::Bbt> parse_bbt(std::string_view text);

// One output as the driver describes it.
struct OutputState {
  std::string name, backend;
  bool open = false;
  std::string reason;  // why it cannot play, when it is not open
};

struct OutputCheck {
  bool ok = false;
  std::vector<std::string> lines;  // what to tell the user, one line each
};

// Whether a run can sound: on chosen (0-based, when given) or on every port the tracks use.
// The lines name the outputs that play, or those that cannot with their reasons and the
// outputs that could.
OutputCheck check_outputs(std::span<const OutputState> outputs, std::span<const int> used_ports,
                          std::optional<int> chosen);

}  // namespace morvane::cli
