// The music font file keeps the contract the layout relies on: every code point present, a
// cell exactly the pixel size high with the staff's middle line at its vertical middle, the
// staff-lines tile as the widest glyph, and symbols placed on the lines they belong to.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "notation/music_font.h"
#include "notation/qt_painter.h"

namespace morvane::notation {
namespace {

const QString FONTS = MORVANE_FONTS_DIR;

// The glyph's ink, in pixels relative to the top-left corner of its cell.
QRectF ink(const QRawFont& font, uint8_t code) {
  const QList<quint32> glyph = font.glyphIndexesForString(QString(QChar(code)));
  QRectF r = font.boundingRect(glyph.front());
  r.translate(0, font.ascent());
  return r;
}

class MusicFont : public ::testing::TestWithParam<int> {};

TEST_P(MusicFont, CellAndWidths) {
  const int h = GetParam();
  const QRawFont font = load_music_font(FONTS, h);
  ASSERT_TRUE(font.isValid());
  EXPECT_DOUBLE_EQ(font.ascent() + font.descent(), h);
  EXPECT_DOUBLE_EQ(font.ascent(), h / 2.0);
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  QtPainter dc(painter, font, QFont());
  EXPECT_EQ(dc.font_height(Font::Music), h);
  EXPECT_EQ(dc.max_char_width(Font::Music), dc.glyph_width(GLYPH_STAFF_TILE));
  EXPECT_GT(dc.glyph_width(GLYPH_NOTE_METRICS), 0);
  EXPECT_EQ(dc.glyph_width(GLYPH_NOTE_METRICS), dc.glyph_width(GLYPH_FILLED_HEAD));
}

TEST_P(MusicFont, EveryCodePointIsThere) {
  const QRawFont font = load_music_font(FONTS, GetParam());
  ASSERT_TRUE(font.isValid());
  std::vector<uint8_t> codes = {GLYPH_NATURAL,     GLYPH_SHARP,      GLYPH_FLAT,
                                GLYPH_DOT,         GLYPH_STAFF_TILE, GLYPH_TREBLE_CLEF,
                                GLYPH_BASS_CLEF,   GLYPH_WHOLE_HEAD, GLYPH_NOTE_METRICS,
                                GLYPH_FILLED_HEAD, GLYPH_HALF_HEAD};
  codes.insert(codes.end(), std::begin(GLYPH_FLAG_UP), std::end(GLYPH_FLAG_UP));
  codes.insert(codes.end(), std::begin(GLYPH_FLAG_DOWN), std::end(GLYPH_FLAG_DOWN));
  codes.insert(codes.end(), std::begin(GLYPH_REST), std::end(GLYPH_REST));
  for (char d = '0'; d <= '9'; ++d) codes.push_back(static_cast<uint8_t>(d));
  for (uint8_t code : codes) {
    const QList<quint32> glyph = font.glyphIndexesForString(QString(QChar(code)));
    ASSERT_EQ(glyph.size(), 1);
    EXPECT_NE(glyph.front(), 0u) << std::hex << int(code);
    EXPECT_FALSE(ink(font, code).isEmpty()) << std::hex << int(code);
  }
}

TEST_P(MusicFont, SymbolsSitOnTheirLines) {
  const double h = GetParam();
  const QRawFont font = load_music_font(FONTS, GetParam());
  ASSERT_TRUE(font.isValid());
  const double space = h / 6;
  // The five lines span the middle four staff spaces of the cell.
  const QRectF tile = ink(font, GLYPH_STAFF_TILE);
  EXPECT_NEAR(tile.top(), h / 2 - 2 * space, 1);
  EXPECT_NEAR(tile.bottom(), h / 2 + 2 * space, 1);
  // Heads are centred on the cell's middle and a staff space high (the bounds come rounded
  // out to whole pixels).
  for (uint8_t head : {GLYPH_FILLED_HEAD, GLYPH_HALF_HEAD, GLYPH_WHOLE_HEAD}) {
    const QRectF r = ink(font, head);
    EXPECT_NEAR(r.center().y(), h / 2, 0.5);
    EXPECT_GE(r.height(), space);
    EXPECT_LE(r.height(), space + 2);
  }
  // Digits fill the top two staff spaces; the whole rest hangs from the line above the
  // middle and the half rest sits on the middle line.
  EXPECT_NEAR(ink(font, '4').top(), 0, 1);
  EXPECT_NEAR(ink(font, '4').bottom(), 2 * space, 1);
  EXPECT_NEAR(ink(font, GLYPH_REST[6]).top(), h / 2 - space, 1);
  EXPECT_NEAR(ink(font, GLYPH_REST[5]).bottom(), h / 2, 1);
  // An up flag hangs from the middle of the cell one staff space in; a down flag rises.
  EXPECT_NEAR(ink(font, GLYPH_FLAG_UP[3]).top(), h / 2, 1);
  EXPECT_NEAR(ink(font, GLYPH_FLAG_UP[3]).left(), space, 1);
  EXPECT_NEAR(ink(font, GLYPH_FLAG_DOWN[3]).bottom(), h / 2, 1);
}

INSTANTIATE_TEST_SUITE_P(NormalAndLarge, MusicFont,
                         ::testing::Values(MUSIC_FONT_NORMAL, MUSIC_FONT_LARGE));

TEST(ToolFont, HasEveryPaletteLabel) {
  const QString family = load_tool_font(FONTS);
  ASSERT_FALSE(family.isEmpty());
  EXPECT_EQ(family, TOOL_FONT_FAMILY);
  const QRawFont font(FONTS + "/morvane-notes.otf", 20);
  ASSERT_TRUE(font.isValid());
  for (QChar c : QString("TSJN98:;6512340K7QABC=D<>FEIGHLM")) {
    const QList<quint32> glyph = font.glyphIndexesForString(QString(c));
    ASSERT_EQ(glyph.size(), 1);
    EXPECT_NE(glyph.front(), 0u) << c.toLatin1();
    EXPECT_FALSE(font.boundingRect(glyph.front()).isEmpty()) << c.toLatin1();
  }
}

}  // namespace
}  // namespace morvane::notation
