// The steps every edit command shares.
#include "commands/command_context.h"

namespace morvane::commands {

void take_snapshot(CommandContext& ctx, std::string_view label,
                   const song::TrackSet& also_changed) {
  if (ctx.undo) (void)ctx.undo->undo_snapshot(ctx.song, label, also_changed);
}

void post_refresh(Song& song, bool time_scale) {
  if (song.host) song.host->post_view_command(CM_REFRESH, time_scale ? 0x10000 : 0);
}

}  // namespace morvane::commands
