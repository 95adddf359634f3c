// The program's main: the application object, then WINMAIN.
#include <QApplication>

#include "shell/MORVANE.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Morvane");
  morvane::StartOptions options;
  options.args = QApplication::arguments().mid(1);
  return morvane::WINMAIN(options);
}
