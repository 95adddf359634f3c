// A short, seeded monkey run: random keys, commands and clicks over every window, no crash,
// no hang, and the song's file untouched.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "shell/monkey/monkey.h"
#include "shell/monkey/monkey_song.h"
#include "shell/monkey/private_setup.h"
#include "shell/tests/shell_fixture.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane {

class MonkeyTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void seeded_run_leaves_the_song_file_as_it_was() {
    const PrivateSetup setup;
    QVERIFY(setup.ok());
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString song = dir.filePath("MONKEY.SNG");
    write_monkey_song(song);
    const QByteArray before = file_digest(song);
    for (uint32_t seed : {1u, 2u, 3u}) {
      testing::StartedProgram p;
      QCOMPARE(p.start({song}), StartResult::Ok);
      p.frame().show();
      qInfo("monkey seed %u", seed);
      QCOMPARE(run_monkey(p.program, {seed, 300, 0, 0}), 300);
      QCOMPARE(file_digest(song), before);
    }
    QDir::setCurrent(cwd);
  }
};

}  // namespace morvane

using morvane::MonkeyTest;
MORVANE_QT_TEST(MonkeyTest)
#include "monkey_test.moc"
