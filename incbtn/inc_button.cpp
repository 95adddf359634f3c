// The increment and decrement button: drawn as a bevelled button with an arrow, repeating
// after half a second at ten steps a second while the mouse holds it.
#include "inc_button.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace morvane::incbtn {

namespace {
constexpr int REPEAT_DELAY_MS = 500;
constexpr int REPEAT_INTERVAL_MS = 100;
}  // namespace

IncButton::IncButton(QWidget* parent) : QAbstractButton(parent) {
  setAutoRepeat(true);
  setAutoRepeatDelay(REPEAT_DELAY_MS);
  setAutoRepeatInterval(REPEAT_INTERVAL_MS);
  // The field beside it keeps the keyboard; the buttons are for the mouse.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IncButton::set_decrement(bool decrement) {
  decrement_ = decrement;
  setAccessibleName(decrement ? QStringLiteral("Decrement") : QStringLiteral("Increment"));
  update();
}

QSize IncButton::sizeHint() const {
  const int h = fontMetrics().height();
  return {h + 4, h / 2 + 3};
}

void IncButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton option;
  option.initFrom(this);
  if (isDown())
    option.state |= QStyle::State_Sunken;
  else
    option.state |= QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &p, this);
  QStyleOption arrow;
  arrow.initFrom(this);
  arrow.rect = rect().adjusted(2, 1, -2, -1);
  if (isDown()) arrow.rect.translate(1, 1);
  style()->drawPrimitive(decrement_ ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowUp,
                         &arrow, &p, this);
}

}  // namespace morvane::incbtn
