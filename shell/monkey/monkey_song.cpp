// The monkey's song file.
#include "shell/monkey/monkey_song.h"

#include <QCryptographicHash>
#include <QFile>

#include "files/LOADFILE.h"
#include "testing/test_host.h"
#include "tools/demo_song.h"

namespace morvane {

// Builds the demo song on a local test host, writes it to path, and hashes a file's bytes so that
// two digests show whether it changed.
void write_monkey_song(const QString& path) {
  // Declared before song, which points to it, so it is destroyed later.
  testing::TestHost host;
  song::Song song;
  song.host = &host;
  song::new_song(song);
  (void)cli::build_demo_song(song);
  (void)files::write_song_file(song, path.toStdString());
}

QByteArray file_digest(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace morvane
