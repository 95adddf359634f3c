// What one paint of the transport bar draws, as plain values: the bar gathers it from its
// fields, and draw_transport draws it on any thread, so that a picture may be drawn ahead.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace morvane::views {

struct TransportPicture {
  // A field's character cells in the painted region, each on the field's background.
  struct Cells {
    QFont font;
    std::vector<std::pair<QRect, QChar>> cells;
    bool operator==(const Cells&) const = default;
  };
  // A text whose top left is given; its font's ascent puts it on its baseline.
  struct Label {
    QPoint top_left;
    QString text;
    bool operator==(const Label&) const = default;
  };

  std::vector<QRect> region;  // the painted rectangles, filled with the background first
  QColor background, field_background;
  QFont text_font;
  std::optional<Label> tempo_label;  // when the region holds it
  std::vector<Cells> fields;
  std::optional<QRect> sync_box;  // the sync text, in the text font, when the region holds it
  QString sync_text;
  QImage meter_box;
  QPoint meter_at;
  QFont meter_font;
  Label beats, unit;
  QLine border;

  bool operator==(const TransportPicture&) const = default;
};

void draw_transport(QPainter& p, const TransportPicture& picture);

}  // namespace morvane::views
