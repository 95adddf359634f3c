// The Qt painter of notation.
#include "notation/qt_painter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPen>
#include <cmath>
#include <vector>

namespace morvane::notation {

namespace {

QColor qcolour(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

// Latin-1 turns each byte into the code point of the same number, so glyph code 0x24 is looked up
// as U+0024 and codes from 0x80 up stay one character each.
QString latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString default_fonts_folder() {
  return QCoreApplication::applicationDirPath() + "/fonts";
}

QRawFont load_music_font(const QString& fonts_folder, int pixel_height) {
  return QRawFont(fonts_folder + "/morvane-music.otf", pixel_height);
}

QString load_tool_font(const QString& fonts_folder) {
  const int id = QFontDatabase::addApplicationFont(fonts_folder + "/morvane-notes.otf");
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.front();
}

// The painter is held by reference and must outlive this object. Its pen starts in step with
// colour_, which text, arcs and outlines rely on.
QtPainter::QtPainter(QPainter& painter, const QRawFont& music, const QFont& text)
    : painter_(painter), music_(music), text_(text) {
  painter_.setPen(qcolour(colour_));
}

int QtPainter::font_height(Font font) {
  if (font == Font::Music) return static_cast<int>(std::lround(music_.ascent() + music_.descent()));
  return QFontMetrics(text_).height();
}

int QtPainter::max_char_width(Font font) {
  if (font == Font::Music) return static_cast<int>(std::lround(music_.maxCharWidth()));
  return QFontMetrics(text_).maxWidth();
}

int QtPainter::text_width(Font font, std::string_view text) {
  if (font == Font::Text) return QFontMetrics(text_).horizontalAdvance(latin1(text));
  const QList<quint32> glyphs = music_.glyphIndexesForString(latin1(text));
  double width = 0;
  for (const QPointF& advance : music_.advancesForGlyphIndexes(glyphs)) width += advance.x();
  // Rounded once, after summing: two advances of 7.4 give 15, where rounding each would give 14.
  return static_cast<int>(std::lround(width));
}

void QtPainter::set_colour(Rgb colour) {
  colour_ = colour;
  painter_.setPen(qcolour(colour));
}

void QtPainter::set_clip(Rect area) {
  // Rect includes its last pixels while QRect takes a size, hence the + 1: left 0 and right 9 make
  // a width of 10.
  painter_.setClipRect(
      QRect(area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1));
}

void QtPainter::music_text(int x, int y, std::string_view text) {
  const QList<quint32> glyphs = music_.glyphIndexesForString(latin1(text));
  const QList<QPointF> advances = music_.advancesForGlyphIndexes(glyphs);
  QList<QPointF> positions;
  double at = 0;
  for (const QPointF& advance : advances) {
    // Positions add up the unrounded advances, so the run stays in line with the width text_width
    // reports.
    positions.append(QPointF(at, 0));
    at += advance.x();
  }
  QGlyphRun run;
  run.setRawFont(music_);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  // Glyph runs are placed by their baseline, but y is the top of the character cell, so the ascent
  // is added.
  painter_.drawGlyphRun(QPointF(x, y + music_.ascent()), run);
}

void QtPainter::glyph(int x, int y, uint8_t code) {
  const char c = static_cast<char>(code);
  music_text(x, y, std::string_view(&c, 1));
}

void QtPainter::text(Font font, int x, int y, std::string_view text) {
  if (font == Font::Music) return music_text(x, y, text);
  painter_.setFont(text_);
  painter_.drawText(QPoint(x, y + QFontMetrics(text_).ascent()), latin1(text));
}

void QtPainter::line(int x1, int y1, int x2, int y2, int pen_width, PenStyle style) {
  // Flat caps end the line at its end points; Qt's default square caps would lengthen a 3-pixel
  // beam by 1.5 pixels at each end.
  QPen pen(qcolour(colour_), pen_width, style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine,
           Qt::FlatCap);
  painter_.setPen(pen);
  painter_.drawLine(x1, y1, x2, y2);
  // Puts the plain pen back, or a later arc or outline would inherit this width and dotting.
  painter_.setPen(qcolour(colour_));
}

void QtPainter::arc(Rect box, int start_degrees, int span_degrees) {
  // Save and restore confine antialiasing to the arc, leaving straight lines as they were.
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  // Qt counts angles in sixteenths of a degree, so a span of 180 is passed as 2880.
  painter_.drawArc(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top),
                   start_degrees * 16, span_degrees * 16);
  painter_.restore();
}

// A one-pixel outline covers one pixel more than its QRect each way, so it is drawn one smaller:
// for 0 to 9, both the fill and the outline cover ten pixels.
void QtPainter::rectangle(Rect area, bool filled) {
  const QRect r(area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1);
  if (filled)
    painter_.fillRect(r, qcolour(colour_));
  else
    painter_.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace morvane::notation
