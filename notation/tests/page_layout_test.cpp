// Laying out a page: automatic column ticks, measures per system, which staff a note goes
// on, notes carried into a system, and songs whose numbers would stop a naive layout.
#include <gtest/gtest.h>

#include "notation/display_list.h"
#include "notation/music_font.h"
#include "notation/note_values.h"
#include "notation/page_layout.h"
#include "notation/tests/notation_fixture.h"
#include "song/CONDUCT.h"
#include "song/EDIT.h"
#include "testing/track_setup.h"

namespace morvane::notation {
namespace {

class PageLayout : public ::testing::Test {
 protected:
  // The host must be in place before new_song runs on the song. EXPECT is used because the ASSERT
  // macros return from the function, which a constructor does not allow.
  PageLayout() {
    song.host = &host;
    song::new_song(song);
    EXPECT_EQ(song::load_key_tables(host, 0, key), 1);
  }

  void set_resolution(uint16_t r) { song.seqinfo.resolution = r; }
  // The meter is held both in seqinfo and in the meter map, so both are set here to keep them in
  // agreement. The map is cut to one entry, which leaves no later meter change.
  void set_meter(uint16_t beats, uint16_t unit) {
    song.seqinfo.beats = beats;
    song.seqinfo.beat_unit = unit;
    song.metermap.assign(1, song::MeterEntry{1, beats, unit});
  }

  void set_track(std::initializer_list<NoteSpec> notes, int track = 0) {
    morvane::testing::set_track_array(song, track, make_track(notes));
  }

  // The page is returned even when its layout fails, so a test has to look at result before
  // relying on the page's contents.
  std::unique_ptr<Page> lay_out(PageOptions options = {}, uint32_t position = 0) {
    auto page = std::make_unique<Page>(host, dc, song, options);
    result = page->layout(dc, key, position);
    return page;
  }

  // Notes come out column by column, so from left to right. The staff keeps ownership: the
  // pointers must not outlive the page or a new layout of it.
  static std::vector<const Note*> notes_of(const Staff& staff) {
    std::vector<const Note*> out;
    for (int c = 0; c < staff.column_count(); ++c)
      for (const auto& o : staff.column(c))
        if (o->typeCode() == NOTE_CLASS) out.push_back(static_cast<const Note*>(o.get()));
    return out;
  }

