// Registers MRVRES and reads its tables, fonts and artwork.
#include "shell/mrvres.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QResource>
#include <QSvgRenderer>
#include <QTextStream>

#include "shell/installed_font.h"
#include "shell/program_dir.h"
#include "shell/svg_icon.h"
#include "song/resource_data.h"

namespace morvane::mrvres {

namespace {

// Undoes the C escapes of a string-table literal ("..." with \" \\ \n \t).
std::string unescape_literal(const QString& literal) {
  std::string out;
  const QByteArray bytes = literal.mid(1, literal.size() - 2).toUtf8();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\\' && i + 1 < bytes.size()) {
      const char e = bytes[++i];
      c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    out.push_back(c);
  }
  return out;
}

const QHash<int, std::string>& string_table() {
  static const QHash<int, std::string> table = [] {
    QHash<int, std::string> t;
    QFile f(":/strings.txt");
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return t;
    QTextStream in(&f);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      if (line.isEmpty() || line.startsWith('#')) continue;
      const qsizetype tab = line.indexOf('\t');
      if (tab <= 0) continue;
      t.insert(line.left(tab).toInt(), unescape_literal(line.mid(tab + 1)));
    }
    return t;
  }();
  return table;
}

// Face names the windows ask for, and the bundled files behind them.
struct FontFace {
  const char* face;
  const char* files[2];
};
constexpr FontFace FONT_FACES[] = {
    {"DIGITAL", {"DSEG7Classic-Regular.ttf", "DSEG7Classic-Bold.ttf"}},
    {"RMN", {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}},
    {"Helv", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}},
    {"MUSIC", {"morvane-music.otf", nullptr}},
    {"Notes", {"morvane-notes.otf", nullptr}},
};

QString artwork_path(const QString& folder, const QString& name) {
  for (const char* ext : {".svg", ".png"}) {
    const QString p = ":/" + folder + "/" + name + ext;
    if (QFile::exists(p)) return p;
  }
  return {};
}

// Artwork from the bundle at a size in device pixels; null when the bundle lacks it. The SVG
// sources are drawn here rather than through Qt's image reader, whose first use loads every
// image-format plugin.
QImage draw_artwork(const QString& folder, const QString& name, QSize pixels) {
  const QString p = artwork_path(folder, name);
  if (p.isEmpty()) return {};
  if (!p.endsWith(".svg")) {
    QImageReader reader(p);
    reader.setScaledSize(pixels);
    return reader.read();
  }
  QSvgRenderer svg(p);
  return svg.isValid() ? draw_svg(svg, pixels) : QImage();
}

QImage draw_bitmap(const QString& name, QSize pixels) {
  return draw_artwork("bitmaps", name, pixels);
}

// The bitmaps drawn ahead and not yet handed out, by name and size in device pixels.
QHash<std::pair<QString, QSize>, QImage>& drawn_ahead() {
  static QHash<std::pair<QString, QSize>, QImage> drawn;
  return drawn;
}

}  // namespace

QString path() {
  return program_file(FILE_NAME);
}

bool load() {
  return QFile::exists(path()) && QResource::registerResource(path());
}

std::string string(int id) {
  return string_table().value(id);
}

std::vector<uint8_t> rcdata(std::string_view name) {
  // The key tables travel in the bundle as their text source; their binary form is built
  // into the program from the same files, so both always agree.
  return builtin_rcdata(name);
}

// The font database's functions may be called from any thread; the face names are mapped by
// finish(), as QFont's substitution table may not.
FontAdder::FontAdder(std::function<void()> fontconfig_ready)
    : fontconfig_ready_(std::move(fontconfig_ready)),
      thread_([this] {
        if (fontconfig_ready_) fontconfig_ready_();
        for (const FontFace& face : FONT_FACES) {
          QString family;
          for (const char* file : face.files) {
            if (!file) continue;
            // Read in place, where the bundle is mapped; only a compressed file is unpacked.
            const QByteArray data = QResource(QString(":/fonts/") + file).uncompressedData();
            QString added = installed_copy_family(file, data);
            if (added.isEmpty()) {
              const QStringList families = QFontDatabase::applicationFontFamilies(
                  QFontDatabase::addApplicationFontFromData(data));
              if (!families.isEmpty()) added = families.first();
            }
            if (family.isEmpty()) family = added;
          }
          if (!family.isEmpty()) families_.emplace_back(face.face, family);
        }
        // Each font added leaves the family list to be read again: read it here, not in the
        // first text the frame measures.
        QFontDatabase::families();
      }) {}

FontAdder::~FontAdder() {
  finish();
}

void FontAdder::finish() {
  if (!thread_.wait()) return;
  for (const auto& [face, family] : families_) QFont::insertSubstitution(face, family);
}

QIcon icon(const QString& name) {
  const QString p = artwork_path("icons", name);
  if (p.isEmpty()) return {};
  return p.endsWith(".svg") ? svg_icon(p) : QIcon(p);
}

BitmapsAhead::BitmapsAhead(std::vector<std::pair<QString, QSize>> wanted, qreal device_pixel_ratio)
    : wanted_(std::move(wanted)),
      ratio_(device_pixel_ratio),
      // An image may be read or painted on any thread.
      thread_([this] {
        for (const auto& [name, size] : wanted_) drawn_.push_back(draw_bitmap(name, size * ratio_));
      }) {}

BitmapsAhead::~BitmapsAhead() {
  finish();
}

void BitmapsAhead::finish() {
  if (!thread_.wait()) return;
  for (size_t i = 0; i < wanted_.size(); ++i)
    drawn_ahead().insert({wanted_[i].first, wanted_[i].second * ratio_}, drawn_[i]);
}

QPixmap bitmap(const QString& name, QSize size, qreal device_pixel_ratio) {
  const QSize pixels = size * device_pixel_ratio;
  const QImage image = drawn_ahead().contains({name, pixels}) ? drawn_ahead().take({name, pixels})
                                                              : draw_bitmap(name, pixels);
  if (image.isNull()) return {};
  QPixmap pm = QPixmap::fromImage(image);
  pm.setDevicePixelRatio(device_pixel_ratio);
  return pm;
}

QCursor cursor(const QString& name) {
  const QImage image = draw_artwork("cursors", name, QSize(32, 32));
  if (image.isNull()) return QCursor(Qt::ArrowCursor);
  // Cursors are drawn on a 32-unit grid; their hot spot is given in the file's name table.
  static const QHash<QString, QPoint> hot_spots = [] {
    QHash<QString, QPoint> h;
    QFile f(":/cursors/hot_spots.txt");
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
      QTextStream in(&f);
      while (!in.atEnd()) {
        const QStringList w = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (w.size() == 3 && !w[0].startsWith('#'))
          h.insert(w[0], QPoint(w[1].toInt(), w[2].toInt()));
      }
    }
    return h;
  }();
  const QPoint hot = hot_spots.value(name);
  return QCursor(QPixmap::fromImage(image), hot.x(), hot.y());
}

}  // namespace morvane::mrvres
