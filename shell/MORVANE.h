// The program: WINMAIN starts it step by step and runs the main loop; Program holds what the
// steps made, so tests can start it, look at it and end it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "engine/engine.h"
#include "session/session.h"
#include "shell/frame_commands.h"
#include "shell/frame_window.h"
#include "shell/qt_host.h"
#include "shell/start_ahead.h"

namespace morvane {

struct StartOptions {
  QStringList args;  // the command line after the program's name: a song, --scene FILE ...
  bool show = true;  // tests start hidden
  // How the engine loads its driver; tests give a double or a virtual-clock driver. The synth
  // starts loading once the frame has painted (or when played or asked for devices first).
  engine::DriverLoader driver = engine::load_driver_deferring_starts;
  // What main() began before the application object, if anything.
  StartAhead* ahead = nullptr;
};

// Why start-up ended the program; Ok when it runs.
enum class StartResult { Ok, NoResources, ScreenTooSmall, Failed };

inline constexpr int AUTOSAVE_TIMER_MS = 60000;

class Program {
 public:
  Program();
  ~Program();

  QtHost host;
  std::unique_ptr<session::Session> session;
  std::unique_ptr<Morvane> frame;
  std::unique_ptr<FrameCommands> commands;
  QTimer autosave_timer;
};

// Runs the start-up steps into program; the result tells how far they got.
StartResult start_program(Program& program, const StartOptions& options);

// The song named on the command line: the first argument that is not an option.
QString command_line_song(const QStringList& args);

// The program's entry: start-up, then the main loop until the frame closes. Returns the exit
// code. The application object must exist.
int WINMAIN(const StartOptions& options);

}  // namespace morvane
