// Finding a bundled font among the installed ones, through fontconfig's list of system fonts.
#include "shell/installed_font.h"

#include <fontconfig/fontconfig.h>

#include <QFile>

#include <cstring>

namespace morvane {

namespace {

// An sfnt file starts with 12 bytes of header, then 16 bytes for each table.
qsizetype table_directory_size(const QByteArray& font) {
  if (font.size() < 12) return 0;
  const auto tables = static_cast<qsizetype>((uchar(font[4]) << 8) | uchar(font[5]));
  const qsizetype size = 12 + 16 * tables;
  return size <= font.size() ? size : 0;
}

bool same_font_file(const char* path, const QByteArray& data) {
  const qsizetype directory = table_directory_size(data);
  QFile installed(QString::fromLocal8Bit(path));
  if (directory == 0 || installed.size() != data.size() || !installed.open(QIODevice::ReadOnly))
    return false;
  return installed.read(directory) == data.left(directory);
}

}  // namespace

QString installed_copy_family(const char* file_name, const QByteArray& data) {
  const FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
  if (!fonts) return {};
  // A desktop may have thousands of fonts: their names are compared as they are.
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* path = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch) continue;
    const char* file = reinterpret_cast<const char*>(path);
    const char* slash = std::strrchr(file, '/');
    if (std::strcmp(slash ? slash + 1 : file, file_name) != 0 || !same_font_file(file, data) ||
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
      continue;
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
  }
  return {};
}

}  // namespace morvane
