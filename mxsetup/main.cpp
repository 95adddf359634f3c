// MXSETUP: the driver set-up program that Options > MIDI starts. Usage:
//   mxsetup [--config FILE] [--virtual] [--shot PNG]
// --config edits FILE instead of the driver's own configuration file; --virtual asks the
// driver on its virtual clock (no audio device needed); --shot writes a picture of the window
// and ends (for make screenshots).
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "midimux/config.h"
#include "midimux/tools/devices.h"
#include "mxsetup/mxsetup_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  std::string config;
  bool virtual_clock = false;
  QString shot;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--config" && i + 1 < args.size())
      config = args[++i].toStdString();
    else if (args[i] == "--virtual")
      virtual_clock = true;
    else if (args[i] == "--shot" && i + 1 < args.size())
      shot = args[++i];
  }
  const morvane::midimux::DeviceList devices = morvane::midimux::read_devices(virtual_clock);
  if (config.empty())
    config = devices.config_path.empty() ? morvane::midimux::config_path("") : devices.config_path;
  morvane::mxsetup::MxSetupWindow window(devices, config);
  window.show();
  if (!shot.isEmpty()) {
    QTimer::singleShot(300, [&] {
      const bool saved = window.grab().save(shot);
      std::printf("%s\n", qPrintable(shot));
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
