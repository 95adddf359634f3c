// Drawing a track sheet picture: each distinct cell text is laid out once per paint.
#include "views/sheet_picture.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <unordered_map>

namespace morvane::views {

namespace {

// A cell text laid out as drawText(rect, AlignLeft | AlignTop) lays it out: one line whose top
// left is the rectangle's.
struct ShapedText {
  QList<QGlyphRun> runs;
  QSizeF size;  // natural width, trailing blanks included, and line height
};

// Texts drawText would break into lines or lay out its own way; they are left to it.
bool plain_line(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return text.find("\xC2\x9C") == std::string::npos;  // drawText's length-variant mark
}

ShapedText shape(const QString& text, const QPainter& p) {
  QTextLayout layout(text, p.font());
  QTextOption option;
  option.setTextDirection(p.layoutDirection());
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(0x01000000);
  line.setPosition({0, 0});
  layout.endLayout();
  ShapedText shaped{{}, {line.naturalTextWidth(), line.height()}};
  // Blanks draw nothing; padded names are mostly blanks, and each glyph costs a look-up.
  for (QGlyphRun run : layout.glyphRuns()) {
    const QList<quint32> blank = run.rawFont().glyphIndexesForString(" ");
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    QList<quint32> inked_glyphs;
    QList<QPointF> inked_positions;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      if (blank.contains(glyphs[i])) continue;
      inked_glyphs.push_back(glyphs[i]);
      inked_positions.push_back(positions[i]);
    }
    if (inked_glyphs.isEmpty()) continue;
    run.setGlyphIndexes(inked_glyphs);
    run.setPositions(inked_positions);
    shaped.runs.push_back(run);
  }
  return shaped;
}

void draw_grid(QPainter& p, const SheetPicture& picture) {
  // Lines one pixel wide, filled as the rectangle the stroke of such a line covers: half a
  // pixel either side of it and beyond its ends (square caps).
  for (const int y : picture.grid_ys)
    p.fillRect(QRectF(-0.5, y - 0.5, picture.grid_right + 1, 1), picture.grid);
  for (const int x : picture.grid_xs)
    p.fillRect(QRectF(x - 0.5, -0.5, 1, picture.grid_bottom + 1), picture.grid);
}

}  // namespace

void draw_sheet(QPainter& p, const SheetPicture& picture) {
  p.setFont(picture.font);
  p.fillRect(picture.dirty, picture.base);
  draw_grid(p, picture);
  if (!picture.headers.empty()) {
    p.setPen(picture.text);
    for (const SheetPicture::Header& h : picture.headers)
      p.drawText(h.x, picture.header_baseline, h.text);
  }
  // The distinct texts of one paint are few ("Play", "Linear", "1", "---" repeat): each is
  // laid out once. The table lives for this paint only.
  std::unordered_map<std::string, ShapedText> shaped;
  // A cell in the base colour needs a fill of its own only where it covers part of a grid
  // line: at a ratio of 1 they share no pixel, at higher ratios the half pixel of each line
  // that meets the cell above it or left of it is the cell's.
  const bool fill_every_cell = p.device()->devicePixelRatio() != 1;
  QColor pen;
  for (const SheetPicture::Cell& cell : picture.cells) {
    if (cell.inverted || fill_every_cell)
      p.fillRect(cell.rect, cell.inverted ? picture.text : picture.base);
    const QColor& colour = cell.inverted ? picture.base : picture.text;
    if (colour != pen) {
      p.setPen(colour);
      pen = colour;
    }
    if (!plain_line(cell.text)) {
      p.drawText(cell.rect, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(cell.text));
      continue;
    }
    auto at = shaped.find(cell.text);
    if (at == shaped.end())
      at = shaped.emplace(cell.text, shape(QString::fromStdString(cell.text), p)).first;
    const ShapedText& t = at->second;
    if (t.runs.isEmpty()) continue;
    // drawText clips to the rectangle whenever the line does not fit in it: a long name is
    // cut at the column's edge, and the list font's line is taller than a row.
    const bool clip = t.size.width() > cell.rect.width() || t.size.height() > cell.rect.height();
    if (clip) p.setClipRect(cell.rect);
    for (const QGlyphRun& run : t.runs) p.drawGlyphRun(cell.rect.topLeft(), run);
    if (clip) p.setClipping(false);
  }
}

}  // namespace morvane::views
