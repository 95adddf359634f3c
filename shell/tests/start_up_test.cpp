// Start-up: the screen classes, the frame and its permanent children, the missing bundle.
#include <QMdiSubWindow>
#include <QTest>

#include "shell/MORVANE.h"
#include "shell/screen_class.h"
#include "shell/tests/shell_fixture.h"
#include "shell/window_factory.h"
#include "song/program_directory.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane {

// Runs start-up under several conditions and checks what the user would find. The cases that need
// a running program build their own testing::StartedProgram, start it, and only then read its
// frame, its session and the collected message boxes, so no state passes between them. The
// missing-bundle case uses a bare Program instead, since it expects no frame at all.
class StartUpTest : public QObject {
  Q_OBJECT
 private slots:
  void screen_classes_follow_the_table_order() {
    struct Case {
      int w, h, cls;
    };
    // Both dimensions count: 720 wide is class 4 at height 540 but class 3 at 348. Sizes above
    // 1024x768 stay in class 5, while 800x589 gives 0 although it exceeds 640x480 both ways.
    const Case cases[] = {{640, 350, 1},  {640, 480, 2},   {720, 540, 4}, {720, 348, 3},
                          {1024, 768, 5}, {3840, 2160, 5}, {800, 589, 0}, {320, 200, 0}};
    for (const Case& c : cases) QCOMPARE(screen_class(c.w, c.h), c.cls);
  }

  void frame_has_its_title_and_the_three_permanent_children() {
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    QCOMPARE(p.frame().windowTitle(), QString("Morvane - (untitled)"));
    const auto subs = p.frame().mdi()->subWindowList();
    QCOMPARE(subs.size(), 3);
    QStringList classes;
    // window_class_of returns an empty string for a null widget, so a subwindow without content
    // fails the comparison below before its widget's title is read.
    for (QMdiSubWindow* s : subs) classes << window_class_of(s->widget());
    QCOMPARE(classes, QStringList({"TrkSheet", "SongEdit", "Tempo"}));
    QStringList titles;
    for (QMdiSubWindow* s : subs) titles << s->windowTitle() << s->widget()->windowTitle();
    QCOMPARE(titles, QStringList({"Track Sheet", "Track Sheet", "Song Editor", "Song Editor",
                                  "Tempo Map", "Tempo Map"}));
    // Without a layout file the track sheet is shown and the others stay minimised.
    QVERIFY(!subs[0]->isMinimized());
    QVERIFY(subs[1]->isMinimized() && subs[2]->isMinimized());
    QVERIFY(p.boxes.empty());
    QVERIFY(p.session().engine.windows_ready());
  }

  void closing_a_permanent_child_minimises_it() {
    testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    QMdiSubWindow* sheet = p.frame().mdi()->subWindowList()[0];
    sheet->showNormal();
    sheet->close();
    QVERIFY(sheet->isMinimized());
    // The child must remain in the MDI area, not just be minimised, as the frame counts on all
    // three.
    QCOMPARE(p.frame().mdi()->subWindowList().size(), 3);
  }

  void without_a_driver_the_program_starts_and_edits() {
    testing::StartedProgram p;
    // The driver factory returns a null pointer, which stands for a machine where the driver
    // cannot be opened.
    StartOptions options{{}, false, [] { return std::shared_ptr<Driver>(); }};
    QCOMPARE(start_program(p.program, options), StartResult::Ok);
    QCOMPARE(p.boxes, std::vector<std::string>{"Problem Opening MIDIMUX.DLL"});
    QVERIFY(p.session().engine_failed());
    QVERIFY(p.commands().open_song(QString()));
    QVERIFY(p.session().song.patinfo[0].num_events > 1);
  }

  void song_on_the_command_line_is_loaded_and_named_in_the_title() {
    QTemporaryDir dir;
    const QString song = dir.filePath("DEMO.SNG");
    testing::write_demo_song(song);
    testing::StartedProgram p;
    QCOMPARE(p.start({song}), StartResult::Ok);
    QCOMPARE(p.frame().windowTitle(), "Morvane - " + song);
    QVERIFY(!p.session().song.song_modified);
  }

  void unreadable_song_on_the_command_line_shows_its_message_and_starts() {
    struct Case {
      QString file;
      std::string message_start;
    };
    QTemporaryDir dir;
    const QString damaged = dir.filePath("DAMAGED.SNG");
    QFile f(damaged);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a song at all, just some bytes");
    f.close();
    for (const Case& c :
         {Case{dir.filePath("MISSING.SNG"), "No such file or directory: "}, Case{damaged, ""}}) {
      testing::StartedProgram p;
      QCOMPARE(p.start({c.file}), StartResult::Ok);
      QVERIFY(!p.boxes.empty());
      // The empty prefix of the damaged file matches any text, so that case only requires that
      // some message appeared.
      QVERIFY2(p.boxes[0].starts_with(c.message_start), p.boxes[0].c_str());
      QCOMPARE(p.frame().windowTitle(), QString("Morvane - (untitled)"));
    }
  }

  void missing_bundle_ends_start_up() {
    const std::string program_dir = program_directory();
    set_program_directory("/nonexistent-morvane-dir");
    Program program;
    const StartResult result = start_program(program, StartOptions{{}, false});
    // The program directory is shared by the whole process. It is put back before the checks
    // because a failing QCOMPARE returns at once and would leave later tests with the bad path.
    set_program_directory(program_dir);
    QCOMPARE(result, StartResult::NoResources);
    QVERIFY(!program.frame);
  }
};

}  // namespace morvane

using morvane::StartUpTest;
MORVANE_QT_TEST(StartUpTest)
#include "start_up_test.moc"
