// The program's directory, from the executable's own path.
#include "shell/program_dir.h"

#include <QCoreApplication>
#include <QDir>

namespace morvane {

QString program_dir() {
  const QByteArray override_dir = qgetenv("MORVANE_PROGRAM_DIR");
  if (!override_dir.isEmpty()) return QString::fromLocal8Bit(override_dir);
  return QCoreApplication::applicationDirPath();
}

QString program_file(const QString& name) {
  return QDir(program_dir()).filePath(name);
}

}  // namespace morvane
