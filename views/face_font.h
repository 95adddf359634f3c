// The fonts of the program's face names ("Helv", "RMN", "DIGITAL", "MUSIC", "Notes"), which the
// start-up maps to the bundled fonts' families.
#pragma once

#include <QFont>

namespace morvane::views {

// A font of the face, asked for by the family the face is mapped to. A face name is no family
// the font database holds: asked for by it, the same font is found only after a fontconfig
// fallback search for the name, each time a new size or style is first used.
QFont face_font(const char* face);

}  // namespace morvane::views
