// The track sheet window: painting, scrolling and the events it hands to its state.
#include "views/track_sheet.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "shell/view_command_event.h"
#include "views/face_font.h"
#include "views/sheet_picture.h"

namespace morvane::views {

namespace {

// Paints the sheet into a scroll area's viewport and turns input events into calls on the state,
// whose answer, a Repaint, says how much to redraw; apply() turns that into viewport updates.
// Events of the widget and of its viewport both pass through TRKSHEETWNDPROC before the base class
// sees them. The scroll position lives in the state and the scroll bars are kept in step with it,
// in both directions. A paint gathers a SheetPicture from song and state, then draws it or copies
// an image of the same picture made ahead.
constexpr QColor GRID_COLOUR(0xC0, 0xC0, 0xC0);

// The list font: 8 points in the sans face the program calls "Helv".
QFont list_font(const QWidget* w) {
  QFont f = face_font("Helv");
  // 160/1440 of an inch is 8 points. At 96 dpi this gives 96 * 160 / 1440 = 10 pixels after
  // integer division; very low resolutions still get 8.
  f.setPixelSize(std::max(8, w->logicalDpiY() * 160 / 1440));
  return f;
}

struct MenuEntry {
  const char* text;
  int command;
};
constexpr MenuEntry NEW_VIEWS[] = {
    {"Note Editor", CM_NEW_NOTE_EDITOR},      {"Event List", CM_NEW_EVENT_LIST},
    {"Velocity Window", CM_NEW_VELOCITY},     {"After Touch Window", CM_NEW_AFTER_TOUCH},
    {"Pitch Bend Window", CM_NEW_PITCH_BEND}, {"Controllers Window", CM_NEW_CONTROLLERS},
    {"Staff Window", CM_NEW_STAFF},           {"Faders Window", CM_NEW_FADERS},
};

// The transport's code of a key the sheet does not use, 0 for none.
int transport_key(const QKeyEvent* e) {
  // The function keys map by their distance from F2, so F4 becomes KEY_F2 + 2. This relies on the
  // engine's codes running in the same order as Qt's.
  if (e->key() >= Qt::Key_F2 && e->key() <= Qt::Key_F6)
    return engine::KEY_F2 + (e->key() - Qt::Key_F2);
  const QString text = e->text();
  // Keys that type nothing, such as Shift alone, have an empty text and give 0, as does a
  // character outside ASCII.
  return text.size() == 1 && text[0].unicode() < 0x80 ? text[0].unicode() : 0;
}

}  // namespace

TrkSheet::TrkSheet(song::Song& song, engine::Engine& engine, QWidget* parent)
    : QAbstractScrollArea(parent), song_(song), engine_(engine), state_(song, engine) {
  setObjectName("TrkSheet");
  setWindowTitle("Track Sheet");
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the viewport before a paint, so each paint must cover its whole rectangle;
  // draw_sheet does so by filling it with the base colour first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  font_ = list_font(this);
  const QFontMetrics fm(font_);
  const int cw = std::max(1, fm.averageCharWidth());
  state_.set_layout(sheet_layout(cw, fm.lineSpacing(), [&fm](std::string_view t) {
    return fm.horizontalAdvance(QString::fromUtf8(t.data(), static_cast<int>(t.size())));
  }));
  // Lets the state ask for a redraw outside an event handler, where no return value reaches
  // apply(), as when the drag timer scrolls.
  state_.repaint = [this](Repaint r) { apply(r); };
  setMinimumHeight(5 * state_.layout().lh + 4);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(cw);
  state_.initialise();
}

bool TrkSheet::event(QEvent* event) {
  return TRKSHEETWNDPROC(event, false) || QAbstractScrollArea::event(event);
}

bool TrkSheet::viewportEvent(QEvent* event) {
  return TRKSHEETWNDPROC(event, true) || QAbstractScrollArea::viewportEvent(event);
}

// Returning true ends the event here; false passes it on to QAbstractScrollArea. The client flag
// is true for events of the viewport, and painting, resizing and the mouse are handled for those
// only.
bool TrkSheet::TRKSHEETWNDPROC(QEvent* event, bool client) {
  switch (event->type()) {
    case QEvent::Paint:
      if (!client) return false;
      paint(static_cast<QPaintEvent*>(event)->rect());
      return true;
    case QEvent::Resize:
      if (!client) return false;
      state_.resize(viewport()->height());
      update_scroll_ranges();
      // The new height has been taken over, but the base class still has to see the resize.
      return false;
    case QEvent::KeyPress:
      return key(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return client && mouse(static_cast<QMouseEvent*>(event));
    default:
      break;
  }
  if (event->type() == ViewCommandEvent::type()) {
    const auto* c = static_cast<ViewCommandEvent*>(event);
    if (c->command() == CM_SONG_REPLACED) {
      // Another song: the sheet starts over at its first track, row and column.
      state_.initialise();
      update_scroll_ranges();
      viewport()->update();
    }
    if (c->command() == CM_REFRESH || c->command() == CM_TRACK_NAME ||
        c->command() == CM_TRACK_SETTINGS)
      viewport()->update();
    // View commands end here even when they ask nothing of the sheet.
    return true;
  }
  return false;
}

bool TrkSheet::key(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  switch (e->key()) {
    case Qt::Key_Left:
      apply(state_.key(SheetKey::Left, shift));
      return true;
    case Qt::Key_Right:
      apply(state_.key(SheetKey::Right, shift));
      return true;
    case Qt::Key_Up:
      apply(state_.key(SheetKey::Up, shift));
      return true;
    case Qt::Key_Down:
      apply(state_.key(SheetKey::Down, shift));
      return true;
    case Qt::Key_PageUp:
      apply(state_.key(SheetKey::PageUp, shift));
      return true;
    case Qt::Key_PageDown:
      apply(state_.key(SheetKey::PageDown, shift));
      return true;
    case Qt::Key_Home:
      apply(state_.key(SheetKey::Home, shift));
      return true;
    case Qt::Key_End:
      apply(state_.key(SheetKey::End, shift));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      apply(state_.enter(ask_name));
      return true;
    case Qt::Key_F1:
      if (show_help) show_help(TRACK_SHEET_HELP);
      return true;
    default:
      break;
  }
  // Only the keypad's + and - step a value. The same characters on the main keyboard go on to the
  // transport below.
  if (keypad && (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Minus)) {
    apply(state_.step(e->key() == Qt::Key_Plus, shift));
    return true;
  }
  if (const int k = transport_key(e)) {
    engine_.TransportKey(k);
    return true;
  }
  return false;
}

bool TrkSheet::mouse(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      // The check applies only when the sheet's parent is an MDI subwindow; a sheet standing alone
      // goes straight on. The activating click is used up, whichever button it was, so it neither
      // moves the selection nor opens the menu.
      if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
          sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub) {
        // A click on an inactive sheet only activates it.
        sub->mdiArea()->setActiveSubWindow(sub);
        return true;
      }
      if (e->button() == Qt::RightButton) {
        pop_up_menu(e->globalPosition().toPoint());
        return true;
      }
      if (e->button() == Qt::LeftButton) apply(state_.press(at.x(), at.y(), shift));
      return true;
    case QEvent::MouseButtonDblClick:
      // The first click of the pair has already arrived as a press and chosen the cell, so the
      // position is not needed again.
      if (e->button() == Qt::LeftButton) apply(state_.enter(ask_name));
      return true;
    case QEvent::MouseMove:
      // A move event carries no button of its own, so the held buttons are tested. Only y is
      // passed on: a drag extends over rows and leaves the column alone.
      if (e->buttons() & Qt::LeftButton) apply(state_.drag(at.y(), shift));
      return true;
    case QEvent::MouseButtonRelease:
      if (e->button() == Qt::LeftButton) apply(state_.release());
      return true;
    default:
      return false;
  }
}

