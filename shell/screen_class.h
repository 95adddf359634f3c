// The screen-resolution class that picks bitmaps, fonts and bar heights everywhere.
#pragma once

namespace morvane {

// 1-5 for a screen of that size, 0 when no class fits (too small for any). A screen larger
// than every class is class 5.
int screen_class(int width, int height);
// The transport bar's height for a class (1-6).
int bar_height(int screen_class);

}  // namespace morvane
