// The windows views/ builds, made by class name for the frame's window factory.
#pragma once

#include <QString>
#include <QWidget>

#include "shell/window_context.h"

namespace morvane {

// The view window of that class ("Transport", "TrkSheet"), or null when views/ does not build
// it or the context lacks what it needs.
QWidget* make_view_window(const QString& class_name, const WindowContext& context, QWidget* parent);

}  // namespace morvane
