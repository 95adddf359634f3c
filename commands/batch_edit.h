// The edit commands for batch work: one operation with its dialog's settings, the tracks, the
// regions and the event filter given as command line options, run on a loaded song exactly
// as the menu command runs.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "commands/command_context.h"
#include "song/key_tables.h"

namespace morvane::commands {

// The text of morvane-cli edit --help: every operation and option.
extern const char* const BATCH_EDIT_HELP;

enum BatchStatus : int { BATCH_DONE = 0, BATCH_REFUSED = 1, BATCH_USAGE = 2 };

// Runs operation with its options on ctx.song. BATCH_REFUSED when the command refused or
// stopped (its message went to the host); BATCH_USAGE with error set for bad options.
int batch_edit(CommandContext& ctx, const song::KeyTables& keys, std::string_view operation,
               std::span<const std::string_view> options, std::string& error);

}  // namespace morvane::commands
