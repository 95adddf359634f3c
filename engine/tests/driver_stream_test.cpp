// What the real driver emits, on its virtual clock, when the engine feeds it: the stream,
// its timing, the end of the song, pre-play sends, and recording of injected input.
#include <functional>

#include "engine/tests/virtual_driver_fixture.h"

namespace morvane::engine::testing {
namespace {

using Strings = std::vector<std::string>;

// A velocity of 0 makes the event a note-off in MIDI terms, which is how these tests end their
// notes.
Event note(uint32_t time, uint8_t key, uint8_t velocity = 0x40) {
  return make_event(0x90, time, key, velocity);
}

class DriverStream : public VirtualDriverFixture {};

TEST_F(DriverStream, ASongPlaysToItsEndAtTheTempoMapsTimes) {
  // The stored data carries neither F0 nor F7; the expected stream below shows both added around
  // it.
  std::vector<uint8_t> data{0x41, 0x10, 0x42};
  Event sx = make_event(song::SYSEX, 240);
  sx.set_sysex_ref(song.sysex.build_from(data));
  set_track(0, {note(0, 60), sx, note(480, 60, 0)}, 960);
  set_track(1, {note(0, 64), note(480, 64, 0)}, 960);
  // Channels are stored counting from 1, so 2 turns the recorded 90 into 91 in the output. Track 0
  // sets no channel here and plays as 90.
  song.trkinfo[1].chan = 2;
  ASSERT_TRUE(play_to_end());
  EXPECT_EQ(played(), (Strings{"0 90-3C-40", "0 91-40-40", "240 F0-41-10-42-F7", "480 90-3C-00",
                               "480 91-40-00", "960 END"}));
  const std::vector<Emitted> e = emitted();
  ASSERT_EQ(e.size(), 6u);
  // A quarter note is 480 ticks and lasts 500 ms here, so tick 240 falls at 250 ms.
  EXPECT_EQ(e[2].scheduled_us, 250000);  // 120 quarter notes a minute
  EXPECT_EQ(e[3].scheduled_us, 500000);
}

// Each song plays to its end by itself; the driver emits exactly this.
TEST_F(DriverStream, EveryTrackModePlaysAsItShould) {
  struct Case {
    const char* name;
    std::function<void()> lay_out;
    Strings emitted;
  };
  const Case cases[] = {
      {"equal ticks, lowest track first",
       [&] {
         // The higher track is laid out first, so the expected order cannot come from the order of
         // these calls.
         set_track(3, {note(0, 62)}, 480);
         set_track(1, {note(0, 60)}, 480);
       },
       {"0 90-3C-40", "0 90-3E-40", "480 END"}},
      {"loop stops with the last Linear track",
       [&] {
         set_track(0, {note(0, 60)}, 960);
         // The second pass starts at 480. A third would start at 960, just where the Linear track
         // ends, so its note must not appear.
         set_track(1, {note(0, 70)}, 480);
         song.trkinfo[1].mode = song::MODE_LOOP;
       },
       {"0 90-3C-40", "0 90-46-40", "480 90-46-40", "960 END"}},
      {"loop of length 0 plays once",
       [&] {
         set_track(0, {note(0, 60)}, 480);
         // With length 0 a repeat would never move time forward, so one pass is all that may be
         // played.
         set_track(1, {note(0, 70)}, 0);
         song.trkinfo[1].mode = song::MODE_LOOP;
       },
       {"0 90-3C-40", "0 90-46-40", "480 END"}},
      {"link plays its links in turn",
       [&] {
         set_track(1, {note(0, 60)}, 240);
         set_track(2, {note(100, 62)}, 240);
         // Muted on their own, these two tracks can be heard only through the Link track.
         song.trkinfo[1].status = song.trkinfo[2].status = song::STATUS_MUTE;
         song.trkinfo[0].mode = song::MODE_LINK;
         // Links count tracks from 1, so 2 and 3 name the tracks at index 1 and 2. The second link
         // starts at 240, which puts its note at 240 + 100 = 340 and the end at 480.
         song.trkinfo[0].links[0] = 2;
         song.trkinfo[0].links[1] = 3;
       },
       {"0 90-3C-40", "340 90-3E-40", "480 END"}},
      {"setup tracks are silent, transpose out of range plays as recorded",
       [&] {
         set_track(0, {note(0, 120)}, 480);
         // 120 + 10 = 130 is above the highest MIDI key, 127, so the note must come out
         // untransposed as 78 hex.
         song.trkinfo[0].pitch = 10;
         set_track(1, {note(0, 61)}, 480);
         song.trkinfo[1].mode = song::MODE_SETUP;
       },
       {"0 90-78-40", "480 END"}},
      {"solo on a muted track plays nothing",
       [&] {
         set_track(0, {note(0, 60)}, 480);
         set_track(1, {note(0, 61)}, 480);
         song.trkinfo[0].status = song::STATUS_MUTE;
         // Counts from 1, with 0 for no solo, so this names the muted track at index 0. Solo
         // silences the other track and does not lift the mute.
         song.solo_track = 1;
       },
       {"480 END"}},
      {"a track on an output that does not exist still ends the run",
       [&] {
         set_track(0, {note(0, 60)}, 480);
         // The note cannot be emitted, but the end of the run must not depend on that output.
         song.trkinfo[0].port = 4;
       },
       {"480 END"}},
  };
  for (const Case& c : cases) {
    // The cases share one song and engine, so each starts from reset tracks with only the first
    // selected. Solo belongs to the song, not to a track, and is cleared separately.
    for (int t = 0; t < song::NUM_TRACKS; ++t) {
      song::reset_track(song, t);
      song.trkinfo[t].selected = t == 0;
    }
    song.solo_track = 0;
    c.lay_out();
    // Starts a new capture, so that played() returns this case's events alone.
    std::filesystem::remove(dir / "capture.txt");
    ASSERT_EQ(x.set_capture_path((dir / "capture.txt").c_str()), 1);
    engine.RewindToZero();
    ASSERT_TRUE(play_to_end(5000)) << c.name;
    EXPECT_EQ(played(), c.emitted) << c.name;
  }
}

// The loop's pass is longer than the Linear track. It is not cut off at 480 but finishes its pass,
// and no further pass begins at 960.
TEST_F(DriverStream, ALoopOutlivingTheOtherTracksStillStopsTheRun) {
  set_track(0, {note(0, 60), note(100, 60, 0)}, 480);
  set_track(1, {note(0, 70), note(100, 70, 0)}, 960);
  song.trkinfo[1].mode = song::MODE_LOOP;
  ASSERT_TRUE(play_to_end(5000));
  const Strings p = played();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back(), "960 END");
}

TEST_F(DriverStream, PrePlaySendsGoOutBeforeTheFirstEvent) {
  song.seqinfo.send_patch = 1;
  song.trkinfo[0].chan = 1;
  song.trkinfo[0].patch = 5;
  set_track(0, {note(0, 60)}, 480);
  ASSERT_TRUE(play_to_end());
  // Pre-play messages are captured under their own source, apart from the queued stream. Patches
  // are stored counting from 1, so patch 5 goes out as program 04.
  const std::vector<Emitted> direct = emitted("direct");
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0].bytes, "C0-04");
  EXPECT_EQ(played().front(), "0 90-3C-40");
}

