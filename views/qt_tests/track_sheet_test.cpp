// The track sheet on the offscreen platform with a loaded 16-track MIDI file: what it shows,
// keys and keypad steps (asserting the song after), mouse selection and drag with the
// auto-scroll on the host's timer, the pop-up menu, and repainting only the changed rows.
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "testing/qt/qt_test_registry.h"
#include "views/qt_tests/views_rig.h"
#include "views/track_sheet.h"

namespace morvane::views::testing {

namespace {

// Feeds synthetic key and mouse events to a shown TrkSheet and reads the result back from the
// song, the sheet's state, the driver double and the painted pixels. Each test makes its own
// Sheet, so no selection or scroll position carries over from one to the next. The rig's
// constructor loads the song before the sheet is shown here, and tests that count repaints or
// driver calls rely on that set-up being finished first.
struct Sheet : SheetRig {
  Sheet() {
    sheet.show();
    (void)QTest::qWaitForWindowExposed(&sheet);
    // Whatever the set-up asked of the driver is dropped, so a test counts only the calls its own
    // input causes.
    fake->calls.clear();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(&sheet, k, m);
    // Repaints asked for with update() are only posted; running the loop here delivers them before
    // the test looks at the sheet.
    QCoreApplication::processEvents();
  }
  // The row counts from the top of the view, not from track 0, and horizontal scrolling is not
  // subtracted, so the point is right at offset 0 only.
  QPoint cell(int column, int row) const {
    const SheetLayout& l = sheet.state().layout();
    return {l.start(column) + 2, l.text_y(row) + 2};
  }
  std::vector<int> selected() const {
    std::vector<int> out;
    for (int t = 0; t < song::NUM_TRACKS; ++t)
      if (song.trkinfo[t].selected) out.push_back(t);
    return out;
  }
};

}  // namespace

class TrackSheetTest : public QObject {
  Q_OBJECT
 private slots:
  void shows_the_loaded_tracks() {
    Sheet s;
    QCOMPARE(cell_text(s.song, 2, COL_NAME).substr(0, 4), std::string("Bass"));
    QCOMPARE(cell_text(s.song, 2, COL_CHAN), std::string("3  "));
    QVERIFY(s.sheet.state().rows > 5);
    // The file has sixteen tracks, but the sheet scrolls over 64; the last top track leaves a full
    // page in view.
    QCOMPARE(s.sheet.verticalScrollBar()->maximum(), 64 - s.sheet.state().rows);
  }

  // In the list font every text of a column from Solo on fits its cell, and the inversion of
  // the current column covers exactly the cells a click chooses.
  void columns_hold_their_widest_text() {
    Sheet s;
    const SheetLayout& l = s.sheet.state().layout();
    const QFontMetrics fm(s.sheet.sheet_font());
    QVERIFY(l.cell_width(COL_VOL) > fm.horizontalAdvance("100"));
    for (int c = COL_SOLO; c < SHEET_COLUMNS; ++c)
      for (const std::string& text : column_texts(c))
        QVERIFY2(fm.horizontalAdvance(QString::fromStdString(text).trimmed()) < l.cell_width(c),
                 text.c_str());
    s.sheet.state().cur_column = COL_VOL;
    s.song.cur_track = 0;
    s.song.trkinfo[0].selected = 1;
    const QImage image = s.sheet.viewport()->grab().toImage();
    const QColor inverted = s.sheet.palette().color(QPalette::WindowText);
    const int y = l.text_y(0);
    // The last pixel inside the Volume cell must be inverted and the first one of Pan must not, so
    // an inversion that is a pixel too narrow or too wide fails one of the two checks.
    const int last = l.x[COL_VOL] + l.cell_width(COL_VOL) - 1;
    QCOMPARE(l.column_at(last), std::optional<int>(COL_VOL));
    QCOMPARE(image.pixelColor(last, y), inverted);
    QCOMPARE(l.column_at(l.x[COL_PAN]), std::optional<int>(COL_PAN));
    QVERIFY(image.pixelColor(l.x[COL_PAN], y) != inverted);
  }

