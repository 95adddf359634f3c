// The score objects: every symbol on a page is one of these, and draws itself through a
// Painter. Positions are in the coordinates of the staff that owns the object, whose origin
// lies h above the staff's top (see Staff).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "notation/painter.h"
#include "song/event.h"
#include "song/host.h"

namespace morvane::notation {

// Class numbers; type tests compare them. 262 is not used.
inline constexpr int SCORE_OBJECT_CLASS = 256;
inline constexpr int NOTE_CLASS = 257;
inline constexpr int REST_CLASS = 258;
inline constexpr int STAFF_CLASS = 259;
inline constexpr int GSTAFF_CLASS = 260;
inline constexpr int FSTAFF_CLASS = 261;
inline constexpr int FCLEF_CLASS = 263;
inline constexpr int GCLEF_CLASS = 264;
inline constexpr int TIMESIG_CLASS = 265;
inline constexpr int KEYSIG_CLASS = 266;
inline constexpr int BARLINE_CLASS = 267;
inline constexpr int TIE_CLASS = 268;
inline constexpr int STEM_CLASS = 269;
inline constexpr int BEAM_CLASS = 270;

class ScoreObject {
 public:
  ScoreObject(int x, int y, int right, int bottom) : x(x), y(y), right(right), bottom(bottom) {}
  virtual ~ScoreObject() = default;
  ScoreObject(const ScoreObject&) = delete;
  ScoreObject& operator=(const ScoreObject&) = delete;

  virtual int typeCode() const { return SCORE_OBJECT_CLASS; }
  virtual std::string_view typeName() const { return "ScoreObject"; }
  virtual bool sameAs(const ScoreObject&) const { return true; }
  // Ordering inside a column: only notes (by pitch) and stems (by value) are ordered.
  virtual bool precedes(const ScoreObject&) const { return false; }
  virtual void draw(Painter& dc) const = 0;
  // The rectangle the object covers, for the saved background under a dragged note.
  virtual Rect bounds() const { return {x, y, right, bottom}; }

  int x, y, right, bottom;
};

// Widths and heights a note needs, measured once from the music font.
struct NoteMetrics {
  int h = 0;               // cell height
  int w = 0;               // note width: glyph 0x24
  int flag_width = 0;      // glyph 0x25
  int dot_width = 0;       // glyph 0x1E
  int head_width[3] = {};  // filled, half and whole heads
  static NoteMetrics measure(Painter& dc);
  // The head glyph of a value and its width.
  static uint8_t head_glyph(int value);
  int head_width_of(int value) const;
};

class Note : public ScoreObject {
 public:
  // One note or one piece of a tied note. accidental is the glyph drawn before the head, 0
  // for none; window_dy turns staff coordinates into window coordinates for hit tests.
  Note(const NoteMetrics& metrics, int x, int y, const song::Event* event, int value, bool dotted,
       uint8_t accidental, int window_dy);

  int typeCode() const override { return NOTE_CLASS; }
  std::string_view typeName() const override { return "Note"; }
  bool sameAs(const ScoreObject& other) const override;
  bool precedes(const ScoreObject& other) const override;
  void draw(Painter& dc) const override;
  Rect bounds() const override;

  int pitch() const { return event ? event->data1 : 0; }
  int centre_y() const { return y + h / 2; }
  // Moves the head, its right edge and its hit rectangle sideways.
  void move_x(int dx);

  int value;
  bool down = false;
  bool dotted;
  int step;  // staff steps below the middle line, negative above
  int h, w, flag_width, dot_width;
  bool displaced_right = false;
  bool displaced_left = false;
  Rect hit;  // window coordinates
  bool selected = false;
  const song::Event* event;  // the note-on shown; never owned
  uint8_t accidental;

 private:
  void draw_ledger_lines(Painter& dc) const;
};

class Rest : public ScoreObject {
 public:
  // Value codes outside 0-6 are refused by make_rest.
  Rest(Painter& dc, int x, int y, int value);
  int typeCode() const override { return REST_CLASS; }
  std::string_view typeName() const override { return "Rest"; }
  void draw(Painter& dc) const override;

