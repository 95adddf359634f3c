// The window menu's arrangements of the MDI children.
#include <QMdiSubWindow>
#include <QStyle>

#include "shell/frame_window.h"
#include "shell/tiling.h"

namespace morvane {

// Gives the children in a fixed order: track sheet, song editor, tempo map, then the views by
// registry entry. A window without a subwindow is left out. The arrangements below use this order,
// so where a window lands depends on its entry and not on which window was active last.
std::vector<QMdiSubWindow*> Morvane::children_in_order() const {
  std::vector<QMdiSubWindow*> order;
  const auto& p = registry_.permanent();
  for (QWidget* w : {p.track_sheet.data(), p.song_editor.data(), p.tempo_map.data()})
    if (QMdiSubWindow* sub = subwindow_of(w)) order.push_back(sub);
  for (const ViewRegistry::Entry& e : registry_.entries())
    if (QMdiSubWindow* sub = subwindow_of(e.window)) order.push_back(sub);
  return order;
}

void Morvane::arrange_icons() {
  // Minimised children line up along the bottom of the area, left to right.
  const int icon_height = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
  int x = 0;
  for (QMdiSubWindow* sub : children_in_order()) {
    if (!sub->isMinimized()) continue;
    const int w = sub->width();
    if (x + w > mdi()->viewport()->width() && x > 0) x = 0;
    // The strip along the bottom is as high as the icon_area that tile_horizontal leaves free; the
    // two formulas must stay equal or tiles and icons overlap.
    sub->move(x, mdi()->viewport()->height() - icon_height);
    x += w;
  }
}

void Morvane::tile_horizontal() {
  arrange_icons();
  std::vector<QMdiSubWindow*> open;
  bool any_minimised = false;
  for (QMdiSubWindow* sub : children_in_order()) {
    // Restored before the check below, so a maximised child joins the open ones and can take its
    // tile's geometry.
    if (sub->isMaximized()) sub->showNormal();
    if (sub->isMinimized())
      any_minimised = true;
    else
      open.push_back(sub);
  }
  const int icon_area = any_minimised ? style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4 : 0;
  const QSize area = mdi()->viewport()->size();
  const auto tiles =
      horizontal_tiles(static_cast<int>(open.size()), area.width(), area.height() - icon_area);
  // Counting tiles and not windows matters when no height is left: horizontal_tiles then returns
  // nothing and the open children stay where they are. Otherwise there is one tile for each.
  for (size_t i = 0; i < tiles.size(); ++i)
    open[i]->setGeometry(tiles[i].x, tiles[i].y, tiles[i].width, tiles[i].height);
}

void Morvane::tile_vertical() {
  mdi()->tileSubWindows();
}

void Morvane::cascade() {
  mdi()->cascadeSubWindows();
}

void Morvane::close_all() {
  const auto& p = registry_.permanent();
  // The permanent children are minimised rather than closed, so they still exist for the
  // registry's pointers.
  for (QWidget* w : {p.track_sheet.data(), p.song_editor.data(), p.tempo_map.data()})
    if (QMdiSubWindow* sub = subwindow_of(w)) sub->showMinimized();
  // The entries are a fixed array, so a close that clears an entry does not disturb this loop.
  for (const ViewRegistry::Entry& e : registry_.entries())
    if (QMdiSubWindow* sub = subwindow_of(e.window)) sub->close();
}

}  // namespace morvane
