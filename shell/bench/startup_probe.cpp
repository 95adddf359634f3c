// Starts either a bare Qt main window or the program with the demo song, and exits as soon as
// the window has painted its first frame: the start-up benchmark times it from the outside.
// The moment the frame is painted is told by a byte on descriptor 3 when that is open, so
// that the time the process takes to end is not counted as starting up.
// Usage: startup_probe bare|program
#include <QApplication>
#include <QMainWindow>

#include <unistd.h>

#include <cstring>

#include "shell/MORVANE.h"

namespace {

constexpr int PAINTED_FD = 3;

// Once the watched window has painted its first frame: tells so, and ends the program.
class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      QMetaObject::invokeMethod(
          qApp,
          [] {
            const char painted = 'p';
            (void)!write(PAINTED_FD, &painted, 1);
            QApplication::exit(0);
          },
          Qt::QueuedConnection);
      watched->removeEventFilter(this);
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
  QApplication app(argc, argv);
  FirstPaint first_paint;
  if (bare) {
    QMainWindow window;
    window.setWindowTitle("Bare");
    window.resize(1024, 768);
    window.installEventFilter(&first_paint);
    window.show();
    return QApplication::exec();
  }
  morvane::Program program;
  morvane::StartOptions options;
  options.args = {"--demo"};
  options.show = false;
  if (morvane::start_program(program, options) != morvane::StartResult::Ok) return 1;
  program.frame->installEventFilter(&first_paint);
  program.frame->show();
  return QApplication::exec();
}
