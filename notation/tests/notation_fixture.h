// Fixtures of the notation tests: a track built from (pitch, start, length) notes, a staff
// over it with the fixed metrics of the display list (h 36, m 24, note width 8), and
// helpers to read the staff's columns.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "notation/STAFF.h"
#include "notation/display_list.h"
#include "song/EDIT.h"
#include "song/key_tables.h"
#include "testing/test_host.h"

namespace morvane::notation {

struct NoteSpec {
  int pitch;
  uint32_t start;
  uint32_t length;  // song::NO_NOTE_OFF for a note-on without note-off
  int channel = 0;
};

// Note-ons and note-offs in time order, note-offs first at equal times, then DATA_END.
inline std::vector<song::Event> make_track(std::initializer_list<NoteSpec> notes) {
  std::vector<song::Event> events;
  uint32_t end = 0;
  for (const NoteSpec& n : notes) {
    const auto ch = static_cast<uint8_t>(n.channel);
    events.push_back(song::make_event(0x90 | ch, n.start, static_cast<uint8_t>(n.pitch), 64));
    if (n.length != song::NO_NOTE_OFF) {
      events.push_back(
          song::make_event(0x80 | ch, n.start + n.length, static_cast<uint8_t>(n.pitch), 0));
      end = std::max(end, n.start + n.length);
    }
  }
  std::stable_sort(events.begin(), events.end(), [](const song::Event& a, const song::Event& b) {
    if (a.time != b.time) return a.time < b.time;
    return a.is_note_off() && !b.is_note_off();
  });
  events.push_back(song::end_event(end));
  return events;
}

class StaffTest : public ::testing::Test {
 protected:
  static constexpr int H = 36;
  static constexpr int M = 24;
  static constexpr int W = 8;

  // A treble (or bass) staff at y = H in 4/4 at resolution r with the given column ticks.
  void make_staff(bool treble = true, uint16_t r = 120, uint32_t column_ticks = 30,
                  int columns = 16, int key = 0, int num = 4, int den = 4) {
    ASSERT_EQ(song::load_key_tables(host, key, tables), 1);
    if (treble)
      staff = std::make_unique<gStaff>(host, dc, 0, H, H, M, r);
    else
      staff = std::make_unique<fStaff>(host, dc, 0, H, H, M, r);
    staff->set_key(tables);
    staff->set_meter(dc, num, den);
    staff->set_column_ticks(column_ticks);
    staff->set_start(0);
    ASSERT_EQ(staff->set_up_columns(columns, dc), 1);
  }

  // Adds every note-on of the track.
  void add_all() {
    for (const song::Event& e : track)
      if (e.is_note_on()) staff->add_note(dc, &e);
  }

  void complete(bool beams = false) {
    staff->adjust_seconds();
    staff->make_stems();
    staff->fill_rests_and_bar_lines(dc, 2);
    if (beams) staff->make_beams();
  }

  template <class T>
  std::vector<T*> all(int class_number) const {
    std::vector<T*> out;
    for (int c = 0; c < staff->column_count(); ++c)
      for (const auto& object : staff->column(c))
        if (object->typeCode() == class_number) out.push_back(static_cast<T*>(object.get()));
    return out;
  }
  std::vector<Note*> notes() const { return all<Note>(NOTE_CLASS); }
  std::vector<Stem*> stems() const { return all<Stem>(STEM_CLASS); }
  std::vector<Rest*> rests() const { return all<Rest>(REST_CLASS); }
  std::vector<Beam*> beams() const { return all<Beam>(BEAM_CLASS); }
  std::vector<BarLine*> bar_lines() const { return all<BarLine>(BARLINE_CLASS); }

  // The column a note stands in, from its x.
  int column_of(const ScoreObject& o) const { return (o.x - staff->first_column_x()) / (2 * W); }

  testing::TestHost host;
  DisplayList dc;
  song::KeyTables tables;
  std::unique_ptr<Staff> staff;
  std::vector<song::Event> track;
};

}  // namespace morvane::notation
