// A track sheet picture lays each distinct text out once and fills only what differs from the
// base colour, yet must draw what filling every cell and drawText(rect, AlignLeft | AlignTop)
// in each drew: texts cut at the cell's edges, the inverted cell, blanks, a line break, at
// device pixel ratios 1, 1.5 and 2.
#include <QPainter>
#include <QTest>

#include "testing/qt/qt_test_registry.h"
#include "views/face_font.h"
#include "views/qt_tests/views_rig.h"
#include "views/sheet_picture.h"

namespace morvane::views::testing {

namespace {

SheetPicture three_rows() {
  SheetPicture pic;
  pic.font = face_font("Helv");
  pic.font.setPixelSize(10);
  pic.base = Qt::white;
  pic.text = Qt::black;
  pic.grid = QColor(0xC0, 0xC0, 0xC0);
  pic.dirty = QRect(0, 0, 220, 60);
  pic.grid_right = 220;
  pic.grid_bottom = 60;
  pic.grid_xs = {24, 90, 140};
  const int lh = QFontMetrics(pic.font).lineSpacing();
  const auto row = [&](int r, std::vector<std::string> texts, int inverted) {
    const int top = 8 + r * (lh + 1);
    pic.grid_ys.push_back(top);
    const int lefts[] = {0, 25, 91, 141};
    for (int c = 0; c < 4; ++c) {
      const int right = c < 3 ? pic.grid_xs[c] : 200;
      pic.cells.push_back(
          {QRect(lefts[c], top + 1, right - lefts[c], lh), texts[c], c == inverted});
    }
  };
  row(0, {"12 ", "A name far too long for its column", "Play", "gjpqy|"}, 2);
  row(1, {" 7 ", "two\nlines", "                     ", "0"}, 3);
  row(2, {"0", "Linear", "Play", "Linear"}, -1);
  return pic;
}

QImage drawn(const SheetPicture& pic, qreal ratio, bool each_cell_by_drawtext) {
  QImage image(pic.dirty.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::red);
  QPainter p(&image);
  if (!each_cell_by_drawtext) {
    draw_sheet(p, pic);
    return image;
  }
  p.setFont(pic.font);
  p.fillRect(pic.dirty, pic.base);
  p.setPen(pic.grid);
  for (const int y : pic.grid_ys) p.drawLine(0, y, pic.grid_right, y);
  for (const int x : pic.grid_xs) p.drawLine(x, 0, x, pic.grid_bottom);
  for (const SheetPicture::Cell& cell : pic.cells) {
    p.fillRect(cell.rect, cell.inverted ? pic.text : pic.base);
    p.setPen(cell.inverted ? pic.base : pic.text);
    p.drawText(cell.rect, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(cell.text));
  }
  return image;
}

}  // namespace

class SheetPictureTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { load_bundle(); }

  void draws_what_drawtext_in_each_cell_drew_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
  }
  void draws_what_drawtext_in_each_cell_drew() {
    QFETCH(qreal, ratio);
    const SheetPicture pic = three_rows();
    QCOMPARE(drawn(pic, ratio, false), drawn(pic, ratio, true));
  }
};

}  // namespace morvane::views::testing

using morvane::views::testing::SheetPictureTest;
MORVANE_QT_TEST(SheetPictureTest)
#include "sheet_picture_test.moc"
