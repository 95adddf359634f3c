// The transport bar, window class "Transport": five bitmap buttons, the SMPTE counter, the
// bar:beat:tick counter, the sync source, the meter box and the tempo, laid out for the screen
// class. Clicks on the counter fields, the meter and the tempo step them through the engine;
// each field keeps what it shows and repaints only the characters that changed.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "views/transport_button.h"
#include "views/transport_layout.h"
#include "views/view_resources.h"

namespace morvane::views {

class Transport : public QWidget {
  Q_OBJECT

 public:
  // cw is the frame's unit (screen width / 80) and screen_class the resolution class.
  Transport(engine::Engine& engine, int screen_class, int cw, const ViewResources& resources,
            QWidget* parent);

  // The engine's redraw notices (RedrawTransport, RedrawCounters, RedrawTempo, ...).
  void redraw(engine::Field field);
  // Gives the keyboard focus back to the frame after a button is released.
  void set_return_focus(std::function<void()> f);

  // The bitmaps a bar of this class and cw loads, by name and size in device-independent
  // pixels, so that they may be drawn ahead.
  static std::vector<std::pair<QString, QSize>> bitmaps(int screen_class, int cw);

  const TransportLayout& layout() const { return layout_; }
  TransBtnClass* button(int index) const { return buttons_[index]; }
  // What each field shows now.
  const std::string& counter_text() const { return counter_.text; }
  const std::string& smpte_text() const { return smpte_.text; }
  const std::string& sync_text() const { return sync_.text; }
  const std::string& tempo_text() const { return tempo_.text; }
  // The bar:beat:tick counter's font, sized for the class and cw.
  const QFont& counter_font() const { return counter_.font; }
  // Characters drawn by the paints so far, for the tests of the display caches.
  int painted_characters() const { return painted_characters_; }

 protected:
  bool event(QEvent* event) override { return TRANSPORTWNDPROC(event) || QWidget::event(event); }

 private:
  // A text field drawn one character cell at a time.
  struct Field {
    std::string text;
    QPoint origin;  // top left of the first cell
    int cell = 8;   // width of one character cell
    int height = 16;
    QFont font;
    QRect cell_rect(int i) const { return {origin.x() + i * cell, origin.y(), cell, height}; }
    QRect rect() const { return cell_rect(0).united(cell_rect(static_cast<int>(text.size()) - 1)); }
  };

  // The bar's event procedure: paint, mouse steps with their cursor, release.
  bool TRANSPORTWNDPROC(QEvent* event);
  void make_fonts();
  void make_buttons(const ViewResources& resources);
  // Shows new text in a field, repainting the cells that changed.
  void show_text(Field& field, const std::string& text);
  void refresh_counters();
  void refresh_meter();
  void paint(const QRegion& region);
  void paint_field(QPainter& p, const Field& field, const QRegion& region);
  void paint_meter(QPainter& p);
  std::optional<engine::StepArea> area_at(QPoint pos) const;
  const QCursor& step_cursor();

  engine::Engine& engine_;
  TransportLayout layout_;
  std::array<TransBtnClass*, TRANSPORT_BUTTONS> buttons_{};
  QFont text_font_, fixed_font_, meter_font_;
  QPixmap meter_box_;
  std::function<QCursor(const QString& name)> cursors_;
  std::optional<QCursor> step_cursor_;
  QColor background_, field_background_;
  Field counter_, smpte_, sync_, tempo_;
  int shown_beats_ = -1, shown_unit_ = -1;
  int painted_characters_ = 0;
};

}  // namespace morvane::views
