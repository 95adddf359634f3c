// A staff: five lines with a clef, key and time signature, and a grid of up to 128 equal
// columns holding the notes of one stretch of a track, laid out in tied pieces of standard
// values with seconds, stems, beams, rests and bar lines. Its file name is the module name
// internal-error reports give.
//
// A staff draws in its own coordinates: the origin lies h above the staff's y, so the cell
// of the staff-lines glyph starts at y = h and the middle line is at h + h / 2.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "notation/score_objects.h"
#include "song/event.h"
#include "song/host.h"
#include "song/key_tables.h"

namespace morvane::notation {

inline constexpr int MAX_COLUMNS = 128;
inline constexpr int TREBLE_REFERENCE = 71;
inline constexpr int BASS_REFERENCE = 50;

using ObjectList = std::vector<std::unique_ptr<ScoreObject>>;

class Staff : public ScoreObject {
 public:
  // x, y: the staff's place in the window; h: the music font's cell height; tile_width: its
  // widest character, the width of one staff-lines tile.
  Staff(Host& host, Painter& dc, int x, int y, int h, int tile_width, uint16_t resolution);

  int typeCode() const override { return STAFF_CLASS; }
  std::string_view typeName() const override { return "Staff"; }

  // Set-up, in the order the page calls it.
  void set_reference_pitch(int pitch) { reference_pitch_ = pitch; }
  void set_limit_to_resolution(bool on) { limit_to_resolution_ = on; }
  void set_key(const song::KeyTables& tables);
  void set_resolution(uint16_t resolution) { resolution_ = resolution; }
  void set_column_ticks(uint32_t ticks) { column_ticks_ = ticks; }
  void set_start(uint32_t tick) { start_ = tick; }
  // Places the time signature and the first column.
  void set_meter(Painter& dc, int numerator, int denominator);
  // Builds the grid and its rhythm template. More than 128 columns shows message 88 and
  // keeps the old grid; returns 0 then.
  [[nodiscard]] int set_up_columns(int count, Painter& dc);
  void set_area(Rect area) { area_ = area; }

  // Places note-on e (inside its track's array) in tied pieces; returns the last piece, or
  // null when the note does not fall on this staff.
  Note* add_note(Painter& dc, const song::Event* e);

  // Completion, in this order.
  void adjust_seconds();
  void make_stems();
  void fill_rests_and_bar_lines(Painter& dc, int first_bar);
  void make_beams();

  void draw(Painter& dc) const override;
  Note* note_at(int x, int y);
  void highlight(Painter& dc, const song::Event* e);
  void clear_highlights(Painter& dc);
  // Destroys every column and tie object; the staff itself stays as it was set up.
  void clear();
  // The window rectangle all column and tie objects cover (empty when there are none): the
  // area to save before a floating note is drawn and to restore when it moves.
  Rect objects_bounds() const;

  // The pitch offset from the staff's top cell for pitch k in the current key.
  int pitch_offset(int pitch) const;

  bool valid() const { return valid_; }
  int h() const { return h_; }
  int note_width() const { return metrics_.w; }
  int tile_width() const { return tile_width_; }
  int first_column_x() const { return first_column_x_; }
  int column_count() const { return column_count_; }
  uint32_t column_ticks() const { return column_ticks_; }
  uint32_t start() const { return start_; }
  int reference_pitch() const { return reference_pitch_; }
  int vertical_offset() const { return vertical_offset_; }
  // Window y minus staff y of a point.
  int window_dy() const { return y - h_; }
  Rect area() const { return area_; }
  int template_value(int column) const { return template_[column]; }
  const ObjectList& column(int i) const { return columns_[i]; }
  const ObjectList& ties() const { return ties_; }
  const TimeSig& time_sig() const { return time_sig_; }
  const KeySig& key_sig() const { return key_sig_; }
  // Calls f on every note of the grid, column by column.
  template <class F>
  void for_each_note(F f) const {
    for (int c = 0; c < column_count_; ++c)
      for (const auto& object : columns_[c])
        if (object->typeCode() == NOTE_CLASS) f(static_cast<Note&>(*object));
  }

 protected:
  // The clef, and the vertical shift and bar numbers that differ between the two staffs.
  virtual const Clef& clef() const = 0;
  virtual bool numbers_bars() const { return false; }
  void set_key_shift(int shift) { key_sig_.shift = shift; }
  void set_vertical_offset(int offset) { vertical_offset_ = offset; }

 private:
  bool find_place(const song::Event* e, uint32_t& column, uint32_t& duration,
                  bool& continued) const;
  Note* place_piece(const song::Event* e, int column, int value, bool dotted);
  void add_tie(int x_from, int x_to, const Note& from);
  // Ticks of a measure of the staff's meter, and its columns P (at least 1).
  uint16_t measure_ticks() const;
  int columns_per_measure() const;
  uint32_t beat_columns() const;
  void insert(int column, std::unique_ptr<ScoreObject> object);
  void stem_group(int column, int value, bool down, bool displaced);
  void beam_beat(int first, int end, bool down);
  Stem* beam_partner(int column, bool down);
  void flip_stem(Stem& stem, bool down) const;
  void place_rests(Painter& dc, int first_half, int end_half, const uint8_t* busy,
                   const uint8_t* half_template);

  Host& host_;
  bool valid_;
  int h_;
  int tile_width_;
  uint16_t resolution_;
  NoteMetrics metrics_;
  int reference_pitch_ = TREBLE_REFERENCE;
  bool limit_to_resolution_ = false;
  std::array<song::Spelling, 12> spelling_{};
  TimeSig time_sig_;
  KeySig key_sig_;
  int first_column_x_ = 0;
  ObjectList ties_;
  std::array<ObjectList, MAX_COLUMNS> columns_;
  int column_count_ = 0;
  uint32_t start_ = 0;
  uint32_t column_ticks_ = 0;
  int vertical_offset_ = 0;
  std::array<uint8_t, MAX_COLUMNS> template_{};
  Rect area_;
  // Working lists of completion, kept so that laying out a page again allocates nothing
  // beyond the score objects.
  std::vector<Note*> scratch_notes_;
  std::vector<Stem*> scratch_stems_;
  std::vector<Beam*> scratch_beams_;
};

class gStaff : public Staff {
 public:
  gStaff(Host& host, Painter& dc, int x, int y, int h, int tile_width, uint16_t resolution);
  int typeCode() const override { return GSTAFF_CLASS; }
  std::string_view typeName() const override { return "gStaff"; }

 protected:
  const Clef& clef() const override { return clef_; }

 private:
  gClef clef_;
};

class fStaff : public Staff {
 public:
  fStaff(Host& host, Painter& dc, int x, int y, int h, int tile_width, uint16_t resolution);
  int typeCode() const override { return FSTAFF_CLASS; }
  std::string_view typeName() const override { return "fStaff"; }

 protected:
  const Clef& clef() const override { return clef_; }
  bool numbers_bars() const override { return true; }

 private:
  fClef clef_;
};

// The rhythm template of a grid: each column gets the longest value that can start there.
// per_measure columns make a measure whose value (by duration) is measure_value.
void build_rhythm_template(uint8_t* out, int count, int per_measure, uint32_t column_ticks,
                           uint16_t resolution, int measure_value);

}  // namespace morvane::notation
