// The transport bar's click areas: the counter's bar, beat and tick fields, the meter's two
// numbers and the tempo.
#include "geometry/transport_geometry.h"

namespace morvane::geometry {

using engine::StepArea;

std::optional<StepArea> transport_click_area(int x, int y, int cw, int screen_class) {
  if (y < 0 || y > 32000) return std::nullopt;
  const int c = 43 * cw + cw / 2;
  const int b = screen_class == 2 || screen_class == 4   ? 17
                : screen_class == 5 || screen_class == 6 ? 22
                                                         : 12;
  const auto within = [&](int from, int to) { return x >= from && x <= to; };
  if (within(c, c + 6 * cw)) return StepArea::Bar;
  if (within(c + 8 * cw, c + 12 * cw)) return StepArea::Beat;
  if (within(c + 14 * cw, c + 20 * cw)) return StepArea::Tick;
  if (within(65 * cw, 70 * cw)) return y <= b ? StepArea::Numerator : StepArea::Denominator;
  if (within(70 * cw, 75 * cw)) return StepArea::Tempo;
  return std::nullopt;
}

}  // namespace morvane::geometry
