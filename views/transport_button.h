// One of the transport bar's five bitmap buttons (Record, Play, Rewind, FF, Stop), window
// class "TransBtnClass": it paints its gray, down or up bitmap from the engine's button table
// and turns a click into the transport key of its button.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

#include "engine/engine.h"

namespace morvane::views {

class TransBtnClass : public QWidget {
  Q_OBJECT

 public:
  // up, down and gray (null for Rewind and Stop, which are never grayed).
  struct Bitmaps {
    QPixmap up, down, gray;
  };
  TransBtnClass(engine::Engine& engine, int index, Bitmaps bitmaps, QWidget* parent);

  // Gives the keyboard focus back to the frame after every release.
  std::function<void()> return_focus;
  int index() const { return index_; }

 protected:
  bool event(QEvent* event) override { return TRANSPORTBTNPROC(event) || QWidget::event(event); }

 private:
  // The button's event procedure: paint, press and release.
  bool TRANSPORTBTNPROC(QEvent* event);
  void paint();
  void released();

  engine::Engine& engine_;
  int index_;
  Bitmaps bitmaps_;
  bool held_ = false;  // Rewind shows itself down while held
};

}  // namespace morvane::views
