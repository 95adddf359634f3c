// What a window of the program is given when it is made: the song, the host and the view
// registry, and (once they exist) the session and command table. Header only, so views/ and
// editors/ can include it without linking the shell.
#pragma once

class QWidget;

namespace morvane {

class QtHost;
class ViewRegistry;
namespace song {
struct Song;
}

struct WindowContext {
  song::Song* song = nullptr;
  QtHost* host = nullptr;
  ViewRegistry* registry = nullptr;
  QWidget* frame = nullptr;
};

}  // namespace morvane
