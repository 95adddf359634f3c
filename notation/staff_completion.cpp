// Completing a staff once its notes are in: seconds, stems, rests with bar lines, and beams.
#include <algorithm>

#include "notation/STAFF.h"
#include "notation/note_values.h"
#include "song/messages.h"

namespace morvane::notation {

namespace {

Note* as_note(const std::unique_ptr<ScoreObject>& object) {
  return object->typeCode() == NOTE_CLASS ? static_cast<Note*>(object.get()) : nullptr;
}

Stem* as_stem(const std::unique_ptr<ScoreObject>& object) {
  return object->typeCode() == STEM_CLASS ? static_cast<Stem*>(object.get()) : nullptr;
}

}  // namespace

// A note a step or less above the previous one, on the other parity, moves right, unless
// the previous one just moved: C-D-E moves only the D.
void Staff::adjust_seconds() {
  const int shift = metrics_.w - 3;
  for (int c = 0; c < column_count_; ++c) {
    const Note* previous = nullptr;
    bool previous_moved = false;
    for (const auto& object : columns_[c]) {
      Note* note = as_note(object);
      if (!note) continue;
      const bool second = previous && std::abs(note->step - previous->step) <= 1 &&
                          (note->step & 1) != (previous->step & 1);
      if (second && !previous_moved) {
        note->move_x(shift);
        note->displaced_right = true;
        previous_moved = true;
      } else {
        previous_moved = false;
      }
      previous = note;
    }
  }
}

// One stem for the notes of the column's scratch list that have the given value.
void Staff::stem_group(int column, int value, bool down, bool displaced) {
  const int seven_steps = h_ / 2 + h_ / 12;
  const Note* first = nullptr;
  const Note* head = nullptr;
  int top = 0, bottom = 0;
  for (const Note* n : scratch_notes_) {
    if (n->value != value) continue;
    if (!first) {
      first = n;
      top = bottom = n->centre_y();
    }
    if (!head && !n->displaced_right) head = n;
    top = std::min(top, n->centre_y());
    bottom = std::max(bottom, n->centre_y());
  }
  if (!first) return;
  if (!head) head = first;
  int stem_x = down ? head->x + 1 : head->x + metrics_.w - 2;
  if (displaced)
    for (const Note* n : scratch_notes_)
      if (n->displaced_right) {
        stem_x = n->x;
        break;
      }
  const int from = down ? top : top - seven_steps;
  const int to = down ? bottom + seven_steps : bottom;
  insert(column, std::make_unique<Stem>(stem_x, from, to, down, value, first->dotted, displaced));
}

// Notes are grouped by value (whole notes have no stem). One value: one stem, down only when
// every note points down. Two values in two runs: the lower run down, the upper up. Values
// that interleave, or more than two: the lowest note's value down, the highest group up,
// and the groups between them move left beside the stem.
void Staff::make_stems() {
  const int shift = metrics_.w - 3;
  for (int c = 0; c < column_count_; ++c) {
    scratch_notes_.clear();
    for (const auto& object : columns_[c])
      if (Note* n = as_note(object); n && n->value != WHOLE) scratch_notes_.push_back(n);
    if (scratch_notes_.empty()) continue;
    bool displaced = false;
    bool all_down = true;
    int values[WHOLE + 1];  // in order of first appearance, lowest pitch first
    int value_count = 0;
    int changes = 0;
    for (size_t i = 0; i < scratch_notes_.size(); ++i) {
      const Note* n = scratch_notes_[i];
      displaced |= n->displaced_right;
      all_down &= n->down;
      if (std::find(values, values + value_count, n->value) == values + value_count)
        values[value_count++] = n->value;
      if (i && n->value != scratch_notes_[i - 1]->value) ++changes;
    }
    if (value_count == 1) {
      stem_group(c, values[0], all_down, displaced);
      continue;
    }
    const bool two_runs = value_count == 2 && changes == 1;
    for (int g = 0; g < value_count; ++g) {
      const bool highest = g + 1 == value_count;
      const bool moved = !two_runs && (value_count == 2 ? g == 0 : g > 0 && !highest);
      if (moved)
        for (Note* n : scratch_notes_)
          if (n->value == values[g]) {
            n->move_x(-shift);
            n->displaced_left = true;
          }
      stem_group(c, values[g], !highest, displaced);
    }
  }
}

// Rests fill every run of free half-columns longer than one with the longest values the
// half-column template allows; bar lines close every measure that does not end the staff.
void Staff::fill_rests_and_bar_lines(Painter& dc, int first_bar) {
  if (!valid_ || column_ticks_ == 0 || column_count_ == 0) return;
  const uint32_t ct = column_ticks_;
  const int halves = 2 * column_count_;
  const int per_measure = columns_per_measure();
  std::array<uint8_t, 2 * MAX_COLUMNS> busy{};
  std::array<uint8_t, 2 * MAX_COLUMNS> half_template{};
  build_rhythm_template(half_template.data(), halves, 2 * per_measure, std::max(1u, ct / 2),
                        resolution_, value_of_duration(resolution_, measure_ticks()).value);
  for (int c = 0; c < column_count_; ++c)
    for (const auto& object : columns_[c]) {
      const Note* note = as_note(object);
      if (!note) continue;
      // Even a note shorter than half a column keeps its own place free of rests.
      const uint32_t length =
          std::max<uint32_t>(1, 2 * value_ticks(resolution_, note->value, note->dotted) / ct);
      for (uint32_t i = 2 * c; i < 2 * c + length && i < static_cast<uint32_t>(halves); ++i)
        busy[i] = 1;
    }
  int bar = first_bar;
  for (int first = 0; first < column_count_; first += per_measure) {
    const int end = std::min(first + per_measure, column_count_);
    if (end != column_count_) {
      auto line = std::make_unique<BarLine>(first_column_x_ + 2 * metrics_.w * end - metrics_.w,
                                            h_ + h_ / 6, h_ - h_ / 3);
      if (numbers_bars()) line->bar_number = bar++;
      insert(end, std::move(line));
    }
    place_rests(dc, 2 * first, 2 * end, busy.data(), half_template.data());
  }
}

void Staff::place_rests(Painter& dc, int first_half, int end_half, const uint8_t* busy,
                        const uint8_t* half_template) {
  const uint32_t ct = column_ticks_;
  int at = first_half;
  while (at < end_half) {
    if (busy[at]) {
      ++at;
      continue;
    }
    int run_end = at;
    while (run_end < end_half && !busy[run_end]) ++run_end;
    while (run_end - at > 1) {
      const uint32_t run_ticks = static_cast<uint32_t>(run_end - at) * ct / 2;
      const int value =
          std::min<int>(value_of_duration(resolution_, run_ticks).value, half_template[at]);
      auto rest = make_rest(host_, dc, first_column_x_ + metrics_.w * at, h_, value);
      if (rest) insert(at / 2, std::move(rest));
      at += std::max<int>(1, 2 * value_ticks(resolution_, value) / ct);
    }
    at = run_end;
  }
}

// Within each beat, a flagged stem is joined to the stem standing where its note ends, when
// that is the only unbeamed short stem there (turned to this side if need be) or the first
// of several that already point this way. The chain's stems all end on one beam line.
void Staff::make_beams() {
  if (!valid_ || column_ticks_ == 0) return;
  const int beat = static_cast<int>(beat_columns());
  for (int first = 0; first < column_count_; first += beat) {
    const int end = std::min(first + beat, column_count_);
    beam_beat(first, end, true);
    beam_beat(first, end, false);
  }
}

// The first unbeamed short stem in column c, or the only one: null when there is none, or
// when there are several and none points this way.
Stem* Staff::beam_partner(int column, bool down) {
  Stem* only = nullptr;
  int count = 0;
  for (const auto& object : columns_[column]) {
    Stem* s = as_stem(object);
    if (!s || s->value > EIGHTH || s->beamed) continue;
    ++count;
    if (!only) only = s;
  }
  if (count <= 1) return only;
  for (const auto& object : columns_[column]) {
    Stem* s = as_stem(object);
    if (s && s->value <= EIGHTH && !s->beamed && s->down == down) return s;
  }
  return nullptr;
}

// Turns a stem to the other side: both ends move by seven steps, and it changes sides of
// its head unless its column has displaced notes.
void Staff::flip_stem(Stem& stem, bool down) const {
  const int by = h_ / 2 + h_ / 12;
  stem.y += down ? by : -by;
  stem.bottom += down ? by : -by;
  if (!stem.displaced_column) {
    stem.x += down ? -(metrics_.w - 3) : metrics_.w - 3;
    stem.right = stem.x;
  }
  stem.down = down;
}

void Staff::beam_beat(int first, int end, bool down) {
  scratch_stems_.clear();
  scratch_beams_.clear();
  Beam* previous = nullptr;
  const Stem* previous_right = nullptr;
  for (int c = first; c < end; ++c) {
    // By index: beams are appended to this column as the walk goes.
    for (size_t i = 0; i < columns_[c].size(); ++i) {
      Stem* stem = as_stem(columns_[c][i]);
      if (!stem || stem->down != down || stem->value >= QUARTER) continue;
      const int target =
          c + static_cast<int>(value_ticks(resolution_, stem->value, stem->dotted) / column_ticks_);
      if (target <= c || target >= end) continue;  // a stem is never beamed to itself
      Stem* taken = beam_partner(target, down);
      if (!taken) continue;
      if (taken->down != down) flip_stem(*taken, down);
      auto beam =
          std::make_unique<Beam>(stem->x + 1, taken->x - 1, 0, down, stem->value, taken->value);
      if (previous && previous_right == stem)
        previous->right_stub = false;
      else
        beam->left_stub = true;
      for (Stem* s : {stem, taken}) {
        if (!s->beamed) scratch_stems_.push_back(s);
        s->beamed = true;
      }
      previous = beam.get();
      previous_right = taken;
      scratch_beams_.push_back(beam.get());
      columns_[c].push_back(std::move(beam));
    }
  }
  if (scratch_stems_.empty()) return;
  // The beam line: the lowest free end of the down stems, the highest of the up stems.
  int line = scratch_stems_.front()->free_end();
  for (const Stem* s : scratch_stems_)
    line = down ? std::max(line, s->free_end()) : std::min(line, s->free_end());
  for (Stem* s : scratch_stems_) s->set_free_end(line);
  for (Beam* b : scratch_beams_) {
    b->y = line;
    b->bottom = line;
  }
}

}  // namespace morvane::notation
