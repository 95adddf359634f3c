// The event filter: each kind's conditions, the channel, the beat window, and the dialog's
// New, kind defaults and OK checks.
#include "song/event_filter.h"

#include "song/CONDUCT.h"

#include "commands/tests/command_fixture.h"

namespace morvane::commands {
namespace {

using song::EventFilter;

// Checks the filter at three levels: filter_passes on events in a track, beat_test on bare ticks,
// and the dialog functions that reset, preset and store a filter. A default filter accepts any
// unmarked event, so each case sets only the conditions it is about. The beat tests rely on the
// resolution set in the constructor, which gives beats of 120 ticks and 4/4 bars of 480.
class EventFilterTest : public CommandTest {
 protected:
  EventFilterTest() { song.seqinfo.resolution = 120; }
  bool passes(const EventFilter& f, Event e) {
    // The event is placed in a track because the filter takes a pointer to it there and can look
    // further along for a note-off.
    set_events(0, {e});
    return song::filter_passes(song, f, song.patinfo[0].begaddr());
  }
};

TEST_F(EventFilterTest, EachKindTestsItsOwnStatusAndData) {
  struct Case {
    int kind;
    song::Condition data1, data2;
    Event event;
    bool expected;
  };
  // The default condition accepts any value, so a case can leave one data byte open.
  const song::Condition all{};
  // Inside takes in its limits, as pitch 60 passes 60 to 71, but greater than is strict: velocity
  // 64 fails against 64. Pitch bend joins both bytes around a centre of 0: 63 * 128 + 127 - 8192 =
  // -1 is below 0, while 64 * 128 - 8192 = 0 is not. A 0x80 note-off is not a note for this
  // filter.
  const Case cases[] = {
      {song::FILTER_ALL, all, all, make_event(0xC0, 0, 1), true},
      {song::FILTER_NOTES, {song::REL_INSIDE, 60, 71}, all, make_event(0x90, 0, 60, 1), true},
      {song::FILTER_NOTES, {song::REL_INSIDE, 60, 71}, all, make_event(0x90, 0, 72, 1), false},
      {song::FILTER_NOTES, all, {song::REL_GREATER_THAN, 64, 0}, make_event(0x90, 0, 1, 64), false},
      {song::FILTER_NOTES, all, all, make_event(0x80, 0, 60, 1), false},
      {song::FILTER_AFTER_TOUCH, {song::REL_LESS_THAN, 10, 0}, all, make_event(0xD0, 0, 9), true},
      {song::FILTER_KEY_AFTER_TOUCH, all, {song::REL_EQUAL, 5, 0}, make_event(0xA1, 0, 9, 5), true},
      {song::FILTER_PITCH_BEND,
       {song::REL_LESS_THAN, 0, 0},
       all,
       make_event(0xE0, 0, 127, 63),
       true},
      {song::FILTER_PITCH_BEND,
       {song::REL_LESS_THAN, 0, 0},
       all,
       make_event(0xE0, 0, 0, 64),
       false},
      {song::FILTER_PROGRAM_CHANGE,
       {song::REL_NOT_EQUAL, 3, 0},
       all,
       make_event(0xC0, 0, 3),
       false},
      {song::FILTER_CONTROL_CHANGE,
       {song::REL_EQUAL, 64, 0},
       all,
       make_event(0xB0, 0, 64, 0),
       true},
      {song::FILTER_CONTROL_CHANGE,
       {song::REL_OUTSIDE, 10, 20},
       all,
       make_event(0xB0, 0, 15),
       false},
      {song::FILTER_SYSTEM_EX, all, all, make_event(0xF0, 0), true},
      {song::FILTER_SYSTEM_EX, all, all, make_event(0xB0, 0), false},
  };
  for (const Case& c : cases) {
    EventFilter f;
    f.kind = c.kind;
    f.data1 = c.data1;
    f.data2 = c.data2;
    EXPECT_EQ(passes(f, c.event), c.expected) << "kind " << c.kind << " event " << c.event;
  }
}

TEST_F(EventFilterTest, AMarkedEventNeverPasses) {
  // Status 0x40 lacks the top bit that MIDI status bytes carry, and not even the default filter
  // lets it through.
  EXPECT_FALSE(passes(EventFilter{}, make_event(0x40, 0, 60, 100)));
}

TEST_F(EventFilterTest, ChannelInsideOneToOnePassesChannelOneAndSysex) {
  EventFilter f;
  // The condition counts channels from 1, the status byte from 0: 0x90 is channel 1 and 0x91
  // channel 2. System exclusive has no channel, so this condition cannot exclude it.
  f.channel = {song::REL_INSIDE, 1, 1};
  EXPECT_TRUE(passes(f, make_event(0x90, 0, 60, 1)));
  EXPECT_FALSE(passes(f, make_event(0x91, 0, 60, 1)));
  EXPECT_TRUE(passes(f, make_event(0xF0, 0)));
}

TEST_F(EventFilterTest, DurationOfNotesIsMeasuredToTheirNoteOff) {
  EventFilter f;
  f.kind = song::FILTER_NOTES;
  f.duration = {song::REL_LESS_THAN, 50, 0};
  set_notes(0, {note(0, 40), note(100, 200, 62)});
  const Event* e = song.patinfo[0].begaddr();
  EXPECT_TRUE(song::filter_passes(song, f, &e[0]));
  // e[2] is the second note-on, 100 ticks long; the first lasts 40, under the limit of 50.
  EXPECT_FALSE(song::filter_passes(song, f, &e[2]));
}

TEST_F(EventFilterTest, TheBeatWindowWrapsAcrossTheBarLine) {
  struct Case {
    int16_t from, to, window;
    uint32_t tick;
    bool expected;
  };
  // Beat 2 starts at 120, so a window of 10 takes 110 to 130 with both ends, and 590 is the same
  // spot one bar later. Beat 1 also takes the last ten ticks before the next bar line: 470 passes
  // and 469 does not. From beat 2 to 3 without a window the range ends at 240, so 250 fails.
  const Case cases[] = {
      {2, 2, 10, 110, true}, {2, 2, 10, 130, true}, {2, 2, 10, 131, false}, {2, 2, 10, 109, false},
      {2, 2, 10, 590, true}, {1, 1, 10, 0, true},   {1, 1, 10, 10, true},   {1, 1, 10, 11, false},
      {1, 1, 10, 470, true}, {1, 1, 10, 479, true}, {1, 1, 10, 469, false}, {2, 3, 0, 250, false},
      {2, 3, 0, 200, true},
  };
  for (const Case& c : cases) {
    EventFilter f;
    f.beat_on = true;
    f.beat_from = c.from;
    f.beat_to = c.to;
    f.window = c.window;
    EXPECT_EQ(song::beat_test(song, f, c.tick), c.expected)
        << c.from << "-" << c.to << " window " << c.window << " at " << c.tick;
  }
}

// Bar 2 in 3/4 starts at 480, which is not a multiple of its 360 ticks: beats count from it.
TEST_F(EventFilterTest, TheBeatWindowCountsFromTheStartOfTheEventsBar) {
  ASSERT_EQ(song::metermap_insert(song, 2, 3, 4), 1);
  EventFilter f;
  f.beat_on = true;
  f.beat_from = f.beat_to = 3;
  f.window = 0;
  // Counted from tick 0 in bars of 360, 720 would be beat 1 and 600 beat 3, the reverse of what is
  // expected here.
  EXPECT_TRUE(song::beat_test(song, f, 480 + 240));
  EXPECT_FALSE(song::beat_test(song, f, 480 + 120));
  // Bar 3 starts at 480 + 360 = 840.
  EXPECT_TRUE(song::beat_test(song, f, 840 + 240));
  EXPECT_FALSE(song::beat_test(song, f, 840));
}

TEST_F(EventFilterTest, NewKeepsTheBeatBoxAndKindsLoadTheirDefaults) {
  EventFilter f;
  f.beat_on = true;
  f.kind = song::FILTER_NOTES;
  song::filter_new(f);
  EXPECT_TRUE(f.beat_on);
  EXPECT_EQ(f.kind, song::FILTER_ALL);
  EXPECT_EQ(f.duration.b, 65535u);
  song::filter_choose_kind(f, song::FILTER_PITCH_BEND);
  EXPECT_EQ(f.data1.a, -8192);
  EXPECT_EQ(f.data1.b, 8191);
  song::filter_choose_kind(f, song::FILTER_NOTES);
  EXPECT_EQ(f.data1.b, 139);
  // Velocities start at 1, which leaves out the note-ons of velocity 0 that serve as note-offs.
  EXPECT_EQ(f.data2.a, 1);
}

TEST_F(EventFilterTest, OkRefusesValuesOutsideTheKindsRange) {
  EventFilter stored, entered;
  entered.kind = song::FILTER_CONTROL_CHANGE;
  entered.data1 = {song::REL_EQUAL, 128, 127};
  EXPECT_EQ(song::filter_store(song, stored, entered), 0);
  // A refused OK leaves the stored filter as it was.
  EXPECT_EQ(stored.kind, song::FILTER_ALL);
  // The controller number is valid now, so channel 17 alone causes the second refusal.
  entered.data1 = {song::REL_EQUAL, 64, 127};
  entered.channel = {song::REL_INSIDE, 1, 17};
  EXPECT_EQ(song::filter_store(song, stored, entered), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Out of Range.", "Out of Range."}));
  entered.channel = {song::REL_INSIDE, 1, 16};
  entered.duration.b = 0x12345678;
  EXPECT_EQ(song::filter_store(song, stored, entered), 1);
  EXPECT_EQ(stored.kind, song::FILTER_CONTROL_CHANGE);
  // A duration limit is not refused for its size; its low 16 bits are kept.
  EXPECT_EQ(stored.duration.b, 0x5678u);
}

}  // namespace
}  // namespace morvane::commands
