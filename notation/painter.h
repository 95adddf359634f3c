// The drawing surface of notation: glyphs of the music font, text, lines, arcs and rectangles,
// and the metrics the layout measures. The Qt painter draws on screen, images and printers;
// the display list records what was drawn for tests and benchmarks.
#pragma once

#include <cstdint>
#include <string_view>

namespace morvane::notation {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb BLACK{0, 0, 0};
inline constexpr Rgb SELECTED_RED{255, 0, 0};

// left, top, right, bottom: right and bottom are the last pixels inside.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  bool operator==(const Rect&) const = default;
};

// The music font of the view (normal or large) and the current user-interface font.
enum class Font { Music, Text };

enum class PenStyle { Solid, Dot };

class Painter {
 public:
  virtual ~Painter() = default;

  // Metrics of a font: the character-cell height, the widest character, a text's width.
  virtual int font_height(Font font) = 0;
  virtual int max_char_width(Font font) = 0;
  virtual int text_width(Font font, std::string_view text) = 0;
  int glyph_width(uint8_t code) {
    const char c = static_cast<char>(code);
    return text_width(Font::Music, std::string_view(&c, 1));
  }

  virtual void set_colour(Rgb colour) = 0;
  virtual Rgb colour() const = 0;
  // Moves the origin; drawing and clipping afterwards are relative to it.
  virtual void translate(int dx, int dy) = 0;
  // Limits drawing to a rectangle until reset_clip.
  virtual void set_clip(Rect area) = 0;
  virtual void reset_clip() = 0;

  // Text and glyphs are placed by the top-left corner of their character cell and drawn
  // with a transparent background.
  virtual void glyph(int x, int y, uint8_t code) = 0;
  virtual void text(Font font, int x, int y, std::string_view text) = 0;
  virtual void line(int x1, int y1, int x2, int y2, int pen_width = 1,
                    PenStyle style = PenStyle::Solid) = 0;
  // An elliptic arc inside box, counter-clockwise from start_degrees (0 = three o'clock)
  // through span_degrees.
  virtual void arc(Rect box, int start_degrees, int span_degrees) = 0;
  virtual void rectangle(Rect area, bool filled) = 0;
};

}  // namespace morvane::notation
