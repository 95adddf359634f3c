// Notes: the head, its accidental, dot and ledger lines, and the hit rectangle the staff
// window tests the mouse against.
#include <algorithm>

#include "notation/music_font.h"
#include "notation/note_values.h"
#include "notation/score_objects.h"

namespace morvane::notation {

namespace {

// One staff step in pixels; never 0, so tiny fonts cannot divide by zero.
int step_pixels(int h) {
  return std::max(1, h / 12);
}

}  // namespace

NoteMetrics NoteMetrics::measure(Painter& dc) {
  NoteMetrics m;
  m.h = dc.font_height(Font::Music);
  m.w = dc.glyph_width(GLYPH_NOTE_METRICS);
  m.flag_width = dc.glyph_width(GLYPH_FLAG_UP[3]);
  m.dot_width = dc.glyph_width(GLYPH_DOT);
  m.head_width[0] = dc.glyph_width(GLYPH_FILLED_HEAD);
  m.head_width[1] = dc.glyph_width(GLYPH_HALF_HEAD);
  m.head_width[2] = dc.glyph_width(GLYPH_WHOLE_HEAD);
  return m;
}

uint8_t NoteMetrics::head_glyph(int value) {
  if (value == WHOLE) return GLYPH_WHOLE_HEAD;
  if (value == HALF) return GLYPH_HALF_HEAD;
  return GLYPH_FILLED_HEAD;
}

int NoteMetrics::head_width_of(int value) const {
  return head_width[value == WHOLE ? 2 : value == HALF ? 1 : 0];
}

Note::Note(const NoteMetrics& m, int x, int y, const song::Event* event, int value, bool dotted,
           uint8_t accidental, int window_dy)
    : ScoreObject(x, y, x + m.head_width_of(value), y + m.h),
      value(value),
      dotted(dotted),
      step((y + m.h / 2) / step_pixels(m.h) - 18),
      h(m.h),
      w(m.w),
      flag_width(m.flag_width),
      dot_width(m.dot_width),
      event(event),
      accidental(accidental) {
  const int centre = y + h / 2 + window_dy;
  hit = {x, centre - h / 12, right - 1, centre + h / 12};
}

bool Note::sameAs(const ScoreObject& other) const {
  return other.typeCode() == NOTE_CLASS && static_cast<const Note&>(other).pitch() == pitch();
}

bool Note::precedes(const ScoreObject& other) const {
  return other.typeCode() == NOTE_CLASS && pitch() < static_cast<const Note&>(other).pitch();
}

void Note::move_x(int dx) {
  x += dx;
  right += dx;
  hit.left += dx;
  hit.right += dx;
}

Rect Note::bounds() const {
  int left = x - 2;
  if (accidental) left = std::min(left, x - w - (displaced_right ? w + 3 : 0) - 2);
  return {left, y - h / 12, right + (dotted ? dot_width : 0), bottom};
}

void Note::draw(Painter& dc) const {
  const Rgb text_colour = dc.colour();
  if (selected) dc.set_colour(SELECTED_RED);
  dc.glyph(x, y, NoteMetrics::head_glyph(value));
  if (accidental) {
    const int ax = x - dc.glyph_width(accidental) - (displaced_right ? w + 3 : 0);
    dc.glyph(ax, y, accidental);
  }
  if (dotted) {
    const int space = std::max(1, h / 6);
    dc.glyph(right, y % space == 0 ? y - h / 12 : y, GLYPH_DOT);
  }
  draw_ledger_lines(dc);
  if (selected) dc.set_colour(text_colour);
}

// Below the staff (step > 5) the lines start at the head's centre line, or one step above it
// when the head sits in a space, and climb a staff space at a time to step 6; above the
// staff it is the mirror image.
void Note::draw_ledger_lines(Painter& dc) const {
  const int centre = y + h / 2;
  if (step > 5) {
    int at = step % 2 ? centre - h / 12 : centre;
    for (int s = step; s > 5; s -= 2, at -= h / 6) dc.line(x - 2, at, right, at);
  } else if (step < -5) {
    int at = step % 2 ? centre + h / 12 : centre;
    for (int s = step; s < -5; s += 2, at += h / 6) dc.line(x - 2, at, right, at);
  }
}

}  // namespace morvane::notation
