// Work that should not slow a window's first frame, run from the event loop once that frame
// has been painted.
#pragma once

#include <QWidget>
#include <functional>

namespace morvane {

// Runs then once, after widget's first paint event has been handled; never when the widget
// goes before it paints.
void after_first_paint(QWidget& widget, std::function<void()> then);

}  // namespace morvane
