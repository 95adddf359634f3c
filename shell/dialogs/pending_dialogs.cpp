// The dialogs whose own work is still to come (the MIDI file options, comments, the region,
// bookmark, link, locate and meter map lists, the modeless tempo dialog). Until they are
// built, the option dialogs accept the kept options, so opening and saving MIDI files work,
// and the others change nothing.
#include "shell/dialogs/qt_dialog_runner.h"

namespace morvane::dialogs {

int QtDialogRunner::midi_import_options(files::OpenOptions&) {
  return session::DIALOG_OK;
}
int QtDialogRunner::midi_export_options(files::MidiExportOptions&) {
  return session::DIALOG_OK;
}
int QtDialogRunner::comments(files::CommentText&) {
  return session::DIALOG_CANCEL;
}
int QtDialogRunner::regions(song::Song&) {
  return session::DIALOG_CANCEL;
}
int QtDialogRunner::bookmarks(song::Song&, session::BookmarkGoto&) {
  return session::DIALOG_CANCEL;
}
int QtDialogRunner::links(session::LinkList&) {
  return session::DIALOG_CANCEL;
}
int QtDialogRunner::locate_time(song::Smpte&) {
  return session::DIALOG_CANCEL;
}
int QtDialogRunner::locate_position(song::Bbt&) {
  return session::DIALOG_CANCEL;
}
int QtDialogRunner::meter_map(song::Song&) {
  return session::DIALOG_CANCEL;
}
void QtDialogRunner::tempo_dialog(bool) {}

}  // namespace morvane::dialogs
