// Registers MRVRES and reads its tables, fonts and artwork.
#include "shell/mrvres.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QResource>
#include <QTextStream>
#include <pthread.h>
#include <sched.h>

#include "shell/program_dir.h"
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

// A new thread starts on the CPU of the thread that made it, and shares it until the scheduler
// moves it, often only once the start-up is over; kept off that CPU, it runs beside it at once.
void keep_off_this_cpu(std::thread& thread) {
  cpu_set_t allowed;
  const int here = sched_getcpu();
  if (here < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  CPU_CLR(here, &allowed);
  if (CPU_COUNT(&allowed) > 0)
    pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
}

QString artwork_path(const QString& folder, const QString& name) {
  for (const char* ext : {".svg", ".png"}) {
    const QString p = ":/" + folder + "/" + name + ext;
    if (QFile::exists(p)) return p;
  }
  return {};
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
FontAdder::FontAdder() {
  thread_ = std::thread([this] {
    for (const FontFace& face : FONT_FACES) {
      QString family;
      for (const char* file : face.files) {
        if (!file) continue;
        // Read in place, where the bundle is mapped; only a compressed file is unpacked.
        const QByteArray data = QResource(QString(":/fonts/") + file).uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty()) family = families.first();
      }
      if (!family.isEmpty()) families_.emplace_back(face.face, family);
    }
    // Each font added leaves the family list to be read again: read it here, not in the
    // first text the frame measures.
    QFontDatabase::families();
  });
  keep_off_this_cpu(thread_);
}

FontAdder::~FontAdder() {
  finish();
}

void FontAdder::finish() {
  if (!thread_.joinable()) return;
  thread_.join();
  for (const auto& [face, family] : families_) QFont::insertSubstitution(face, family);
}

QIcon icon(const QString& name) {
  const QString p = artwork_path("icons", name);
  return p.isEmpty() ? QIcon() : QIcon(p);
}

QPixmap bitmap(const QString& name, QSize size, qreal device_pixel_ratio) {
  const QString p = artwork_path("bitmaps", name);
  if (p.isEmpty()) return {};
  QImageReader reader(p);
  reader.setScaledSize(size * device_pixel_ratio);
  QPixmap pm = QPixmap::fromImage(reader.read());
  pm.setDevicePixelRatio(device_pixel_ratio);
  return pm;
}

QCursor cursor(const QString& name) {
  const QString p = artwork_path("cursors", name);
  if (p.isEmpty()) return QCursor(Qt::ArrowCursor);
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
  QImageReader reader(p);
  reader.setScaledSize(QSize(32, 32));
  const QPoint hot = hot_spots.value(name);
  return QCursor(QPixmap::fromImage(reader.read()), hot.x(), hot.y());
}

}  // namespace morvane::mrvres
