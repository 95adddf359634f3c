// The demo song: four bars in C major at 480 ticks per quarter note.
#include "tools/demo_song.h"

#include "song/EDIT.h"

namespace morvane::cli {

namespace {

using song::make_event;

// Builds a whole song in memory: new_song comes first, then three tracks get names and patches,
// and note tables written in quarters are turned into ticks and inserted as events. The insertions
// are chained with &&, so the first failure skips the rest and makes the result 0.
constexpr uint32_t QUARTER = 480;

// The row {4, 71, 2} is key 71 starting at tick 1920 and held for two quarters.
struct Note {
  uint32_t beat;  // quarter notes from the start
  uint8_t key;
  uint32_t length;  // in quarters
};

int add_notes(song::Song& s, int track, uint8_t channel, uint8_t velocity,
              std::initializer_list<Note> notes) {
  // The length is one tick short so that a note ends before the next one starts: a quarter at beat
  // 1 starts at 480 with length 479 and ends at 959, ahead of 960.
  for (const Note& n : notes)
    if (!song::insert_event(s, track, make_event(0x90 | channel, n.beat * QUARTER, n.key, velocity),
                            n.length * QUARTER - 1))
      return 0;
  return 1;
}

void name_track(song::Song& s, int track, const char* name, const char* instrument, int16_t chan,
                int16_t patch) {
  song::set_text_field(s.trkinfo[track].name, name);
  song::set_text_field(s.trkinfo[track].instrument, instrument);
  s.trkinfo[track].chan = chan;
  s.trkinfo[track].patch = patch;
  s.trkinfo[track].volume = 101;
}

}  // namespace

int build_demo_song(song::Song& s) {
  song::new_song(s);
  // Channels count from 1 here but from 0 in add_notes, so the drums are 10 here and 9 there.
  name_track(s, 0, "Piano", "Acoustic Grand", 1, 1);
  name_track(s, 1, "Bass", "Fingered Bass", 2, 34);
  name_track(s, 2, "Drums", "Standard Kit", 10, 0);
  const int ok =
      add_notes(s, 0, 0, 90,
                {{0, 60, 1},
                 {1, 64, 1},
                 {2, 67, 1},
                 {3, 72, 1},
                 {4, 71, 2},
                 {6, 67, 2},
                 {8, 65, 1},
                 {9, 69, 1},
                 {10, 72, 2},
                 {12, 71, 1},
                 {13, 67, 1},
                 {14, 72, 2}}) &&
      add_notes(s, 1, 1, 100, {{0, 36, 4}, {4, 43, 4}, {8, 41, 4}, {12, 43, 2}, {14, 36, 2}}) &&
      add_notes(s, 2, 9, 110,
                {{0, 36, 1},
                 {1, 38, 1},
                 {2, 36, 1},
                 {3, 38, 1},
                 {4, 36, 1},
                 {5, 38, 1},
                 {6, 36, 1},
                 {7, 38, 1},
                 {8, 36, 1},
                 {9, 38, 1},
                 {10, 36, 1},
                 {11, 38, 1},
                 {12, 36, 1},
                 {13, 38, 1},
                 {14, 49, 2}}) &&
      song::insert_event(s, 1, make_event(0xB1, 0, 10, 40), 0);
  // Comes after the last change to the song, and runs even when an insertion failed; only ok tells
  // the caller.
  song::clear_modified(s);
  return ok;
}

}  // namespace morvane::cli
