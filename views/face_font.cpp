// The fonts of the program's face names.
#include "views/face_font.h"

namespace morvane::views {

QFont face_font(const char* face) {
  return QFont(QFont::substitute(QString::fromLatin1(face)));
}

}  // namespace morvane::views
