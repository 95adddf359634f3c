// Ticks to SMPTE frames through the tempo map, frames to hours:minutes:seconds:frames and to
// milliseconds, and the frame rates.
#include "song/tests/conductor_fixture.h"

namespace morvane::song {
namespace {

using TimeSmpte = ConductorTest;

TEST_F(TimeSmpte, OneSecondAtEachRate) {
  struct {
    uint32_t rate, frames;
  } const cases[] = {{30, 30}, {25, 25}, {24, 24}};
  for (const auto& c : cases) EXPECT_EQ(ticks_to_frames(song, 960, c.rate), c.frames) << c.rate;
  EXPECT_EQ(format_smpte(frames_to_smpte(ticks_to_frames(song, 960, 30), 30)), "00:00:01:00");
}

struct FramesCase {
  const char* name;
  std::vector<Rec> conductor;
  uint32_t ticks;
  uint32_t frames;
};

// A change of tempo counts from 19 ticks after its record (at 480 ticks per quarter), so two
// seconds at 120 then four at 60 come to 179 frames, not 180.
TEST_F(TimeSmpte, TempoChangesCountFromOneClockAfterTheirRecord) {
  const FramesCase cases[] = {
      {"constant", {{TEMPO_POINT, 0, 120}}, 3840, 120},
      {"before the change takes hold", {{TEMPO_POINT, 0, 120}, {TEMPO_POINT, 1920, 60}}, 1930, 60},
      {"after the change", {{TEMPO_POINT, 0, 120}, {TEMPO_POINT, 1920, 60}}, 3840, 179},
      {"same-value records ignored",
       {{TEMPO_POINT, 0, 120}, {TEMPO_STEP, 500, 120}, {TEMPO_POINT, 1920, 60}},
       3840,
       179},
      {"steps count like points", {{TEMPO_POINT, 0, 120}, {TEMPO_STEP, 1920, 60}}, 3840, 179},
      {"meter records ignored",
       {{TEMPO_POINT, 0, 120}, {METER_BEATS, 1000, 60}, {TEMPO_POINT, 1920, 60}},
       3840,
       179},
      {"a change inside the lag is passed over",
       {{TEMPO_POINT, 0, 120}, {TEMPO_POINT, 1920, 60}, {TEMPO_POINT, 1930, 240}},
       3840,
       179},
      {"tick 0", {{TEMPO_POINT, 0, 120}}, 0, 0},
      {"a whole 32-bit song at one tempo", {{TEMPO_POINT, 0, 120}}, 0xFFFFFFFF, 134217727},
  };
  for (const FramesCase& c : cases) {
    set_conductor({});
    for (const Rec& r : c.conductor)
      ASSERT_EQ(conductor_insert(song, r.time, r.status, r.value), 1);
    EXPECT_EQ(ticks_to_frames(song, c.ticks, 30), c.frames) << c.name;
  }
}

TEST_F(TimeSmpte, DamagedConductorsGiveHarmlessFrames) {
  set_conductor({{METER_BEATS, 0, 4}});  // no tempo point: the tempo in seqinfo holds
  EXPECT_EQ(ticks_to_frames(song, 960, 30), 30u);
  song.conductor_count = 0;
  EXPECT_EQ(ticks_to_frames(song, 960, 30), 30u);
  set_conductor({{TEMPO_POINT, 0, 0}});  // a tempo of 0 reads as 1 BPM
  EXPECT_EQ(ticks_to_frames(song, 960, 30), 3600u);
  set_conductor({{TEMPO_POINT, 0, 120}, {TEMPO_POINT, 100, 0}});
  EXPECT_EQ(ticks_to_frames(song, 1079, 30), (1785u + 960 * 1800) / 480);
  song.seqinfo.resolution = 0;
  EXPECT_EQ(ticks_to_frames(song, 960, 30), 0u);
  song.seqinfo.resolution = 480;
  // A count beyond the block and no end marker: only the block is read.
  for (uint32_t i = 0; i < CONDUCTOR_LIMIT; ++i) song.conductor()[i] = {TEMPO_POINT, i, 120};
  song.conductor_count = 20000;
  EXPECT_EQ(ticks_to_frames(song, 960, 30), 30u);
}

TEST_F(TimeSmpte, FramesSplitIntoClockTime) {
  struct {
    uint32_t rate, frames;
    Smpte time;
  } const cases[] = {
      {30, 0, {0, 0, 0, 0}},
      {30, 29, {0, 0, 0, 29}},
      {30, 30, {0, 0, 1, 0}},
      {25, 89999, {0, 59, 59, 24}},
      {24, 24 * 3600 * 23 + 24 * 60 * 59 + 24 * 59 + 23, {23, 59, 59, 23}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frames_to_smpte(c.frames, c.rate), c.time) << c.frames;
    EXPECT_EQ(smpte_to_frames(c.rate, c.time), c.frames) << c.frames;
  }
  // Hours wrap at a day.
  EXPECT_EQ(frames_to_smpte(30 * 3600 * 25 + 5, 30), (Smpte{1, 0, 0, 5}));
  EXPECT_EQ(format_smpte({1, 2, 3, 4}), "01:02:03:04");
}

TEST_F(TimeSmpte, FramesToMillisecondsTruncates) {
  struct {
    uint32_t rate, frames, ms;
  } const cases[] = {
      {30, 30, 1000},
      {30, 1, 33},
      {25, 1, 40},
      {24, 1, 41},
      {24, 24 * 3600, 3600000},
      // Beyond 32 bits the milliseconds keep their low 32 bits.
      {30, 0xFFFFFFFF, 1431655732},
  };
  for (const auto& c : cases) EXPECT_EQ(frames_to_ms(c.frames, c.rate), c.ms) << c.frames;
}

TEST_F(TimeSmpte, ZeroRateGivesZeroTime) {
  EXPECT_EQ(frames_to_smpte(1234, 0), Smpte{});
  EXPECT_EQ(frames_to_ms(1234, 0), 0u);
  EXPECT_EQ(ticks_to_frames(song, 960, 0), 0u);
}

TEST(FrameRate, CodesAndReportedRates) {
  EXPECT_EQ(frame_rate(0), 30u);
  EXPECT_EQ(frame_rate(1), 25u);
  EXPECT_EQ(frame_rate(2), 24u);
  EXPECT_EQ(frame_rate(29), 30u);
  EXPECT_EQ(frame_rate(-1), 30u);
}

}  // namespace
}  // namespace morvane::song