  testing::TestHost host;
  song::Song song;
  song::KeyTables key;
  DisplayList dc;
  // Starts at a value layout does not return in these tests, which use 1 for success and 0 for
  // failure.
  int result = -1;
};

TEST_F(PageLayout, AutomaticColumnTicksFromTheSmallestGap) {
  set_resolution(120);
  struct Case {
    uint32_t gap;
    uint32_t ticks;
  };
  // A gap slightly short of a value still counts as that value: 112 gives 120, but 111 falls to
  // 60. Small gaps of 20 and 8 both give 15, while 3 gives the same 60 as a track with no gap.
  for (const Case c : {Case{120, 120}, Case{60, 60}, Case{112, 120}, Case{111, 60}, Case{480, 480},
                       Case{240, 240}, Case{20, 15}, Case{8, 15}, Case{3, 60}}) {
    set_track({{60, 0, 10}, {62, c.gap, 10}, {64, 2 * c.gap, 10}});
    EXPECT_EQ(automatic_column_ticks(song, 0, 0), c.ticks) << "gap " << c.gap;
  }
  set_track({});
  EXPECT_EQ(automatic_column_ticks(song, 0, 0), 60u);  // no gap: an eighth
}

TEST_F(PageLayout, SystemsTakeWholeMeasuresThatFit) {
  set_resolution(120);
  set_track({{60, 0, 120}, {62, 120, 120}});
  const auto page = lay_out();
  ASSERT_EQ(result, 1);
  EXPECT_EQ(page->column_ticks, 120u);
  ASSERT_EQ(page->systems_laid_out, 5);
  const Staff& first = *page->staffs[0];
  // A column is two note widths wide, so this is how many fit between the first column and the
  // page's right edge. With four quarter columns to the bar, the next two checks prove that one
  // more bar would not fit.
  const int fit = (854 - first.first_column_x()) / (2 * first.note_width());
  EXPECT_EQ(first.column_count() % 4, 0);
  EXPECT_LE(first.column_count(), fit);
  EXPECT_GT(first.column_count() + 4, fit);
  EXPECT_EQ(page->system_starts[1], 120u * first.column_count());
  EXPECT_EQ(page->system_bars[1], 1u + first.column_count() / 4);
  // page_end is the last tick on the page, not the first one after it. With 20 columns, for
  // example, a system lasts 2400 ticks, the fifth starts at 9600 and the page ends at 11999.
  EXPECT_EQ(page->page_end, page->system_starts[4] + 120u * first.column_count() - 1);
  EXPECT_EQ(page->right_lines[0]->x, first.right);
}

TEST_F(PageLayout, AWidePageStopsSystemsAt128Columns) {
  set_resolution(480);
  PageOptions options;
  options.width = 4000;
  // A 4/4 bar at resolution 480 has 1920 ticks, and 1920 / 60 = 32. The limit of 128 columns is
  // therefore four whole bars, and it is applied without a message.
  options.column_ticks_setting = 60;  // 32 columns to the bar
  const auto page = lay_out(options);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(page->staffs[0]->column_count(), 128);
}

// Middle C, pitch 60, belongs to the treble staff, so only 55 goes to the bass. Even indices in
// staffs are treble and odd ones bass, two to a system.
TEST_F(PageLayout, ChordAcrossMiddleCIsSplitAtTheSameColumn) {
  set_resolution(120);
  set_track({{55, 240, 120}, {60, 240, 120}, {64, 240, 120}});
  const auto page = lay_out();
  const auto treble = notes_of(*page->staffs[0]);
  const auto bass = notes_of(*page->staffs[1]);
  ASSERT_EQ(treble.size(), 2u);
  ASSERT_EQ(bass.size(), 1u);
  EXPECT_EQ(treble[0]->x, bass[0]->x);
}

TEST_F(PageLayout, DisplayedChannelHidesOtherChannels) {
  set_resolution(120);
  set_track({{72, 0, 120, 0}, {74, 120, 120, 2}});
  PageOptions options;
  // The option counts channels from 1 while NoteSpec counts from 0, so 3 shows the note given
  // channel 2.
  options.displayed_channel = 3;
  const auto page = lay_out(options);
  const auto treble = notes_of(*page->staffs[0]);
  ASSERT_EQ(treble.size(), 1u);
  EXPECT_EQ(treble[0]->pitch(), 74);
}

TEST_F(PageLayout, NoteCarriedIntoTheNextSystemIsTiedFromTheLeft) {
  set_resolution(120);
  PageOptions options;
  options.column_ticks_setting = 120;
  // This first layout only finds where the second system starts. The fixed column setting keeps
  // that tick the same once the note is added. The note then lasts 120 ticks on each side of the
  // break and is drawn once in each system.
  auto page = lay_out(options);
  const uint32_t second = page->system_starts[1];
  set_track({{72, second - 120, 240}});
  page = lay_out(options);
  const auto first_system = notes_of(*page->staffs[0]);
  const auto second_system = notes_of(*page->staffs[2]);
  ASSERT_EQ(first_system.size(), 1u);
  ASSERT_EQ(second_system.size(), 1u);
  EXPECT_EQ(second_system[0]->x, page->staffs[2]->first_column_x());
  ASSERT_EQ(page->staffs[2]->ties().size(), 1u);
  EXPECT_LT(page->staffs[2]->ties()[0]->x, page->staffs[2]->first_column_x());
}

TEST_F(PageLayout, NoteFromBeforeThePageIsCarriedIn) {
  set_resolution(120);
  // The note sounds until tick 600, so 120 ticks of it remain after the page starts at 480.
  set_track({{72, 0, 600}});
  const auto page = lay_out({}, 480);  // the page starts at bar 2
  EXPECT_EQ(page->page_start, 480u);
  ASSERT_EQ(notes_of(*page->staffs[0]).size(), 1u);
  EXPECT_EQ(page->staffs[0]->ties().size(), 1u);
  EXPECT_EQ(page->left_lines[0]->bar_number, 2);
}

TEST_F(PageLayout, CurrentNoteIsSelected) {
  set_resolution(120);
  set_track({{72, 0, 120}, {74, 120, 120}});
  Page page(host, dc, song, {});
  // At tick 120 make_track puts the note-off of 72 before the note-on of 74, so index 2 is the
  // second note-on. The page is built directly because lay_out passes no current note.
  ASSERT_EQ(page.layout(dc, key, 0, &song.patinfo[0].begaddr()[2]), 1);
  const auto treble = notes_of(*page.staffs[0]);
  ASSERT_EQ(treble.size(), 2u);
  EXPECT_FALSE(treble[0]->selected);
  EXPECT_TRUE(treble[1]->selected);
}

TEST_F(PageLayout, TooManyColumnsShowsMessage88) {
  set_resolution(480);
  // The bar has 32 * 1920 = 61440 ticks, or 1024 columns of 60, far above the limit of 128. A
  // system holds whole measures, so not even one can be shown and layout returns 0.
  set_meter(32, 1);  // 32 whole notes to the bar
  PageOptions options;
  options.column_ticks_setting = 60;
  lay_out(options);
  EXPECT_EQ(result, 0);
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes[0].text.substr(0, 31), "Cannot display the measure at t");
}

// Numbers that would divide by zero or never advance: tiny resolutions, 32/32, no note-offs,
// the lowest and highest pitches.
TEST_F(PageLayout, DegenerateSongsAreLaidOutWithoutFault) {
  struct Case {
    uint16_t resolution;
    uint16_t beats, unit;
  };
  // Short values can vanish in whole ticks: at resolution 3 a sixteenth is 3 / 4, which becomes 0.
  for (const Case c : {Case{1, 4, 4}, Case{3, 4, 8}, Case{15, 3, 4}, Case{480, 32, 32},
                       Case{96, 7, 16}, Case{24, 1, 32}}) {
    set_resolution(c.resolution);
    set_meter(c.beats, c.unit);
    // The note of length 0 has its note-off sorted before its note-on, so no note-off follows it.
    set_track({{0, 0, 5}, {127, 0, song::NO_NOTE_OFF}, {60, 7, 1}, {61, 9, 0}});
    host.boxes.clear();
    for (uint32_t ticks : {0u, 1u, 7u, 3000u}) {
      PageOptions options;
      options.column_ticks_setting = ticks;
      const auto page = lay_out(options);
      // A refused layout is acceptable here, so the numbers are checked only on success. Drawing
      // must work after either outcome.
      if (result) {
        EXPECT_GT(page->column_ticks, 0u) << c.resolution;
        EXPECT_GE(page->page_end, page->page_start);
      }
      page->draw(dc);
    }
  }
}

TEST_F(PageLayout, MousePitchFollowsTheKeysDegrees) {
  set_resolution(120);
  const auto page = lay_out();
  const Staff& treble = *page->staffs[0];
  const Staff& bass = *page->staffs[1];
  // One staff degree is a twelfth of the staff height, and y grows downwards, so subtracting steps
  // raises the pitch. The middle line is 71 in the treble and 50 in the bass. Seven steps make an
  // octave, and degrees below the line wrap into the row an octave lower: one step down is 71 - 12
  // + 10 = 69.
  const int step = treble.h() / 12;
  const int t_middle = treble.y + treble.h() / 2, b_middle = bass.y + bass.h() / 2;
  EXPECT_EQ(pitch_at(treble, key, t_middle), 71);
  EXPECT_EQ(pitch_at(treble, key, t_middle - step), 72);
  EXPECT_EQ(pitch_at(treble, key, t_middle - 7 * step), 83);
  EXPECT_EQ(pitch_at(treble, key, t_middle + step), 69);
  EXPECT_EQ(pitch_at(treble, key, t_middle + 7 * step), 59);
  EXPECT_EQ(pitch_at(bass, key, b_middle), 50);
  EXPECT_EQ(pitch_at(bass, key, b_middle + 4 * step), 43);
  song::KeyTables gb;
  ASSERT_EQ(song::load_key_tables(host, 13, gb), 1);
  EXPECT_EQ(pitch_at(treble, gb, t_middle), 70);  // B flat on the middle line
  // Far above or below the staff the degree still comes out of the row.
  EXPECT_EQ(pitch_at(treble, key, t_middle - 700 * step), 71 + 100 * 12);
  EXPECT_EQ(pitch_at(treble, key, t_middle + 700 * step), 71 - 100 * 12);
}

TEST_F(PageLayout, MouseTickSnapsToColumns) {
  set_resolution(120);
  PageOptions options;
  options.column_ticks_setting = 30;
  const auto page = lay_out(options);
  const Staff& s = *page->staffs[2];  // the second system
  // first_column_x is relative to the staff's area, while tick_at takes an x that includes the
  // area's left edge.
  const int first = s.area().left + s.first_column_x();
  const int w = s.note_width();
  EXPECT_EQ(tick_at(s, first, true), s.start());
  EXPECT_EQ(tick_at(s, first + w - 1, true), s.start());
  // A column of 30 ticks is 2 * w wide, so w is its halfway point: snapping moves on to the next
  // column from there, and without snapping it gives 15 ticks. Positions left of the first column
  // are held at the staff's start.
  EXPECT_EQ(tick_at(s, first + w, true), s.start() + 30);
  EXPECT_EQ(tick_at(s, first + w, false), s.start() + 15);
  EXPECT_EQ(tick_at(s, first - 50, false), s.start());
}

// The pointer rule: a page's notes point into its track's array, so the page stops being
// current when that array is replaced, and only then.
TEST_F(PageLayout, APageIsCurrentUntilItsTrackArrayChanges) {
  set_track({{60, 0, 120}, {62, 120, 120}});
  set_track({{64, 0, 120}}, 1);
  const auto page = lay_out();
  ASSERT_EQ(result, 1);
  EXPECT_TRUE(page->current());
  set_track({{65, 0, 120}}, 1);
  EXPECT_TRUE(page->current());
  set_track({{67, 0, 120}});
  EXPECT_FALSE(page->current());
  // Laying out the same page again takes up the new array, so no new Page is needed.
  EXPECT_EQ(page->layout(dc, key, 0), 1);
  EXPECT_TRUE(page->current());
}

}  // namespace
}  // namespace morvane::notation
