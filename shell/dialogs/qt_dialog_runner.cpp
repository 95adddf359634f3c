// The runner's shared steps: running a table over the frame, and the questions.
#include "shell/dialogs/qt_dialog_runner.h"

#include <QApplication>

#include "song/messages.h"

namespace morvane::dialogs {

// Runs a control table over the owner window and reduces its result to the session's OK or Cancel.
// A negative result is reported as an internal error first and then counts as Cancel.
int QtDialogRunner::run(DlgDescriptor& table, DlgRules rules) {
  const int result = RunTableDialog(table, owner_, session_.host, std::move(rules));
  if (result < 0) ReportInternalError(session_.host, "DLGHANDLER", __LINE__);
  return result == DLG_OK ? session::DIALOG_OK : session::DIALOG_CANCEL;
}

int QtDialogRunner::confirm(int message, Buttons buttons, Icon icon, std::string_view fill) {
  std::string text = session_.host.load_string(message);
  // Only the first "%s" is filled; a text without one ignores fill.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, fill);
  return session_.host.message_box(text, CAPTION, buttons, icon, false);
}

}  // namespace morvane::dialogs
