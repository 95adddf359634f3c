// morvane-cli score: lays out a page of a track of a MIDI file as the staff window and
// printing do (five systems, the large music font) and draws it into a PNG image or a PDF.
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/smf_reader.h"
#include "notation/music_font.h"
#include "notation/page_layout.h"
#include "notation/qt_painter.h"
#include "song/key_tables.h"
#include "tools/command.h"

namespace morvane::cli {

namespace {

// The page bitmap of printing: 854 pixels wide and (4c + 3264) / 3 tall.
constexpr int PAGE_WIDTH = 854;
// Feeds both the page height below and the layout's caption_height, so the bitmap and the layout
// change together.
constexpr int CAPTION = 20;
// With a caption of 20 this is 3344 / 3, which integer division makes 1114.
constexpr int PAGE_HEIGHT = (4 * CAPTION + 3264) / 3;

// Track and page are kept 1-based as typed, with the track turned 0-based where it is used. The
// defaults here are what the command does when an option is left out.
struct ScoreArgs {
  std::string file;
  std::string out;
  int track = 1;
  int page = 1;
  int key = -1;  // -1: the song's own key
  notation::PageOptions options;
};

// The whole text must be a number: "3a" stops before its end and fails. A number too large for a
// long comes back as the type's limit and fails the range. value is written even on failure, so
// callers use it only after true.
bool parse_number(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

// Each value is read inside its branch's condition, so a bad one has already moved i when the
// branch fails. No later branch matches the same word, and the final else names the option:
// "--track 99" reports '--track'.
bool parse_args(std::span<char* const> args, ScoreArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string a = args[i];
    const bool has_value = i + 1 < args.size();
    long v = 0;
    if (a == "--track" && has_value && parse_number(args[++i], 1, 64, v)) {
      out.track = static_cast<int>(v);
    } else if (a == "--page" && has_value && parse_number(args[++i], 1, 9999, v)) {
      out.page = static_cast<int>(v);
    } else if (a == "--key" && has_value && parse_number(args[++i], 0, 14, v)) {
      out.key = static_cast<int>(v);
    } else if (a == "--out" && has_value) {
      out.out = args[++i];
    } else if (a == "--columns" && has_value && parse_number(args[++i], 0, 65535, v)) {
      out.options.column_ticks_setting = static_cast<uint32_t>(v);
    } else if (a == "--channel" && has_value && parse_number(args[++i], 0, 16, v)) {
      out.options.displayed_channel = static_cast<int>(v);
    } else if (a == "--no-beams") {
      out.options.beaming = false;
    } else if (a == "--limit") {
      out.options.limit_to_resolution = true;
    } else if (out.file.empty() && !a.starts_with("--")) {
      out.file = a;
    } else {
      std::fprintf(stderr, "morvane-cli score: bad argument '%s'\n", a.c_str());
      return false;
    }
  }
  // The ending chooses the output format and is compared exactly, so ".PNG" is refused.
  const bool png = out.out.ends_with(".png"), pdf = out.out.ends_with(".pdf");
  if (out.file.empty() || !(png || pdf)) {
    std::fprintf(stderr, "morvane-cli score: give FILE and --out page.png or page.pdf\n");
    return false;
  }
  return true;
}

// True when the track holds an event other than its end at or after tick.
bool has_events_from(const song::Song& s, int track, uint32_t tick) {
  const song::PatInfo& p = s.patinfo[track];
  // The last event is the track's end and is left out. Adding 1 to i, instead of subtracting from
  // the unsigned count, keeps an empty count of 0 from wrapping.
  for (uint32_t i = 0; i + 1 < p.num_events; ++i)
    if (p.begaddr()[i].time >= tick) return true;
  return false;
}

// Lays out pages until page number page; returns 0 when the track ends before it.
int lay_out_page(notation::Page& page, notation::Painter& dc, const song::Song& s,
                 const song::KeyTables& key, const ScoreArgs& args) {
  uint32_t start = 0;
  // A page's start is known only once the page before it is laid out, so page 3 means laying out 1
  // and 2 as well. If page 1 ends at tick 7679, page 2 starts at 7680.
  for (int k = 1; k <= args.page; ++k) {
    // Page 1 skips this check, so a track without events is still laid out as a first page.
    if (k > 1 && !has_events_from(s, args.track - 1, start)) {
      std::fprintf(stderr, "morvane-cli score: the track ends before page %d\n", args.page);
      return 0;
    }
    if (!page.layout(dc, key, start)) return 0;
    start = page.page_end + 1;
  }
  return 1;
}

void draw_page(QPainter& painter, const ScoreArgs& args, const song::Song& s,
               const song::KeyTables& key, Host& host, const QRawFont& music, int& status) {
  QFont text("DejaVu Sans");
  // Set in pixels, not points, so that the text keeps its proportion to the page on the image and
  // on the scaled PDF alike.
  text.setPixelSize(11);
  notation::QtPainter dc(painter, music, text);
  // A copy, because the parsed options are const and the page's fixed size and the 0-based track
  // have to be added.
  notation::PageOptions options = args.options;
  options.track = args.track - 1;
  options.width = PAGE_WIDTH;
  options.caption_height = CAPTION;
  notation::Page page(host, dc, s, options);
  // Laid out before anything is painted here, and status is touched only on failure, so the
  // caller's 0 stands for success.
  if (!lay_out_page(page, dc, s, key, args)) {
    status = 1;
    return;
  }
  // Has to come before draw(), or it would cover the notation.
  painter.fillRect(0, 0, PAGE_WIDTH, PAGE_HEIGHT, Qt::white);
  page.draw(dc);
}

int render(const ScoreArgs& args, const song::Song& s, const song::KeyTables& key, Host& host) {
  const QRawFont music =
      notation::load_music_font(notation::default_fonts_folder(), notation::MUSIC_FONT_LARGE);
  // Without the music font there are no note symbols to draw, so this is checked before any output
  // is created.
  if (!music.isValid()) {
    std::fprintf(stderr, "morvane-cli score: cannot read %s/morvane-music.otf\n",
                 notation::default_fonts_folder().toLocal8Bit().constData());
    return 1;
  }
  int status = 0;
  const QString out = QString::fromLocal8Bit(args.out.c_str());
  if (args.out.ends_with(".png")) {
    QImage image(PAGE_WIDTH, PAGE_HEIGHT, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The block ends the painter before the image is saved; a painter must be finished with an
      // image before the image is used elsewhere.
      QPainter painter(&image);
      draw_page(painter, args, s, key, host, music, status);
    }
    // A page that could not be laid out is not saved, so an existing image keeps its content.
    if (status == 0 && !image.save(out)) status = 1;
  } else {
    QPdfWriter pdf(out);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter painter(&pdf);
    // The painter becomes active only if the PDF could be started, which fails for instance when
    // its file cannot be opened.
    if (!painter.isActive()) return 1;
    // The page fills the paper's width or height, keeping its proportions.
    const double scale =
        std::min(double(pdf.width()) / PAGE_WIDTH, double(pdf.height()) / PAGE_HEIGHT);
    // Window and viewport let draw_page() use the same 854 by 1114 coordinates as for the image.
    // On a drawable area of 9000 by 13000 the scales are about 10.54 and 11.67; the smaller fits
    // both ways and gives about 9000 by 11740.
    painter.setWindow(0, 0, PAGE_WIDTH, PAGE_HEIGHT);
    painter.setViewport(0, 0, int(PAGE_WIDTH * scale), int(PAGE_HEIGHT * scale));
    draw_page(painter, args, s, key, host, music, status);
  }
  if (status) std::fprintf(stderr, "morvane-cli score: no page written\n");
  return status;
}

int run_score(std::span<char* const> args, CliHost& host) {
  ScoreArgs parsed;
  if (!parse_args(args, parsed)) return 2;
  // Lets the command run without a display. It has to be set before the application object below
  // reads it, and a platform the user has chosen stays.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so these are
  // static and not temporaries.
  static int argc = 1;
  static char name[] = "morvane-cli";
  static char* argv[] = {name, nullptr};
  // Has to exist before the fonts and painters that render() uses.
  QGuiApplication app(argc, argv);
  song::Song s;
  s.host = &host;
  song::new_song(s);
  if (!host.file_read(files::import_midi_file(s, parsed.file, files::MidiImportOptions{})))
    return 1;
  song::KeyTables key;
  // Read after the import, so that without --key the key comes from the file just read.
  const int key_index = parsed.key >= 0 ? parsed.key : s.seqinfo.key;
  // When the tables of the wanted key cannot be loaded, those of key 0, C, are used; only if these
  // fail too does the command give up.
  if (!song::load_key_tables(host, key_index, key) && !song::load_key_tables(host, 0, key))
    return 1;
  return render(parsed, s, key, host);
}

// The key names in the text follow the index order 0 to 14, the same range parse_args() accepts,
// so the two have to change together.
const RegisterCommand registration{{
    "score",
    "draw a page of a track's notation into a PNG image or a PDF",
    "usage: morvane-cli score FILE --out page.png|page.pdf [--track N] [--page K]\n"
    "                         [--key K] [--columns TICKS] [--channel C] [--no-beams]\n"
    "                         [--limit]\n"
    "Reads the MIDI file FILE and lays out page K (default 1) of track N (1-64, default 1)\n"
    "as printing does: five systems of a treble and a bass staff, the large music font,\n"
    "page 1 starting at the song's start.\n"
    "  --key K          spell in key K (0-14: C G D A E B F# C# F Bb Eb Ab Db Gb Cb)\n"
    "                   instead of the song's key\n"
    "  --columns TICKS  ticks per column (default: chosen from the notes)\n"
    "  --channel C      show only channel C (1-16; 0 = all, the default)\n"
    "  --no-beams       flags instead of beams\n"
    "  --limit          no note value shorter than a column\n",
    run_score,
}};

}  // namespace

}  // namespace morvane::cli
