// The dialogs whose own work is still to come (comments, the region, bookmark, link and
// meter map lists, the modeless tempo dialog): until they are built, their commands change
// nothing.
#include "shell/dialogs/qt_dialog_runner.h"

namespace morvane::dialogs {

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
int QtDialogRunner::meter_map(song::Song&) {
  return session::DIALOG_CANCEL;
}
void QtDialogRunner::tempo_dialog(bool) {}

}  // namespace morvane::dialogs
