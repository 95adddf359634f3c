// Where things are on the screen, for the shell's windows, kept out of the core and free of
// Qt so that tests reach it: the click areas of the transport bar.
#pragma once

#include <optional>

#include "engine/engine.h"

namespace morvane::geometry {

// Where a click on the transport bar steps, in its window's pixels: cw is the frame's unit
// of horizontal layout, screen_class the screen-resolution class (1-6).
std::optional<engine::StepArea> transport_click_area(int x, int y, int cw, int screen_class);

}  // namespace morvane::geometry
