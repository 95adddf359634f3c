// Starts either a bare Qt main window or the program with the demo song, and exits as soon as
// the window has painted its first frame: the start-up benchmark times it from the outside.
// The moment the frame is painted is told by a byte on descriptor 3 when that is open, so
// that the time the process takes to end is not counted as starting up.
// Usage: startup_probe bare|program
#include <QApplication>
#include <QMainWindow>

#include <unistd.h>

#include <cstring>
#include <optional>

#include "shell/MORVANE.h"
#include "shell/first_paint.h"

namespace {

constexpr int PAINTED_FD = 3;

// Tells the bench that the first frame is painted, and ends the program.
void painted() {
  const char byte = 'p';
  (void)!write(PAINTED_FD, &byte, 1);
  QApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
  // The program begins fontconfig's set-up before the application object, as main() does.
  std::optional<morvane::StartAhead> ahead;
  if (!bare) ahead.emplace();
  QApplication app(argc, argv);
  if (bare) {
    QMainWindow window;
    window.setWindowTitle("Bare");
    window.resize(1024, 768);
    morvane::after_first_paint(window, painted);
    window.show();
    return QApplication::exec();
  }
  // Started as the program starts itself: the frame shown before its children are made and
  // laid out, so that the first frame is the one a user sees. Nothing paints before exec().
  morvane::Program program;
  morvane::StartOptions options;
  options.args = {"--demo"};
  options.ahead = &*ahead;
  if (morvane::start_program(program, options) != morvane::StartResult::Ok) return 1;
  morvane::after_first_paint(*program.frame, painted);
  return QApplication::exec();
}
