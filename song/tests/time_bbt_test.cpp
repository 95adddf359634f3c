// Ticks against bar:beat:tick positions and lengths through the meter map, and their text.
#include "song/tests/conductor_fixture.h"

namespace morvane::song {
namespace {

class TimeBbt : public ConductorTest {
 protected:
  void set_map(std::initializer_list<MeterEntry> entries) { song.metermap.assign(entries); }
};

struct PositionCase {
  std::vector<MeterEntry> map;
  uint32_t ticks;
  Bbt position;
};

TEST_F(TimeBbt, TicksAndPositionsConvertBothWays) {
  const std::vector<MeterEntry> four{{1, 4, 4}};
  const std::vector<MeterEntry> three_from_3{{1, 4, 4}, {3, 3, 4}};
  const std::vector<MeterEntry> mixed{{1, 4, 4}, {3, 6, 8}, {5, 7, 16}, {6, 2, 2}};
  const PositionCase cases[] = {
      {four, 0, {1, 1, 0}},
      {four, 1920, {2, 1, 0}},
      {four, 2399, {2, 1, 479}},
      {four, 1919, {1, 4, 479}},
      {three_from_3, 3840, {3, 1, 0}},
      {three_from_3, 5280, {4, 1, 0}},
      {three_from_3, 5279, {3, 3, 479}},
      {mixed, 3840, {3, 1, 0}},
      {mixed, 3840 + 2 * 1440, {5, 1, 0}},
      {mixed, 3840 + 2 * 1440 + 6 * 120 + 119, {5, 7, 119}},
      {mixed, 3840 + 2 * 1440 + 840, {6, 1, 0}},
      {mixed, 3840 + 2 * 1440 + 840 + 5 * 1920 + 960 + 5, {11, 2, 5}},
  };
  for (const PositionCase& c : cases) {
    song.metermap = c.map;
    EXPECT_EQ(ticks_to_bbt(song, c.ticks), c.position) << c.ticks;
    EXPECT_EQ(bbt_to_ticks(song, c.position), c.ticks) << c.ticks;
  }
}

TEST_F(TimeBbt, BeatAndTickBeyondTheirRangeSimplyAdd) {
  EXPECT_EQ(bbt_to_ticks(song, {2, 6, 0}), 1920u + 5 * 480);
  EXPECT_EQ(bbt_to_ticks(song, {1, 1, 5000}), 5000u);
}

TEST_F(TimeBbt, LengthsUseTheMeterInForceAtThePosition) {
  set_map({{1, 4, 4}, {3, 3, 4}});
  EXPECT_EQ(ticks_to_length(song, 0, 1920 + 480 + 7), (Bbt{1, 1, 7}));
  EXPECT_EQ(ticks_to_length(song, 3840, 1440 + 480 + 7), (Bbt{1, 1, 7}));
  EXPECT_EQ(ticks_to_length(song, 0, 2000u * 1920), (Bbt{999, 0, 0}));
  EXPECT_EQ(length_to_ticks(song, 1, {1, 1, 7}), 1920u + 480 + 7);
  EXPECT_EQ(length_to_ticks(song, 4, {1, 1, 7}), 1440u + 480 + 7);
}

TEST_F(TimeBbt, MeterAtBarTakesTheLastEntryAtOrBeforeIt) {
  set_map({{1, 4, 4}, {3, 3, 4}, {9, 6, 8}});
  struct {
    uint16_t bar, beats, beat_unit;
  } const cases[] = {{1, 4, 4}, {2, 4, 4}, {3, 3, 4}, {8, 3, 4}, {9, 6, 8}, {500, 6, 8}};
  for (const auto& c : cases) {
    uint16_t beats = 0, unit = 0;
    meter_at_bar(song, c.bar, beats, unit);
    EXPECT_EQ(beats, c.beats) << c.bar;
    EXPECT_EQ(unit, c.beat_unit) << c.bar;
  }
  uint16_t beats = 99, unit = 99;
  meter_at_bar(song, 0, beats, unit);
  EXPECT_EQ(beats, 99);
  EXPECT_EQ(unit, 99);
}

TEST_F(TimeBbt, TextForms) {
  EXPECT_EQ(format_position(song, 0), "  1:01:000");
  EXPECT_EQ(format_position(song, 2399), "  2:01:479");
  EXPECT_EQ(format_position(song, 998u * 1920 + 1919), "999:04:479");
  EXPECT_EQ(format_position(song, 999u * 1920), "888:88:888");
  EXPECT_EQ(format_position(song, 0xFFFFFFFF), "888:88:888");
  EXPECT_EQ(format_length(song, 0, 480 + 3), "  0:01:003");
  EXPECT_EQ(format_length(song, 0, 0xFFFFFFFF), "*****:**:***");
  EXPECT_EQ(format_length(song, 0, 0xFFFFFFFE), "999:00:254");
}

// Damaged maps and settings a file can carry: no conversion divides by zero or runs off the
// map, and each gives the result its comment promises.
TEST_F(TimeBbt, DamagedMetersGiveHarmlessResults) {
  set_map({{1, 4, 0}});  // beat_unit 0 reads as a whole note
  EXPECT_EQ(ticks_to_bbt(song, 1920 * 4 + 1921), (Bbt{2, 2, 1}));
  EXPECT_EQ(bbt_to_ticks(song, {2, 2, 1}), 1920u * 4 + 1921);

  set_map({{1, 0, 4}});  // no beats: bar length 0, everything is in bar 1
  EXPECT_EQ(ticks_to_bbt(song, 5000), (Bbt{1, 1, 5000}));
  EXPECT_EQ(ticks_to_length(song, 0, 5000), (Bbt{0, 0, 5000}));
  EXPECT_EQ(bbt_to_ticks(song, {7, 2, 3}), 483u);

  set_map({{1, 4, 4}, {3, 0, 4}, {5, 3, 4}});  // a zero-length segment is skipped over
  EXPECT_EQ(ticks_to_bbt(song, 3840), (Bbt{5, 1, 0}));

  song.metermap.clear();  // an empty map reads as the meter in seqinfo
  song.seqinfo.beats = 3;
  EXPECT_EQ(ticks_to_bbt(song, 1440), (Bbt{2, 1, 0}));
  EXPECT_EQ(bbt_to_ticks(song, {2, 1, 0}), 1440u);
  uint16_t beats = 9, unit = 9;
  meter_at_bar(song, 5, beats, unit);
  EXPECT_EQ(beats, 9);
}

TEST_F(TimeBbt, UnsortedMapEntriesStartWhereTheOneBeforeStarts) {
  set_map({{1, 4, 4}, {5, 3, 4}, {2, 2, 4}, {0, 6, 8}});
  // Entries 2 and 3 are read as starting at bar 5 too, so the last one holds from bar 5.
  EXPECT_EQ(ticks_to_bbt(song, 4 * 1920), (Bbt{5, 1, 0}));
  EXPECT_EQ(ticks_to_bbt(song, 4 * 1920 + 1440), (Bbt{6, 1, 0}));
  for (uint32_t t : {0u, 1919u, 7680u, 9000u, 123456u})
    EXPECT_EQ(bbt_to_ticks(song, ticks_to_bbt(song, t)), t) << t;
}

TEST_F(TimeBbt, ZeroResolutionAndExtremeTicks) {
  song.seqinfo.resolution = 0;
  EXPECT_EQ(ticks_to_bbt(song, 0xFFFFFFFF), (Bbt{1, 1, 0xFFFFFFFF}));
  EXPECT_EQ(ticks_to_length(song, 0, 77), (Bbt{0, 0, 77}));
  EXPECT_EQ(format_position(song, 10), "  1:01:010");

  song.seqinfo.resolution = 480;
  set_map({{1, 4, 4}, {65535, 3, 4}});
  EXPECT_EQ(ticks_to_bbt(song, 0xFFFFFFFF), (Bbt{2960772, 2, 255}));
  EXPECT_EQ(bbt_to_ticks(song, {0xFFFFFFFF, 1, 0}), 0xFFFFFFFFu);
  EXPECT_EQ(length_to_ticks(song, 1, {0xFFFFFFFF, 0, 0}), 0xFFFFFFFFu);
  // Bar 0 and beat 0 are not positions; they read as the first bar and beat.
  EXPECT_EQ(bbt_to_ticks(song, {0, 0, 5}), 5u);
}

}  // namespace
}  // namespace morvane::song
