// The edit commands for batch work: one operation with its dialog's settings, the tracks, the
// regions and the event filter given as command line options, run on a loaded song through
// the command table, exactly as the menu command runs. Built with the command table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "song/host.h"

namespace morvane::session {
class Session;
}

namespace morvane::commands {

// The text of morvane-cli edit --help: every operation and option.
extern const char* const BATCH_EDIT_HELP;

enum BatchStatus : int { BATCH_DONE = 0, BATCH_REFUSED = 1, BATCH_USAGE = 2 };

// Runs operation with its options on the session's song. BATCH_REFUSED when the command
// refused or stopped (its message went to the host); BATCH_USAGE with error set for bad
// options. answer is given to the command's questions (Yes or No).
int batch_edit(session::Session& session, std::string_view operation,
               std::span<const std::string_view> options, std::string& error,
               int answer = ANSWER_YES);

}  // namespace morvane::commands
