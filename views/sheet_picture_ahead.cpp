// Drawing the track sheet's first picture ahead.
#include "views/sheet_picture_ahead.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>
#include <utility>

namespace morvane::views {

namespace {

// Copies of a QFont share its engine caches, which are not for two threads at once: any
// setter gives the copy caches of its own.
QFont own_copy(const QFont& font) {
  QFont copy = font;
  copy.setStyleStrategy(font.styleStrategy());
  return copy;
}

// The raster backing store of an opaque window holds ARGB32_Premultiplied (X11) or RGB32
// (offscreen); an opaque picture drawn in either has the same pixels. A paint on anything else
// draws itself.
constexpr QImage::Format PICTURE_FORMAT = QImage::Format_ARGB32_Premultiplied;

bool takes_the_picture_format(const QPainter& p) {
  const QPaintDevice* device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return false;
  const QImage::Format format = static_cast<const QImage*>(device)->format();
  return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32;
}

// A picture drawn at the image's origin is the one a paint of the viewport draws only where
// the viewport's origin falls on a whole device pixel (at a ratio of 1.5 it may fall between).
bool on_whole_pixels(const QTransform& t) {
  return t.type() <= QTransform::TxScale && t.dx() == std::floor(t.dx()) &&
         t.dy() == std::floor(t.dy());
}

QImage image_at(QSize size, qreal ratio, int dpi) {
  QImage image(size * ratio, PICTURE_FORMAT);
  image.setDevicePixelRatio(ratio);
  const int dots_per_metre = qRound(dpi / 0.0254);
  image.setDotsPerMeterX(dots_per_metre);
  image.setDotsPerMeterY(dots_per_metre);
  return image;
}

// One cell of every printable ASCII character: drawn once, it leaves the thread's font
// engine made and the glyphs of the sheet's texts rendered.
SheetPicture every_character(const QFont& font) {
  std::string text;
  for (char c = ' '; c <= '~'; ++c) text += c;
  const QFontMetrics fm(font);
  const QRect cell(0, 0, fm.horizontalAdvance(QString::fromStdString(text)) + fm.maxWidth(),
                   fm.height());
  SheetPicture pic;
  pic.dirty = cell;
  pic.font = font;
  pic.base = Qt::white;
  pic.text = Qt::black;
  pic.cells.push_back({cell, text, false});
  return pic;
}

}  // namespace

SheetPictureAhead::SheetPictureAhead(const QFont& font, qreal ratio)
    : font_(own_copy(font)), likely_ratio_(ratio), thread_([this] { work(); }) {}

SheetPictureAhead::~SheetPictureAhead() {
  if (!picture_) given_.set_value();
}

// An image may be painted on any thread; the song is not read there, only the picture.
void SheetPictureAhead::work() {
  const SheetPicture sample = every_character(font_);
  QImage scratch(sample.dirty.size() * likely_ratio_, PICTURE_FORMAT);
  scratch.setDevicePixelRatio(likely_ratio_);
  {
    QPainter p(&scratch);
    draw_sheet(p, sample);
  }
  given_future_.wait();
  if (!picture_) return;
  SheetPicture own = *picture_;
  own.font = font_;
  {
    QPainter p(&image_);
    draw_sheet(p, own);
  }
  drawn_.set_value();
}

void SheetPictureAhead::draw(SheetPicture picture, qreal ratio, int dpi) {
  if (picture_) return;
  image_ = image_at(picture.dirty.size(), ratio, dpi);
  picture_ = std::move(picture);
  given_.set_value();
}

QImage SheetPictureAhead::take_image_for(const QPainter& p, const SheetPicture& picture) {
  if (!picture_ || taken_) return {};
  taken_ = true;
  drawn_future_.wait();
  const bool same = picture == *picture_ &&
                    p.device()->devicePixelRatio() == image_.devicePixelRatio() &&
                    on_whole_pixels(p.deviceTransform()) && takes_the_picture_format(p);
  return same ? std::exchange(image_, QImage()) : QImage();
}

}  // namespace morvane::views
