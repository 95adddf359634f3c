// The tempo map: ramps between tempo points realised as tempo steps, the initial tempo, and
// Kill Tempo Map.
#include <cmath>

#include "song/tests/conductor_fixture.h"

namespace morvane::song {
namespace {

using ConductorTempo = ConductorTest;

// Turns the ramp between two neighbouring tempo points into tempo steps, one where the
// whole-number tempo changes, and checks the edits that rely on this. Each test lays out records
// in time order, runs one operation and filters the result by kind, so points and steps are
// compared apart. Interpolating drops the old steps first, which lets it run again after any
// change of a point. Setting the initial tempo and killing the map do nothing while the engine
// records.
struct RampCase {
  const char* name;
  Rec from, to;
  std::vector<Rec> steps;
};

std::vector<Rec> rising_120_to_140() {
  std::vector<Rec> steps;
  // The last value is 139 because the closing tempo point itself brings 140.
  for (uint16_t v = 121; v <= 139; ++v) {
    // Steps of 60 ticks, 0.625 BPM each: the whole tempo changes where the sum crosses it.
    const uint32_t k = static_cast<uint32_t>(std::ceil((v - 120) / 0.625));
    // 20 BPM over 32 steps gives 0.625 each. Tempo 121 needs 1 / 0.625 = 1.6 steps, rounded up to
    // 2, so it falls at tick 120; 125 needs exactly 8, at tick 480.
    steps.push_back({TEMPO_STEP, k * 60, v});
  }
  return steps;
}

TEST_F(ConductorTempo, RampsBecomeOneStepPerWholeTempo) {
  // The tempo is cut to a whole number, so direction matters. Rising from 120 to 121, the halfway
  // value 120.5 still counts as 120 and nothing is written. Falling from 121 to 120, the first
  // step gives about 120.97, which already counts as 120 and is written at tick 60.
  const RampCase cases[] = {
      {"rising 120 to 140", {TEMPO_POINT, 0, 120}, {TEMPO_POINT, 1920, 140}, rising_120_to_140()},
      {"one BPM up: steps of 960 ticks", {TEMPO_POINT, 0, 120}, {TEMPO_POINT, 1920, 121}, {}},
      {"one BPM down: steps of 60 ticks",
       {TEMPO_POINT, 0, 121},
       {TEMPO_POINT, 1920, 120},
       {{TEMPO_STEP, 60, 120}}},
      {"flat", {TEMPO_POINT, 0, 120}, {TEMPO_POINT, 1920, 120}, {}},
      // Floating-point accumulation: 0.6 BPM per 60-tick step reaches 103 only at tick 360.
      {"100 to 110 over 1000 ticks",
       {TEMPO_POINT, 0, 100},
       {TEMPO_POINT, 1000, 110},
       {{TEMPO_STEP, 120, 101},
        {TEMPO_STEP, 240, 102},
        {TEMPO_STEP, 360, 103},
        {TEMPO_STEP, 420, 104},
        {TEMPO_STEP, 540, 105},
        {TEMPO_STEP, 660, 106},
        {TEMPO_STEP, 720, 107},
        {TEMPO_STEP, 840, 108},
        {TEMPO_STEP, 960, 109}}},
      {"a ramp no longer than one step writes nothing",
       {TEMPO_POINT, 1000, 120},
       {TEMPO_POINT, 1060, 119},
       {}},
  };
  for (const RampCase& c : cases) {
    set_conductor({c.from, c.to});
    interpolate_tempo(song);
    EXPECT_EQ(of_kind(TEMPO_STEP), c.steps) << c.name;
    EXPECT_EQ(of_kind(TEMPO_POINT), (std::vector<Rec>{c.from, c.to})) << c.name;
  }
}

TEST_F(ConductorTempo, EachRampIsInterpolatedAndOldStepsGo) {
  set_conductor({{TEMPO_POINT, 0, 120},
                 {TEMPO_STEP, 50, 77},
                 {TEMPO_POINT, 1920, 121},
                 {TEMPO_POINT, 3840, 120}});
  interpolate_tempo(song);
  // The rise from 120 to 121 writes nothing, and the fall back writes 120 one step after its
  // start, at 1920 + 60. The old step at 50 is gone.
  EXPECT_EQ(of_kind(TEMPO_STEP), (std::vector<Rec>{{TEMPO_STEP, 1980, 120}}));
  EXPECT_EQ(conductor().back(), (Rec{CONDUCTOR_END, 3840, 0}));
}

TEST_F(ConductorTempo, StopsAtTheFirstStepTheFullConductorRefuses) {
  set_conductor({{TEMPO_POINT, 0, 100}, {TEMPO_POINT, 1000000, 300}});
  // Five free places are left. The filler lies after both tempo points, so the ramp between them
  // stays whole.
  song.conductor_count = CONDUCTOR_LIMIT - 5;
  for (uint32_t i = 2; i < song.conductor_count; ++i)
    song.conductor()[i] = {METER_BEATS, 1000000 + i, 4};
  song.conductor()[song.conductor_count - 1] = {CONDUCTOR_END, 2000000, 0};
  interpolate_tempo(song);
  EXPECT_EQ(song.conductor_count, CONDUCTOR_LIMIT);
  const std::vector<Rec> steps = of_kind(TEMPO_STEP);
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps.front().value, 101);
  // The steps 101 to 105 take the five places; the refusal of 106 ends the work instead of
  // skipping to later steps.
  EXPECT_EQ(steps.back().value, 105);
}

// Settings a damaged file can carry must not hang or divide by zero.
TEST_F(ConductorTempo, DamagedTempoMapsInterpolateHarmlessly) {
  song.seqinfo.resolution = 0;  // a falling ramp steps 1 tick at a time instead of 0
  set_conductor({{TEMPO_POINT, 0, 130}, {TEMPO_POINT, 100, 120}});
  interpolate_tempo(song);
  // A fall of 10 BPM writes 129 down to 120. The target value is among them because any value
  // below 121 already counts as 120 before the end is reached.
  EXPECT_EQ(of_kind(TEMPO_STEP).size(), 10u);
  // The same ramp reaching the end of time is walked in steps long enough to finish at once.
  set_conductor({{TEMPO_POINT, 0, 130}, {TEMPO_POINT, 0xFFFFFFF0, 120}});
  interpolate_tempo(song);
  EXPECT_EQ(of_kind(TEMPO_STEP).size(), 10u);

  song.seqinfo.resolution = 480;
  set_conductor({{TEMPO_POINT, 0, 0}, {TEMPO_POINT, 0xFFFFFFFF, 2}});  // the far end of time
  interpolate_tempo(song);
  // The walk takes steps of a quarter of the span, rounded down to 1073741823. After two the tempo
  // is still just short of 1, so the step is written after the third, at 3221225469.
  EXPECT_EQ(of_kind(TEMPO_STEP), (std::vector<Rec>{{TEMPO_STEP, 3221225469u, 1}}));

  set_conductor({{TEMPO_POINT, 100, 120}, {TEMPO_POINT, 50, 140}});  // out of order
  interpolate_tempo(song);
  // A second point that lies before the first makes no ramp.
  EXPECT_TRUE(of_kind(TEMPO_STEP).empty());

  // An empty conductor does not even have an end marker, and interpolating must not add one.
  song.conductor_count = 0;
  interpolate_tempo(song);
  EXPECT_EQ(song.conductor_count, 0u);
}

TEST_F(ConductorTempo, InitialTempoReplacesThePointAtZeroAndReinterpolates) {
  set_conductor({{TEMPO_POINT, 0, 120}, {METER_BEATS, 0, 4}, {TEMPO_POINT, 1920, 121}});
  set_initial_tempo(song, 122);
  // The old point stood before the meter record, while the new one is placed behind the records
  // already at time 0. The ramp now falls from 122 to 121, so a step appears at tick 60.
  EXPECT_EQ(conductor(), (std::vector<Rec>{{METER_BEATS, 0, 4},
                                           {TEMPO_POINT, 0, 122},
                                           {TEMPO_STEP, 60, 121},
                                           {TEMPO_POINT, 1920, 121},
                                           {CONDUCTOR_END, 1920, 0}}));
  EXPECT_EQ(first_tempo(song), 122);
}

TEST_F(ConductorTempo, NothingChangesTheConductorWhileRecording) {
  use_engine();
  // An attached engine that records is what blocks all three calls; the modified flag must stay
  // off as well.
  engine.is_recording = true;
  const std::vector<Rec> before = conductor();
  set_initial_tempo(song, 90);
  set_initial_meter(song, 3, 8);
  kill_tempo_map(song);
  EXPECT_EQ(conductor(), before);
  EXPECT_FALSE(song.song_modified);
}

TEST_F(ConductorTempo, KillTempoMapKeepsOnlyTheFirstTempoAtZero) {
  set_conductor({{METER_BEATS, 0, 4}, {TEMPO_POINT, 10, 97}, {TEMPO_POINT, 1920, 140}});
  // Steps are created first, so the test shows that killing the map removes them along with the
  // later points.
  interpolate_tempo(song);
  use_engine();
  kill_tempo_map(song);
  // The first tempo need not lie at 0: the point at 10 gives its 97 to a new point at 0. With
  // nothing later left, the end marker moves to 0 too.
  EXPECT_EQ(conductor(),
            (std::vector<Rec>{{METER_BEATS, 0, 4}, {TEMPO_POINT, 0, 97}, {CONDUCTOR_END, 0, 0}}));
  EXPECT_TRUE(song.song_modified);
  EXPECT_EQ(engine.dirty, 1);
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0], ViewNotice::refresh());
}

TEST_F(ConductorTempo, KillTempoMapWithoutATempoPointUsesTheSongTempo) {
  set_conductor({{METER_BEATS, 0, 4}});
  // With no point to take the tempo from, the value in seqinfo is used.
  song.seqinfo.tempo = 88;
  kill_tempo_map(song);
  EXPECT_EQ(of_kind(TEMPO_POINT), (std::vector<Rec>{{TEMPO_POINT, 0, 88}}));
}

}  // namespace
}  // namespace morvane::song
