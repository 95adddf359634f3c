// The program-wide fonts, by screen class: the tool-button notes font, the two music fonts of
// the staff window and the list font of the track sheet, song editor and staff window.
#pragma once

#include <QFont>

namespace morvane {

// Face "Notes", 18 pixels for the small set (classes 1 and 3), 20 otherwise.
QFont notes_font(int screen_class);
// Face "MUSIC": the small one 36 pixels high, the large one 48.
QFont music_font_small();
QFont music_font_large();
// Face "Helv", 8 points, variable pitch.
QFont list_font();

}  // namespace morvane
