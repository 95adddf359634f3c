// Pairing note-ons with note-offs, and deleting notes.
#include "song/tests/song_fixture.h"

namespace morvane::song {
namespace {

using NotePairing = SongTest;

// Matches note-ons with note-offs of the same key and channel, where a note-on of velocity 0
// counts as a note-off. With two overlapping notes, find_note_off takes the nearest note-off at
// 20, while note_duration treats the notes as nested and measures the first to 30. Deleting and
// stepping through notes use the same records.
TEST_F(NotePairing, OverlappingNotesOfOneKeyPairDifferentlyForMovingAndForDuration) {
  set_track(0, {make_event(0x90, 0, 60, 64), make_event(0x90, 10, 60, 64),
                make_event(0x80, 20, 60, 0), make_event(0x90, 30, 60, 0)});
  Event* first = song.patinfo[0].begaddr();
  ASSERT_NE(find_note_off(first), nullptr);
  EXPECT_EQ(uint32_t{find_note_off(first)->time}, 20u);
  EXPECT_EQ(note_duration(first), 30u);
}

TEST_F(NotePairing, OtherChannelsAndMarkedRecordsAreNoPartners) {
  // 0x92 is another channel, and 0x11 is 0x91 with its top bit cleared, which marks a record. Both
  // are passed over until 0x81 at time 9.
  set_track(0, {make_event(0x91, 0, 60, 64), make_event(0x92, 5, 60, 0), make_event(0x11, 6, 60, 0),
                make_event(0x81, 9, 60, 0)});
  EXPECT_EQ(uint32_t{find_note_off(song.patinfo[0].begaddr())->time}, 9u);
}

TEST_F(NotePairing, DeletingANoteOnTakesItsNoteOffAlong) {
  set_track(0, {make_event(0x90, 0, 60, 64), make_event(0xC0, 5, 1), make_event(0x90, 10, 60, 0)});
  delete_event(song, 0, song.patinfo[0].begaddr());
  EXPECT_EQ(track(0), (std::vector<Event>{make_event(0xC0, 5, 1), end_event()}));
}

TEST_F(NotePairing, DeletingANoteOffLeavesTheNoteOnWithoutPartner) {
  set_track(0, {make_event(0x90, 0, 60, 64), make_event(0x90, 10, 60, 0)});
  delete_event(song, 0, song.patinfo[0].begaddr() + 1);
  ASSERT_EQ(song.patinfo[0].num_events, 2u);
  // The lone note-on reports a special duration, while the search for its partner gives null.
  EXPECT_EQ(note_duration(song.patinfo[0].begaddr()), NO_NOTE_OFF);
  EXPECT_EQ(find_note_off(song.patinfo[0].begaddr()), nullptr);
}

TEST_F(NotePairing, DeletingNothingOrTheEndRecordChangesNothing) {
  set_track(0, {make_event(0xC0, 5, 1)});
  delete_event(song, 0, nullptr);
  // The end record must survive, since it closes the track; the count of 2 includes it.
  delete_event(song, 0, song.patinfo[0].end_record());
  EXPECT_EQ(song.patinfo[0].num_events, 2u);
}

TEST_F(NotePairing, NextNoteOnSkipsNoteOffsAndStopsAtTheEnd) {
  set_track(0, {make_event(0x90, 0, 60, 0), make_event(0xB0, 1, 7, 7), make_event(0x90, 2, 62, 9)});
  Event* e = song.patinfo[0].begaddr();
  ASSERT_NE(next_note_on(e), nullptr);
  EXPECT_EQ(uint32_t{next_note_on(e)->time}, 2u);
  // Record 3 is the end record, which both functions turn into null.
  EXPECT_EQ(next_note_on(e + 3), nullptr);
  EXPECT_EQ(event_or_null(e + 3), nullptr);
}

}  // namespace
}  // namespace morvane::song
