// The transport bar's click areas at the edges of each field.
#include "geometry/transport_geometry.h"

#include <gtest/gtest.h>

namespace morvane::geometry {
namespace {

using engine::StepArea;

TEST(TransportClickAreas, FollowTheFieldsOfTheBar) {
  // cw 10: the counter starts at 435; numerator and denominator split at 17 in class 2.
  const struct {
    int x, y, screen_class;
    std::optional<StepArea> area;
  } cases[] = {
      {434, 5, 2, std::nullopt},           {435, 5, 2, StepArea::Bar},
      {495, 5, 2, StepArea::Bar},          {496, 5, 2, std::nullopt},
      {515, 5, 2, StepArea::Beat},         {575, 5, 2, StepArea::Tick},
      {660, 17, 2, StepArea::Numerator},   {660, 18, 2, StepArea::Denominator},
      {660, 13, 1, StepArea::Denominator}, {660, 22, 5, StepArea::Numerator},
      {720, 5, 2, StepArea::Tempo},        {760, 5, 2, std::nullopt},
      {440, -1, 2, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(transport_click_area(c.x, c.y, 10, c.screen_class), c.area) << c.x << "," << c.y;
}

}  // namespace
}  // namespace morvane::geometry