void TrkSheet::pop_up_menu(QPoint at) {
  auto* menu = new QMenu(this);
  // popup() returns while the menu is still open, so the menu has to delete itself once closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const MenuEntry& m : NEW_VIEWS) {
    const int command = m.command;
    menu->addAction(m.text, this, [this, command] {
      if (run_command) run_command(command);
    });
  }
  menu->popup(at);
}

// The scroll bars are brought into step first, even for Repaint::None, since the state may have
// moved its top track or changed its limits.
void TrkSheet::apply(Repaint repaint) {
  update_scroll_ranges();
  switch (repaint) {
    case Repaint::None:
      return;
    case Repaint::Whole:
      viewport()->update();
      return;
    case Repaint::ChangedRows:
      for (int row : state_.changed_rows()) update_row(row);
      // The current track's row is redrawn whether or not it is listed as changed. If it is out of
      // view, update_row drops it: track 5 with top track 8 gives row -3.
      update_row(song_.cur_track - state_.top_track);
      return;
    case Repaint::SelectedRows:
      for (int row : state_.selected_rows()) update_row(row);
      return;
  }
}

// With the current track in view, only the rows are redrawn and the header line is left as it is.
void TrkSheet::repaint_rows() {
  if (!state_.visible(song_.cur_track)) {
    viewport()->update();
    return;
  }
  for (int r = 0; r < state_.rows; ++r) update_row(r);
}

void TrkSheet::update_row(int row) {
  if (row < 0 || row >= state_.rows) return;
  const SheetLayout& l = state_.layout();
  viewport()->update(QRect(0, l.text_y(row), viewport()->width(), l.lh));
}

