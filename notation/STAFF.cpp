// The staff: its set-up, the column grid with its rhythm template, notes in tied pieces,
// drawing, hit tests and highlights. Completion (seconds, stems, beams, rests and bar lines)
// is in staff_completion.cpp.
#include "notation/STAFF.h"

#include <algorithm>

#include "notation/music_font.h"
#include "notation/note_values.h"
#include "song/EDIT.h"
#include "song/messages.h"

namespace morvane::notation {

namespace {

constexpr int TOO_MANY_COLUMNS_MESSAGE = 88;
constexpr int ZERO_COLUMN_TICKS_LINE = 345;

}  // namespace

// Gives each column the longest value that may start there. Every pass doubles the span and
// overwrites the columns at its multiples, so eight eighth-note columns in 4/4 end as whole,
// eighth, quarter, eighth, half, eighth, quarter, eighth.
void build_rhythm_template(uint8_t* out, int count, int per_measure, uint32_t column_ticks,
                           uint16_t resolution, int measure_value) {
  // With 0 the loop over measures would never advance.
  per_measure = std::max(per_measure, 1);
  std::fill(out, out + count, SIXTY_FOURTH);
  for (int first = 0; first < count; first += per_measure) {
    const int length = std::min(per_measure, count - first);
    for (int span = 1; span <= length; span *= 2) {
      const int v = value_of_duration(resolution, column_ticks * span).value;
      // Only spans that fit completely are marked: in a measure of 6 columns, span 4 marks column
      // 0 but not column 4, as 4 + 4 passes the end.
      for (int offset = 0; offset + span <= length; offset += span)
        out[first + offset] = static_cast<uint8_t>(v);
      if (v == measure_value) break;
    }
  }
}

// A height or tile width of zero or less makes the staff invalid: set_up_columns(), add_note() and
// draw() then do nothing, which also keeps draw() from dividing by a zero tile width.
Staff::Staff(Host& host, Painter& dc, int x, int y, int h, int tile_width, uint16_t resolution)
    : ScoreObject(x, y, x, y + h),
      host_(host),
      valid_(h > 0 && tile_width > 0),
      h_(h),
      tile_width_(tile_width),
      resolution_(resolution),
      metrics_(NoteMetrics::measure(dc)),
      time_sig_(x, h + h / 6, h + h / 2, 4, 4),
      key_sig_(x + tile_width, h, 0),
      area_{x, y - h, x, y + h + h / 6 - 1} {
  metrics_.h = h;
  // Has to come before the width below, since it sets first_column_x_.
  set_meter(dc, 4, 4);
  right = first_column_x_ + 8 * metrics_.w;
  area_.right = right;
}

gStaff::gStaff(Host& host, Painter& dc, int x, int y, int h, int tile_width, uint16_t resolution)
    : Staff(host, dc, x, y, h, tile_width, resolution), clef_(x, h) {
  set_key_shift(h / 3);
  set_reference_pitch(TREBLE_REFERENCE);
}

fStaff::fStaff(Host& host, Painter& dc, int x, int y, int h, int tile_width, uint16_t resolution)
    : Staff(host, dc, x, y, h, tile_width, resolution), clef_(x, h) {
  set_key_shift(h / 6);
  set_reference_pitch(BASS_REFERENCE);
  // A diatonic step is h / 12, so this lifts the notes by 12 steps and brings bass pitches onto
  // the staff with the same pitch_offset() as the treble.
  set_vertical_offset(-h);
}

// Moves nothing by itself: the time signature and first column follow the key signature's width
// only at the next set_meter().
void Staff::set_key(const song::KeyTables& tables) {
  key_sig_.key = std::clamp(tables.key, 0, song::KEY_COUNT - 1);
  spelling_ = tables.spelling;
}

void Staff::set_meter(Painter& dc, int numerator, int denominator) {
  time_sig_.numerator = numerator;
  time_sig_.denominator = denominator;
  time_sig_.x = key_sig_.x + key_sig_.width(dc);
  time_sig_.right = time_sig_.x;
  first_column_x_ = time_sig_.x + tile_width_;
}

// The beat is computed first and then multiplied, in 16 bits throughout. With 480 ticks per
// quarter, 6/8 gives 1920 / 8 = 240, times 6 = 1440. A denominator of zero or less counts as 4.
uint16_t Staff::measure_ticks() const {
  const int den = time_sig_.denominator > 0 ? time_sig_.denominator : 4;
  return u16(u16(u16(4 * resolution_) / den) * time_sig_.numerator);
}

int Staff::columns_per_measure() const {
  if (column_ticks_ == 0) return 1;
  return std::max<int>(1, measure_ticks() / column_ticks_);
}

// The beat is the denominator's note value, so 6/8 counts in eighths. The result is at least 1,
// even where a column is longer than a beat.
uint32_t Staff::beat_columns() const {
  const int den = time_sig_.denominator > 0 ? time_sig_.denominator : 4;
  const uint16_t beat = u16(u16(4 * resolution_) / den);
  if (column_ticks_ == 0) return 1;
  return std::max<uint32_t>(1, beat / column_ticks_);
}

int Staff::set_up_columns(int count, Painter&) {
  if (!valid_) return 0;
  // A refused count leaves the previous grid and template as they were.
  if (count > MAX_COLUMNS || count < 0) {
    host_.message_box(host_.load_string(TOO_MANY_COLUMNS_MESSAGE), CAPTION, Buttons::Ok,
                      Icon::Exclamation, false);
    return 0;
  }
  column_count_ = count;
  right = first_column_x_ + (count ? 2 * metrics_.w * count : 8 * metrics_.w);
  area_.right = right;
  // The template depends on meter, resolution and column_ticks_, so a change to one of them needs
  // another call of this method.
  const int measure_value = value_of_duration(resolution_, measure_ticks()).value;
  build_rhythm_template(template_.data(), count, columns_per_measure(), column_ticks_, resolution_,
                        measure_value);
  return 1;
}

// Counts diatonic steps, seven to the octave, with y growing downwards. Pitch 60 spelled with step
// 0 gives 42 - 0 - 35 = 7 steps, or 14 for h = 24; an octave higher gives 0.
int Staff::pitch_offset(int pitch) const {
  const int octave = pitch / 12;
  const int s = spelling_[pitch % 12].step;
  return h_ * (42 - s - 7 * octave) / 12;
}

// Goes in before the first object it precedes, so objects that do not precede one another keep
// their order of insertion. The column is not checked here.
void Staff::insert(int column, std::unique_ptr<ScoreObject> object) {
  ObjectList& list = columns_[column];
  auto at = std::find_if(list.begin(), list.end(),
                         [&](const auto& existing) { return object->precedes(*existing); });
  list.insert(at, std::move(object));
}

Note* Staff::place_piece(const song::Event* e, int column, int value, bool dotted) {
  const int pitch = e->data1 & 0x7F;
  const song::Spelling& spelled = spelling_[pitch % 12];
  // 0 stands for no accidental. The cap at 2 keeps the glyph within the three that start at
  // GLYPH_NATURAL.
  const uint8_t accidental = spelled.drawn ? GLYPH_NATURAL + std::min<int>(spelled.type, 2) : 0;
  const int x = first_column_x_ + 2 * metrics_.w * column;
  const int yy = h_ + pitch_offset(pitch) + vertical_offset_;
  auto note = std::make_unique<Note>(metrics_, x, yy, e, value, dotted, accidental, window_dy());
  note->down = pitch > reference_pitch_;
  // Taken before the move empties the pointer. It stays valid while the column owns the note, that
  // is until clear().
  Note* placed = note.get();
  insert(column, std::move(note));
  return placed;
}

void Staff::add_tie(int x_from, int x_to, const Note& from) {
  ties_.push_back(std::make_unique<Tie>(x_from, from.centre_y(), x_to, h_, &from));
}

// The column a note-on starts in (rounded to the nearest, half going down), the part of its
// duration on this staff, and whether it began before the staff. False when it is not on it.
bool Staff::find_place(const song::Event* e, uint32_t& column, uint32_t& duration,
                       bool& continued) const {
  const uint32_t ct = column_ticks_;
  duration = song::note_duration(e);
  uint32_t rel = 0;
  continued = e->time < start_;
  if (!continued) {
    rel = e->time - start_;
  } else if (duration != song::NO_NOTE_OFF) {
    // A note that began 100 ticks early and lasts 250 keeps 150 and starts in column 0. One
    // without a note-off keeps its marker and counts as still sounding.
    const uint32_t before = start_ - e->time;
    if (duration <= before) return false;  // it ended before this staff begins
    duration -= before;
  }
  // With 120 ticks to a column, 60 stays in column 0 and 61 goes to column 1. Rounding up can
  // reach the column count, so the range is checked afterwards.
  column = rel / ct + (rel % ct > ct / 2 ? 1 : 0);
  if (column >= static_cast<uint32_t>(column_count_)) return false;
  if (limit_to_resolution_ && duration < ct) duration = ct;
  return true;
}

// Returns the last piece placed, or nullptr when the note is not on this staff or the grid is not
// usable. The check for zero ticks must come before find_place(), which divides by them.
Note* Staff::add_note(Painter&, const song::Event* e) {
  if (!valid_) return nullptr;
  if (column_ticks_ == 0) {
    ReportInternalError(host_, "STAFF", ZERO_COLUMN_TICKS_LINE);
    return nullptr;
  }
  const uint32_t ct = column_ticks_;
  const uint32_t count = column_count_;
  uint32_t u = 0, d = 0;
  bool continued = false;
  if (!find_place(e, u, d, continued)) return nullptr;
  NoteValue v = value_of_duration(resolution_, d);
  const int half_w = metrics_.w / 2;
  Note* last = nullptr;
  // Ties a piece to the one before it. The first piece of a note carried over from before the
  // staff gets a tie coming in from the left of the first column.
  auto join = [&](Note* piece) {
    if (last)
      add_tie(last->x + half_w, piece->x + half_w, *last);
    else if (continued)
      add_tie(first_column_x_ - tile_width_ / 2, piece->x + half_w, *piece);
  };
  // Splits while the remaining value is longer than the column allows. A quarter starting in
  // column 1 of an eighth-note grid in 4/4 meets an eighth there, so an eighth is placed and the
  // remaining eighth follows in column 2. At equal values a dot alone makes it too long.
  while (u < count && (template_[u] < v.value || (template_[u] == v.value && v.dotted))) {
    const int piece_value = template_[u];
    Note* piece = place_piece(e, u, piece_value, false);
    join(piece);
    last = piece;
    const uint32_t t = value_ticks(resolution_, piece_value);
    // A note without a note-off is never used up, so it goes on being split as long as the
    // template demands it.
    if (d != song::NO_NOTE_OFF) d = d > t ? d - t : 0;
    // A piece always moves on by a column, even where a template value is shorter than one.
    u += std::max<uint32_t>(1, t / ct);
    if (d == 0) return last;
    v = value_of_duration(resolution_, d);
  }
  if (u < count) {
    // With the limit on, a tied tail shorter than a column is left out.
    if (limit_to_resolution_ && last && value_ticks(resolution_, v.value, v.dotted) < ct)
      return last;
    Note* piece = place_piece(e, u, v.value, v.dotted);
    join(piece);
    return piece;
  }
  // The note runs past the last column, so its tie ends where the next column would be. last is
  // set here: find_place() gave a column inside the grid, so the loop placed at least one piece.
  add_tie(last->x + half_w, first_column_x_ + 2 * metrics_.w * static_cast<int>(u) + half_w, *last);
  return last;
}

void Staff::draw(Painter& dc) const {
  if (!valid_) return;
  const int dy = window_dy();
  dc.translate(0, dy);
  // The painter is already translated by dy, so dy is taken off again to keep the clip at the
  // staff's place in the window.
  const Rect area{area_.left, area_.top - dy, area_.right, area_.bottom - dy};
  dc.set_clip(area);
  // The extra tile covers the remainder, and the clip cuts what sticks out: a width of 100 with
  // tiles of 30 takes 4.
  const int tiles = (area.right - area.left + 1) / tile_width_ + 1;
  for (int i = 0; i < tiles; ++i) dc.glyph(area.left + i * tile_width_, h_, GLYPH_STAFF_TILE);
  dc.reset_clip();
  time_sig_.draw(dc);
  for (int c = 0; c < column_count_; ++c)
    for (const auto& object : columns_[c]) object->draw(dc);
  for (const auto& tie : ties_) tie->draw(dc);
  clef().draw(dc);
  key_sig_.draw(dc);
  dc.translate(0, -dy);
}

// Where hit areas overlap, the first note visited wins.
Note* Staff::note_at(int px, int py) {
  Note* found = nullptr;
  for_each_note([&](Note& note) {
    if (!found && note.hit.contains(px, py)) found = &note;
  });
  return found;
}

// The tied pieces of a note share its event, so they light up together. Earlier highlights stay
// until clear_highlights().
void Staff::highlight(Painter& dc, const song::Event* e) {
  dc.translate(0, window_dy());
  for_each_note([&](Note& note) {
    if (note.event != e) return;
    note.selected = true;
    note.draw(dc);
  });
  dc.translate(0, -window_dy());
}

void Staff::clear_highlights(Painter& dc) {
  dc.translate(0, window_dy());
  for_each_note([&](Note& note) {
    if (!note.selected) return;
    // Reset before drawing, so that the note is drawn in its normal state.
    note.selected = false;
    note.draw(dc);
  });
  dc.translate(0, -window_dy());
}

Rect Staff::objects_bounds() const {
  // Tells the first object from later ones; merging with the default rectangle instead would
  // stretch the result to that rectangle.
  bool any = false;
  Rect r;
  auto take = [&](const ScoreObject& o) {
    const Rect b = o.bounds();
    r = any ? Rect{std::min(r.left, b.left), std::min(r.top, b.top), std::max(r.right, b.right),
                   std::max(r.bottom, b.bottom)}
            : b;
    any = true;
  };
  for (int c = 0; c < column_count_; ++c)
    for (const auto& object : columns_[c]) take(*object);
  for (const auto& tie : ties_) take(*tie);
  if (!any) return {};
  return {r.left, r.top + window_dy(), r.right, r.bottom + window_dy()};
}

// Ties are built with the address of a note, so they go together with the notes. The grid and its
// template stay.
void Staff::clear() {
  for (ObjectList& list : columns_) list.clear();
  ties_.clear();
}

}  // namespace morvane::notation
