// The program: WINMAIN starts it step by step and runs the main loop; Program holds what the
// steps made, so tests can start it, look at it and end it.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "shell/frame_window.h"
#include "shell/qt_host.h"
#include "song/song.h"

namespace morvane {

struct StartOptions {
  QStringList args;  // the command line after the program's name
  bool show = true;  // tests start hidden
};

// Why start-up ended the program; Ok when it runs.
enum class StartResult { Ok, NoResources, ScreenTooSmall, Failed };

class Program {
 public:
  Program();
  ~Program();

  QtHost host;
  song::Song song;
  std::unique_ptr<Morvane> frame;
};

// Runs the start-up steps into program; the result tells how far they got.
StartResult start_program(Program& program, const StartOptions& options);

// The program's entry: start-up, then the main loop until the frame closes. Returns the exit
// code. The application object must exist.
int WINMAIN(const StartOptions& options);

}  // namespace morvane
