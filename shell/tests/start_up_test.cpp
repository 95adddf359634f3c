// Start-up: the screen classes, the frame and its permanent children, the missing bundle.
#include <QMdiSubWindow>
#include <QTest>

#include "shell/MORVANE.h"
#include "shell/screen_class.h"
#include "shell/window_factory.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane {

class StartUpTest : public QObject {
  Q_OBJECT
 private slots:
  void screen_classes_follow_the_table_order() {
    struct Case {
      int w, h, cls;
    };
    const Case cases[] = {{640, 350, 1},  {640, 480, 2},   {720, 540, 4}, {720, 348, 3},
                          {1024, 768, 5}, {3840, 2160, 5}, {800, 589, 0}, {320, 200, 0}};
    for (const Case& c : cases) QCOMPARE(screen_class(c.w, c.h), c.cls);
  }

  void frame_has_its_title_and_three_minimised_children() {
    Program program;
    QCOMPARE(start_program(program, StartOptions{{}, false}), StartResult::Ok);
    QCOMPARE(program.frame->windowTitle(), QString("Morvane - (untitled)"));
    const auto subs = program.frame->mdi()->subWindowList();
    QCOMPARE(subs.size(), 3);
    QStringList classes;
    for (QMdiSubWindow* s : subs) {
      classes << window_class_of(s->widget());
      QVERIFY(s->isMinimized());
    }
    QCOMPARE(classes, QStringList({"TrkSheet", "SongEdit", "Tempo"}));
    QCOMPARE(subs[0]->windowTitle(), QString("Track Sheet"));
  }

  void closing_a_permanent_child_minimises_it() {
    Program program;
    QCOMPARE(start_program(program, StartOptions{{}, false}), StartResult::Ok);
    QMdiSubWindow* sheet = program.frame->mdi()->subWindowList()[0];
    sheet->showNormal();
    sheet->close();
    QVERIFY(sheet->isMinimized());
    QCOMPARE(program.frame->mdi()->subWindowList().size(), 3);
  }

  void missing_bundle_ends_start_up() {
    const QByteArray program_dir = qgetenv("MORVANE_PROGRAM_DIR");
    qputenv("MORVANE_PROGRAM_DIR", "/nonexistent-morvane-dir");
    Program program;
    const StartResult result = start_program(program, StartOptions{{}, false});
    qputenv("MORVANE_PROGRAM_DIR", program_dir);
    QCOMPARE(result, StartResult::NoResources);
    QVERIFY(!program.frame);
  }
};

}  // namespace morvane

using morvane::StartUpTest;
MORVANE_QT_TEST(StartUpTest)
#include "start_up_test.moc"
