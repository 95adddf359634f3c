// The song the monkey plays with: the demo song written to a file, and the file's digest.
#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

void write_monkey_song(const QString& path);
QByteArray file_digest(const QString& path);

}  // namespace morvane
