// The session's dialog runner as the program uses it: the dialogs, plus what only the windows
// do (the window commands, the MIDI set-up program, the printer set-up, the Comments window).
#pragma once

#include <QPointer>
#include <functional>

#include "shell/printer_setup.h"

#include "shell/dialogs/qt_dialog_runner.h"

namespace morvane {

class FrameDialogs : public dialogs::QtDialogRunner {
 public:
  FrameDialogs(session::Session& session, QWidget* owner, std::function<void(int)> window_command);

  void window_command(int command) override { window_command_(command); }
  void start_driver_setup() override;
  void printer_setup() override { printer_.PrinterSetup(owner_); }
  int comments(files::CommentText& text) override;

  PrinterChoice& printer() { return printer_; }

 private:
  session::Session& session_;
  QPointer<QWidget> owner_;
  std::function<void(int)> window_command_;
  PrinterChoice printer_;
  QPointer<QWidget> comments_window_;
};

// Starts the MIDI set-up program beside this one without waiting for it; false (with a
// message) when it is not installed.
bool start_mxsetup(Host& host);

}  // namespace morvane
