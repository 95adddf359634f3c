// Layout capture and restore. The children's rectangles are kept in the MDI area's
// coordinates, so a layout fits the frame wherever the frame is.
#include "shell/window_layout.h"

#include <QMdiSubWindow>

#include "shell/frame_window.h"

namespace morvane {

namespace {

// Turns a window's state into the stored form, which place() reverses. A minimised or maximised
// window records its state alone, and the rectangle passed in is not used.
files::WindowPlacement placement_of(const QWidget* w, QRect rect) {
  files::WindowPlacement p;
  if (w->isMinimized()) {
    p.state = files::WINDOW_MINIMISED;
  } else if (w->isMaximized()) {
    p.state = files::WINDOW_MAXIMISED;
  } else {
    p.left = static_cast<int16_t>(rect.left());
    p.top = static_cast<int16_t>(rect.top());
    // One past the last column, unlike QRect::right(): left 10 and width 300 store 310, and
    // place() gets 300 back by subtracting. The same holds for bottom.
    p.right = static_cast<int16_t>(rect.left() + rect.width());
    p.bottom = static_cast<int16_t>(rect.top() + rect.height());
  }
  return p;
}

void place(QWidget* w, const files::WindowPlacement& p) {
  switch (p.state) {
    case files::WINDOW_MINIMISED:
      w->showMinimized();
      break;
    case files::WINDOW_MAXIMISED:
      w->showMaximized();
      break;
    default:
      w->showNormal();
      // A rectangle without width or height is not applied; the window is just shown in its normal
      // state.
      if (p.right > p.left && p.bottom > p.top)
        w->setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
      break;
  }
}

}  // namespace

files::Layout capture_layout(const Morvane& frame) {
  files::Layout layout;
  layout.frame = placement_of(&frame, frame.geometry());
  const auto& p = frame.registry().permanent();
  // The index in this array is the index in layout.permanent, so restore_layout must list the
  // three windows in the same order.
  const QWidget* permanent[3] = {p.track_sheet, p.song_editor, p.tempo_map};
  for (int i = 0; i < 3; ++i)
    if (QMdiSubWindow* sub = frame.subwindow_of(const_cast<QWidget*>(permanent[i])))
      layout.permanent[i] = placement_of(sub, sub->geometry());
  // Views are stored in registry order with their kind word, such as 0x0306, and restore_layout
  // opens them again in that order.
  for (const ViewRegistry::Entry& e : frame.registry().entries())
    if (QMdiSubWindow* sub = frame.subwindow_of(e.window))
      layout.views.push_back({static_cast<uint16_t>(e.kind), placement_of(sub, sub->geometry())});
  return layout;
}

void restore_layout(Morvane& frame, const files::Layout& layout,
                    const std::function<QWidget*(int kind)>& open_view) {
  // The frame goes first, so the children are placed in the MDI area of the restored frame.
  place(&frame, layout.frame);
  const auto& p = frame.registry().permanent();
  QWidget* permanent[3] = {p.track_sheet, p.song_editor, p.tempo_map};
  for (int i = 0; i < 3; ++i)
    if (QMdiSubWindow* sub = frame.subwindow_of(permanent[i])) place(sub, layout.permanent[i]);
  // Views already open are not closed here; each stored view asks open_view for a window, and a
  // null result moves on to the next.
  for (const files::ViewPlacement& v : layout.views)
    if (QWidget* view = open_view(v.kind))
      if (QMdiSubWindow* sub = frame.subwindow_of(view)) place(sub, v.place);
}

}  // namespace morvane