  int value;
  int glyph_width;
};

// A rest of value 0-6, or none after an internal error report.
std::unique_ptr<Rest> make_rest(Host& host, Painter& dc, int x, int y, int value);

class Clef : public ScoreObject {
 public:
  Clef(int x, int y, uint8_t glyph) : ScoreObject(x, y, x, y), glyph_(glyph) {}
  void draw(Painter& dc) const override { dc.glyph(x, y, glyph_); }

 private:
  uint8_t glyph_;
};

class gClef : public Clef {
 public:
  gClef(int x, int y);
  int typeCode() const override { return GCLEF_CLASS; }
  std::string_view typeName() const override { return "gClef"; }
};

class fClef : public Clef {
 public:
  fClef(int x, int y);
  int typeCode() const override { return FCLEF_CLASS; }
  std::string_view typeName() const override { return "fClef"; }
};

class KeySig : public ScoreObject {
 public:
  KeySig(int x, int y, int key) : ScoreObject(x, y, x, y), key(key) {}
  int typeCode() const override { return KEYSIG_CLASS; }
  std::string_view typeName() const override { return "KeySig"; }
  bool sameAs(const ScoreObject& other) const override;
  void draw(Painter& dc) const override;
  // (number of accidentals) x glyph width + 1, 0 for C major.
  int width(Painter& dc) const;

  int key;
  int shift = 0;
};

class TimeSig : public ScoreObject {
 public:
  TimeSig(int x, int y, int denominator_y, int numerator, int denominator)
      : ScoreObject(x, y, x, y),
        denominator_y(denominator_y),
        numerator(numerator),
        denominator(denominator) {}
  int typeCode() const override { return TIMESIG_CLASS; }
  std::string_view typeName() const override { return "TimeSig"; }
  bool sameAs(const ScoreObject& other) const override;
  void draw(Painter& dc) const override;

  int denominator_y;
  int numerator;
  int denominator;
};

class BarLine : public ScoreObject {
 public:
  BarLine(int x, int y, int height) : ScoreObject(x, y, x, y + height) {}
  int typeCode() const override { return BARLINE_CLASS; }
  std::string_view typeName() const override { return "BarLine"; }
  void draw(Painter& dc) const override;

  int bar_number = 0;  // 0 = none
};

class Tie : public ScoreObject {
 public:
  // From x_from to x_to, centred on the line y; from is the piece it starts at.
  Tie(int x_from, int y, int x_to, int h, const Note* from);
  int typeCode() const override { return TIE_CLASS; }
  std::string_view typeName() const override { return "Tie"; }
  void draw(Painter& dc) const override;
  Rect bounds() const override;

  int h;
  const Note* from;  // never owned

 private:
  Rect box() const;
};

class Stem : public ScoreObject {
 public:
  Stem(int x, int top, int bottom, bool down, int value, bool dotted, bool displaced_column);
  int typeCode() const override { return STEM_CLASS; }
  std::string_view typeName() const override { return "Stem"; }
  bool sameAs(const ScoreObject& other) const override;
  bool precedes(const ScoreObject& other) const override;
  void draw(Painter& dc) const override;
  Rect bounds() const override;

  int free_end() const { return down ? bottom : y; }
  void set_free_end(int at) { (down ? bottom : y) = at; }

  bool beamed = false;
  bool dotted;
  int value;
  bool down;
  bool displaced_column;
};

class Beam : public ScoreObject {
 public:
  Beam(int left_x, int right_x, int y, bool down, int left_value, int right_value);
  int typeCode() const override { return BEAM_CLASS; }
  std::string_view typeName() const override { return "Beam"; }
  bool sameAs(const ScoreObject&) const override { return false; }
  void draw(Painter& dc) const override;

  int right_value;
  int left_value;
  bool down;
  bool left_stub = false;
  bool right_stub = true;
};

}  // namespace morvane::notation
