// The scratch profile folder and program directory of a monkey run.
#include "shell/monkey/private_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "song/program_directory.h"

namespace morvane {

namespace {

// The program's own set-up files, which a run makes afresh in its scratch directory.
bool is_setup_file(const QString& name) {
  const QString upper = name.toUpper();
  return upper.endsWith(".LAY") || upper.endsWith(".CFG") || upper.endsWith(".SNG");
}

}  // namespace

PrivateSetup::PrivateSetup()
    : program_directory_(program_directory()),
      config_home_(qgetenv("XDG_CONFIG_HOME")),
      had_config_home_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
  if (!dir_.isValid()) return;
  const QDir root(dir_.path());
  if (!root.mkpath("config") || !root.mkpath("program")) return;
  const QDir real(QString::fromStdString(program_directory_));
  for (const QFileInfo& f : real.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
    if (!is_setup_file(f.fileName()) &&
        !QFile::link(f.absoluteFilePath(), root.filePath("program/" + f.fileName())))
      return;
  qputenv("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
  set_program_directory(root.filePath("program").toStdString());
  ok_ = true;
}

PrivateSetup::~PrivateSetup() {
  set_program_directory(program_directory_);
  if (had_config_home_)
    qputenv("XDG_CONFIG_HOME", config_home_);
  else
    qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace morvane
