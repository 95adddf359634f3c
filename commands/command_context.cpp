// The steps every edit command shares.
#include "commands/command_context.h"

#include "song/EDIT.h"

namespace morvane::commands {

// begin_command takes the snapshot before mark_modified, so undo captures the song as it stood
// before the command touched it; post_refresh covers ALL_TRACKS, whichever tracks the edit
// changed.
void take_snapshot(CommandContext& ctx, std::string_view label,
                   const song::TrackSet& also_changed) {
  if (ctx.undo) (void)ctx.undo->undo_snapshot(ctx.song, label, also_changed);
}

void begin_command(CommandContext& ctx, std::string_view label) {
  take_snapshot(ctx, label);
  song::mark_modified(ctx.song);
}

void post_refresh(Song& song, bool time_scale) {
  post_notice(song.host, ViewNotice::refresh(ALL_TRACKS, time_scale));
}

}  // namespace morvane::commands