void TrkSheet::update_scroll_ranges() {
  // Setting a range or value calls scrollContentsBy at once. Without this flag, a value clamped by
  // the new range would be written back into top_track before setValue could pass the state's own
  // value to the bar.
  in_sync_ = true;
  verticalScrollBar()->setRange(0, state_.max_top());
  verticalScrollBar()->setPageStep(std::max(1, state_.rows));
  // The value is set after the range, because a bar clamps a value to the range it has at that
  // moment.
  verticalScrollBar()->setValue(state_.top_track);
  horizontalScrollBar()->setRange(
      0, std::max(0, state_.layout().scroll_width() - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setValue(state_.h_offset);
  in_sync_ = false;
}

void TrkSheet::scrollContentsBy(int, int) {
  // Past this point the scroll came from the user, so the bars are right and the state follows
  // them. Rows now show other tracks, which makes the record of what was drawn useless, hence
  // forget_drawn() and a full update.
  if (in_sync_) return;
  state_.top_track = verticalScrollBar()->value();
  state_.h_offset = horizontalScrollBar()->value();
  state_.forget_drawn();
  viewport()->update();
}

// The result is in viewport coordinates. Horizontal scrolling shifts the cell, while vertical
// scrolling is already in the row, which counts from top_track.
QRect TrkSheet::cell_rect(int column, int row) const {
  const SheetLayout& l = state_.layout();
  return {l.start(column) - state_.h_offset, l.text_y(row), l.cell_width(column), l.lh};
}

std::vector<int> TrkSheet::rows_in(const QRect& rect) const {
  const SheetLayout& l = state_.layout();
  std::vector<int> rows;
  // Stops at the last track as well as at the last visible row, so callers can index trkinfo with
  // top_track + row.
  for (int row = 0; row < state_.rows && state_.top_track + row < song::NUM_TRACKS; ++row) {
    if (rect.intersects(QRect(0, l.text_y(row), viewport()->width(), l.lh))) rows.push_back(row);
  }
  return rows;
}

SheetPicture TrkSheet::picture(const QRect& rect) const {
  const SheetLayout& l = state_.layout();
  SheetPicture pic;
  pic.dirty = rect;
  pic.font = font_;
  pic.base = palette().color(QPalette::Base);
  pic.text = palette().color(QPalette::WindowText);
  pic.grid = GRID_COLOUR;
  // The horizontal lines run to the viewport's edge even when the columns end before it.
  pic.grid_right = std::max(l.grid_right() - state_.h_offset, viewport()->width());
  pic.grid_bottom = viewport()->height();
  // One line more than there are rows, so the last row is closed off below too.
  for (int k = 0; k <= state_.rows; ++k) pic.grid_ys.push_back(l.grid_y(k));
  for (int c = COL_NAME; c <= COL_EVENTS; ++c)
    pic.grid_xs.push_back(l.start(c) - 1 - state_.h_offset);
  if (rect.top() < l.pitch()) {
    pic.header_baseline = QFontMetrics(font_).ascent();
    for (int c = COL_NAME; c <= COL_EVENTS; ++c)
      pic.headers.push_back({l.start(c) - state_.h_offset, SHEET_HEADERS[c].data()});
  }
  for (const int row : rows_in(rect)) {
    const int track = state_.top_track + row;
    const bool selected = song_.trkinfo[track].selected;
    for (int c = COL_NUMBER; c <= COL_EVENTS; ++c)
      pic.cells.push_back(
          {cell_rect(c, row), cell_text(song_, track, c), selected && c == state_.cur_column});
  }
  return pic;
}

// Has to come before draw_first_picture_ahead, which does nothing without the object made here.
void TrkSheet::ready_first_picture_ahead() {
  ahead_ = std::make_unique<SheetPictureAhead>(font_, devicePixelRatioF());
}

void TrkSheet::draw_first_picture_ahead() {
  if (!ahead_ || !viewport()->isVisible()) return;
  // The scroll bars are shown or hidden by calls queued when their ranges change: made now,
  // they leave the viewport the size the first paint will find.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  // If the size, scroll position or contents change between this call and the first paint, the
  // pictures no longer compare equal and the paint draws for itself.
  ahead_->draw(picture(viewport()->rect()), viewport()->devicePixelRatioF(),
               viewport()->logicalDpiY());
}

void TrkSheet::paint(const QRect& rect) {
  // Gathered even when an image is waiting, because the image is accepted only if this picture
  // equals the one it was drawn from. A first paint of just part of the viewport therefore refuses
  // it.
  const SheetPicture pic = picture(rect);
  QPainter p(viewport());
  // A picture drawn ahead serves the first paint only.
  const QImage drawn = ahead_ ? ahead_->take_image_for(p, pic) : QImage();
  copied_ahead_ = !drawn.isNull();
  if (copied_ahead_) {
    // The picture is opaque and covers the viewport: copied, not blended.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), drawn);
  } else {
    draw_sheet(p, pic);
  }
  for (const int row : rows_in(rect)) {
    // Records the rows as shown only after they are drawn, so that later changes are measured
    // against what is on the screen.
    state_.mark_drawn(row);
    ++painted_rows_;
  }
}

}  // namespace morvane::views
