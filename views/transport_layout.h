// Where the transport bar puts its buttons and fields for a screen-resolution class, and which
// characters of a counter changed since it was drawn. Plain arithmetic, no window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane::views {

inline constexpr int TRANSPORT_BUTTONS = 5;

struct TransportLayout {
  int screen_class = 2;  // 1-6
  int cw = 8;            // screen width / 80
  int lh = 16;           // the bar's text font height with its leading

  // "640x350", "640x480" or "800x600": the bitmap set of the class.
  std::string bitmap_set() const;
  // The meter box bitmap: "EGAMeter", "VGAMeter" or "Meter600".
  std::string meter_bitmap() const;
  int bar_height() const;
  // The sizes of the button and meter box bitmaps of the class's set, in pixels.
  struct Size {
    int w, h;
  };
  Size button_size() const;
  Size meter_size() const;

  // Buttons: index i at (i·w + 2, 2), w and h the size of the Record up bitmap.
  int button_x(int index, int w) const { return index * w + 2; }
  static constexpr int button_y() { return 2; }

  int smpte_x() const { return 32 * cw; }
  static constexpr int smpte_y() { return 3; }
  int sync_x() const { return 32 * cw; }
  int sync_y() const { return lh + 2; }
  // The bar:beat:tick counter, one character every two cw, so the click fields fall on it.
  int counter_x() const { return 43 * cw + cw / 2; }
  static constexpr int counter_y() { return 3; }
  int counter_cell() const { return 2 * cw; }
  int meter_x() const { return 64 * cw; }
  static constexpr int meter_y() { return 2; }
  int meter_text_x() const { return 65 * cw + cw / 2; }
  int meter_numerator_y() const;
  int meter_denominator_y() const;
  // The meter font's height and width in pixels.
  int meter_font_height() const;
  int meter_font_width() const;
  int tempo_label_x() const { return 70 * cw; }
  static constexpr int tempo_label_y() { return 2; }
  int tempo_x() const { return 71 * cw; }
  int tempo_y() const { return lh + 2; }
  // The right end of what the bar draws.
  int right() const { return 75 * cw; }

 private:
  bool small() const { return screen_class != 2 && screen_class != 4 && !large(); }
  bool large() const { return screen_class == 5 || screen_class == 6; }
};

// The characters of a counter that differ from what it showed: [first, last) spans.
struct CharSpan {
  int first, last;
  bool operator==(const CharSpan&) const = default;
};
std::vector<CharSpan> changed_spans(std::string_view shown, std::string_view now);

}  // namespace morvane::views
