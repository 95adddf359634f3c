// Tempo and meter settings: what reaches seqinfo, the driver, the meter map and the conductor,
// the transport's stepping rules, meter map edits and the tempo take of a recording.
#include "song/tests/conductor_fixture.h"

namespace morvane::song {
namespace {

using testing::FakeDriver;

// Drives the tempo and meter setters, the meter map edits and the tempo take on a real song, then
// compares seqinfo, the map, the conductor's records and the calls the driver recorded. The driver
// and engine are attached only where a test asks for them, so the same setters run with and
// without them. A take goes in a fixed order: it is begun, tempo changes are stamped with the
// engine's position while it records, and finishing either moves them into the conductor or drops
// them.
class ConductorSettings : public ConductorTest {
 protected:
  std::vector<FakeDriver::Call> params() const { return driver.calls_named("set_param"); }
  static FakeDriver::Call param(int p, int64_t v) { return {"set_param", {p, v}}; }

  // The record_tempo switch must be on before the take begins, because without it begin_tempo_take
  // still returns 1 but allocates no buffer, and later tempo changes would have nowhere to go.
  void start_recording(uint32_t position) {
    use_engine();
    song.seqinfo.record_tempo = 1;
    ASSERT_EQ(begin_tempo_take(song, true), 1);
    engine.is_recording = true;
    engine.position = position;
  }
};

TEST_F(ConductorSettings, SetTempoAcceptsOnlyTheTempoRange) {
  use_driver();
  // 0 and 301 lie just outside the range of 1 to 300, and 65535 is the largest value the type
  // holds. A refused value is dropped, not clamped, so the tempo stays at 120 and the driver hears
  // nothing.
  for (uint16_t v : {0, 301, 65535}) set_tempo(song, v);
  EXPECT_EQ(song.seqinfo.tempo, 120);
  EXPECT_TRUE(params().empty());
  set_tempo(song, 1);
  set_tempo(song, 300);
  EXPECT_EQ(song.seqinfo.tempo, 300);
  EXPECT_EQ(params(), (std::vector<FakeDriver::Call>{param(8, 1), param(8, 300)}));
}

TEST_F(ConductorSettings, SetMeterSendsBeatsAndBeatTicks) {
  use_driver();
  // At 480 ticks to the quarter a whole note is 1920 ticks, so an eighth-note beat is 1920 / 8 =
  // 240 ticks.
  set_meter(song, 6, 8);
  EXPECT_EQ(song.seqinfo.beats, 6);
  EXPECT_EQ(song.seqinfo.beat_unit, 8);
  set_meter(song, 3, 0);  // a beat_unit of 0 goes out as a whole note
  EXPECT_EQ(params(), (std::vector<FakeDriver::Call>{param(9, 6), param(33, 240), param(9, 3),
                                                     param(33, 1920)}));
}

TEST_F(ConductorSettings, WithoutTheDriverSettingsStillChange) {
  set_tempo(song, 90);
  set_meter(song, 5, 4);
  EXPECT_EQ(song.seqinfo.tempo, 90);
  EXPECT_EQ(song.seqinfo.beats, 5);
}

TEST_F(ConductorSettings, SongMeterRewritesEntryZeroAndTheRecordsAtZero) {
  // The beats record at time 0 carries 1 in its high byte. Only the low byte is the number of
  // beats, so 0x0104 has to become 0x0107 with the high byte kept. The pair at 1920 is there to
  // show that later meters are left alone.
  set_conductor({{TEMPO_POINT, 0, 120},
                 {METER_BEATS, 0, 0x0104},
                 {BEAT_TICKS, 0, 480},
                 {METER_BEATS, 1920, 4},
                 {BEAT_TICKS, 1920, 480}});
  set_song_meter(song, 7, 8);
  EXPECT_EQ(song.metermap[0], (MeterEntry{1, 7, 8}));
  EXPECT_EQ(conductor(), (std::vector<Rec>{{TEMPO_POINT, 0, 120},
                                           {METER_BEATS, 0, 0x0107},
                                           {BEAT_TICKS, 0, 240},
                                           {METER_BEATS, 1920, 4},
                                           {BEAT_TICKS, 1920, 480},
                                           {CONDUCTOR_END, 1920, 0}}));
  // With no entry zero to rewrite, the setter has to create it, again for bar 1.
  song.metermap.clear();
  set_song_meter(song, 3, 4);
  EXPECT_EQ(song.metermap, (std::vector<MeterEntry>{{1, 3, 4}}));
}

// One transport step with the settings before and after it. The fields a step should not touch are
// listed too, so a side effect on them also fails the row.
struct StepCase {
  const char* name;
  void (*step)(Song&);
  uint16_t tempo, beats, beat_unit;  // before
  uint16_t new_tempo, new_beats, new_beat_unit;
};

TEST_F(ConductorSettings, TransportStepsWrapAtTheirEnds) {
  // Tempo runs 1 to 300 and beats 1 to 32, each wrapping to the other end. The beat unit doubles
  // or halves between 1 and 32, so 32 steps up to 1. Values outside these ranges land on an end:
  // 40 beats step up to 1, and a unit of 0 goes to 1 upwards and to 32 downwards.
  const StepCase cases[] = {
      {"tempo up", tempo_up, 120, 4, 4, 121, 4, 4},
      {"tempo up wraps", tempo_up, 300, 4, 4, 1, 4, 4},
      {"tempo down", tempo_down, 120, 4, 4, 119, 4, 4},
      {"tempo down wraps", tempo_down, 1, 4, 4, 300, 4, 4},
      {"beats up", beats_up, 120, 4, 4, 120, 5, 4},
      {"beats up wraps", beats_up, 120, 32, 4, 120, 1, 4},
      {"beats up from beyond 32", beats_up, 120, 40, 4, 120, 1, 4},
      {"beats down", beats_down, 120, 4, 4, 120, 3, 4},
      {"beats down wraps", beats_down, 120, 1, 4, 120, 32, 4},
      {"beats down from 0", beats_down, 120, 0, 4, 120, 32, 4},
      {"beat length up", beat_unit_up, 120, 4, 4, 120, 4, 8},
      {"beat length up wraps", beat_unit_up, 120, 4, 32, 120, 4, 1},
      {"beat length up from 0", beat_unit_up, 120, 4, 0, 120, 4, 1},
      {"beat length down", beat_unit_down, 120, 4, 4, 120, 4, 2},
      {"beat length down wraps", beat_unit_down, 120, 4, 1, 120, 4, 32},
      {"beat length down from 0", beat_unit_down, 120, 4, 0, 120, 4, 32},
  };
  // All rows share one song, so each pass sets the three values and clears the modified flag, or
  // the row before would leak into this one.
  for (const StepCase& c : cases) {
    song.seqinfo.tempo = c.tempo;
    song.seqinfo.beats = c.beats;
    song.seqinfo.beat_unit = c.beat_unit;
    song.song_modified = false;
    c.step(song);
    EXPECT_EQ(song.seqinfo.tempo, c.new_tempo) << c.name;
    EXPECT_EQ(song.seqinfo.beats, c.new_beats) << c.name;
    EXPECT_EQ(song.seqinfo.beat_unit, c.new_beat_unit) << c.name;
    // The kind of step is read from the row itself: if neither beats nor unit differ, it is a
    // tempo step.
    const bool meter_step = c.new_beats != c.beats || c.new_beat_unit != c.beat_unit;
    if (meter_step) {
      EXPECT_EQ(song.metermap[0], (MeterEntry{1, c.new_beats, c.new_beat_unit})) << c.name;
      // The record at time 0 follows the new unit, for example 1920 / 8 = 240 ticks, or 60 for a
      // unit of 32.
      EXPECT_EQ(of_kind(BEAT_TICKS)[0].value, 1920 / c.new_beat_unit) << c.name;
    } else {
      // Outside recording, a tempo step also rewrites the conductor's first tempo.
      EXPECT_EQ(first_tempo(song), c.new_tempo) << c.name;
    }
    // Only meter steps mark the song as modified; tempo steps leave the flag off.
    EXPECT_EQ(song.song_modified, meter_step) << c.name;
  }
}

TEST_F(ConductorSettings, MeterChangeGoesIntoTheMapInBarOrderAndIntoTheConductor) {
  // Bar 9 goes in first, while the whole song is still in 4/4, so its records land at 8 * 1920 =
  // 15360. Adding 3/4 at bar 5 afterwards sorts the map but does not move those records.
  ASSERT_EQ(metermap_insert(song, 9, 6, 8), 1);
  ASSERT_EQ(metermap_insert(song, 5, 3, 4), 1);
  EXPECT_EQ(song.metermap, (std::vector<MeterEntry>{{1, 4, 4}, {5, 3, 4}, {9, 6, 8}}));
  // Bar 5 of a song in 4/4 starts at 16 quarter notes.
  EXPECT_EQ(
      of_kind(METER_BEATS),
      (std::vector<Rec>{{METER_BEATS, 0, 4}, {METER_BEATS, 7680, 3}, {METER_BEATS, 15360, 6}}));
  EXPECT_EQ(
      of_kind(BEAT_TICKS),
      (std::vector<Rec>{{BEAT_TICKS, 0, 480}, {BEAT_TICKS, 7680, 480}, {BEAT_TICKS, 15360, 240}}));
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ConductorSettings, DefinedBarShowsItsMessageAndChangesNothing) {
  ASSERT_EQ(metermap_insert(song, 5, 3, 4), 1);
  const std::vector<Rec> before = conductor();
  EXPECT_EQ(metermap_insert(song, 5, 7, 8), 0);
  // Bar 1 is always taken, since entry zero of the map defines it.
  EXPECT_EQ(metermap_insert(song, 1, 7, 8), 0);
  EXPECT_EQ(host.texts(),
            (std::vector<std::string>{"That bar has been defined.", "That bar has been defined."}));
  EXPECT_EQ(song.metermap.size(), 2u);
  EXPECT_EQ(conductor(), before);
}

TEST_F(ConductorSettings, FullMapAndBarZeroAreRefusedWithoutAMessage) {
  // Bars 2 to 100 add 99 entries to the one for bar 1, which fills the map at 100.
  for (uint16_t bar = 2; bar <= 100; ++bar) ASSERT_EQ(metermap_insert(song, bar, 3, 4), 1);
  EXPECT_EQ(metermap_insert(song, 200, 3, 4), 0);
  EXPECT_EQ(song.metermap.size(), 100u);
  // Room is made first, so that the refusal of bar 0 cannot come from a full map.
  song.metermap.resize(1);
  EXPECT_EQ(metermap_insert(song, 0, 3, 4), 0);
  EXPECT_EQ(song.metermap.size(), 1u);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ConductorSettings, DeletedEntryLeavesItsRecordsAndARedefinitionRewritesThem) {
  ASSERT_EQ(metermap_insert(song, 5, 3, 4), 1);
  // The argument is an index into the map, not a bar number: entry 1 is the one for bar 5.
  metermap_delete(song, 1);
  EXPECT_EQ(song.metermap.size(), 1u);
  EXPECT_EQ(of_kind(METER_BEATS).size(), 2u);
  // The records left at 7680 are reused: the new meter overwrites their values.
  ASSERT_EQ(metermap_insert(song, 5, 6, 8), 1);
  EXPECT_EQ(of_kind(METER_BEATS)[1], (Rec{METER_BEATS, 7680, 6}));
  EXPECT_EQ(of_kind(BEAT_TICKS)[1], (Rec{BEAT_TICKS, 7680, 240}));
  metermap_delete(song, 0);  // the song's first meter stays
  // An index past the last entry is ignored.
  metermap_delete(song, 7);
  EXPECT_EQ(song.metermap.size(), 2u);
}

TEST_F(ConductorSettings, MeterChangeStandsWhenTheConductorIsFull) {
  song.conductor_count = CONDUCTOR_LIMIT;
  // The first three records stay, and rising times keep the filler in order up to the end marker
  // in the last slot.
  for (uint32_t i = 3; i + 1 < CONDUCTOR_LIMIT; ++i) song.conductor()[i] = {TEMPO_STEP, i, 100};
  song.conductor()[CONDUCTOR_LIMIT - 1] = {CONDUCTOR_END, CONDUCTOR_LIMIT, 0};
  // The insert reports success on the strength of the map alone; the conductor has no room for the
  // new pair and keeps its count.
  EXPECT_EQ(metermap_insert(song, 5, 3, 4), 1);
  EXPECT_EQ(song.metermap.size(), 2u);
  EXPECT_EQ(song.conductor_count, CONDUCTOR_LIMIT);
}

TEST_F(ConductorSettings, TempoTakeCollectsChangesAndAcceptedOnesJoinTheConductor) {
  start_recording(960);
  set_tempo(song, 130);
  engine.position = 1920;
  // The step starts from the 130 just set, so the take receives 131 at time 1920.
  tempo_up(song);  // the point at time 0 is left alone while recording
  // The flag says whether the tempo is owned here; without ownership the count reads 0 even though
  // the take holds two changes.
  EXPECT_EQ(tempo_take_count(song, true), 2u);
  EXPECT_EQ(tempo_take_count(song, false), 0u);
  engine.is_recording = false;
  // The first flag is tempo ownership, the second accepts the take. Both changes keep the times at
  // which they were made.
  finish_tempo_take(song, true, true);
  EXPECT_EQ(
      of_kind(TEMPO_POINT),
      (std::vector<Rec>{{TEMPO_POINT, 0, 120}, {TEMPO_POINT, 960, 130}, {TEMPO_POINT, 1920, 131}}));
  EXPECT_FALSE(song.tempo_take_allocated);
  EXPECT_EQ(tempo_take_count(song, true), 0u);
}

TEST_F(ConductorSettings, RejectedTakeLeavesTheConductor) {
  start_recording(960);
  set_tempo(song, 130);
  const std::vector<Rec> before = conductor();
  // Rejecting empties the take without writing any of it to the conductor.
  finish_tempo_take(song, true, false);
  EXPECT_EQ(conductor(), before);
  EXPECT_TRUE(song.tempo_take.empty());
}

TEST_F(ConductorSettings, TakeHoldsAThousandChanges) {
  start_recording(0);
  // Each pass has a new time and a tempo that differs from the one before, between 100 and 149, so
  // 1005 valid changes are offered and the last five find no room.
  for (int i = 0; i < 1005; ++i) {
    engine.position = static_cast<uint32_t>(i);
    set_tempo(song, static_cast<uint16_t>(100 + i % 50));
  }
  EXPECT_EQ(tempo_take_count(song, true), 1000u);
}

TEST_F(ConductorSettings, NoTakeWithoutRecordTempoOrTempoOwnership) {
  use_engine();
  // A return of 1 means that nothing failed, not that a take was started.
  EXPECT_EQ(begin_tempo_take(song, true), 1);  // record_tempo off
  EXPECT_FALSE(song.tempo_take_allocated);
  song.seqinfo.record_tempo = 1;
  EXPECT_EQ(begin_tempo_take(song, false), 1);
  EXPECT_FALSE(song.tempo_take_allocated);
  engine.is_recording = true;
  // The engine records now, but with no buffer allocated the change is not collected.
  set_tempo(song, 130);
  EXPECT_TRUE(song.tempo_take.empty());
  // Without ownership a missing buffer is no error, so no message appears.
  finish_tempo_take(song, false, true);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ConductorSettings, FinishingWithoutABufferReportsOutOfMemory) {
  song.seqinfo.record_tempo = 1;
  // The switch is on and the tempo is owned, so a buffer is expected; none was begun, and that is
  // reported as lack of memory.
  finish_tempo_take(song, true, true);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Out of Memory"}));
}

TEST_F(ConductorSettings, FullConductorEndsTheTransferWithItsMessage) {
  start_recording(0);
  for (uint32_t i = 1; i <= 3; ++i) {
    engine.position = i * 100;
    set_tempo(song, static_cast<uint16_t>(100 + i));
  }
  // One place is left for three changes. The filler is made of meter records, so the tempo points
  // counted below are just the one at time 0 and the single change that fitted.
  song.conductor_count = CONDUCTOR_LIMIT - 1;
  for (uint32_t i = 3; i + 1 < song.conductor_count; ++i)
    song.conductor()[i] = {METER_BEATS, 1000 + i, 4};
  song.conductor()[song.conductor_count - 1] = {CONDUCTOR_END, 20000, 0};
  finish_tempo_take(song, true, true);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Conductor is full."}));
  EXPECT_EQ(of_kind(TEMPO_POINT).size(), 2u);
  // The buffer is released even when the transfer stops early.
  EXPECT_FALSE(song.tempo_take_allocated);
}

}  // namespace
}  // namespace morvane::song
