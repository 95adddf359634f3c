// The track sheet's own state and its keyboard and mouse rules: the first track shown, the
// current column, the mouse selection with its auto-scroll, and which rows need repainting.
// No window here: the TrkSheet widget feeds it keys and pixel positions and repaints what it
// answers, so every rule is testable without Qt.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "song/song.h"
#include "views/track_settings_steps.h"
#include "views/track_sheet_cells.h"

namespace morvane::views {

// Timer id of the auto-scroll while a drag is outside the rows.
inline constexpr int SHEET_SCROLL_TIMER = 0x601;

enum class SheetKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

// What the window repaints after an action.
enum class Repaint { None, ChangedRows, SelectedRows, Whole };

// The song editor is not a registered view for these two notices; the program connects them.
class SheetPeers {
 public:
  virtual ~SheetPeers() = default;
  virtual void song_editor_refresh() {}    // CM_REFRESH with high word 0
  virtual void song_editor_highlight() {}  // the selection after a mouse selection
};

class TrackSheetState {
 public:
  TrackSheetState(song::Song& song, engine::Engine& engine);

  // After start-up, New and every load: track 1 alone selected and current, column Name.
  void initialise();
  // The only selected and current track (editors, Track > Select).
  void select_one(int track);
  // A new client height: the rows that fit, scrolling back to the top.
  void resize(int client_height);
  void set_layout(const SheetLayout& layout) { layout_ = layout; }
  const SheetLayout& layout() const { return layout_; }

  Repaint key(SheetKey key, bool shift);
  Repaint step(bool up, bool shift);
  Repaint enter(const NameAsker& ask_name);

  // Mouse, in client pixels; x is before the horizontal offset is added.
  Repaint press(int x, int y, bool shift);
  Repaint drag(int y, bool shift);
  Repaint release();
  bool dragging() const { return dragging_; }
  int scroll_direction() const { return scroll_direction_; }  // 0 none, 1 up, 2 down

  // Screen rows whose selection differs from what was last drawn; mark_drawn records a row.
  std::vector<int> changed_rows() const;
  std::vector<int> selected_rows() const;
  void mark_drawn(int row);
  void forget_drawn() { drawn_.fill(-1); }

  bool visible(int track) const { return track >= top_track && track < top_track + rows; }
  int max_top() const;

  int top_track = 0;
  int cur_column = 0;
  int anchor_track = 0;
  int rows = 0;
  int h_offset = 0;
  SheetPeers* peers = nullptr;
  // Called after each auto-scroll tick of the timer, which no window event carries.
  std::function<void(Repaint)> repaint;

 private:
  void clear_selection();
  void select(int track) { song_.trkinfo[track].selected = 1; }
  void select_range(int from, int to);
  void current_changed();
  Repaint down(bool shift);
  Repaint up(bool shift);
  Repaint page_down(bool shift);
  Repaint page_up();
  Repaint home();
  Repaint end(bool shift);
  Repaint drag_to(int track, bool shift);
  Repaint scroll_once();
  void stop_scrolling();

  song::Song& song_;
  engine::Engine& engine_;
  SheetLayout layout_;
  std::array<int, song::NUM_TRACKS> drawn_{};  // per screen row: selected as drawn, -1 unknown
  bool dragging_ = false;
  bool drag_shift_ = false;
  int scroll_direction_ = 0;
};

}  // namespace morvane::views
