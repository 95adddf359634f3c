// The increment and decrement button: a small arrow button that repeats while held. A
// template places one per direction beside the field it steps.
#pragma once

#include <QAbstractButton>

namespace morvane::incbtn {

class IncButton : public QAbstractButton {
  Q_OBJECT
  // false: the up half (increment), true: the down half (decrement).
  Q_PROPERTY(bool decrement READ decrement WRITE set_decrement)

 public:
  explicit IncButton(QWidget* parent = nullptr);

  bool decrement() const { return decrement_; }
  void set_decrement(bool decrement);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool decrement_ = false;
};

}  // namespace morvane::incbtn
