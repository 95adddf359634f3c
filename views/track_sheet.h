// The track sheet, window class "TrkSheet": the 64 tracks as rows and their settings as
// columns, with the current column inverted on the selected rows. Keys, clicks and drags go
// to TrackSheetState, which holds every rule; this window draws what it says and repaints
// only the rows it names. Paint walks the visible rows only and reads the kept event counts.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <functional>
#include <memory>

#include "engine/engine.h"
#include "song/song.h"
#include "views/sheet_picture.h"
#include "views/sheet_picture_ahead.h"
#include "views/track_sheet_state.h"

namespace morvane::views {

// The New Window commands of the pop-up menu, passed on to the frame.
inline constexpr int CM_NEW_NOTE_EDITOR = 1110;
inline constexpr int CM_NEW_EVENT_LIST = 1111;
inline constexpr int CM_NEW_VELOCITY = 1112;
inline constexpr int CM_NEW_AFTER_TOUCH = 1113;
inline constexpr int CM_NEW_PITCH_BEND = 1114;
inline constexpr int CM_NEW_CONTROLLERS = 1115;
inline constexpr int CM_NEW_FADERS = 1116;
inline constexpr int CM_NEW_STAFF = 1117;
inline constexpr int TRACK_SHEET_HELP = 500;

class TrkSheet : public QAbstractScrollArea {
  Q_OBJECT

 public:
  TrkSheet(song::Song& song, engine::Engine& engine, QWidget* parent);

  TrackSheetState& state() { return state_; }
  // The list font the cells are drawn and measured in.
  const QFont& sheet_font() const { return font_; }
  const TrackSheetState& state() const { return state_; }
  // Repaints the rows after a dialog changed trkinfo: the whole window when the current track
  // is out of view, else every visible row at once.
  void repaint_rows();
  // The first picture drawn ahead, for a sheet made as the program starts: ready starts the
  // side thread, which sets the list font up there meanwhile; draw hands it the whole sheet as
  // it stands, and the first paint copies that picture when it is still the one it would draw.
  void ready_first_picture_ahead();
  void draw_first_picture_ahead();

  // Given by the program: the frame's command dispatch (the pop-up menu, 1110-1117), the help
  // topic for F1, and the "TRKNAME" dialog for the Name column.
  std::function<void(int)> run_command;
  std::function<void(int)> show_help;
  NameAsker ask_name;
  // Rows drawn by the paints so far, for the tests of partial repaints.
  int painted_rows() const { return painted_rows_; }
  // Whether the first paint copied the picture drawn ahead, for the tests of that picture.
  bool copied_picture_ahead() const { return copied_ahead_; }

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The sheet's event procedure, for the window and (client true) its client area: paint and
  // the mouse arrive at the client area.
  bool TRKSHEETWNDPROC(QEvent* event, bool client);
  bool key(QKeyEvent* event);
  bool mouse(QMouseEvent* event);
  void apply(Repaint repaint);
  void update_row(int row);
  void update_scroll_ranges();
  void pop_up_menu(QPoint at);
  void paint(const QRect& rect);
  // The screen rows a paint of rect draws, and everything it draws.
  std::vector<int> rows_in(const QRect& rect) const;
  SheetPicture picture(const QRect& rect) const;
  // The cell's rectangle in the viewport, the horizontal offset applied.
  QRect cell_rect(int column, int row) const;

  song::Song& song_;
  engine::Engine& engine_;
  TrackSheetState state_;
  QFont font_;
  std::unique_ptr<SheetPictureAhead> ahead_;
  int painted_rows_ = 0;
  bool copied_ahead_ = false;
  bool in_sync_ = false;  // the scroll bars are being set from the state
};

}  // namespace morvane::views
