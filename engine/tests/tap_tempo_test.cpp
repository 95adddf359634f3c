// Tap Tempo: the tempo map made from a track of taps, the other tracks re-timed to it, and
// the song left as it was when a tap interval asks for an impossible tempo.
#include "engine/tests/engine_fixture.h"
#include "song/CONDUCT.h"

namespace morvane::engine::testing {
namespace {

// The tap track's number; the tests that re-time notes keep those in track 0.
constexpr int TAP = 9;

class TapTempo : public EngineFixture {
 protected:
  // A tap is a note-on and, 5 ticks later, a note-on with velocity 0, which MIDI reads as a
  // note-off.
  void taps(std::vector<uint32_t> times) {
    std::vector<Event> events;
    for (uint32_t t : times) {
      events.push_back(make_event(0x90, t, 60, 100));
      events.push_back(make_event(0x90, t + 5, 60, 0));
    }
    set_track(TAP, events, 7680);
  }
  // Notes in track 0, each with its note-off 100 ticks later.
  void notes(std::vector<uint32_t> times) {
    std::vector<Event> events;
    for (uint32_t t : times) {
      events.push_back(make_event(0x90, t, 50, 90));
      events.push_back(make_event(0x90, t + 100, 50, 0));
    }
    set_track(0, events, 7680);
  }
  std::vector<uint32_t> times(int track) {
    std::vector<uint32_t> out;
    for (const Event& e : track_events(track))
      if (!e.is_end()) out.push_back(uint32_t{e.time});
    return out;
  }
  // The conductor track holds other kinds of record too, so only those with the TEMPO_POINT status
  // are collected, as pairs of tick and tempo.
  std::vector<std::pair<uint32_t, uint16_t>> tempo_points() {
    std::vector<std::pair<uint32_t, uint16_t>> out;
    for (uint32_t i = 0; i < song.conductor_count; ++i)
      if (const song::ConductorRecord r = song.conductor()[i]; r.status == song::TEMPO_POINT)
        out.push_back({uint32_t{r.time}, uint16_t{r.value}});
    return out;
  }
};

// At 120 beats per minute and 480 ticks to the beat, taps 480 ticks apart ask for the tempo the
// song already has, so each note keeps its tick. The tap track ends up as the selected one.
TEST_F(TapTempo, TapsOnTheBeatAtTheSongsTempoChangeNoTime) {
  taps({0, 480, 960, 1440});
  notes({0, 600, 2000});
  ASSERT_EQ(engine.TapTempo({TAP, 2}), 1);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{0, 100, 600, 700, 2000, 2100}));
  for (const auto& point : tempo_points()) EXPECT_EQ(point.second, 120);
  EXPECT_EQ(tempo_points().front().first, 0u);
  EXPECT_EQ(tempo_points().back().first, 1439u);
  EXPECT_EQ(song.trkinfo[TAP].selected, 1);
  EXPECT_EQ(song.trkinfo[0].selected, 0);
  EXPECT_EQ(host.wait_depth, 0);
}

// Notes from the first tap on move 960 ticks earlier: 1000 becomes 40 and 3000 becomes 2040. The
// note at 100 lies before the first tap and keeps its tick, so the two groups interleave and the
// result must come out sorted as 40, 100, 140, 200.
TEST_F(TapTempo, TheFirstTapBecomesTickZero) {
  taps({960, 1440, 1920});
  notes({100, 1000, 1500, 3000});
  ASSERT_EQ(engine.TapTempo({TAP, 2}), 1);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{40, 100, 140, 200, 540, 640, 2040, 2140}));
  const auto points = tempo_points();
  ASSERT_GE(points.size(), 4u);
  EXPECT_EQ(points[1], (std::pair<uint32_t, uint16_t>{960, 120}));
  EXPECT_EQ(points.back(), (std::pair<uint32_t, uint16_t>{1919, 120}));
  EXPECT_EQ(times(TAP).front(), 960u);  // the tap track is not changed
}

// 960 ticks at 120 last one second, and one beat a second is tempo 60. To sound at the same moment
// at half the tempo, a note needs half the ticks: 480 becomes 240 and its note-off at 580 becomes
// 290.
TEST_F(TapTempo, TapsTwiceTheBeatApartHalveTempoAndDistances) {
  taps({0, 960, 1920});
  notes({0, 480, 960, 1440});
  ASSERT_EQ(engine.TapTempo({TAP, 2}), 1);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{0, 50, 240, 290, 480, 530, 720, 770}));
  EXPECT_EQ(song::first_tempo(song), 60);
}

// The first interval is fine and the second, 2 ticks long, would need 120 * 480 / 2 = 28800 beats
// per minute. The failure therefore comes after a usable interval, and the notes, conductor
// records, selection and wait state must all be as before.
TEST_F(TapTempo, AnImpossibleTempoLeavesTheSongAsItWas) {
  taps({0, 480, 482});
  notes({0, 600});
  song.trkinfo[4].selected = 1;
  const std::vector<uint32_t> before = times(0);
  const uint32_t conductor_before = song.conductor_count;
  EXPECT_EQ(engine.TapTempo({TAP, 2}), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Can't fit tempo in that time."}));
  EXPECT_EQ(times(0), before);
  EXPECT_EQ(song.conductor_count, conductor_before);
  EXPECT_EQ(song.trkinfo[4].selected, 1);
  EXPECT_EQ(song.patinfo[0].begaddr()[0].status, 0x90);  // no re-timing mark is left
  EXPECT_EQ(host.wait_depth, 0);
}

// A controller event is not a tap, so a track can hold events and still give nothing to measure.
TEST_F(TapTempo, ATapTrackWithoutNotesIsRefused) {
  set_track(TAP, {make_event(0xB0, 0, 7, 1)}, 1920);
  EXPECT_EQ(engine.TapTempo({TAP, 2}), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"No notes available for determining tempo."}));
}

}  // namespace
}  // namespace morvane::engine::testing
