// The views inside the started program: the frame's transport bar and track sheet are ours,
// wired to the session; a user opens a MIDI file, solos a track with the keypad and presses F2.
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include "shell/frame_commands.h"
#include "shell/tests/shell_fixture.h"
#include "testing/qt/qt_test_registry.h"
#include "views/track_sheet.h"
#include "views/transport_bar.h"

namespace morvane::views::testing {

class ProgramViewsTest : public QObject {
  Q_OBJECT
 private slots:
  void open_solo_and_play() {
    morvane::testing::StartedProgram p;
    p.driver->models_running = true;
    QCOMPARE(p.start(), StartResult::Ok);
    QVERIFY(qobject_cast<Transport*>(p.frame().transport()));
    auto* sheet = p.frame().findChild<TrkSheet*>();
    QVERIFY(sheet);
    QVERIFY(p.commands().open_song(QString(MORVANE_VIEWS_TEST_DATA) + "/sixteen_tracks.mid"));
    QCOMPARE(std::string(song::text_field(p.session().song.trkinfo[0].name)), std::string("Piano"));
    p.frame().resize(1000, 700);
    p.frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.frame()));
    QMdiSubWindow* sub = p.frame().subwindow_of(sheet);
    sub->showNormal();
    sub->resize(800, 500);
    QTest::keyClick(sheet, Qt::Key_Down);
    QTest::keyClick(sheet, Qt::Key_Right);
    QTest::keyClick(sheet, Qt::Key_Right);  // the Solo column
    QTest::keyClick(sheet, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(p.session().song.solo_track, 2);
    QTest::keyClick(sheet, Qt::Key_F2);
    QVERIFY(p.session().engine.running());
    p.session().engine.handle_notification(MX_NOTIFY_RUN_BEGUN, 0, 0);
    QVERIFY(p.session().engine.transport().buttons[engine::BUTTON_PLAY].down);
    QTest::keyClick(sheet, Qt::Key_F4);
    QVERIFY(!p.session().engine.running());
  }

  // New and Open replace the song: the sheet starts over at track 1, first row and column.
  void a_replaced_song_resets_the_sheet() {
    morvane::testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    auto* sheet = p.frame().findChild<TrkSheet*>();
    QVERIFY(sheet);
    const QString file = QString(MORVANE_VIEWS_TEST_DATA) + "/sixteen_tracks.mid";
    const auto move_away = [&] {
      TrackSheetState& state = sheet->state();
      state.top_track = 10;
      state.h_offset = 40;
      state.cur_column = COL_PAN;
      p.session().song.cur_track = 12;
    };
    const auto expect_reset = [&] {
      const TrackSheetState& state = sheet->state();
      QCOMPARE(state.top_track, 0);
      QCOMPARE(state.h_offset, 0);
      QCOMPARE(state.cur_column, 0);
      QCOMPARE(p.session().song.cur_track, 0);
    };
    move_away();
    QVERIFY(p.commands().open_song(file));
    expect_reset();
    move_away();
    p.session().new_song();
    expect_reset();
    // A Refresh alone (an edit) keeps where the sheet is.
    move_away();
    post_notice(&p.session().host, ViewNotice::refresh(ALL_TRACKS, true));
    QCOMPARE(sheet->state().top_track, 10);
    QCOMPARE(sheet->state().cur_column, int(COL_PAN));
  }

  // Enter on the Name column asks for the name in the program's own Track Name dialog.
  void enter_on_the_name_column_renames_through_the_dialog() {
    morvane::testing::StartedProgram p;
    QCOMPARE(p.start(), StartResult::Ok);
    auto* sheet = p.frame().findChild<TrkSheet*>();
    QVERIFY(sheet);
    QString caption;
    QTimer::singleShot(0, [&caption] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      caption = dialog->windowTitle();
      auto* edit = dialog->findChild<QLineEdit*>();
      if (edit) edit->setText("Lead Vox");
      QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::keyClick(sheet, Qt::Key_Return);
    QCOMPARE(caption, QString("Track Name"));
    QCOMPARE(std::string(song::text_field(p.session().song.trkinfo[0].name)),
             std::string("Lead Vox"));
  }
};

}  // namespace morvane::views::testing

using morvane::views::testing::ProgramViewsTest;
MORVANE_QT_TEST(ProgramViewsTest)
#include "program_test.moc"
