// The Painter on a QPainter: screen widgets, images and printers. The music font is drawn by
// glyph index through QRawFont, so its code points below 0x20 are drawn like any other.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRawFont>
#include <QString>

#include "notation/painter.h"

namespace morvane::notation {

// The music font file of the given pixel height (h), from the folder holding the fonts;
// invalid when the file cannot be read.
QRawFont load_music_font(const QString& fonts_folder, int pixel_height);
// Adds the tool-glyph font to the application's fonts; returns its family, empty on failure.
QString load_tool_font(const QString& fonts_folder);
// The fonts folder beside the program.
QString default_fonts_folder();

class QtPainter : public Painter {
 public:
  QtPainter(QPainter& painter, const QRawFont& music, const QFont& text);

  int font_height(Font font) override;
  int max_char_width(Font font) override;
  int text_width(Font font, std::string_view text) override;
  void set_colour(Rgb colour) override;
  Rgb colour() const override { return colour_; }
  void translate(int dx, int dy) override { painter_.translate(dx, dy); }
  void set_clip(Rect area) override;
  void reset_clip() override { painter_.setClipping(false); }
  void glyph(int x, int y, uint8_t code) override;
  void text(Font font, int x, int y, std::string_view text) override;
  void line(int x1, int y1, int x2, int y2, int pen_width, PenStyle style) override;
  void arc(Rect box, int start_degrees, int span_degrees) override;
  void rectangle(Rect area, bool filled) override;

 private:
  void music_text(int x, int y, std::string_view text);

  QPainter& painter_;
  QRawFont music_;
  QFont text_;
  Rgb colour_ = BLACK;
};

}  // namespace morvane::notation
