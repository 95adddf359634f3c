// The recording painter: every drawing call becomes one DrawOp in absolute coordinates.
#include "notation/display_list.h"

#include "notation/music_font.h"

namespace morvane::notation {

// Codes given no width here stay 0, which text_width() reads as default_music_width; the rests get
// their 8 that way, without entries of their own.
FixedMetrics FixedMetrics::standard() {
  FixedMetrics m;
  m.music_widths[GLYPH_NOTE_METRICS] = 8;
  m.music_widths[GLYPH_FILLED_HEAD] = 8;
  m.music_widths[GLYPH_HALF_HEAD] = 8;
  m.music_widths[GLYPH_WHOLE_HEAD] = 11;
  m.music_widths[GLYPH_DOT] = 4;
  for (uint8_t c = GLYPH_NATURAL; c <= GLYPH_FLAT; ++c) m.music_widths[c] = 7;
  for (uint8_t c : GLYPH_FLAG_UP) m.music_widths[c] = 6;
  for (uint8_t c : GLYPH_FLAG_DOWN) m.music_widths[c] = 6;
  m.music_widths[GLYPH_TREBLE_CLEF] = 20;
  m.music_widths[GLYPH_BASS_CLEF] = 20;
  m.music_widths[GLYPH_STAFF_TILE] = 24;
  for (int d = '0'; d <= '9'; ++d) m.music_widths[d] = 9;
  return m;
}

int DisplayList::font_height(Font font) {
  return font == Font::Music ? metrics_.music_height : metrics_.text_height;
}

int DisplayList::max_char_width(Font font) {
  return font == Font::Music ? metrics_.music_max_width : metrics_.text_char_width;
}

// The cast to unsigned comes first, so a character above 127 cannot become a negative index; it
// falls through to the default width. Empty text measures 0.
int DisplayList::text_width(Font font, std::string_view text) {
  int width = 0;
  for (char c : text) {
    const auto code = static_cast<uint8_t>(c);
    if (font == Font::Text)
      width += metrics_.text_char_width;
    else if (code < 128 && metrics_.music_widths[code] > 0)
      width += metrics_.music_widths[code];
    else
      width += metrics_.default_music_width;
  }
  return width;
}

// Shifts add up, so a caller returns to its former origin by translating back by the same amounts.
// Operations already recorded stay where they are.
void DisplayList::translate(int dx, int dy) {
  dx_ += dx;
  dy_ += dy;
}

// Origin and colour are applied at the moment of recording, so later changes to them leave the
// operation alone. The reference points into ops and is good only until the next add(), which may
// move the vector's storage.
DrawOp& DisplayList::add(DrawOp::Kind kind, int x, int y) {
  DrawOp& op = ops.emplace_back();
  op.kind = kind;
  op.x = x + dx_;
  op.y = y + dy_;
  op.colour = colour_;
  return op;
}

void DisplayList::glyph(int x, int y, uint8_t code) {
  add(DrawOp::Glyph, x, y).code = code;
}

void DisplayList::text(Font, int x, int y, std::string_view text) {
  add(DrawOp::Text, x, y).text = std::string(text);
}

// add() shifts just the first point, so the end point needs the origin added here.
void DisplayList::line(int x1, int y1, int x2, int y2, int pen_width, PenStyle style) {
  DrawOp& op = add(DrawOp::Line, x1, y1);
  op.x2 = x2 + dx_;
  op.y2 = y2 + dy_;
  op.pen_width = pen_width;
  op.style = style;
}

void DisplayList::arc(Rect box, int start_degrees, int span_degrees) {
  DrawOp& op = add(DrawOp::Arc, box.left, box.top);
  op.x2 = box.right + dx_;
  op.y2 = box.bottom + dy_;
  op.start = start_degrees;
  op.span = span_degrees;
}

// The fill is recorded through the pen width: 0 means filled, 1 an outline.
void DisplayList::rectangle(Rect area, bool filled) {
  DrawOp& op = add(DrawOp::Rectangle, area.left, area.top);
  op.x2 = area.right + dx_;
  op.y2 = area.bottom + dy_;
  op.pen_width = filled ? 0 : 1;
}

std::vector<DrawOp> DisplayList::of_kind(DrawOp::Kind kind) const {
  std::vector<DrawOp> out;
  for (const DrawOp& op : ops)
    if (op.kind == kind) out.push_back(op);
  return out;
}

// The kind is tested too, because code stays 0 in operations that are not glyphs and a search for
// code 0 would otherwise match them.
std::vector<DrawOp> DisplayList::glyphs(uint8_t code) const {
  std::vector<DrawOp> out;
  for (const DrawOp& op : ops)
    if (op.kind == DrawOp::Glyph && op.code == code) out.push_back(op);
  return out;
}

}  // namespace morvane::notation
