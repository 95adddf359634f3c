// The steps every edit command shares.
#include "commands/command_context.h"

namespace morvane::commands {

void take_snapshot(CommandContext& ctx, std::string_view label,
                   const song::TrackSet& also_changed) {
  if (ctx.undo) (void)ctx.undo->undo_snapshot(ctx.song, label, also_changed);
}

void post_refresh(Song& song, bool time_scale) {
  post_notice(song.host, ViewNotice::refresh(ALL_TRACKS, time_scale));
}

}  // namespace morvane::commands
