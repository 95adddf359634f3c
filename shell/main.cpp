// The program's main: fontconfig's set-up begun, the application object, then WINMAIN.
#include <QApplication>

#include "shell/MORVANE.h"

int main(int argc, char** argv) {
  morvane::StartAhead ahead;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Morvane");
  morvane::StartOptions options;
  options.args = QApplication::arguments().mid(1);
  options.ahead = &ahead;
  return morvane::WINMAIN(options);
}
