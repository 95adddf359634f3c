// Whole pages of a few corpus pieces drawn by the Qt painter, compared with stored images
// with a tolerance: these catch what the display-list tests cannot, such as glyphs drawn at
// the wrong place in their cell or the painter's baseline off by a line.
// MORVANE_UPDATE_GOLDEN=1 rewrites the stored images.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>

#include "files/smf_reader.h"
#include "notation/music_font.h"
#include "notation/page_layout.h"
#include "notation/qt_painter.h"
#include "testing/test_host.h"

namespace morvane::notation {
namespace {

// The pieces live in the repository with their licence (tests/data/README.md).
std::filesystem::path corpus() {
  return std::filesystem::path(MORVANE_SOURCE_DIR) / "tests" / "data" / "tonejs_midi";
}

struct GoldenPage {
  const char* file;
  int track;  // 0-63
  int page;   // 1-based
  const char* golden;
};

QImage render(const GoldenPage& g, testing::TestHost& host) {
  song::Song s;
  s.host = &host;
  song::new_song(s);
  if (!files::import_midi_file(s, (corpus() / g.file).string(), files::MidiImportOptions{}))
    return {};
  song::KeyTables key;
  if (!song::load_key_tables(host, s.seqinfo.key, key)) return {};
  const QRawFont music = load_music_font(MORVANE_FONTS_DIR, MUSIC_FONT_LARGE);
  QFont text("DejaVu Sans");
  text.setPixelSize(11);
  QImage image(854, 1114, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QtPainter dc(painter, music, text);
  PageOptions options;
  options.track = g.track;
  options.caption_height = 20;
  Page page(host, dc, s, options);
  uint32_t start = 0;
  for (int k = 1; k <= g.page; ++k) {
    if (!page.layout(dc, key, start)) return {};
    start = page.page_end + 1;
  }
  page.draw(dc);
  return image;
}

// Pixels whose grey level differs by more than a third of the range.
int differing_pixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 85) ++n;
  return n;
}

class GoldenPages : public ::testing::TestWithParam<GoldenPage> {};

TEST_P(GoldenPages, MatchesTheStoredImage) {
  const GoldenPage g = GetParam();
  ASSERT_TRUE(std::filesystem::exists(corpus() / g.file)) << corpus() / g.file;
  testing::TestHost host;
  const QImage image = render(g, host);
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(host.boxes.empty());
  const QString path = QString(MORVANE_SOURCE_DIR "/notation/tests/data/golden/") + g.golden;
  if (std::getenv("MORVANE_UPDATE_GOLDEN")) {
    ASSERT_TRUE(image.save(path));
  }
  const QImage stored = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(stored.size(), image.size()) << g.golden;
  // Font rasterisers differ a little between machines; a misplaced symbol is far more.
  const int allowed = image.width() * image.height() / 500;
  EXPECT_LE(differing_pixels(image, stored), allowed) << g.golden;
}

INSTANTIATE_TEST_SUITE_P(
    Bach, GoldenPages,
    ::testing::Values(GoldenPage{"bach_846.mid", 0, 1, "bach_846_track1_page1.png"},
                      GoldenPage{"bach_847.mid", 1, 1, "bach_847_track2_page1.png"},
                      GoldenPage{"bach_850.mid", 0, 2, "bach_850_track1_page2.png"}),
    [](const auto& info) {
      return std::string(info.param.golden).substr(0, 8) + "_" + std::to_string(info.index);
    });

}  // namespace
}  // namespace morvane::notation
