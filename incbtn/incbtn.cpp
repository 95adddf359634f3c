// The library's one entry point: the dialog loader asks it for a new button by name, so the
// program needs no link against it.
#include <QWidget>

#include "inc_button.h"

extern "C" __attribute__((visibility("default"))) QWidget* incbtn_create(QWidget* parent) {
  return new morvane::incbtn::IncButton(parent);
}
