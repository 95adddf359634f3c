// The code points of the music font. The font files in resources/fonts are built to them:
// every glyph is drawn in a cell of height h whose vertical middle is the staff's middle
// line, one staff space being h / 6.
#pragma once

#include <cstdint>

namespace morvane::notation {

inline constexpr uint8_t GLYPH_NATURAL = 0x1B;  // + accidental type: natural, sharp, flat
inline constexpr uint8_t GLYPH_SHARP = 0x1C;
inline constexpr uint8_t GLYPH_FLAT = 0x1D;
inline constexpr uint8_t GLYPH_DOT = 0x1E;
inline constexpr uint8_t GLYPH_STAFF_TILE = 0x1F;
inline constexpr uint8_t GLYPH_TREBLE_CLEF = 0x20;
inline constexpr uint8_t GLYPH_BASS_CLEF = 0x21;
inline constexpr uint8_t GLYPH_WHOLE_HEAD = 0x22;
inline constexpr uint8_t GLYPH_NOTE_METRICS = 0x24;
inline constexpr uint8_t GLYPH_FILLED_HEAD = 0x29;
inline constexpr uint8_t GLYPH_HALF_HEAD = 0x2A;
// Flags for value codes 0-3 (sixty-fourth ... eighth), stem up and stem down.
inline constexpr uint8_t GLYPH_FLAG_UP[4] = {0x28, 0x27, 0x26, 0x25};
inline constexpr uint8_t GLYPH_FLAG_DOWN[4] = {0x3F, 0x3E, 0x3D, 0x3C};
// Rests for value codes 0-6 (sixty-fourth ... whole).
inline constexpr uint8_t GLYPH_REST[7] = {0x42, 0x41, 0x40, 0x2F, 0x2E, 0x2D, 0x2C};

// The family names the font files carry.
inline constexpr const char* MUSIC_FONT_FAMILY = "Morvane Music";
inline constexpr const char* TOOL_FONT_FAMILY = "Morvane Notes";

// Pixel heights of the normal and the large music font.
inline constexpr int MUSIC_FONT_NORMAL = 36;
inline constexpr int MUSIC_FONT_LARGE = 48;

}  // namespace morvane::notation
