// Rests. Its file name is the module name internal-error reports give for a rest of a value
// the music font has no glyph for.
#include "notation/music_font.h"
#include "notation/note_values.h"
#include "notation/score_objects.h"
#include "song/messages.h"

namespace morvane::notation {

namespace {
constexpr int BAD_VALUE_LINE = 71;
}

Rest::Rest(Painter& dc, int x, int y, int value)
    : ScoreObject(x, y, x, y), value(value), glyph_width(dc.glyph_width(GLYPH_REST[value])) {
  right = x + glyph_width;
  bottom = y + dc.font_height(Font::Music);
}

void Rest::draw(Painter& dc) const {
  dc.glyph(x, y, GLYPH_REST[value]);
}

std::unique_ptr<Rest> make_rest(Host& host, Painter& dc, int x, int y, int value) {
  if (value < SIXTY_FOURTH || value > WHOLE) {
    ReportInternalError(host, "REST", BAD_VALUE_LINE);
    return nullptr;
  }
  return std::make_unique<Rest>(dc, x, y, value);
}

}  // namespace morvane::notation
