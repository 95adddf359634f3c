// The play queue the feeder builds from the tracks: order, modes, mute and solo, transpose
// and rechannel, the end-of-song record, and refilling as the driver plays.
#include <functional>

#include "engine/tests/engine_fixture.h"
#include "engine/tests/engine_probe.h"

namespace morvane::engine::testing {
namespace {

using Strings = std::vector<std::string>;

// The channel counts from 0 and goes into the low half of the status byte. With the defaults,
// note(0, 60) appears in the queue text as "0 90-3C-40 @0": tick, three message bytes, port.
Event note(uint32_t time, uint8_t key, uint8_t velocity = 0x40, uint8_t channel = 0) {
  return make_event(static_cast<uint8_t>(0x90 | channel), time, key, velocity);
}

class PlayQueue : public EngineFixture {};

TEST_F(PlayQueue, EqualTicksGoLowerTrackFirstAndTheLastTrackEndsTheSong) {
  // Track 2 is filled before track 0, so the order in the queue has to come from the track numbers
  // and not from the order of setting up. Both tracks end at 1920, and the end record carries port
  // 1, that of the higher track.
  set_track(2, {note(0, 62), note(480, 64)}, 1920);
  set_track(0, {note(0, 60), note(480, 67)}, 1920);
  song.trkinfo[2].port = 1;
  cue();
  EXPECT_EQ(queue(), (Strings{"0 90-3C-40 @0", "0 90-3E-40 @1", "480 90-43-40 @0",
                              "480 90-40-40 @1", "1920 END @1"}));
}

TEST_F(PlayQueue, TransposeAndRechannel) {
  // A chan of 0 keeps the event's own channel, and 1 to 16 replace it, so 5 gives the low half 4
  // and 16 gives F. The pitch is added to the note number: 60 + 12 = 72, which is 48 in hex.
  struct Case {
    int pitch;
    int chan;
    Event event;
    std::string queued;
  };
  const Case cases[] = {
      {12, 0, note(0, 60), "0 90-48-40 @0"},
      {-5, 0, make_event(0x80, 0, 60, 0), "0 80-37-00 @0"},
      {10, 0, note(0, 120), "0 90-78-40 @0"},                 // 130 is out of range: untransposed
      {-61, 0, note(0, 60), "0 90-3C-40 @0"},                 // -1 likewise
      {12, 5, make_event(0xB3, 0, 7, 100), "0 B4-07-64 @0"},  // controllers keep their number
      {0, 16, note(0, 60, 0x40, 2), "0 9F-3C-40 @0"},
  };
  for (const Case& c : cases) {
    set_track(0, {c.event}, 1920);
    song.trkinfo[0].pitch = static_cast<int16_t>(c.pitch);
    song.trkinfo[0].chan = static_cast<int16_t>(c.chan);
    cue();
    const Strings q = queue();
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.front(), c.queued) << "pitch " << c.pitch << " chan " << c.chan;
  }
}

TEST_F(PlayQueue, DataBytesAboveSevenBitsNeverReachTheQueue) {
  // Both bytes are limited to 7F, not masked: masking 0x87 would give 07. In MIDI a byte with the
  // top bit set is a status byte, so it must not go out as data.
  set_track(0, {make_event(0xB0, 0, 0x87, 0xFF)}, 1920);
  cue();
  EXPECT_EQ(queue().front(), "0 B0-7F-7F @0");
}

TEST_F(PlayQueue, LoopStopsRepeatingWhenTheOtherTracksHaveEnded) {
  set_track(0, {note(0, 60)}, 1920);
  set_track(1, {note(0, 70)}, 960);
  song.trkinfo[1].mode = song::MODE_LOOP;
  // The repeats begin at 0 and 960. The next would begin at 1920, just where the other track ends,
  // so it is not queued.
  cue();
  // The loop outlives the Linear track: its own end still ends the song.
  EXPECT_EQ(queue(), (Strings{"0 90-3C-40 @0", "0 90-46-40 @0", "960 90-46-40 @0", "1920 END @0"}));
}

// A repeat of no length would begin on the tick where the last one began, so the feeder could
// never get past it.
TEST_F(PlayQueue, LoopOfLengthZeroPlaysOnce) {
  set_track(0, {note(0, 60)}, 1920);
  set_track(1, {note(0, 70)}, 0);
  song.trkinfo[1].mode = song::MODE_LOOP;
  cue();
  EXPECT_EQ(queue(), (Strings{"0 90-3C-40 @0", "0 90-46-40 @0", "1920 END @0"}));
}

TEST_F(PlayQueue, LinkTrackPlaysItsLinksInTurnWithItsOwnSettings) {
  set_track(1, {note(0, 60)}, 960);
  set_track(2, {note(480, 62)}, 960);
  // The linked tracks are muted to keep them from playing by themselves. The link track plays them
  // all the same, so their own mute does not count there.
  song.trkinfo[1].status = song.trkinfo[2].status = song::STATUS_MUTE;
  song::TrkInfo& t = song.trkinfo[0];
  t.mode = song::MODE_LINK;
  // Links hold track numbers counted from 1, so 2 means trkinfo[1]. The three parts begin at 0,
  // 960 and 1920; the note at 480 of the second part therefore lands on 1440, and the song ends at
  // 2880.
  t.links[0] = 2;
  t.links[1] = 3;
  t.links[2] = 2;
  t.chan = 2;
  cue();
  EXPECT_EQ(queue(),
            (Strings{"0 91-3C-40 @0", "1440 91-3E-40 @0", "1920 91-3C-40 @0", "2880 END @0"}));
}

TEST_F(PlayQueue, SetupTracksNeverPlay) {
  set_track(0, {note(0, 60)}, 1920);
  set_track(1, {note(0, 61)}, 1920);
  song.trkinfo[1].mode = song::MODE_SETUP;
  cue();
  EXPECT_EQ(queue(), (Strings{"0 90-3C-40 @0", "1920 END @0"}));
}

TEST_F(PlayQueue, SoloOnAMutedTrackPlaysNothing) {
  set_track(0, {note(0, 60)}, 1920);
  set_track(1, {note(0, 61)}, 1920);
  song.trkinfo[0].status = song::STATUS_MUTE;
  // solo_track counts from 1 as well, so this is the muted track 0. Solo shuts out track 1 and the
  // mute silences track 0, yet the song keeps its full length.
  song.solo_track = 1;
  cue();
  EXPECT_EQ(queue(), (Strings{"1920 END @0"}));
}

TEST_F(PlayQueue, MutingDuringARunSkipsInStepAndUnmutingResumes) {
  set_track(0, {note(0, 60), note(480, 61), note(960, 62), note(1440, 63)}, 1920);
  set_track(1, {note(100, 70), note(700, 71), note(1200, 72)}, 1920);
  // The double accepts this many sends and then refuses, as a full queue would. That stops the
  // feeder at a known event, so the mute can be changed between two feeds.
  fake->sends_left = 2;
  cue();
  EXPECT_EQ(queue(), (Strings{"0 90-3C-40 @0", "100 90-46-40 @0"}));
  fake->params[MX_PARAM_RUNNING] = 1;
  song.trkinfo[0].status = song::STATUS_MUTE;
  fake->sends_left = 1;
  report(100);
  EXPECT_EQ(queue(), (Strings{"700 90-47-40 @0"}));  // the note at 480 was passed over
  song.trkinfo[0].status = song::STATUS_PLAY;
  fake->sends_left = 100;
  report(700);
  // Track 0 goes on from where it stood: the note at 960 was passed over while muted.
  EXPECT_EQ(queue(), (Strings{"1200 90-48-40 @0", "1440 90-3F-40 @0", "1920 END @0"}));
}

// The cue point itself is included, so the note at 1000 plays. The loop is at 1000 - 2 * 480 = 40
// within its repeat, and its next note falls on 960 + 300 = 1260. The link is 400 ticks into its
// second track, whose event stood at 200.
TEST_F(PlayQueue, CueingIntoTheSongStartsEachModeWhereItStands) {
  set_track(0, {note(0, 60), note(1000, 61)}, 1920);
  set_track(1, {note(0, 70), note(300, 71)}, 480);
  song.trkinfo[1].mode = song::MODE_LOOP;
  set_track(2, {note(100, 80)}, 600);
  set_track(3, {note(200, 81)}, 600);
  song.trkinfo[2].status = song.trkinfo[3].status = song::STATUS_MUTE;
  song::TrkInfo& link = song.trkinfo[4];
  link.mode = song::MODE_LINK;
  link.links[0] = 3;
  link.links[1] = 4;
  cue(1000);
  // The loop stands in its third repeat (offset 960) before its 300; the link is past its
  // last event, in its second track; at 1920 the Linear track ends first and the loop stops.
  EXPECT_EQ(queue(), (Strings{"1000 90-3D-40 @0", "1260 90-47-40 @0", "1440 90-46-40 @0",
                              "1740 90-47-40 @0", "1920 END @0"}));
}

TEST_F(PlayQueue, SystemExclusiveStreamsThroughAFullQueue) {
  // More than the 16384 bytes of the ring, so the message cannot be queued in one feed and has to
  // stay pending until a report brings the next part.
  std::vector<uint8_t> data(20000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 128);
  Event sx = make_event(song::SYSEX, 10);
  sx.set_sysex_ref(song.sysex.build_from(data));
  set_track(0, {sx, note(20, 60)}, 1920);
  song.trkinfo[0].port = 2;
  fake->params[MX_PARAM_RUNNING] = 1;
  cue();
  EXPECT_TRUE(EngineProbe::sysex_pending(engine));
  std::vector<uint8_t> stream;
  MxBlockHeader* ring = play_queue();
  // Each round empties the ring as a driver would and then reports, which lets the feeder go on.
  // Two fills are enough for about 20000 bytes; the other rounds are spare.
  for (int round = 0; round < 4; ++round) {
    uint8_t b;
    while (ring_peek(ring, b)) {
      stream.push_back(b);
      ring_skip(ring);
    }
    report(0);
  }
  // A record begins with status, port and a four-byte tick, lowest byte first. The message data
  // follows without headers between the parts, and the end record's 0x80, 7 is 7 * 256 + 128 =
  // 1920.
  std::vector<uint8_t> expected{0xF0, 2, 10, 0, 0, 0};
  expected.insert(expected.end(), data.begin(), data.end());
  const std::vector<uint8_t> tail{0xF7,           2, 0,    0, 0, 0, 0x90, 2, 20, 0, 0, 0, 60, 0x40,
                                  song::DATA_END, 2, 0x80, 7, 0, 0, 0,    0};
  expected.insert(expected.end(), tail.begin(), tail.end());
  ASSERT_EQ(stream.size(), expected.size());
  // The sizes had to be equal first, because this form of mismatch trusts the second range to be
  // as long as the first. It names the first wrong byte instead of printing both streams.
  const auto diff = std::mismatch(stream.begin(), stream.end(), expected.begin());
  EXPECT_TRUE(diff.first == stream.end())
      << "first difference at byte " << (diff.first - stream.begin());
}

TEST_F(PlayQueue, PositionReportsKeepTheQueueFromRunningDry) {
  std::vector<Event> events;
  for (uint32_t i = 0; i < 6000; ++i) events.push_back(note(i * 10, 60 + i % 12));
  set_track(0, events, 60000);
  cue();
  fake->params[MX_PARAM_RUNNING] = 1;
  size_t played = 0;
  bool ended = false;
  // The limit lies above the song's 60000 ticks, so the loop also stops if the end record does not
  // come.
  for (int32_t pos = 0; !ended && pos <= 70000; pos += 480) {
    // The driver plays what has fallen due, then reports.
    MxBlockHeader* ring = play_queue();
    uint8_t status;
    while (ring_peek(ring, status)) {
      uint8_t record[8];
      for (int i = 0; i < 8; ++i)
        record[i] = MX_BLOCK_DATA(ring)[(ring_read_index(ring) + i) % ring->capacity];
      const uint32_t t = record[2] | (record[3] << 8) | (record[4] << 16) | (record[5] << 24);
      // A record that is not due yet stays in the ring, since it was looked at through the read
      // index without being skipped.
      if (t > static_cast<uint32_t>(pos)) break;
      ended = status == song::DATA_END;
      for (int i = 0; i < 8; ++i) ring_skip(ring);
      ++played;
    }
    if (!ended) {
      // Checked before the report, so what is left must come from earlier feeds. The count below
      // is 6000 notes and the end record.
      ASSERT_FALSE(ring_empty(ring)) << "queue ran dry at " << pos;
    }
    report(pos);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(played, 6001u);
}

// Windows that redraw slowly while the driver plays on: each finds the queue topped up.
TEST_F(PlayQueue, APositionReportTopsTheQueueUpBetweenTheWindowsItTells) {
  struct DrainingUi : RecordingUi {
    MxBlockHeader* ring = nullptr;
    std::vector<uint32_t> waiting;  // bytes queued when each window was told
    void drain() {
      // The capacity is added first because the write index may have wrapped round behind the read
      // index: with write 10 and read 16380, (10 + 16384 - 16380) % 16384 = 14 bytes.
      waiting.push_back((ring_write_index(ring) + ring->capacity - ring_read_index(ring)) %
                        ring->capacity);
      while (!ring_empty(ring)) ring_skip(ring);
    }
    void tempo_window_position(uint32_t) override { drain(); }
    void song_editor_position(uint32_t) override { drain(); }
    void faders_position(uint32_t) override { drain(); }
  } draining;
  draining.ring = play_queue();
  engine.ui = &draining;
  std::vector<Event> events;
  // At 8 bytes a record this is 160000 bytes, enough to fill the ring again after each of the
  // three windows has drained it.
  for (uint32_t i = 0; i < 20000; ++i) events.push_back(note(i, 60));
  set_track(0, events, 30720);
  cue();
  fake->params[MX_PARAM_RUNNING] = 1;
  report(0);
  ASSERT_EQ(draining.waiting.size(), 3u);
  for (uint32_t bytes : draining.waiting) EXPECT_GT(bytes, 16000u);
  EXPECT_FALSE(ring_empty(draining.ring));
  // The local object dies at the end of the test while the engine lives on, so the engine must not
  // keep pointing at it.
  engine.ui = &ui;
}

TEST_F(PlayQueue, ASongWithNothingToPlayEndsWhereItBegins) {
  cue(960);
  EXPECT_EQ(queue(), (Strings{"960 END @0"}));
  set_track(0, {note(0, 60)}, 480);
  cue(1920);  // past the last event
  EXPECT_EQ(queue(), (Strings{"1920 END @0"}));
}

TEST_F(PlayQueue, AnEndRecordThatFindsTheQueueFullIsQueuedLater) {
  set_track(0, {note(0, 60)}, 480);
  fake->sends_left = 1;
  cue();
  EXPECT_EQ(queue(), (Strings{"0 90-3C-40 @0"}));
  // The one send went to the note and the end record was refused. The flag has to stay false, or
  // no later feed would try again and the run would have no end.
  EXPECT_FALSE(EngineProbe::end_reached(engine));
  fake->params[MX_PARAM_RUNNING] = 1;
  fake->sends_left = 1;
  report(10);
  EXPECT_EQ(queue(), (Strings{"480 END @0"}));
}

TEST_F(PlayQueue, NothingIsFedWithPlaybackDisabledOrWithoutADriver) {
  set_track(0, {note(0, 60)}, 1920);
  engine.toggle_disable_playback();
  cue();
  EXPECT_TRUE(queue().empty());
  engine.CloseEngine();
  // Playback is enabled again here, so from now on the closed driver alone is what keeps anything
  // from being fed. The position stays dirty because no cueing took place.
  engine.toggle_disable_playback();
  engine.MarkPositionDirty();
  engine.Prefill();
  engine.FeedQueue();
  EXPECT_EQ(engine.StartRun(), 0);
  EXPECT_TRUE(engine.position_dirty());
}

// The bound the command-line player holds a run to: the end-of-song record never comes later.
TEST_F(PlayQueue, PlayingEndBoundsEveryTrackMode) {
  struct Case {
    const char* name;
    // The layout is a function so that it runs inside the loop, after the tracks were reset.
    // Without the reset, mutes, modes and lengths of one case would leak into the next.
    std::function<void()> lay_out;
    uint32_t end;
  };
  const Case cases[] = {
      {"the longest track", [&] { set_track(0, {note(0, 60)}, 480), set_track(3, {}, 1920); },
       1920},
      {"muted and setup tracks do not count",
       [&] {
         set_track(0, {note(0, 60)}, 480);
         set_track(1, {note(0, 60)}, 9600);
         set_track(2, {note(0, 60)}, 9600);
         song.trkinfo[1].status = song::STATUS_MUTE;
         song.trkinfo[2].mode = song::MODE_SETUP;
       },
       480},
      {"a link track adds up its links",
       [&] {
         set_track(1, {note(0, 60)}, 240);
         set_track(2, {note(0, 62)}, 960);
         song.trkinfo[1].status = song.trkinfo[2].status = song::STATUS_MUTE;
         song.trkinfo[0].mode = song::MODE_LINK;
         song.trkinfo[0].links[0] = 2;
         song.trkinfo[0].links[1] = 3;
         song.trkinfo[0].links[2] = 2;
       },
       1440},
      {"a loop can outlast the others by its length",
       [&] {
         set_track(0, {note(0, 60)}, 1000);
         set_track(1, {note(0, 70)}, 480);
         song.trkinfo[1].mode = song::MODE_LOOP;
       },
       1480},
      {"a loop alone plays once",
       [&] {
         set_track(1, {note(0, 70)}, 480);
         song.trkinfo[1].mode = song::MODE_LOOP;
       },
       480},
  };
  for (const Case& c : cases) {
    for (int t = 0; t < song::NUM_TRACKS; ++t) song::reset_track(song, t);
    c.lay_out();
    EXPECT_EQ(playing_end(song), c.end) << c.name;
  }
}

}  // namespace
}  // namespace morvane::engine::testing
