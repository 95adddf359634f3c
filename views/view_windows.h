// The windows views/ builds, made by class name for the frame's window factory.
#pragma once

#include <QString>
#include <QWidget>

#include "shell/window_context.h"

namespace morvane {

// The view window of that class ("Transport", "TrkSheet"), or null when views/ does not build
// it or the context lacks what it needs.
QWidget* make_view_window(const QString& class_name, const WindowContext& context, QWidget* parent);
// The first pictures of views made as the program starts, drawn ahead: ready when the window
// is made (a track sheet starts its side thread), draw for each of the frame's readied views
// once their sizes, scroll positions and contents are those of the first paint.
void ready_first_view_picture_ahead(QWidget& window);
void draw_first_view_pictures_ahead(QWidget& frame);

}  // namespace morvane
