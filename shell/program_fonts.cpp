// The program-wide fonts. The faces are the names MRVRES's fonts are mapped to at start-up.
#include "shell/program_fonts.h"

#include "views/face_font.h"

namespace morvane {

namespace {

QFont face_at_pixels(const char* face, int pixels) {
  QFont font = views::face_font(face);
  font.setPixelSize(pixels);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace

QFont notes_font(int screen_class) {
  return face_at_pixels("Notes", screen_class == 1 || screen_class == 3 ? 18 : 20);
}

QFont music_font_small() {
  return face_at_pixels("MUSIC", 36);
}

QFont music_font_large() {
  return face_at_pixels("MUSIC", 48);
}

QFont list_font() {
  QFont font = views::face_font("Helv");
  font.setPointSize(8);
  font.setWeight(QFont::Normal);
  font.setStyleHint(QFont::SansSerif);
  font.setFixedPitch(false);
  return font;
}

}  // namespace morvane
