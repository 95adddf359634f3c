// The transport bar's bitmap buttons.
#include "views/transport_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace morvane::views {

TransBtnClass::TransBtnClass(engine::Engine& engine, int index, Bitmaps bitmaps, QWidget* parent)
    : QWidget(parent), engine_(engine), index_(index), bitmaps_(std::move(bitmaps)) {
  setObjectName("TransBtnClass");
  setFocusPolicy(Qt::NoFocus);
  // The parameter has been moved from, so the size is read from the member. The up bitmap alone
  // sets it; the other two are drawn at the same origin.
  setFixedSize(bitmaps_.up.deviceIndependentSize().toSize());
}

bool TransBtnClass::TRANSPORTBTNPROC(QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      paint();
      return true;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      held_ = true;
      // Rewind looks pressed because of held_, so it repaints at once. The other buttons take
      // their look from the engine's state.
      if (index_ == engine::BUTTON_REWIND) update();
      return true;
    case QEvent::MouseButtonRelease:
      // A release counts only after a left press on this button.
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !held_) return false;
      released();
      return true;
    default:
      return false;
  }
}

void TransBtnClass::paint() {
  const engine::ButtonState s = engine_.transport().buttons[index_];
  const bool down = s.down || (index_ == engine::BUTTON_REWIND && held_);
  // Disabled wins over down, but only if there is a gray bitmap; otherwise the button keeps its
  // down or up look.
  const QPixmap& pm = !s.enabled && !bitmaps_.gray.isNull() ? bitmaps_.gray
                      : down                                ? bitmaps_.down
                                                            : bitmaps_.up;
  QPainter p(this);
  p.drawPixmap(0, 0, pm);
}

void TransBtnClass::released() {
  // Cleared before the repaint is requested, so Rewind comes up again. The focus goes back last,
  // after the engine has handled the key.
  held_ = false;
  if (index_ == engine::BUTTON_REWIND) update();
  engine_.TransportKey(engine::transport_button_key(index_));
  if (return_focus) return_focus();
}

}  // namespace morvane::views
