// The Tempo, Meter and Meter Map dialogs' operations.
#include "commands/tempo_meter.h"

#include "commands/tests/command_fixture.h"
#include "song/CONDUCT.h"

namespace morvane::commands {
namespace {

// Reads the meter records directly from the conductor, so a test can compare them with the meter
// map's lines, which are kept separately.
class TempoMeterTest : public CommandTest {
 protected:
  // The conductor's meter records as (status, time, value).
  std::vector<std::tuple<int, uint32_t, int>> meter_records() const {
    std::vector<std::tuple<int, uint32_t, int>> out;
    for (uint32_t i = 0; i < song.conductor_count; ++i) {
      const song::ConductorRecord& r = song.conductor()[i];
      // A meter is stored as two records, one for the beats in a bar and one for the ticks in a
      // beat; tempo points and other records are skipped.
      if (r.status == song::METER_BEATS || r.status == song::BEAT_TICKS)
        out.emplace_back(r.status, uint32_t{r.time}, uint16_t{r.value});
    }
    return out;
  }
};

TEST_F(TempoMeterTest, SetRefusesATempoOutsideTheRangeWithABeep) {
  EXPECT_EQ(tempo_set(song, 301), 0);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(song.seqinfo.tempo, 120);
  EXPECT_EQ(tempo_set(song, 90), 1);
  EXPECT_EQ(song.seqinfo.tempo, 90);
  // An accepted tempo has to reach both seqinfo and the song's first tempo, so both are checked.
  EXPECT_EQ(song::first_tempo(song), 90);
  EXPECT_TRUE(song.song_modified);
}

TEST_F(TempoMeterTest, ScrollingAsksForNeighboursAndIgnoresTheOutOfRange) {
  song::set_tempo(song, 295);
  struct Case {
    int code;
    int32_t thumb;
    uint16_t expected;
  };
  // The cases run on one song and each starts from the tempo the last one left, so their order
  // matters. From 295 a page right would ask for 305, over the limit of 300, and is ignored; a
  // line right gives 296, a page left 286 and a line left 285. The final SCROLL_END ignores its
  // thumb value of 5.
  const Case cases[] = {{SCROLL_PAGE_RIGHT, 0, 295},    {SCROLL_LINE_RIGHT, 0, 296},
                        {SCROLL_PAGE_LEFT, 0, 286},     {SCROLL_LINE_LEFT, 0, 285},
                        {SCROLL_THUMB_TRACK, 140, 140}, {SCROLL_TOP, 0, 1},
                        {SCROLL_BOTTOM, 0, 300},        {SCROLL_END, 5, 300}};
  for (const Case& c : cases) EXPECT_EQ(tempo_scroll(song, c.code, c.thumb), c.expected) << c.code;
  EXPECT_EQ(song::first_tempo(song), 300);
  // Scrolling changes the tempo but leaves the modified flag to the closing of the dialog.
  EXPECT_FALSE(song.song_modified);
}

TEST_F(TempoMeterTest, TheRefreshAfterAScrollIsSkippedOnce) {
  TempoDialogState dialog;
  EXPECT_TRUE(dialog.refresh());
  // A scroll that changes the tempo makes the next refresh report false, once; the refresh after
  // it is normal again.
  EXPECT_EQ(dialog.scroll(song, SCROLL_LINE_RIGHT, 0), 121);
  EXPECT_FALSE(dialog.refresh());
  EXPECT_TRUE(dialog.refresh());
  // SCROLL_END changes nothing, so it must not suppress the refresh that follows.
  EXPECT_EQ(dialog.scroll(song, SCROLL_END, 0), 121);
  EXPECT_TRUE(dialog.refresh());
}

TEST_F(TempoMeterTest, ClosingMarksTheSongModifiedEvenWithoutAChange) {
  // 500 is out of range, so the tempo stays at 120, yet the song is marked.
  tempo_close(song, 500);
  EXPECT_TRUE(song.song_modified);
  EXPECT_EQ(song.seqinfo.tempo, 120);
}

TEST_F(TempoMeterTest, AMeterChangeIsAddedEditedAndDeleted) {
  ASSERT_EQ(meter_change_add(song, 5, 3, 4), 1);
  EXPECT_EQ(meter_map_lines(song), (std::vector<std::string>{"1    4/4", "5    3/4"}));
  // Bar 5 comes after four bars of 4/4 at 480 ticks a beat, so it starts at 4 * 4 * 480 = 7680.
  const uint32_t t = 16 * 480;
  const auto at_t = [&] {
    std::vector<std::tuple<int, uint32_t, int>> out;
    for (const auto& r : meter_records())
      if (std::get<1>(r) == t) out.push_back(r);
    return out;
  };
  EXPECT_EQ(at_t(), (std::vector<std::tuple<int, uint32_t, int>>{{0xF2, t, 3}, {0xF3, t, 480}}));
  // Entry 0 is bar 1, so the added bar is entry 1. In 6/8 the beat is an eighth, 480 / 2 = 240
  // ticks.
  ASSERT_EQ(meter_change_edit(song, 1, 6, 8), 1);
  EXPECT_EQ(at_t(), (std::vector<std::tuple<int, uint32_t, int>>{{0xF2, t, 6}, {0xF3, t, 240}}));
  EXPECT_EQ(meter_map_lines(song)[1], "5    6/8");
  ASSERT_EQ(meter_map_delete(song, 1), 1);
  EXPECT_EQ(song.metermap.size(), 1u);
  // The map has lost its entry, but two meter records are still found at t.
  EXPECT_EQ(at_t().size(), 2u);
}

TEST_F(TempoMeterTest, ABarThatIsDefinedAlreadyChangesNothing) {
  ASSERT_EQ(meter_change_add(song, 5, 3, 4), 1);
  const auto records = meter_records();
  EXPECT_EQ(meter_change_add(song, 5, 7, 8), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"That bar has been defined."}));
  EXPECT_EQ(meter_records(), records);
  // The first meter can't be deleted, since the song needs one from bar 1 on.
  EXPECT_EQ(meter_map_delete(song, 0), 0);
  EXPECT_EQ(host.beeps, 1);
}

