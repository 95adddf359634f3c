// The transport bar's geometry per screen class.
#include "views/transport_layout.h"

#include <algorithm>

namespace morvane::views {

std::string TransportLayout::bitmap_set() const {
  return large() ? "800x600" : small() ? "640x350" : "640x480";
}

std::string TransportLayout::meter_bitmap() const {
  return large() ? "Meter600" : small() ? "EGAMeter" : "VGAMeter";
}

int TransportLayout::bar_height() const {
  // Four pixels more than the button height of the same class, such as 32 + 4 = 36, which leaves
  // two above and two below. A change here has to go with button_size.
  return large() ? 44 : small() ? 25 : 36;
}

TransportLayout::Size TransportLayout::button_size() const {
  return large() ? Size{56, 40} : small() ? Size{36, 21} : Size{44, 32};
}

TransportLayout::Size TransportLayout::meter_size() const {
  return large() ? Size{52, 40} : small() ? Size{44, 21} : Size{44, 32};
}

int TransportLayout::meter_numerator_y() const {
  return large() ? 3 : small() ? 3 : 4;
}
int TransportLayout::meter_denominator_y() const {
  // Starts no higher than the numerator's end: for the large set 3 + 19 = 22, for the others one
  // pixel lower.
  return large() ? 22 : small() ? 13 : 18;
}
int TransportLayout::meter_font_height() const {
  return large() ? 19 : small() ? 9 : 13;
}
int TransportLayout::meter_font_width() const {
  return large() ? 9 : 7;
}

// Compares position by position and joins neighbouring differences: "001:01" to "001:12" gives the
// one span {4, 6}. Past its end a text counts as '\0', so added or dropped characters are reported
// as changes: "9" to "10" gives {0, 2}.
std::vector<CharSpan> changed_spans(std::string_view shown, std::string_view now) {
  std::vector<CharSpan> out;
  const int n = static_cast<int>(std::max(shown.size(), now.size()));
  const auto at = [](std::string_view s, int i) {
    return i < static_cast<int>(s.size()) ? s[i] : '\0';
  };
  for (int i = 0; i < n; ++i) {
    if (at(shown, i) == at(now, i)) continue;
    if (!out.empty() && out.back().last == i)
      ++out.back().last;
    else
      out.push_back({i, i + 1});
  }
  return out;
}

}  // namespace morvane::views
