// Start, stop, locate, reset and fast forward: the position they leave, the notes they end and
// the notifications they post.
#include <gtest/gtest.h>

#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

// No tempo is set, so the numbers rest on the default 120 BPM at 480 ticks a quarter: 960 ticks a
// second, or 0.96 tick a millisecond.
TEST(Transport, StopEndsTheNotesItStartedAndStartResumesThere) {
  VirtualDriver d;
  d.send(0x90, 0, 60, 100);
  d.send(0x91, 0, 64, 100, 1);
  d.send(0x90, 100, 60, 0);  // note-on velocity 0 ends 60
  d.send(0x90, 960, 67, 100);
  MxStart(0);
  d.advance_ms(250);  // tick 240
  MxStop();
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  EXPECT_EQ(MxGetParam(MX_PARAM_POSITION), 240);
  auto seq = d.capture_of("seq");
  // The velocity-0 note-on counts as a played message of its own, so two notes and one ending give
  // three lines; tick 960 is still ahead.
  ASSERT_EQ(seq.size(), 3u);
  const auto own = d.capture_of("driver");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].bytes, "81-40-00");  // only 64 on port 1 was still sounding
  EXPECT_EQ(own[0].port, 1);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_RUN_ENDED).size(), 1u);

  d.advance_ms(5000);  // stopped: nothing plays
  EXPECT_EQ(d.capture_of("seq").size(), 3u);
  MxStart(0);
  d.advance_ms(750);  // 720 ticks after 240: tick 960 falls exactly now
  seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 4u);
  EXPECT_EQ(seq[3].tick, 960u);
  // Event times are clock times, not song times. The clock ran on while stopped, so the second
  // start is at 250 + 5000 ms, and the note follows 750 ms later.
  EXPECT_EQ(seq[3].scheduled_us, 5250000 + 750000);
}

TEST(Transport, LocateMovesThePositionEmptiesTheQueueAndSaysSo) {
  VirtualDriver d;
  d.send(0x90, 0, 60, 100);
  MxLocate(1920);
  EXPECT_EQ(MxGetParam(MX_PARAM_POSITION), 1920);
  EXPECT_EQ(d.seq_out.header()->read_index, d.seq_out.header()->write_index);
  ASSERT_EQ(d.notices_of(MX_NOTIFY_MOVED).size(), 1u);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_MOVED)[0].lparam, 1920);
  d.send(0x90, 1920, 62, 100);
  d.send(0x90, 2400, 64, 100);
  MxStart(0);
  d.advance_ms(1000);
  const auto seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 2u);
  // The start position is tied to the moment of MxStart: tick 1920 is due at clock 0, not two
  // seconds in. The note queued for tick 0 before the locate is gone.
  EXPECT_EQ(seq[0].scheduled_us, 0);
  EXPECT_EQ(seq[1].scheduled_us, 500000);
  // A negative target is clamped to the song start and counted, not refused.
  MxLocate(-5);
  EXPECT_EQ(MxGetParam(MX_PARAM_POSITION), 0);
  EXPECT_EQ(d.stats().param_clamped, 1u);
}

TEST(Transport, LocateByMillisecondsFollowsTheTempoMap) {
  VirtualDriver d;
  d.set_conductor({{0xF1, 0, 120}, {0xF1, 960, 60}});
  d.use_tempo_map();
  MxLocateMs(1000);  // tick 960 at 120 BPM
  EXPECT_EQ(MxGetParam(MX_PARAM_COUNTER), 960);
  // The locate walks the tempo records; at a constant 120 BPM, 2500 ms would land on tick 2400
  // instead.
  MxLocateMs(2500);  // then 1.5 s at 60 BPM: 720 ticks more
  EXPECT_EQ(MxGetParam(MX_PARAM_COUNTER), 1680);
  EXPECT_EQ(MxGetParam(MX_PARAM_POSITION), 1680);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_MOVED).back().lparam, 1680);
  // SMPTE frames of the position at 30 fps: 2.5 s.
  EXPECT_EQ(MxGetParam(MX_PARAM_SMPTE_REL), 75);
}

TEST(Transport, AbsoluteSmpteTimeAddsTheConfiguredOffset) {
  VirtualDriver d("outputs = null\ninputs = null\nsmpte.fps = 25\nsmpte.offset = 01:00:00:05\n");
  MxLocate(960);  // one second at 120 BPM
  EXPECT_EQ(MxGetParam(MX_PARAM_SMPTE_REL), 25);
  // Frame counts simply add: the hour is 90000 frames at 25 fps, plus 5 from the offset and 25
  // from the position, 90030 in all.
  EXPECT_EQ(MxGetParam(MX_PARAM_SMPTE_ABS), 3600 * 25 + 5 + 25);
}

TEST(Transport, TheTempoMapTakenByTheOtherPortIsReported) {
  VirtualDriver d;
  d.use_tempo_map();
  EXPECT_TRUE(d.notices_of(MX_NOTIFY_TEMPO_TAKEN).empty());
  d.use_tempo_map();  // the same owner again: nothing to report
  EXPECT_TRUE(d.notices_of(MX_NOTIFY_TEMPO_TAKEN).empty());
  // The block is the same but the handle differs, and it is the change of owner that posts the
  // notice. The result is 1 when the map is taken and 0 when the handle is refused, as with 999
  // below.
  EXPECT_EQ(MxSetTempoMap(d.direct, d.tempo.header()), 1);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_TEMPO_TAKEN).size(), 1u);
  EXPECT_EQ(MxSetTempoMap(999, d.tempo.header()), 0);
}

