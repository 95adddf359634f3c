// The track sheet's first picture drawn ahead, on the offscreen platform with a loaded 16-track
// MIDI file: the first paint copies it when nothing the sheet shows changed since, and the
// window then holds what a direct paint draws; after a change it paints itself.
#include <QScreen>
#include <QTest>
#include <functional>

#include "song/trkinfo.h"
#include "testing/qt/qt_test_registry.h"
#include "views/qt_tests/views_rig.h"

namespace morvane::views::testing {

namespace {

using Change = std::function<void(TrkSheet&, song::Song&)>;

// A sheet drawn ahead as the program starts: made, readied, shown, its picture handed to the
// side thread, then changed before its first paint.
struct FirstPaint : SheetRig {
  explicit FirstPaint(const Change& change) {
    sheet.ready_first_picture_ahead();
    sheet.show();
    sheet.draw_first_picture_ahead();
    if (change) change(sheet, song);
    (void)QTest::qWaitForWindowExposed(&sheet);
    QCoreApplication::processEvents();
  }
  // What the window shows of the viewport, and what a paint of it draws now.
  QImage shown() const {
    const QPoint at = sheet.viewport()->mapTo(&sheet, QPoint(0, 0));
    const QSize size = sheet.viewport()->size();
    return sheet.screen()
        ->grabWindow(sheet.winId(), at.x(), at.y(), size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QImage painted() const {
    return sheet.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

}  // namespace

class FirstPictureTest : public QObject {
  Q_OBJECT
 private slots:
  void the_first_paint_copies_the_picture_drawn_ahead() {
    FirstPaint s(nullptr);
    QVERIFY(s.sheet.copied_picture_ahead());
    QCOMPARE(s.shown(), s.painted());
  }

  void a_change_before_the_first_paint_makes_the_sheet_paint_itself_data() {
    QTest::addColumn<Change>("change");
    QTest::newRow("a step down") << Change(
        [](TrkSheet& sheet, song::Song&) { QTest::keyClick(&sheet, Qt::Key_Down); });
    QTest::newRow("a name, without a notice") << Change(
        [](TrkSheet&, song::Song& song) { song::set_text_field(song.trkinfo[0].name, "Renamed"); });
    QTest::newRow("a smaller window")
        << Change([](TrkSheet& sheet, song::Song&) { sheet.resize(600, 250); });
  }
  void a_change_before_the_first_paint_makes_the_sheet_paint_itself() {
    QFETCH(Change, change);
    FirstPaint s(change);
    QVERIFY(!s.sheet.copied_picture_ahead());
    QCOMPARE(s.shown(), s.painted());
  }
};

}  // namespace morvane::views::testing

using morvane::views::testing::FirstPictureTest;
MORVANE_QT_TEST(FirstPictureTest)
#include "first_picture_test.moc"
