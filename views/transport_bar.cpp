// The transport bar: layout, painting from the display caches, and the mouse steps.
#include "views/transport_bar.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cstdio>

#include "geometry/transport_geometry.h"
#include "views/face_font.h"

namespace morvane::views {

namespace {

// The bar's text font sizes for the small, medium and large font sets.
int text_pixels(int screen_class) {
  switch (screen_class) {
    case 2:
    case 4:
      // Classes 1 and 3, and a number outside 1 to 6, get 9 pixels, so an unexpected class still
      // has a usable font size.
      return 12;
    case 5:
    case 6:
      return 14;
    default:
      return 9;
  }
}

// Indexed by the engine's button number, the same one has_gray_look compares and TransBtnClass
// receives, so the order must follow the engine's. Each entry is also the start of a bitmap name
// and must match the bundle's spelling.
const char* const BUTTON_NAMES[TRANSPORT_BUTTONS] = {"RECORD", "PLAY", "REWIND", "FF", "STOP"};

// A button's bitmap in one of its looks ("UP", "DOWN", "GRAY"), in the class's set.
QString button_bitmap(const TransportLayout& layout, int button, const char* look) {
  return QString(BUTTON_NAMES[button]) + QString::fromStdString(layout.bitmap_set()) + look;
}

// Rewind and stop are never grayed.
bool has_gray_look(int button) {
  return button != engine::BUTTON_REWIND && button != engine::BUTTON_STOP;
}

QSize button_size(const TransportLayout& layout) {
  return {layout.button_size().w, layout.button_size().h};
}

QString meter_bitmap(const TransportLayout& layout) {
  return QString::fromStdString(layout.meter_bitmap());
}

QSize meter_size(const TransportLayout& layout) {
  return {layout.meter_size().w, layout.meter_size().h};
}

// Gives a null pixmap when no bitmap loader was supplied; each caller decides whether to replace
// it through or_blank or keep it null.
QPixmap load(const ViewResources& r, const QString& name, QSize size, qreal dpr) {
  return r.bitmap ? r.bitmap(name, size, dpr) : QPixmap();
}

// A pixmap of the given size when the bundle lacks the bitmap, so the bar still lays out.
QPixmap or_blank(QPixmap pm, QSize size) {
  if (!pm.isNull()) return pm;
  QPixmap blank(size);
  blank.fill(Qt::lightGray);
  return blank;
}

}  // namespace

// The order of steps matters: make_fonts reads the class and cw from layout_ and sets its lh, the
// buttons must exist before redraw touches them, and redraw(All) at the end fills the texts and
// the meter that paint draws.
Transport::Transport(engine::Engine& engine, int screen_class, int cw,
                     const ViewResources& resources, QWidget* parent)
    : QWidget(parent), engine_(engine) {
  setObjectName("Transport");
  setWindowTitle("Transport");
  // Qt then erases nothing before a paint event, so paint has to fill every rectangle of the
  // region itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Move events arrive without a button held, which the cursor change over the click areas depends
  // on.
  setMouseTracking(true);
  layout_.screen_class = screen_class;
  layout_.cw = cw;
  make_fonts();
  // Fewer than 16 colours, or the smallest class: a white bar.
  const bool white = screen_class == 1;
  background_ = white ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0);
  field_background_ = background_;
  const qreal dpr = devicePixelRatioF();
  const QSize meter = meter_size(layout_);
  meter_box_ = or_blank(load(resources, meter_bitmap(layout_), meter, dpr), meter);
  cursors_ = resources.cursor;
  make_buttons(resources);
  setMinimumSize(layout_.right(), layout_.bar_height());
  redraw(engine::Field::All);
}