TEST(Transport, LocateWhileRunningEndsNotesAndWaitsForTheRefilledQueue) {
  VirtualDriver d;
  d.send(0x90, 0, 60, 100);
  d.send(0x90, 960, 61, 100);  // stale: for the old position
  MxStart(0);
  d.advance_ms(100);
  MxLocate(4800);
  ASSERT_EQ(d.capture_of("driver").size(), 1u);
  EXPECT_EQ(d.capture_of("driver")[0].bytes, "80-3C-00");
  // The program empties and refills the queue for the new position.
  d.seq_out.header()->read_index = d.seq_out.header()->write_index = 0;
  d.send(0x90, 4800, 62, 100);
  d.advance_ms(1000);
  const auto seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(seq[1].bytes, "90-3E-64");
  // The new position counts from the moment of the locate, so tick 4800 is due at 100 ms, at once.
  // The stale note 61 never shows up.
  EXPECT_EQ(seq[1].scheduled_us, 100000);
}

TEST(Transport, ResetGoesBackToTheStartWithAnEmptyQueue) {
  VirtualDriver d;
  d.send(0x90, 0, 60, 100);
  d.send(0x90, 9600, 60, 100);
  MxStart(0);
  d.advance_ms(500);
  MxReset();
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  EXPECT_EQ(MxGetParam(MX_PARAM_POSITION), 0);
  // The note at tick 9600 was still waiting at tick 480, so equal indexes mean that the reset
  // discarded it.
  EXPECT_EQ(d.seq_out.header()->read_index, d.seq_out.header()->write_index);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_CURSOR_RESET).size(), 1u);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_RUN_ENDED).size(), 1u);
}

TEST(Transport, FastForwardRunsFasterAndNormalPlayResumesFromWhereItGot) {
  VirtualDriver d;
  for (uint32_t t = 0; t <= 9600; t += 960) d.send(0x90, t, 60, 1);
  MxStart(0);
  EXPECT_EQ(MxGetParam(MX_PARAM_FAST_FORWARD), 1);
  d.advance_ms(1000);  // tick 960
  MxFastForward();
  EXPECT_GT(MxGetParam(MX_PARAM_FAST_FORWARD), 1);
  ASSERT_EQ(d.notices_of(MX_NOTIFY_PARAM).size(), 1u);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_PARAM)[0].wparam, uint32_t(MX_PARAM_FAST_FORWARD));
  d.advance_ms(500);  // four times as fast: 0.5 s moves 1920 ticks
  EXPECT_EQ(MxGetParam(MX_PARAM_POSITION), 2880);
  // At 3840 ticks a second the 960 ticks from the switch at 1000 ms take 250 ms.
  EXPECT_EQ(d.capture_of("seq")[2].scheduled_us, 1250000);      // tick 1920
  EXPECT_EQ(d.capture_of("seq").back().scheduled_us, 1500000);  // tick 2880
  MxEndFastForward();
  // Leaving fast forward is announced under a different parameter from entering it.
  EXPECT_EQ(d.notices_of(MX_NOTIFY_PARAM).back().wparam, uint32_t(MX_PARAM_PLAY_PRESSED));
  d.advance_ms(1000);
  EXPECT_EQ(d.capture_of("seq").back().tick, 3840u);
  // Normal speed counts from where fast forward got, tick 2880 at 1500 ms, so the next 960 ticks
  // take a full second.
  EXPECT_EQ(d.capture_of("seq").back().scheduled_us, 2500000);
}

TEST(Transport, PositionReportsComeEveryTenMillisecondsWhileAcknowledged) {
  VirtualDriver d;
  d.auto_ack = false;
  MxStart(0);
  d.advance_ms(100);
  ASSERT_EQ(d.notices_of(MX_NOTIFY_POSITION).size(), 1u);    // waits for its acknowledgement
  // Positions are cut to whole ticks: 10 ms is 9.6 ticks, reported as 9.
  EXPECT_EQ(d.notices_of(MX_NOTIFY_POSITION)[0].lparam, 9);  // at 10 ms
  MxAckPosition(d.seq);  // long overdue: the next report comes at once
  ASSERT_EQ(d.notices_of(MX_NOTIFY_POSITION).size(), 2u);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_POSITION)[1].lparam, 96);
  d.auto_ack = true;
  MxAckPosition(d.seq);
  d.advance_ms(100);
  const auto reports = d.notices_of(MX_NOTIFY_POSITION);
  // The second report went out at 100 ms, so acknowledging it then is not overdue. Ten more follow
  // from 110 to 200 ms, making 12.
  EXPECT_EQ(reports.size(), 12u);
  // Whole-tick positions make the steps 9 or 10 (105, 115, 124), hence the tolerance of one tick
  // around 9.6.
  for (size_t i = 3; i < reports.size(); ++i)
    EXPECT_NEAR(reports[i].lparam - reports[i - 1].lparam, 9.6, 1.0);
  MxStop();
  d.advance_ms(100);
  // Reports belong to a run: acknowledgements are still on, yet none comes after the stop.
  EXPECT_EQ(d.notices_of(MX_NOTIFY_POSITION).size(), 12u);
}

}  // namespace
}  // namespace morvane::midimux::testing