TEST_F(DriverStream, ADenseSongNeverRunsTheQueueDry) {
  uint32_t events = 0;
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    std::vector<Event> ev;
    // Each track has an event every 24 ticks, and t % 24 shifts the tracks against each other. The
    // last event can fall no later than 399 * 24 + 23 = 9599, just before the end at 9600.
    for (uint32_t i = 0; i < 400; ++i)
      ev.push_back(note(i * 24 + t % 24, 40 + t % 40, i % 2 ? 0 : 64));
    events += static_cast<uint32_t>(ev.size());
    set_track(t, ev, 9600);
  }
  ASSERT_TRUE(play_to_end());
  const std::vector<Emitted> e = emitted();
  // One more than the notes, for END; a lost or repeated event would change the count.
  ASSERT_EQ(e.size(), events + 1);
  for (size_t i = 1; i < e.size(); ++i) ASSERT_LE(e[i - 1].tick, e[i].tick);
  EXPECT_EQ(e.back().bytes, "END");
}

TEST_F(DriverStream, InjectedInputIsRecordedIntoTheTrack) {
  ASSERT_TRUE(x.inject_input);
  song.seqinfo.overdub = 0;
  engine.TransportKey('r');
  ASSERT_TRUE(engine.recording());
  run_for(500);  // a second at 120 is 960 ticks: the note comes in at tick 480
  const uint8_t on[] = {0x90, 60, 100};
  ASSERT_EQ(x.inject_input(0, on, 3), 1);
  // The note-off comes at 750 ms, which is tick 720.
  run_for(250);
  const uint8_t off[] = {0x80, 60, 0};
  x.inject_input(0, off, 3);
  run_for(100);
  engine.TransportKey('s');
  run_for(20);
  EXPECT_FALSE(engine.recording());
  const song::PatInfo& p = song.patinfo[0];
  // The third event is the end record, which num_events counts as well.
  ASSERT_EQ(p.num_events, 3u);
  EXPECT_EQ(p.block[0].status, 0x90);
  EXPECT_EQ(uint32_t{p.block[0].time}, 480u);
  EXPECT_EQ(uint32_t{p.block[1].time}, 720u);
}

TEST_F(DriverStream, StoppingEndsTheSoundingNotes) {
  set_track(0, {note(0, 60), note(1920, 60, 0)}, 3840);
  engine.TransportKey('p');
  run_for(200);
  engine.TransportKey('s');
  run_for(20);
  EXPECT_FALSE(engine.running());
  // Only the note-on was played: the stop comes long before the recorded note-off at tick 1920, so
  // the note would hang without the driver's own release.
  ASSERT_EQ(played().size(), 1u);
  const std::vector<Emitted> own = emitted("driver");  // the driver's own note-off
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].tick, 192u);  // 200 ms at 120 quarter notes a minute
  EXPECT_EQ(own[0].bytes, "80-3C-00");
}

}  // namespace
}  // namespace morvane::engine::testing