void Transport::make_fonts() {
  text_font_ = face_font("Helv");
  text_font_.setPixelSize(text_pixels(layout_.screen_class));
  fixed_font_ = QFont("DejaVu Sans Mono");
  fixed_font_.setStyleHint(QFont::TypeWriter);
  fixed_font_.setPixelSize(text_pixels(layout_.screen_class));
  meter_font_ = face_font("RMN");
  meter_font_.setPixelSize(layout_.meter_font_height());
  const QFontMetrics fm(text_font_);
  layout_.lh = fm.lineSpacing();

  // The bar:beat:tick counter: one character every two cw, as tall as the bar allows.
  // Each digit is drawn from the top of its cell, so the font's ascent must fit the field.
  QFont digital = face_font("DIGITAL");
  // The digit font is measured at 100 pixels and scaled from there. by_width is the size at which
  // an '8' fills nine tenths of its cell, by_height the one at which the ascent equals the field's
  // height. With a cell of 16, an advance of 60, a height of 30 and an ascent of 80, they are
  // 14400 / 600 = 24 and 3000 / 80 = 37, and the smaller, 24, is used. The floors of 1 prevent a
  // division by zero, and the floor of 6 keeps the size positive.
  digital.setPixelSize(100);
  const QFontMetrics at_100(digital);
  const int advance = std::max(1, at_100.horizontalAdvance('8'));
  const int cell = layout_.counter_cell();
  counter_.height = layout_.bar_height() - 6;
  const int by_width = cell * 100 * 9 / (advance * 10);
  const int by_height = counter_.height * 100 / std::max(1, at_100.ascent());
  digital.setPixelSize(std::max(6, std::min(by_width, by_height)));
  counter_.font = digital;
  counter_.origin = {layout_.counter_x(), TransportLayout::counter_y()};
  counter_.cell = cell;

  const QFontMetrics fixed(fixed_font_);
  smpte_.font = fixed_font_;
  smpte_.origin = {layout_.smpte_x(), TransportLayout::smpte_y()};
  smpte_.cell = fixed.horizontalAdvance('0');
  smpte_.height = layout_.lh;
  tempo_.font = fixed_font_;
  tempo_.origin = {layout_.tempo_x(), layout_.tempo_y()};
  tempo_.cell = smpte_.cell;
  tempo_.height = layout_.lh;
  // The sync text is cleared in a box as wide as "Internal Sync", whatever it says.
  sync_.font = text_font_;
  sync_.origin = {layout_.sync_x(), layout_.sync_y()};
  // For this field cell is the width of the whole box, not of one character, so it must not go
  // through cell_rect or paint_field; show_text and paint build its rectangle themselves.
  sync_.cell = fm.horizontalAdvance("Internal Sync");
  sync_.height = layout_.lh;
}

// Works from the class and cw alone, with the same name and size helpers the constructor uses, so
// the list agrees with what a bar of that class loads. For the five buttons it holds 14 entries:
// the meter, five times UP and DOWN, and three GRAY.
std::vector<std::pair<QString, QSize>> Transport::bitmaps(int screen_class, int cw) {
  TransportLayout layout;
  layout.screen_class = screen_class;
  layout.cw = cw;
  std::vector<std::pair<QString, QSize>> wanted{{meter_bitmap(layout), meter_size(layout)}};
  for (int i = 0; i < TRANSPORT_BUTTONS; ++i) {
    wanted.emplace_back(button_bitmap(layout, i, "UP"), button_size(layout));
    wanted.emplace_back(button_bitmap(layout, i, "DOWN"), button_size(layout));
    if (has_gray_look(i))
      wanted.emplace_back(button_bitmap(layout, i, "GRAY"), button_size(layout));
  }
  return wanted;
}

