// The track sheet's keyboard and mouse rules: moving the current track, Shift extending the
// selection, pages, Home and End, the mouse selection with its auto-scroll, and the rows that
// need repainting.
#include <gtest/gtest.h>

#include "views/tests/sheet_fixture.h"

namespace morvane::views::testing {
namespace {

using SheetKeys = SheetFixture;
using SheetMouse = SheetFixture;

// Plays keys, clicks and drags into the sheet state and checks the selection, the current track,
// the scroll position and the repaint each one asks for. With 16 rows in view and 64 tracks, the
// top track runs from 0 to 48. Keys and drags return their repaint, while the timer that scrolls
// during a drag reports through the repaint callback. Rows count as changed against what
// mark_drawn last recorded, so tests of changed_rows mark the rows first. The peers are counted to
// show when the song editor is told.
struct CountingPeers : SheetPeers {
  int refreshes = 0, highlights = 0;
  void song_editor_refresh() override { ++refreshes; }
  void song_editor_highlight() override { ++highlights; }
};

TEST_F(SheetKeys, InitialiseSelectsTrackOneAndRoutesEcho) {
  // A different selection and column are set up first, so the reset by initialise can be seen.
  select_tracks({5, 6});
  sheet.cur_column = 4;
  sheet.initialise();
  EXPECT_EQ(selected(), std::vector<int>{0});
  EXPECT_EQ(song.cur_track, 0);
  EXPECT_EQ(sheet.cur_column, 0);
  EXPECT_FALSE(fake->calls_named("thru_port").empty());
}

TEST_F(SheetKeys, LeftAndRightWrapOverTheTwelveColumns) {
  // Column 0 is Name, so Left from the starting column wraps to Pan.
  EXPECT_EQ(sheet.key(SheetKey::Left, false), Repaint::SelectedRows);
  EXPECT_EQ(sheet.cur_column, COL_PAN);
  sheet.key(SheetKey::Right, false);
  EXPECT_EQ(sheet.cur_column, COL_NAME);
}

TEST_F(SheetKeys, DownMovesAndShiftExtendsAndScrollsAtTheBottom) {
  CountingPeers peers;
  sheet.peers = &peers;
  // This takes the present highlight as already painted; the move from row 0 to row 1 then leaves
  // exactly those two to redraw.
  for (int r = 0; r < sheet.rows; ++r) sheet.mark_drawn(r);
  EXPECT_EQ(sheet.key(SheetKey::Down, false), Repaint::ChangedRows);
  EXPECT_EQ(selected(), std::vector<int>{1});
  EXPECT_EQ(sheet.changed_rows(), (std::vector<int>{0, 1}));
  sheet.key(SheetKey::Down, true);
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
  EXPECT_EQ(peers.refreshes, 2);
  // Row 15 is the last of the 16 in view, so the next Down has to scroll by one, which moves every
  // row and needs a whole repaint.
  song.cur_track = 15;
  EXPECT_EQ(sheet.key(SheetKey::Down, false), Repaint::Whole);
  EXPECT_EQ(sheet.top_track, 1);
  EXPECT_EQ(song.cur_track, 16);
}

TEST_F(SheetKeys, UpAndDownStopAtTheEnds) {
  EXPECT_EQ(sheet.key(SheetKey::Up, false), Repaint::None);
  sheet.key(SheetKey::End, false);
  EXPECT_EQ(sheet.key(SheetKey::Down, false), Repaint::None);
  EXPECT_EQ(song.cur_track, 63);
}

TEST_F(SheetKeys, ACurrentTrackOutOfViewFirstJumpsIntoIt) {
  // The view shows tracks 0 to 15, so 40 is outside it. Down then enters at the top row and Up at
  // the bottom row, instead of going to 41 or 39.
  song.cur_track = 40;
  song.trkinfo[40].selected = 1;
  sheet.key(SheetKey::Down, false);
  EXPECT_EQ(song.cur_track, 0);
  song.cur_track = 40;
  sheet.key(SheetKey::Up, false);
  EXPECT_EQ(song.cur_track, 15);
}

TEST_F(SheetKeys, WithAllRowsVisibleNothingScrolls) {
  sheet.resize(client_height(64));
  EXPECT_EQ(sheet.max_top(), 0);
  sheet.key(SheetKey::End, false);
  EXPECT_EQ(sheet.top_track, 0);
  EXPECT_EQ(sheet.key(SheetKey::Down, false), Repaint::None);
}

TEST_F(SheetKeys, PageDownExtendsWithShiftAndStopsAtTheLastTrack) {
  sheet.key(SheetKey::PageDown, true);
  EXPECT_EQ(sheet.top_track, 16);
  EXPECT_EQ(song.cur_track, 16);
  // The range takes in both ends, tracks 0 to 16, which makes 17.
  EXPECT_EQ(selected().size(), 17u);
  sheet.key(SheetKey::PageDown, false);
  EXPECT_EQ(selected(), std::vector<int>{32});
  sheet.key(SheetKey::PageDown, false);  // 32 + 2 * 16 does not pass 64: a whole page
  EXPECT_EQ(sheet.top_track, 48);
  EXPECT_EQ(song.cur_track, 48);
  sheet.key(SheetKey::PageDown, false);  // 48 + 2 * 16 passes 64: on to the last track
  EXPECT_EQ(sheet.top_track, 48);
  EXPECT_EQ(song.cur_track, 63);
  EXPECT_EQ(sheet.key(SheetKey::PageDown, false), Repaint::None);
}

TEST_F(SheetKeys, PageUpWithShiftStillClearsTheSelection) {
  sheet.key(SheetKey::End, false);
  sheet.key(SheetKey::Up, true);
  sheet.key(SheetKey::PageUp, true);
  // Shift with Up left 62 and 63 selected; Page Up drops both despite Shift, unlike Page Down, and
  // selects 46 alone.
  EXPECT_EQ(selected(), std::vector<int>{62 - 16});
  EXPECT_EQ(sheet.top_track, 32);
  sheet.key(SheetKey::PageUp, false);
  sheet.key(SheetKey::PageUp, false);
  // Two whole pages up from 46 would end at 14, but on reaching the top the current track goes to
  // 0.
  EXPECT_EQ(song.cur_track, 0);
  EXPECT_EQ(sheet.top_track, 0);
}

TEST_F(SheetKeys, HomeAndEnd) {
  sheet.cur_column = 5;
  sheet.key(SheetKey::Down, false);
  EXPECT_EQ(sheet.key(SheetKey::End, true), Repaint::Whole);
  // Shift with End extends from track 1 to 63, which is 63 tracks.
  EXPECT_EQ(selected().size(), 63u);
  EXPECT_EQ(sheet.top_track, 48);
  sheet.key(SheetKey::Home, false);
  EXPECT_EQ(selected(), std::vector<int>{0});
  EXPECT_EQ(sheet.cur_column, 0);
  sheet.key(SheetKey::End, false);
  EXPECT_EQ(selected(), std::vector<int>{63});
}

TEST_F(SheetKeys, OnlyRowsWhoseHighlightChangedAreRepainted) {
  for (int r = 0; r < sheet.rows; ++r) sheet.mark_drawn(r);
  EXPECT_TRUE(sheet.changed_rows().empty());
  sheet.key(SheetKey::Down, true);
  // Row 0 stays selected when Shift extends the selection, so its highlight is the same and only
  // row 1 is due.
  EXPECT_EQ(sheet.changed_rows(), std::vector<int>{1});
}

TEST_F(SheetMouse, ClickChoosesColumnAndTrackAndShiftAdds) {
  const SheetLayout& l = sheet.layout();
  sheet.press(l.x[COL_CHAN] + 1, l.text_y(3), false);
  sheet.release();
  EXPECT_EQ(sheet.cur_column, COL_CHAN);
  EXPECT_EQ(selected(), std::vector<int>{3});
  sheet.press(2, l.text_y(5), true);  // the number column leaves the column as it was
  EXPECT_EQ(sheet.cur_column, COL_CHAN);
  EXPECT_EQ(selected(), (std::vector<int>{3, 5}));
  EXPECT_EQ(song.cur_track, 5);
  // A click with Shift moves the anchor too, so a drag after it would start from 5 and not from 3.
  EXPECT_EQ(sheet.anchor_track, 5);
}

TEST_F(SheetMouse, DragSelectsTheRangeFromTheAnchor) {
  CountingPeers peers;
  sheet.peers = &peers;
  const SheetLayout& l = sheet.layout();
  sheet.press(30, l.text_y(6), false);
  sheet.drag(l.text_y(2), false);
  EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4, 5, 6}));
  sheet.drag(l.text_y(8), false);
  // Each drag rebuilds the range from the anchor: crossing from 2 to 8 lets go of 2 to 5 and keeps
  // 6.
  EXPECT_EQ(selected(), (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(song.cur_track, 6);
  sheet.release();
  // The song editor gets one highlight call for the whole gesture, not one for each drag.
  EXPECT_EQ(peers.highlights, 1);
  EXPECT_FALSE(sheet.dragging());
}

TEST_F(SheetMouse, DraggingAboveKeepsScrollingEvery100msUntilTheTop) {
  sheet.key(SheetKey::PageDown, false);
  sheet.key(SheetKey::PageDown, false);  // top 32, current 32
  const SheetLayout& l = sheet.layout();
  int repaints = 0;
  // The callback counts timer repaints alone, since the first drag hands its repaint back as a
  // return value.
  sheet.repaint = [&](Repaint) { ++repaints; };
  sheet.press(30, l.text_y(1), false);  // track 33
  EXPECT_EQ(sheet.drag(-5, false), Repaint::Whole);
  EXPECT_EQ(sheet.top_track, 31);
  EXPECT_EQ(song.cur_track, 31);
  ASSERT_EQ(host.timers.count(SHEET_SCROLL_TIMER), 1u);
  EXPECT_EQ(host.timers[SHEET_SCROLL_TIMER].ms, 100);
  // The drag has already scrolled from 32 to 31, so 31 firings reach the top and the other nine
  // must change nothing.
  for (int i = 0; i < 40; ++i) host.fire_timer(SHEET_SCROLL_TIMER);
  EXPECT_EQ(sheet.top_track, 0);
  EXPECT_EQ(repaints, 31);
  EXPECT_EQ(selected().size(), 34u);  // 0 to 33
  sheet.drag(l.text_y(2), false);     // back inside: the scrolling stops
  EXPECT_EQ(host.timers.count(SHEET_SCROLL_TIMER), 0u);
  sheet.release();
}

TEST_F(SheetMouse, DraggingBelowScrollsDownAndReleaseStopsTheTimer) {
  const SheetLayout& l = sheet.layout();
  sheet.press(30, l.text_y(14), false);
  // Row 20 lies below the 16 visible rows, so the view moves down by one and the current track
  // becomes its new bottom row, 1 + 15 = 16.
  sheet.drag(l.text_y(20), false);
  EXPECT_EQ(sheet.top_track, 1);
  EXPECT_EQ(song.cur_track, 16);
  EXPECT_EQ(sheet.scroll_direction(), 2);
  host.fire_timer(SHEET_SCROLL_TIMER);
  EXPECT_EQ(song.cur_track, 17);
  sheet.release();
  EXPECT_EQ(host.timers.count(SHEET_SCROLL_TIMER), 0u);
  EXPECT_EQ(selected(), (std::vector<int>{14, 15, 16, 17}));
}

TEST_F(SheetKeys, KeypadStepActsOnTheCurrentColumn) {
  sheet.cur_column = COL_PITCH;
  // With Shift a step is 10, so pitch goes from 0 to 10; Name has nothing to step and asks for no
  // repaint.
  EXPECT_EQ(sheet.step(true, true), Repaint::Whole);
  EXPECT_EQ(song.trkinfo[0].pitch, 10);
  sheet.cur_column = COL_NAME;
  EXPECT_EQ(sheet.step(true, false), Repaint::None);
}

}  // namespace
}  // namespace morvane::views::testing
