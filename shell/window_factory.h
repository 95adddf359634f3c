// Makes the program's windows by their class name ("TrkSheet", "SongEdit", "Tempo",
// "Transport" ...). views/ supplies the real ones through make_view_window
// (views/view_windows.h); a class nobody builds yet is an empty window of that class name.
#pragma once

#include <QString>
#include <QWidget>

#include "shell/window_context.h"

namespace morvane {

// An editor window whose issue has not filled it yet: the right class name, title and icon.
class EmptyWindow : public QWidget {
 public:
  EmptyWindow(const QString& class_name, QWidget* parent);
  const QString& class_name() const { return class_name_; }

 private:
  QString class_name_;
};

// The window of that class, made a child of parent.
QWidget* make_window(const QString& class_name, const WindowContext& context, QWidget* parent);
// The first pictures of windows made as the program starts, drawn ahead of the first paint:
// ready a window when it is made, then draw those of the frame once their sizes, scroll
// positions and contents are those the first paint will show.
void ready_first_picture_ahead(QWidget& window);
void draw_first_pictures_ahead(QWidget& frame);
// The class name of a window made by make_window.
QString window_class_of(const QWidget* window);

}  // namespace morvane
