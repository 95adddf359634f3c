// The Edit menu: undo, the clipboard, the event filter, the transformations with their
// dialogs, and the marked regions.
#include "commands/menu/actions.h"
#include "commands/quantize.h"
#include "commands/transforms.h"
#include "song/CONDUCT.h"

namespace morvane::commands::menu {

namespace {

// The shape of every command with a dialog: the dialog on the session's kept settings,
// then, on OK, the command itself (which takes its undo snapshot and tells the views).
template <class Settings>
int with_dialog(Session& s, int (DialogRunner::*dialog)(Settings&), DialogRunner& dialogs,
                Settings& settings, int (*command)(CommandContext&)) {
  // The dialog gets the session's own settings by reference, and the command takes no settings
  // argument: Quantize, for example, reads ctx.state.quantize. The context must therefore lead to
  // the same object the dialog has just filled in. Any result but DIALOG_OK returns 0 before a
  // context is built.
  if ((dialogs.*dialog)(settings) != session::DIALOG_OK) return 0;
  CommandContext ctx = s.context();
  return command(ctx);
}

}  // namespace

int undo(Session& s, DialogRunner&) {
  const int ok = s.undo.undo_restore(s.song);
  // The position is marked dirty only when the restore reports success; otherwise the engine is
  // left alone and the 0 goes back to the caller.
  if (ok) s.engine.MarkPositionDirty();
  return ok;
}

int cut(Session& s, DialogRunner&) {
  return song::cut_command(s.song, s.edit.clipboard, s.edit.filter, &s.undo);
}

int copy(Session& s, DialogRunner&) {
  return song::copy_to_clipboard(s.song, s.edit.clipboard, s.edit.filter);
}

int paste(Session& s, DialogRunner& dialogs) {
  PasteSettings& p = s.edit.paste;
  // This runs before p.at is set, so the dialog starts at the present song position and not at the
  // place of an earlier paste.
  p.open();
  const song::Bbt at = song::ticks_to_bbt(s.song, s.engine.song_position());
  p.at = {at.bar, at.beat, at.tick};
  // The check runs only after OK. If it fails, the command returns 0 before the time is worked out
  // or the song is touched.
  if (dialogs.paste(p) != session::DIALOG_OK || !p.check(s.host)) return 0;
  // The user may have changed bar, beat or tick in the dialog, so the time is worked out from p.at
  // again and not taken from the song position.
  const uint32_t time = song::bbt_to_ticks(s.song, {p.at.bar, p.at.beat, p.at.tick});
  return song::paste_command(s.song, s.edit.clipboard, time, p.merge, p.repeats, &s.undo);
}

int clear(Session& s, DialogRunner&) {
  return song::clear_command(s.song, s.edit.filter, &s.undo);
}

int remove(Session& s, DialogRunner&) {
  return song::delete_command(s.song, s.edit.filter, &s.undo);
}

int event_filter(Session& s, DialogRunner& dialogs) {
  // The dialog edits a copy, so leaving it without OK keeps the filter in force; only filter_store
  // changes it.
  song::EventFilter entered = s.edit.filter;
  if (dialogs.event_filter(entered) != session::DIALOG_OK) return 0;
  return song::filter_store(s.song, s.edit.filter, entered);
}

int quantize(Session& s, DialogRunner& d) {
  return with_dialog(s, &DialogRunner::quantize, d, s.edit.quantize, Quantize);
}
int swing(Session& s, DialogRunner& d) {
  return with_dialog(s, &DialogRunner::swing, d, s.edit.swing, Swing);
}
int humanize(Session& s, DialogRunner& d) {
  s.edit.humanize.open();
  return with_dialog(s, &DialogRunner::humanize, d, s.edit.humanize, Humanize);
}
int slide(Session& s, DialogRunner& d) {
  return with_dialog(s, &DialogRunner::slide, d, s.edit.slide, Slide);
}
int length(Session& s, DialogRunner& d) {
  s.edit.length.open();
  return with_dialog(s, &DialogRunner::length, d, s.edit.length, Length);
}
int rechannel(Session& s, DialogRunner& d) {
  s.edit.rechannel.open();
  return with_dialog(s, &DialogRunner::rechannel, d, s.edit.rechannel, Rechannel);
}
int transpose(Session& s, DialogRunner& d) {
  return with_dialog(s, &DialogRunner::transpose, d, s.edit.transpose, Transpose);
}
int remap(Session& s, DialogRunner& d) {
  return with_dialog(s, &DialogRunner::remap, d, s.edit.remap, Remap);
}

int retrograde(Session& s, DialogRunner&) {
  // There are no settings to ask for, so the context is built here and not through with_dialog.
  CommandContext ctx = s.context();
  return Retrograde(ctx);
}

int blocks(Session& s, DialogRunner& dialogs) {
  return dialogs.regions(s.song);
}

int mark_to_start(Session& s, DialogRunner&) {
  song::mark_to_start(s.song, s.engine.song_position());
  return 1;
}
int mark_to_end(Session& s, DialogRunner&) {
  song::mark_to_end(s.song, s.engine.song_position());
  return 1;
}
int mark_all(Session& s, DialogRunner&) {
  song::mark_all(s.song);
  return 1;
}

}  // namespace morvane::commands::menu
