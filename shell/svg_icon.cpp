// An icon engine over one SVG file: each pixmap is the drawing scaled to fit the size asked,
// its proportions kept, kept in the pixmap cache; the other modes are the style's versions of
// the normal one.
#include "shell/svg_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace morvane {

namespace {

// Turns one SVG file into icon pixmaps on demand. Painting goes through pixmap(), which asks the
// application-wide QPixmapCache before it draws. Measuring and drawing share one renderer, made on
// first use.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QString path) : path_(std::move(path)) {}

  // Only the path is copied; the clone makes its own renderer when it first needs one.
  QIconEngine* clone() const override { return new SvgIconEngine(path_); }
  QString key() const override { return QStringLiteral("morvane-svg"); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    return fitted(drawing_size(), size);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Asks in device pixels: a 16x16 rect at ratio 2 gets a 32x32 pixmap.
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The size is the one asked for, not the fitted one, so square artwork asked for at 40x20 and
    // at 20x20 takes two entries.
    const QString cache_key = QStringLiteral("morvane-svg:%1:%2x%3:%4:%5")
                                  .arg(path_)
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(int(mode))
                                  .arg(int(state));
    QPixmap drawn;
    if (QPixmapCache::find(cache_key, &drawn)) return drawn;
    drawn = draw(size);
    if (!drawn.isNull() && mode != QIcon::Normal) {
      QStyleOption option;
      option.palette = QApplication::palette();
      drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }
    // A null pixmap, from an unreadable file or an empty size, is not cached.
    if (!drawn.isNull()) QPixmapCache::insert(cache_key, drawn);
    return drawn;
  }

 private:
  static QSize fitted(QSize drawing, const QSize& room) {
    // An empty size stands for "nothing to draw" and makes draw() return a null pixmap. Otherwise
    // a 64x64 drawing in 40x20 becomes 20x20.
    if (drawing.isEmpty()) return {};
    drawing.scale(room, Qt::KeepAspectRatio);
    return drawing;
  }

  // The file is read the first time the icon is drawn or measured.
  QSvgRenderer& svg() {
    if (!svg_) svg_ = std::make_unique<QSvgRenderer>(path_);
    return *svg_;
  }

  QSize drawing_size() { return svg().isValid() ? svg().defaultSize() : QSize(); }

  QPixmap draw(const QSize& room) {
    const QSize size = fitted(drawing_size(), room);
    return size.isEmpty() ? QPixmap() : QPixmap::fromImage(draw_svg(svg(), size));
  }

  QString path_;
  std::unique_ptr<QSvgRenderer> svg_;
};

}  // namespace

QImage draw_svg(QSvgRenderer& svg, QSize pixels) {
  if (pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, which would show wherever the drawing leaves gaps.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  svg.render(&painter);
  return image;
}

QIcon svg_icon(const QString& path) {
  // The QIcon owns the engine and deletes it.
  return QIcon(new SvgIconEngine(path));
}

}  // namespace morvane
