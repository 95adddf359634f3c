// The one place windows are made by class name, so the real track sheet, song editor and
// transport bar replace the empty ones without the frame changing.
#include "shell/window_factory.h"

#include <QPalette>

#ifdef MORVANE_HAS_VIEWS
#include "views/view_windows.h"
#endif

namespace morvane {

namespace {
constexpr const char* CLASS_PROPERTY = "windowClass";
}

EmptyWindow::EmptyWindow(const QString& class_name, QWidget* parent)
    : QWidget(parent), class_name_(class_name) {
  setAutoFillBackground(true);
  setBackgroundRole(class_name == "Transport" ? QPalette::Button : QPalette::Base);
}

QWidget* make_window(const QString& class_name, const WindowContext& context, QWidget* parent) {
  QWidget* w = nullptr;
#ifdef MORVANE_HAS_VIEWS
  w = make_view_window(class_name, context, parent);
#else
  (void)context;
#endif
  if (!w) w = new EmptyWindow(class_name, parent);
  w->setProperty(CLASS_PROPERTY, class_name);
  w->setObjectName(class_name);
  return w;
}

void ready_first_picture_ahead([[maybe_unused]] QWidget& window) {
#ifdef MORVANE_HAS_VIEWS
  ready_first_view_picture_ahead(window);
#endif
}

void draw_first_pictures_ahead([[maybe_unused]] QWidget& frame) {
#ifdef MORVANE_HAS_VIEWS
  draw_first_view_pictures_ahead(frame);
#endif
}

QString window_class_of(const QWidget* window) {
  return window ? window->property(CLASS_PROPERTY).toString() : QString();
}

}  // namespace morvane