  void keypad_steps_change_the_song_and_send() {
    Sheet s;
    s.sheet.state().cur_column = COL_PATCH;
    const int before = s.song.trkinfo[0].patch;
    s.key(Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(int(s.song.trkinfo[0].patch), before + 1);
    s.key(Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier);
    // Shift makes the step ten, so the patch stands at before + 1 + 10. With one track selected,
    // each of the two steps sends once.
    QCOMPARE(int(s.song.trkinfo[0].patch), before + 11);
    QCOMPARE(s.fake->calls_named("send").size(), size_t(2));
    s.key(Qt::Key_Plus);  // the main keyboard's + is not a step
    QCOMPARE(int(s.song.trkinfo[0].patch), before + 11);
  }

  void arrows_move_and_shift_extends() {
    Sheet s;
    s.key(Qt::Key_Down);
    s.key(Qt::Key_Down, Qt::ShiftModifier);
    // The plain Down moves the selection from track 0 to 1; the shifted one keeps 1, adds 2 and
    // makes 2 current.
    QCOMPARE(s.selected(), (std::vector<int>{1, 2}));
    QCOMPARE(s.song.cur_track, 2);
    s.key(Qt::Key_Right);
    QCOMPARE(s.sheet.state().cur_column, int(COL_INSTRUMENT));
    s.key(Qt::Key_End);
    QCOMPARE(s.selected(), std::vector<int>{63});
    QCOMPARE(s.sheet.verticalScrollBar()->value(), 64 - s.sheet.state().rows);
    s.key(Qt::Key_Home);
    QCOMPARE(s.song.cur_track, 0);
  }

  void enter_on_solo_and_status() {
    Sheet s;
    s.sheet.state().cur_column = COL_SOLO;
    s.key(Qt::Key_Return);
    QCOMPARE(s.song.solo_track, 1);
    s.sheet.state().cur_column = COL_STATUS;
    // Return and the keypad's Enter are different Qt keys; this test uses one of each.
    s.key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(int(s.song.trkinfo[0].status), int(song::STATUS_MUTE));
  }

  void enter_on_name_asks_each_track() {
    Sheet s;
    // Answers in place of a dialog. The number in the name comes from the index passed in, so the
    // results also show that each selected track was asked under its own index.
    s.sheet.ask_name = [](int track, std::string_view) -> std::optional<std::string> {
      return "Renamed " + std::to_string(track + 1);
    };
    s.key(Qt::Key_Down, Qt::ShiftModifier);
    s.key(Qt::Key_Return);
    QCOMPARE(song::text_field(s.song.trkinfo[0].name), std::string_view("Renamed 1"));
    QCOMPARE(song::text_field(s.song.trkinfo[1].name), std::string_view("Renamed 2"));
  }

  void other_keys_reach_the_transport() {
    Sheet s;
    s.key(Qt::Key_F2);
    QVERIFY(s.engine.running());
    // F2 is recognised by its key code, S by the text it types.
    s.key(Qt::Key_S);
    QVERIFY(!s.engine.running());
  }

  void click_and_drag_select_tracks() {
    Sheet s;
    QTest::mouseClick(s.sheet.viewport(), Qt::LeftButton, {}, s.cell(COL_CHAN, 3));
    QCOMPARE(s.selected(), std::vector<int>{3});
    QCOMPARE(s.sheet.state().cur_column, int(COL_CHAN));
    QTest::mousePress(s.sheet.viewport(), Qt::LeftButton, {}, s.cell(COL_NAME, 1));
    QTest::mouseMove(s.sheet.viewport(), s.cell(COL_NAME, 4));
    QTest::mouseRelease(s.sheet.viewport(), Qt::LeftButton, {}, s.cell(COL_NAME, 4));
    QCOMPARE(s.selected(), (std::vector<int>{1, 2, 3, 4}));
    QCOMPARE(s.sheet.state().cur_column, int(COL_NAME));
    QTest::mouseClick(s.sheet.viewport(), Qt::LeftButton, Qt::ShiftModifier, s.cell(COL_NAME, 7));
    // Shift adds the clicked track alone; tracks 5 and 6 in between stay unselected.
    QCOMPARE(s.selected(), (std::vector<int>{1, 2, 3, 4, 7}));
  }

  void dragging_below_scrolls_every_100_ms() {
    Sheet s;
    QWidget* v = s.sheet.viewport();
    QTest::mousePress(v, Qt::LeftButton, {}, s.cell(COL_NAME, 0));
    QTest::mouseMove(v, QPoint(30, v->height() - 1));
    const int top = s.sheet.state().top_track;
    // Moving onto the bottom pixel row scrolls once straight away, before the timer fires; two
    // firings then bring the top track from 1 to 3.
    QCOMPARE(top, 1);
    QCOMPARE(s.host.timers.at(SHEET_SCROLL_TIMER).ms, 100);
    s.host.fire_timer(SHEET_SCROLL_TIMER);
    s.host.fire_timer(SHEET_SCROLL_TIMER);
    QCOMPARE(s.sheet.state().top_track, 3);
    QCOMPARE(s.sheet.verticalScrollBar()->value(), 3);
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(30, v->height() - 1));
    QVERIFY(s.host.timers.count(SHEET_SCROLL_TIMER) == 0);
    // Tracks 0 to rows + 2 are selected: the rows first in view plus the three scrolled in.
    QCOMPARE(int(s.selected().size()), s.sheet.state().rows + 3);
  }

  void right_click_offers_the_new_views() {
    Sheet s;
    int command = 0;
    s.sheet.run_command = [&](int c) { command = c; };
    QTest::mouseClick(s.sheet.viewport(), Qt::RightButton, {}, s.cell(COL_NAME, 2));
    // The menu is opened without blocking, so it can be found as the sheet's child while the test
    // goes on.
    auto* menu = s.sheet.findChild<QMenu*>();
    QVERIFY(menu);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    QCOMPARE(texts, (QStringList{"Note Editor", "Event List", "Velocity Window",
                                 "After Touch Window", "Pitch Bend Window", "Controllers Window",
                                 "Staff Window", "Faders Window"}));
    menu->actions()[6]->trigger();
    QCOMPARE(command, CM_NEW_STAFF);
    menu->close();
  }

  void a_step_down_repaints_only_two_rows() {
    Sheet s;
    // Paints still pending from showing the sheet would otherwise be counted with the step.
    QCoreApplication::processEvents();
    const int before = s.sheet.painted_rows();
    s.key(Qt::Key_Down);
    // The row left and the row entered. They are neighbours, so the bounding rectangle handed to
    // paint() takes in no third row.
    QCOMPARE(s.sheet.painted_rows() - before, 2);
  }
};

}  // namespace morvane::views::testing

using morvane::views::testing::TrackSheetTest;
MORVANE_QT_TEST(TrackSheetTest)
#include "track_sheet_test.moc"
