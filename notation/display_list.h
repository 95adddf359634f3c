// A painter that records what is drawn, with fixed font metrics, so layout and drawing can be
// checked and timed without a window system.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "notation/painter.h"

namespace morvane::notation {

struct DrawOp {
  enum Kind { Glyph, Text, Line, Arc, Rectangle };
  Kind kind = Glyph;
  int x = 0, y = 0;    // glyph or text cell corner; line start; arc or rectangle top left
  int x2 = 0, y2 = 0;  // line end; arc or rectangle bottom right
  uint8_t code = 0;    // glyph
  std::string text;
  int pen_width = 1;
  PenStyle style = PenStyle::Solid;
  int start = 0, span = 0;  // arc degrees
  Rgb colour;
};

// Metrics of a font with a cell height h and the same width for every character unless set.
struct FixedMetrics {
  int music_height = 36;
  int music_max_width = 24;
  std::array<int, 128> music_widths{};  // 0 = default_music_width
  int default_music_width = 8;
  int text_height = 12;
  int text_char_width = 6;

  // The metrics the notation tests use: h 36, m 24, note width 8, flag width 6, dot 4,
  // accidentals 7, clefs 20, rests 8.
  static FixedMetrics standard();
};

class DisplayList : public Painter {
 public:
  explicit DisplayList(FixedMetrics metrics = FixedMetrics::standard()) : metrics_(metrics) {}

  int font_height(Font font) override;
  int max_char_width(Font font) override;
  int text_width(Font font, std::string_view text) override;
  void set_colour(Rgb colour) override { colour_ = colour; }
  Rgb colour() const override { return colour_; }
  void translate(int dx, int dy) override;
  void set_clip(Rect area) override { clip = area; }
  void reset_clip() override { clip = {}; }
  void glyph(int x, int y, uint8_t code) override;
  void text(Font font, int x, int y, std::string_view text) override;
  void line(int x1, int y1, int x2, int y2, int pen_width, PenStyle style) override;
  void arc(Rect box, int start_degrees, int span_degrees) override;
  void rectangle(Rect area, bool filled) override;

  // Forgets what was drawn, keeping the origin and colour.
  void clear() { ops.clear(); }
  // The recorded operations of one kind, or glyphs of one code.
  std::vector<DrawOp> of_kind(DrawOp::Kind kind) const;
  std::vector<DrawOp> glyphs(uint8_t code) const;

  std::vector<DrawOp> ops;  // in absolute coordinates
  Rect clip;                // the clip in force, relative to the origin; empty when none

 private:
  DrawOp& add(DrawOp::Kind kind, int x, int y);

  FixedMetrics metrics_;
  Rgb colour_ = BLACK;
  int dx_ = 0, dy_ = 0;
};

}  // namespace morvane::notation
