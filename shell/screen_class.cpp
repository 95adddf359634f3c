// Screen classes, tested in the order of their table: the first that holds wins.
#include "shell/screen_class.h"

namespace morvane {

namespace {

struct ClassRange {
  int cls, min_h, max_h, min_w, max_w;
};
constexpr int ANY = 1 << 30;
constexpr ClassRange CLASSES[] = {
    {1, 340, 420, 630, 650}, {2, 421, 529, 630, 650}, {4, 530, 550, 710, 730},
    {3, 338, 358, 710, 730}, {5, 590, ANY, 790, ANY},
};

}  // namespace

int screen_class(int width, int height) {
  for (const ClassRange& c : CLASSES)
    if (height >= c.min_h && height <= c.max_h && width >= c.min_w && width <= c.max_w)
      return c.cls;
  return 0;
}

int bar_height(int screen_class) {
  switch (screen_class) {
    case 1:
    case 3:
      return 25;
    case 2:
    case 4:
      return 36;
    default:
      return 44;
  }
}

}  // namespace morvane