TEST_F(TempoMeterTest, AFullMapRefusesBeforeTheDialog) {
  // The map starts with bar 1 in it, so bars are added from 2 up until the limit is reached.
  for (uint16_t bar = 2; song.metermap.size() < song::METERMAP_LIMIT; ++bar)
    ASSERT_EQ(meter_change_add(song, bar, 3, 4), 1);
  EXPECT_EQ(meter_change_add(song, 500, 3, 4), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Map is full."}));
}

TEST_F(TempoMeterTest, NewKeepsTheFirstMeterAndDropsEveryMeterRecord) {
  meter_set(song, 3, 4);
  ASSERT_EQ(meter_change_add(song, 9, 4, 4), 1);
  meter_map_new(song);
  EXPECT_EQ(meter_map_lines(song), (std::vector<std::string>{"1    3/4"}));
  // The first meter lives on in the map and in seqinfo, not as conductor records.
  EXPECT_TRUE(meter_records().empty());
  EXPECT_EQ(song.seqinfo.beats, 3);
  // beat_unit_index returns a place in BEAT_UNITS, so looking up the unit 8 must lead back to 8.
  EXPECT_EQ(BEAT_UNITS[beat_unit_index(8)], 8);
}

TEST_F(TempoMeterTest, KillTempoMapAsksAndIsUndoneByRestoringTheConductor) {
  ASSERT_EQ(song::conductor_insert(song, 1920, song::TEMPO_POINT, 90), 1);
  const uint32_t before = song.conductor_count;
  host.answers = {ANSWER_NO};
  EXPECT_EQ(KillTempoMap(ctx), 0);
  EXPECT_EQ(song.conductor_count, before);
  // The single queued No has been used up by the call above, and this one goes through.
  ASSERT_EQ(KillTempoMap(ctx), 1);
  // One record goes, as many as the tempo point added above; the rest of the conductor stays.
  EXPECT_EQ(song.conductor_count, before - 1);
  EXPECT_EQ(undo.undo_name(), "Delete");
  EXPECT_TRUE(undo.menu_enabled(false));
  EXPECT_FALSE(undo.menu_enabled(true));
  ASSERT_EQ(undo.undo_restore(song), 1);
  EXPECT_EQ(song.conductor_count, before);
  // Restoring uses up the snapshot, so the menu item that was enabled before it is now disabled.
  EXPECT_FALSE(undo.menu_enabled(false));
}

}  // namespace
}  // namespace morvane::commands
