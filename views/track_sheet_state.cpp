// Keyboard and mouse rules of the track sheet.
#include "views/track_sheet_state.h"

#include <algorithm>

namespace morvane::views {

namespace {
constexpr int LAST_TRACK = song::NUM_TRACKS - 1;
}

TrackSheetState::TrackSheetState(song::Song& song, engine::Engine& engine)
    : song_(song), engine_(engine) {
  // The array starts out zeroed, which would read as drawn and unselected. -1 equals neither 0 nor
  // 1, so changed_rows reports every row until mark_drawn records it.
  drawn_.fill(-1);
}

// The furthest the sheet scrolls with its last row still filled: with 64 tracks and 20 rows it
// would be 44. A window taller than the song gives 0, and rows == 0 gives LAST_TRACK, so the
// result is a valid track index.
int TrackSheetState::max_top() const {
  return std::clamp(song::NUM_TRACKS - rows, 0, LAST_TRACK);
}

void TrackSheetState::clear_selection() {
  for (song::TrkInfo& t : song_.trkinfo) t.selected = 0;
}

// Takes its ends in either order and includes both. It adds to the selection, so a caller wanting
// just this range clears first, and both ends must be valid track indexes because select does not
// check.
void TrackSheetState::select_range(int from, int to) {
  for (int t = std::min(from, to); t <= std::max(from, to); ++t) select(t);
}

void TrackSheetState::current_changed() {
  if (peers) peers->song_editor_refresh();
  sync_current_track(song_, engine_);
}

void TrackSheetState::initialise() {
  top_track = 0;
  h_offset = 0;
  cur_column = 0;
  anchor_track = 0;
  select_one(0);
}

void TrackSheetState::select_one(int track) {
  clear_selection();
  song_.cur_track = track;
  select(track);
  sync_current_track(song_, engine_);
}

// Scrolling to the top changes which track a screen row stands for, so the record of drawn rows is
// dropped as well. The current track stays where it was and may now be out of view; the arrow and
// page keys handle that case first.
void TrackSheetState::resize(int client_height) {
  rows = layout_.visible_rows(client_height);
  top_track = 0;
  h_offset = 0;
  forget_drawn();
}

Repaint TrackSheetState::key(SheetKey key, bool shift) {
  switch (key) {
    case SheetKey::Left:
      // Adding SHEET_COLUMNS - 1 steps left without going negative: from column 0 a plain
      // decrement would give -1, and -1 % n is -1 in C++.
      cur_column = (cur_column + SHEET_COLUMNS - 1) % SHEET_COLUMNS;
      return Repaint::SelectedRows;
    case SheetKey::Right:
      cur_column = (cur_column + 1) % SHEET_COLUMNS;
      return Repaint::SelectedRows;
    case SheetKey::Down:
      return down(shift);
    case SheetKey::Up:
      return up(shift);
    case SheetKey::PageDown:
      return page_down(shift);
    case SheetKey::PageUp:
      return page_up();
    case SheetKey::Home:
      return home();
    case SheetKey::End:
      return end(shift);
  }
  return Repaint::None;
}

Repaint TrackSheetState::down(bool shift) {
  int& cur = song_.cur_track;
  // If the current track was scrolled out of view, the key brings it back to the top row instead
  // of stepping from a place the user can't see. The row joins the selection without clearing it,
  // whatever Shift says.
  if (!visible(cur)) {
    cur = top_track;
    select(cur);
  } else {
    if (cur == LAST_TRACK) return Repaint::None;
    if (!shift) clear_selection();
    select(++cur);
  }
  current_changed();
  // The current track was visible before the step, so it is at most one row below the window and
  // scrolling by one is enough.
  if (cur >= top_track + rows && top_track < max_top()) {
    ++top_track;
    return Repaint::Whole;
  }
  return Repaint::ChangedRows;
}

Repaint TrackSheetState::up(bool shift) {
  int& cur = song_.cur_track;
  if (!visible(cur)) {
    // Enters from the side where the current track was lost: with top_track 10 and 8 rows, track
    // 30 becomes 17 and track 3 becomes 10. The max keeps the result at top_track when rows is 0.
    cur = cur > top_track ? std::max(top_track, top_track + rows - 1) : top_track;
    select(cur);
  } else {
    if (cur == 0) return Repaint::None;
    if (!shift) clear_selection();
    select(--cur);
  }
  current_changed();
  if (cur < top_track) {
    top_track = cur;
    return Repaint::Whole;
  }
  return Repaint::ChangedRows;
}

Repaint TrackSheetState::page_down(bool shift) {
  int& cur = song_.cur_track;
  if (!visible(cur)) {
    cur = top_track;
    select(cur);
  } else {
    if (cur == LAST_TRACK) return Repaint::None;
    if (!shift) clear_selection();
    const int old = cur;
    // A full page is taken if the page after it still fits; otherwise the view and the current
    // track jump to the end. With 64 tracks and 20 rows, top 20 goes to 40 because 60 fits, and
    // top 40 goes to 44 because 80 does not. In the full-page case the current track keeps its
    // screen row.
    if (top_track + 2 * rows > song::NUM_TRACKS) {
      top_track = max_top();
      cur = LAST_TRACK;
    } else {
      top_track += rows;
      cur += rows;
    }
    // The jump skips tracks, so Shift has to fill in everything from the old current track to the
    // new one.
    if (shift) select_range(old, cur);
    select(cur);
  }
  current_changed();
  return Repaint::Whole;
}

Repaint TrackSheetState::page_up() {
  int& cur = song_.cur_track;
  if (!visible(cur)) {
    // Moves to the nearest visible row. std::clamp requires its upper bound not to be below the
    // lower one, which the max ensures when rows is 0.
    cur = std::clamp(cur, top_track, std::max(top_track, top_track + rows - 1));
    select(cur);
  } else {
    if (cur == 0) return Repaint::None;
    // Shift does not extend upwards: the selection is always cleared.
    clear_selection();
    // Here too a full page keeps the current track on its screen row. With 20 rows, top 20 is not
    // above rows, so the view and the current track both go to 0 even if track 25 was current.
    if (top_track > rows) {
      top_track -= rows;
      cur -= rows;
    } else {
      top_track = 0;
      cur = 0;
    }
    select(cur);
  }
  current_changed();
  return Repaint::Whole;
}

Repaint TrackSheetState::home() {
  clear_selection();
  top_track = 0;
  song_.cur_track = 0;
  select(0);
  cur_column = 0;
  current_changed();
  return Repaint::Whole;
}

Repaint TrackSheetState::end(bool shift) {
  if (shift) {
    // The range starts at the old current track, so this must run before cur_track is overwritten
    // below.
    select_range(song_.cur_track, LAST_TRACK);
  } else {
    clear_selection();
    select(LAST_TRACK);
  }
  song_.cur_track = LAST_TRACK;
  top_track = max_top();
  current_changed();
  return Repaint::Whole;
}

Repaint TrackSheetState::step(bool up, bool shift) {
  return step_column(song_, engine_, cur_column, up, shift) ? Repaint::Whole : Repaint::None;
}

Repaint TrackSheetState::enter(const NameAsker& ask_name) {
  return edit_column(song_, engine_, cur_column, ask_name) ? Repaint::Whole : Repaint::None;
}

Repaint TrackSheetState::press(int x, int y, bool shift) {
  dragging_ = true;
  drag_shift_ = shift;
  // A click beside the columns keeps the current column.
  const int column = layout_.column_at(x + h_offset).value_or(cur_column);
  const Repaint repaint = column == cur_column ? Repaint::ChangedRows : Repaint::Whole;
  cur_column = column;
  const int track = std::min(layout_.row_at(y) + top_track, LAST_TRACK);
  // Pressing a track that is already selected keeps a selection of several tracks intact, along
  // with the current track and the anchor.
  if (song_.trkinfo[track].selected) return repaint;
  if (!shift) clear_selection();
  anchor_track = track;
  song_.cur_track = track;
  select(track);
  sync_current_track(song_, engine_);
  return repaint;
}

Repaint TrackSheetState::drag_to(int track, bool shift) {
  // The range is rebuilt from the anchor on each move, so without Shift, dragging back towards the
  // anchor shrinks the selection. With Shift it can only grow. The engine is not synchronised
  // here; release does that once for the whole drag.
  if (!shift) clear_selection();
  select_range(anchor_track, track);
  // The current track is always selected.
  if (!song_.trkinfo[song_.cur_track].selected) song_.cur_track = anchor_track;
  return Repaint::ChangedRows;
}

Repaint TrackSheetState::drag(int y, bool shift) {
  if (!dragging_) return Repaint::None;
  drag_shift_ = shift;
  const int direction = y < 0 ? 1 : layout_.row_at(y) >= rows ? 2 : 0;
  if (direction == 0) {
    stop_scrolling();
    // A window taller than the song has rows without a track, hence the limit.
    return drag_to(std::min(top_track + layout_.row_at(y), LAST_TRACK), shift);
  }
  // Mouse moves repeat while the pointer stays outside, so the timer is started just when the
  // direction changes. Its ticks have no caller to take the Repaint, so they pass it to the
  // repaint callback. Each move outside also scrolls once itself, through the return below.
  if (direction != scroll_direction_) {
    scroll_direction_ = direction;
    song_.host->start_timer(SHEET_SCROLL_TIMER, 100, [this] {
      const Repaint r = scroll_once();
      if (r != Repaint::None && repaint) repaint(r);
    });
  }
  return scroll_once();
}

// One track further up or down while the mouse is outside the rows: the track that comes
// into view joins the selection and becomes current.
Repaint TrackSheetState::scroll_once() {
  int track;
  if (scroll_direction_ == 1) {
    if (top_track == 0) return Repaint::None;
    track = --top_track;
  } else {
    if (top_track >= max_top()) return Repaint::None;
    // The track entering at the bottom: top 10 with 8 rows shows 10 to 17, so top becomes 11 and
    // track 18 joins.
    track = ++top_track + rows - 1;
  }
  drag_to(track, drag_shift_);
  // This must follow drag_to, which can set the current track back to the anchor.
  song_.cur_track = track;
  return Repaint::Whole;
}

void TrackSheetState::stop_scrolling() {
  if (scroll_direction_ == 0) return;
  scroll_direction_ = 0;
  song_.host->stop_timer(SHEET_SCROLL_TIMER);
}

Repaint TrackSheetState::release() {
  if (!dragging_) return Repaint::None;
  stop_scrolling();
  dragging_ = false;
  if (peers) peers->song_editor_highlight();
  sync_current_track(song_, engine_);
  return Repaint::ChangedRows;
}

std::vector<int> TrackSheetState::changed_rows() const {
  std::vector<int> out;
  // The second condition ends the loop at the last track and also keeps r inside drawn_, which has
  // one entry per track.
  for (int r = 0; r < rows && top_track + r < song::NUM_TRACKS; ++r)
    if (drawn_[r] != (song_.trkinfo[top_track + r].selected ? 1 : 0)) out.push_back(r);
  return out;
}

std::vector<int> TrackSheetState::selected_rows() const {
  std::vector<int> out;
  for (int r = 0; r < rows && top_track + r < song::NUM_TRACKS; ++r)
    if (song_.trkinfo[top_track + r].selected) out.push_back(r);
  return out;
}

void TrackSheetState::mark_drawn(int row) {
  // Rows below the last track have no selection to record and are ignored.
  if (row >= 0 && row < song::NUM_TRACKS && top_track + row < song::NUM_TRACKS)
    drawn_[row] = song_.trkinfo[top_track + row].selected ? 1 : 0;
}

}  // namespace morvane::views
