// The window side of the dialog runner.
#include "shell/frame_dialogs.h"

#include <QFileInfo>
#include <QProcess>

#include "shell/comments_window.h"
#include "shell/program_dir.h"

namespace morvane {

// Adds to the dialog runner the requests that need a window or another program. Window commands go
// out through the callback given here, printer set-up opens over the owner, and the Comments
// window and the MIDI set-up program run on their own while the call returns at once.
FrameDialogs::FrameDialogs(session::Session& session, QWidget* owner,
                           std::function<void(int)> window_command)
    : QtDialogRunner(session, owner),
      session_(session),
      owner_(owner),
      window_command_(std::move(window_command)) {}

void FrameDialogs::start_driver_setup() {
  start_mxsetup(session_.host);
}

int FrameDialogs::comments(files::CommentText& text) {
  // The QPointer is null once the window has been destroyed. While it exists, a second request
  // only brings it forward and leaves text unused.
  if (comments_window_) {
    comments_window_->raise();
    comments_window_->activateWindow();
    return session::DIALOG_OK;
  }
  auto* window = new NotepadClass(owner_, session_.host, text);
  comments_window_ = window;
  window->show();
  return session::DIALOG_OK;
}

bool start_mxsetup(Host& host) {
  const QString program = program_file("mxsetup");
  // Checked first so that a missing program gets a message; a failed start below only returns
  // false.
  if (!QFileInfo(program).isExecutable()) {
    host.message_box("The MIDI set-up program (mxsetup) is not installed.", CAPTION, Buttons::Ok,
                     Icon::Exclamation, false);
    return false;
  }
  return QProcess::startDetached(program, {});
}

}  // namespace morvane
