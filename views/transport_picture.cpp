// Drawing a transport bar picture.
#include "views/transport_picture.h"

#include <QFontMetrics>
#include <QPainter>

namespace morvane::views {

namespace {

// Reads the painter's current font for the ascent, so the caller must set the label's font first.
// With a top at 18 and an ascent of 13, the baseline passed to drawText is 31.
void draw_label(QPainter& p, const TransportPicture::Label& label) {
  p.drawText(label.top_left.x(), label.top_left.y() + p.fontMetrics().ascent(), label.text);
}

}  // namespace

void draw_transport(QPainter& p, const TransportPicture& picture) {
  for (const QRect& r : picture.region) p.fillRect(r, picture.background);
  p.setPen(Qt::black);
  p.setFont(picture.text_font);
  if (picture.tempo_label) draw_label(p, *picture.tempo_label);
  for (const TransportPicture::Cells& field : picture.fields) {
    p.setFont(field.font);
    // The fill covers just this cell, so neighbours left out of the picture keep their pixels.
    for (const auto& [cell, c] : field.cells) {
      p.fillRect(cell, picture.field_background);
      p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop, QString(c));
    }
  }
  if (picture.sync_box) {
    p.setFont(picture.text_font);
    p.drawText(*picture.sync_box, Qt::AlignLeft | Qt::AlignTop, picture.sync_text);
  }
  // The box goes down before the two numbers, which it would otherwise cover.
  p.drawImage(picture.meter_at, picture.meter_box);
  p.setFont(picture.meter_font);
  draw_label(p, picture.beats);
  draw_label(p, picture.unit);
  // The bar's border: the frame keeps the others just outside its client area.
  p.setPen(QColor(0x80, 0x80, 0x80));
  // Drawn last so that no fill or bitmap overwrites it.
  p.drawLine(picture.border);
}

}  // namespace morvane::views
