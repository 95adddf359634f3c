// What a window of the program is given when it is made: the song, the host, the
// view registry, the frame and the session. Header only, so views/ and editors/ can include it
// without linking the shell.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace morvane {

class QtHost;
class ViewRegistry;
namespace song {
struct Song;
}
namespace session {
class Session;
class DialogRunner;
}

struct WindowContext {
  song::Song* song = nullptr;
  QtHost* host = nullptr;
  ViewRegistry* registry = nullptr;
  QWidget* frame = nullptr;
  // The program's session (engine, undo, edit state ...); null in tests that need none.
  session::Session* session = nullptr;
  // The program's dialogs (the track sheet's track name); null in tests that need none.
  session::DialogRunner* dialogs = nullptr;
  // The screen-resolution class chosen at start-up and the frame's unit cw (screen width / 80).
  int screen_class = 5;
  int cw = 8;
  // The frame's command dispatch, for windows that pass commands on (the track sheet's menu).
  std::function<void(int)> run_command;
  // A help topic by its context number (F1 in a window); empty when there is no help.
  std::function<void(int)> show_help_topic;
  // MRVRES artwork, for the windows that do not link the shell.
  std::function<QPixmap(const QString& name, QSize size, qreal device_pixel_ratio)> bitmap;
  std::function<QCursor(const QString& name)> cursor;
};

}  // namespace morvane
