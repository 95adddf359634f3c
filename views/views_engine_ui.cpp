// The engine's notices to the transport bar and the track sheet.
#include "views/views_engine_ui.h"

namespace morvane::views {

ViewsEngineUi::ViewsEngineUi(engine::Engine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {
  setObjectName("ViewsEngineUi");
  engine_.ui = this;
}

ViewsEngineUi::~ViewsEngineUi() {
  // Another ui may have taken the slot since; clearing it unchecked would cut that one off.
  if (engine_.ui == this) engine_.ui = nullptr;
}

ViewsEngineUi& ViewsEngineUi::of(engine::Engine& engine, QObject* parent) {
  // An existing hub keeps its first parent; a null or different ui is replaced by a new hub.
  if (auto* hub = dynamic_cast<ViewsEngineUi*>(engine.ui)) return *hub;
  return *new ViewsEngineUi(engine, parent);
}

void ViewsEngineUi::redraw(engine::Field field) {
  if (transport) transport->redraw(field);
}

void ViewsEngineUi::track_row_changed(int) {
  // The track number is dropped, as repaint_rows takes no row.
  if (sheet) sheet->repaint_rows();
}

}  // namespace morvane::views
