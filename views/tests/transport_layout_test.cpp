// The transport bar's layout per screen class and the character spans a counter repaints.
#include <gtest/gtest.h>

#include "views/transport_layout.h"

namespace morvane::views {
namespace {

TEST(TransportLayout, ClassesChooseBitmapSetsHeightsAndMeterRows) {
  struct Case {
    int cls;
    std::string set, meter;
    int cw, height, y1, y2, font;
  };
  const std::vector<Case> cases = {
      {1, "640x350", "EGAMeter", 8, 25, 3, 13, 9},   {2, "640x480", "VGAMeter", 8, 36, 4, 18, 13},
      {3, "640x350", "EGAMeter", 9, 25, 3, 13, 9},   {4, "640x480", "VGAMeter", 9, 36, 4, 18, 13},
      {5, "800x600", "Meter600", 10, 44, 3, 22, 19}, {6, "800x600", "Meter600", 10, 44, 3, 22, 19},
  };
  for (const Case& c : cases) {
    TransportLayout l{c.cls, c.cw, 14};
    EXPECT_EQ(l.bitmap_set(), c.set) << c.cls;
    EXPECT_EQ(l.meter_bitmap(), c.meter) << c.cls;
    EXPECT_EQ(l.bar_height(), c.height) << c.cls;
    EXPECT_EQ(l.meter_numerator_y(), c.y1) << c.cls;
    EXPECT_EQ(l.meter_denominator_y(), c.y2) << c.cls;
    EXPECT_EQ(l.meter_font_height(), c.font) << c.cls;
    EXPECT_LE(l.button_size().h + TransportLayout::button_y(), c.height) << c.cls;
    EXPECT_LE(5 * l.button_size().w + 2, l.smpte_x()) << c.cls;
  }
}

TEST(TransportLayout, CounterCellsFallOnTheClickFields) {
  const TransportLayout l{2, 8, 14};
  EXPECT_EQ(l.counter_x(), 43 * 8 + 4);
  EXPECT_EQ(l.counter_cell(), 16);  // bar 3 cells = 6 cw, colon, beat from 8 cw, tick from 14 cw
}

// On every class's screen (cw a screen's width / 80) the fields follow each other without
// overlapping and the bar ends inside the screen: buttons, SMPTE, a counter of ten
// characters ("999:04:479"), the meter box, "Tempo" and the tempo.
TEST(TransportLayout, EveryFieldFitsOnEachClassScreen) {
  const std::vector<std::pair<int, int>> screens = {{1, 640}, {2, 640}, {3, 720},
                                                    {4, 720}, {5, 800}, {5, 1024}};
  for (const auto& [cls, width] : screens) {
    TransportLayout l;
    l.screen_class = cls;
    l.cw = width / 80;
    EXPECT_LE(l.button_x(TRANSPORT_BUTTONS, l.button_size().w), l.smpte_x()) << width;
    EXPECT_LE(l.counter_x() + 10 * l.counter_cell(), l.meter_x()) << width;
    EXPECT_LE(l.meter_x() + l.meter_size().w, l.tempo_label_x()) << width;
    EXPECT_LE(l.right(), width) << width;
  }
}

TEST(TransportLayout, ChangedSpansJoinNeighbours) {
  EXPECT_EQ(changed_spans("  1:01:000", "  1:01:000"), std::vector<CharSpan>{});
  EXPECT_EQ(changed_spans("  1:01:000", "  1:01:001"), (std::vector<CharSpan>{{9, 10}}));
  EXPECT_EQ(changed_spans("  9:04:479", " 10:01:000"),
            (std::vector<CharSpan>{{1, 3}, {5, 6}, {7, 10}}));
  EXPECT_EQ(changed_spans("", "120 "), (std::vector<CharSpan>{{0, 4}}));
  EXPECT_EQ(changed_spans("1200", "12"), (std::vector<CharSpan>{{2, 4}}));
}

}  // namespace
}  // namespace morvane::views
