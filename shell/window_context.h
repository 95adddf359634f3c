// What a window of the program is given when it is made: the song, the host, the
// view registry, the frame and the session. Header only, so views/ and editors/ can include it
// without linking the shell.
#pragma once

class QWidget;

namespace morvane {

class QtHost;
class ViewRegistry;
namespace song {
struct Song;
}
namespace session {
class Session;
}

struct WindowContext {
  song::Song* song = nullptr;
  QtHost* host = nullptr;
  ViewRegistry* registry = nullptr;
  QWidget* frame = nullptr;
  // The program's session (engine, undo, edit state ...); null in tests that need none.
  session::Session* session = nullptr;
};

}  // namespace morvane
