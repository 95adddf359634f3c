// Clefs, key and time signatures, bar lines, ties, stems and beams.
#include <algorithm>
#include <string>

#include "notation/music_font.h"
#include "notation/note_values.h"
#include "notation/score_objects.h"

namespace morvane::notation {

gClef::gClef(int x, int y) : Clef(x, y, GLYPH_TREBLE_CLEF) {}
fClef::fClef(int x, int y) : Clef(x, y, GLYPH_BASS_CLEF) {}

namespace {

// Positions of the sharps (F C G D A E B) and flats (B E A D G C F), in steps below the key
// signature's top.
constexpr int SHARP_STEPS[7] = {0, 3, -1, 2, 5, 1, 4};
constexpr int FLAT_STEPS[7] = {4, 1, 5, 2, 6, 3, 7};

int accidental_count(int key) {
  return key >= 1 && key <= 7 ? key : key >= 8 ? key - 7 : 0;
}

// k steps of a glyph of height g; the 5- and 7-step positions are rounded as whole twelfths.
int step_offset(int k, int g) {
  return k == 5 || k == 7 ? (k * g) / 12 : k * (g / 12);
}

}  // namespace

bool KeySig::sameAs(const ScoreObject& other) const {
  return other.typeCode() == KEYSIG_CLASS && static_cast<const KeySig&>(other).key == key;
}

int KeySig::width(Painter& dc) const {
  const int n = accidental_count(key);
  if (n == 0) return 0;
  return n * dc.glyph_width(key <= 7 ? GLYPH_SHARP : GLYPH_FLAT) + 1;
}

void KeySig::draw(Painter& dc) const {
  const int n = std::min(accidental_count(key), 7);
  if (n == 0) return;
  const bool sharps = key <= 7;
  const uint8_t glyph = sharps ? GLYPH_SHARP : GLYPH_FLAT;
  const int gw = dc.glyph_width(glyph);
  const int g = dc.font_height(Font::Music);
  for (int i = 0; i < n; ++i) {
    const int k = sharps ? SHARP_STEPS[i] : FLAT_STEPS[i];
    dc.glyph(x + i * gw, y - shift + step_offset(k, g), glyph);
  }
}

bool TimeSig::sameAs(const ScoreObject& other) const {
  if (other.typeCode() != TIMESIG_CLASS) return false;
  const auto& t = static_cast<const TimeSig&>(other);
  return t.numerator == numerator && t.denominator == denominator;
}

// The narrower of the two numbers is centred over the wider one.
void TimeSig::draw(Painter& dc) const {
  const std::string top = std::to_string(numerator);
  const std::string under = std::to_string(denominator);
  const int top_w = dc.text_width(Font::Music, top);
  const int under_w = dc.text_width(Font::Music, under);
  const int wide = std::max(top_w, under_w);
  dc.text(Font::Music, x + (wide - top_w) / 2, y, top);
  dc.text(Font::Music, x + (wide - under_w) / 2, denominator_y, under);
}

void BarLine::draw(Painter& dc) const {
  dc.line(x, y, x, bottom);
  if (bar_number) dc.text(Font::Text, x, bottom + 1, std::to_string(bar_number));
}

Tie::Tie(int x_from, int y, int x_to, int h, const Note* from)
    : ScoreObject(x_from, y, x_to, y), h(h), from(from) {}

// Above the line when the first piece's stem points down, below it otherwise.
Rect Tie::box() const {
  const int shift = from && from->down ? -h / 12 : h / 12;
  return {x, y - h / 6 + shift, right, y + h / 6 + shift};
}

Rect Tie::bounds() const {
  return box();
}

void Tie::draw(Painter& dc) const {
  const Rect b = box();
  if (from && from->down) {
    dc.arc(b, 0, 180);
    dc.arc({b.left, b.top + 1, b.right, b.bottom}, 0, 180);
  } else {
    dc.arc(b, 180, 180);
    dc.arc({b.left, b.top, b.right, b.bottom - 1}, 180, 180);
  }
}

Stem::Stem(int x, int top, int bottom, bool down, int value, bool dotted, bool displaced_column)
    : ScoreObject(x, top, x, bottom),
      dotted(dotted),
      value(value),
      down(down),
      displaced_column(displaced_column) {}

bool Stem::sameAs(const ScoreObject& other) const {
  return other.typeCode() == STEM_CLASS && static_cast<const Stem&>(other).value == value;
}

bool Stem::precedes(const ScoreObject& other) const {
  return other.typeCode() == STEM_CLASS && value < static_cast<const Stem&>(other).value;
}

Rect Stem::bounds() const {
  return {x - 1, y, x + 1, bottom};
}

void Stem::draw(Painter& dc) const {
  dc.line(x, y, x, bottom);
  if (beamed || value < SIXTY_FOURTH || value > EIGHTH) return;
  const int g = dc.font_height(Font::Music);
  const uint8_t flag = down ? GLYPH_FLAG_DOWN[value] : GLYPH_FLAG_UP[value];
  dc.glyph(x - g / 6, free_end() - g / 2, flag);
}

Beam::Beam(int left_x, int right_x, int y, bool down, int left_value, int right_value)
    : ScoreObject(left_x, y, right_x, y),
      right_value(right_value),
      left_value(left_value),
      down(down) {}

namespace {
int beam_lines(int value) {
  return std::clamp(EIGHTH + 1 - value, 0, 4);
}
}  // namespace

// Lines the longer value needs run the whole length, 5 pixels apart toward the notes; the
// shorter value's extra lines are stubs at its own end.
void Beam::draw(Painter& dc) const {
  const int toward_notes = down ? -5 : 5;
  const int left_lines = beam_lines(left_value);
  const int right_lines = beam_lines(right_value);
  const int full = std::min(left_lines, right_lines);
  for (int i = 0; i < full; ++i) dc.line(x, y + i * toward_notes, right, y + i * toward_notes, 3);
  const int stub = dc.glyph_width(GLYPH_NOTE_METRICS) - 2;
  const bool stub_left = left_lines > right_lines;
  if (stub_left ? !left_stub : !right_stub) return;
  for (int i = full; i < std::max(left_lines, right_lines); ++i) {
    const int at = y + i * toward_notes;
    if (stub_left)
      dc.line(x, at, x + stub, at, 3);
    else
      dc.line(right - stub, at, right, at, 3);
  }
}

}  // namespace morvane::notation
