// The window layout: the frame, the permanent children and the registered views, read from
// the windows and put back on them.
#pragma once

#include <functional>

#include "files/layout_file.h"

class QWidget;

namespace morvane {

class Morvane;

files::Layout capture_layout(const Morvane& frame);
// Places the frame and the permanent children and opens each view through open_view (by
// its kind word), then places it. Views that cannot be opened are skipped.
void restore_layout(Morvane& frame, const files::Layout& layout,
                    const std::function<QWidget*(int kind)>& open_view);

}  // namespace morvane
