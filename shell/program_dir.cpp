// The core's program directory converted to Qt file names.
#include "shell/program_dir.h"

#include <QFile>

#include "song/program_directory.h"

namespace morvane {

QString program_dir() {
  return QFile::decodeName(QByteArray::fromStdString(program_directory()));
}

QString program_file(const QString& name) {
  return QFile::decodeName(
      QByteArray::fromStdString(program_path(QFile::encodeName(name).toStdString())));
}

}  // namespace morvane
