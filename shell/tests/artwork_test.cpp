// The program's icons drawn from their SVG sources, and the bundled fonts found installed.
#include <QFile>
#include <QPainter>
#include <QResource>
#include <QTest>

#include "shell/installed_font.h"
#include "shell/mrvres.h"
#include "testing/qt/qt_test_registry.h"

namespace morvane {

namespace {

// The share of a pixmap's pixels that are not fully transparent.
double covered(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) != 0;
  return image.isNull() ? 0.0 : double(opaque) / (image.width() * image.height());
}

QByteArray bundled_font(const char* file) {
  return QResource(QString(":/fonts/") + file).uncompressedData();
}

}  // namespace

class ArtworkTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(mrvres::load()); }

  void icons_are_drawn_at_every_size_and_ratio() {
    const QIcon icon = mrvres::icon("MrvIcon");
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.actualSize(QSize(16, 16)), QSize(16, 16));
    // Square artwork in a wide box keeps its proportions.
    QCOMPARE(icon.actualSize(QSize(40, 20)), QSize(20, 20));
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
      const QPixmap drawn = icon.pixmap(QSize(16, 16), ratio);
      QCOMPARE(drawn.size(), QSize(16, 16) * ratio);
      QVERIFY2(covered(drawn) > 0.5, qPrintable(QString::number(ratio)));
    }
    QVERIFY(mrvres::icon("no such icon").isNull());
  }

  void disabled_icons_are_the_styles_version() {
    const QIcon icon = mrvres::icon("trksheet");
    const QImage normal = icon.pixmap(QSize(32, 32)).toImage();
    const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    QCOMPARE(disabled.size(), normal.size());
    QVERIFY(disabled != normal);
  }

  void painted_icons_match_their_pixmaps() {
    const QIcon icon = mrvres::icon("tempo");
    QImage painted(24, 24, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    icon.paint(&painter, QRect(0, 0, 24, 24));
    painter.end();
    QCOMPARE(painted, icon.pixmap(QSize(24, 24)).toImage().convertToFormat(painted.format()));
  }

  // The build packs Debian's own files, so here every text face is installed as it is.
  void bundled_fonts_are_found_installed_only_when_the_same() {
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf", "DSEG7Classic-Regular.ttf"})
      QVERIFY2(!installed_copy_family(file, bundled_font(file)).isEmpty(), file);
    QCOMPARE(installed_copy_family("DejaVuSans.ttf", bundled_font("DejaVuSans.ttf")),
             QString("DejaVu Sans"));

    QByteArray changed = bundled_font("DejaVuSans.ttf");
    changed[12 + 8] = char(changed[12 + 8] ^ 0x01);  // a byte of the first table's checksum
    QVERIFY(installed_copy_family("DejaVuSans.ttf", changed).isEmpty());
    QVERIFY(installed_copy_family("DejaVuSans.ttf", bundled_font("DejaVuSans.ttf").chopped(1))
                .isEmpty());
    QVERIFY(installed_copy_family("morvane-music.otf", bundled_font("morvane-music.otf")).isEmpty());
    QVERIFY(installed_copy_family("DejaVuSans.ttf", QByteArray("tiny")).isEmpty());
  }
};

}  // namespace morvane

using morvane::ArtworkTest;
MORVANE_QT_TEST(ArtworkTest)
#include "artwork_test.moc"