void Transport::make_buttons(const ViewResources& resources) {
  const QSize size = button_size(layout_);
  const qreal dpr = devicePixelRatioF();
  for (int i = 0; i < TRANSPORT_BUTTONS; ++i) {
    TransBtnClass::Bitmaps b;
    b.up = or_blank(load(resources, button_bitmap(layout_, i, "UP"), size, dpr), size);
    b.down = or_blank(load(resources, button_bitmap(layout_, i, "DOWN"), size, dpr), size);
    // A missing gray bitmap stays null instead of becoming a blank, and so does the gray look of
    // rewind and stop.
    if (has_gray_look(i)) b.gray = load(resources, button_bitmap(layout_, i, "GRAY"), size, dpr);
    buttons_[i] = new TransBtnClass(engine_, i, std::move(b), this);
    buttons_[i]->move(layout_.button_x(i, size.width()), TransportLayout::button_y());
  }
}

void Transport::set_return_focus(std::function<void()> f) {
  for (TransBtnClass* b : buttons_) b->return_focus = f;
}

// field.text is both the text paint draws and the record the next change is compared with.
// update() only schedules a paint, so storing the text after it is in time.
void Transport::show_text(Field& field, const std::string& text) {
  // The sync field is one box: any change repaints all of it.
  if (&field == &sync_) {
    if (field.text != text) update(QRect(field.origin, QSize(field.cell, field.height)));
    field.text = text;
    return;
  }
  // Spans are half open, hence last - 1: going from "120 " to "125 ", a span for the changed digit
  // has first 2 and last 3, and cell 2 alone is repainted.
  for (const CharSpan& s : changed_spans(field.text, text))
    update(field.cell_rect(s.first).united(field.cell_rect(s.last - 1)));
  field.text = text;
}

void Transport::refresh_counters() {
  // An empty optional leaves the field's text and its pixels as they are.
  if (std::optional<std::string> t = engine_.smpte_counter_text()) show_text(smpte_, *t);
  if (std::optional<std::string> t = engine_.bbt_counter_text()) show_text(counter_, *t);
}

void Transport::refresh_meter() {
  const engine::TransportSnapshot s = engine_.transport();
  // The shown values are also what paint_meter prints, so they are stored before the update is
  // scheduled.
  if (s.beats == shown_beats_ && s.beat_unit == shown_unit_) return;
  shown_beats_ = s.beats;
  shown_unit_ = s.beat_unit;
  // The pixmap may hold more device pixels than its size on the bar, while update() takes logical
  // ones.
  update(QRect(QPoint(layout_.meter_x(), TransportLayout::meter_y()),
               meter_box_.deviceIndependentSize().toSize()));
}

void Transport::redraw(engine::Field field) {
  using engine::Field;
  switch (field) {
    case Field::All:
      // The engine's record of shown counters is dropped before the counters are asked for again.
      // The -1 values equal no real meter, so refresh_meter cannot return early; it has to follow,
      // or paint_meter would print the -1.
      engine_.forget_shown_counters();
      shown_beats_ = shown_unit_ = -1;
      refresh_counters();
      refresh_meter();
      show_text(sync_, engine_.sync_text());
      redraw(Field::Tempo);
      for (TransBtnClass* b : buttons_) b->update();
      update();
      break;
    case Field::Counters:
      refresh_counters();
      break;
    case Field::CounterValue:
      show_text(counter_, engine_.counter_notification_text());
      break;
    case Field::Tempo: {
      char text[16];
      // Padding keeps the length steady: 120 gives "120 " and 96 gives "96  ", so a shorter number
      // overwrites the old last digit with a blank.
      std::snprintf(text, sizeof text, "%-3d ", engine_.transport().tempo);
      show_text(tempo_, text);
      break;
    }
    case Field::Meter:
      refresh_meter();
      break;
    case Field::Sync:
      show_text(sync_, engine_.sync_text());
      break;
    case Field::Buttons:
      for (TransBtnClass* b : buttons_) b->update();
      break;
  }
}

// Drawn when the pointer first comes over a click area, not while the program starts.
const QCursor& Transport::step_cursor() {
  if (!step_cursor_) {
    // Without the bundle's INCDEC cursor the system's up-down cursor says the same.
    QCursor drawn = cursors_ ? cursors_("INCDEC") : QCursor(Qt::ArrowCursor);
    // A loader that answers with a plain arrow is treated like a missing one. The result is kept,
    // so the loader is asked once at most.
    step_cursor_ = drawn.shape() == Qt::ArrowCursor ? QCursor(Qt::SizeVerCursor) : drawn;
  }
  return *step_cursor_;
}

// Empty outside the click areas. The hover cursor and the press both use this test, so the cursor
// changes exactly where a press acts.
std::optional<engine::StepArea> Transport::area_at(QPoint pos) const {
  return geometry::transport_click_area(pos.x(), pos.y(), layout_.cw, layout_.screen_class);
}

bool Transport::TRANSPORTWNDPROC(QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      paint(static_cast<QPaintEvent*>(event)->region());
      return true;
    case QEvent::MouseMove: {
      const auto* m = static_cast<QMouseEvent*>(event);
      setCursor(area_at(m->position().toPoint()) ? step_cursor() : QCursor(Qt::ArrowCursor));
      return true;
    }
    case QEvent::MouseButtonPress: {
      const auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() != Qt::LeftButton && m->button() != Qt::RightButton) return false;
      if (const auto area = area_at(m->position().toPoint()))
        engine_.TransportPress(*area, m->button() == Qt::LeftButton);
      return true;
    }
    case QEvent::MouseButtonRelease:
      // Sent for any button and wherever the pointer is, so a press that drifted off its area
      // still ends. The engine can therefore get a release with no TransportPress before it.
      engine_.TransportRelease();
      return true;
    default:
      return false;
  }
}

// Draws from the stored texts and shown meter values and never asks the engine, so a change is
// visible only after redraw has stored it.
void Transport::paint(const QRegion& region) {
  QPainter p(this);
  for (const QRect& r : region) p.fillRect(r, background_);
  p.setPen(Qt::black);
  p.setFont(text_font_);
  const QFontMetrics fm(text_font_);
  if (region.intersects(QRect(layout_.tempo_label_x(), TransportLayout::tempo_label_y(),
                              fm.horizontalAdvance("Tempo"), layout_.lh)))
    p.drawText(layout_.tempo_label_x(), TransportLayout::tempo_label_y() + fm.ascent(), "Tempo");
  paint_field(p, smpte_, region);
  paint_field(p, counter_, region);
  paint_field(p, tempo_, region);
  if (region.intersects(QRect(sync_.origin, QSize(sync_.cell, sync_.height)))) {
    p.setFont(sync_.font);
    p.drawText(QRect(sync_.origin, QSize(sync_.cell, sync_.height)), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(sync_.text));
  }
  // Drawn on every paint without a region test; Qt clips the painter to the region, so pixels
  // outside it stay untouched.
  paint_meter(p);
  // The bar's border: the frame keeps the others just outside its client area.
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void Transport::paint_field(QPainter& p, const Field& field, const QRegion& region) {
  p.setFont(field.font);
  // One byte is one cell, so the text must consist of single-byte characters. Cells outside the
  // region are skipped, which keeps a running counter down to the digits that changed.
  for (int i = 0; i < static_cast<int>(field.text.size()); ++i) {
    const QRect cell = field.cell_rect(i);
    if (!region.intersects(cell)) continue;
    p.fillRect(cell, field_background_);
    p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop, QString(QChar(field.text[i])));
    ++painted_characters_;
  }
}

void Transport::paint_meter(QPainter& p) {
  const QPoint at(layout_.meter_x(), TransportLayout::meter_y());
  p.drawPixmap(at, meter_box_);
  p.setFont(meter_font_);
  const QFontMetrics fm(meter_font_);
  const int x = layout_.meter_text_x();
  // drawText takes the baseline, so the ascent is added to the top position from the layout.
  p.drawText(x, layout_.meter_numerator_y() + fm.ascent(), QString::number(shown_beats_));
  p.drawText(x, layout_.meter_denominator_y() + fm.ascent(), QString::number(shown_unit_));
}

}  // namespace morvane::views
