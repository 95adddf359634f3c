// The engine's notices to the windows that are not registered views, handed to the
// transport bar and the track sheet (the other windows' notices are theirs to add).
#pragma once

#include <QObject>
#include <QPointer>

#include "engine/engine.h"
#include "views/track_sheet.h"
#include "views/transport_bar.h"

namespace morvane::views {

class ViewsEngineUi : public QObject, public engine::EngineUi {
 public:
  // Becomes the engine's ui for as long as it lives; a child of parent (the frame).
  ViewsEngineUi(engine::Engine& engine, QObject* parent);
  ~ViewsEngineUi() override;

  // The one hub of the engine: the existing one, or a new one under parent.
  static ViewsEngineUi& of(engine::Engine& engine, QObject* parent);

  void redraw(engine::Field field) override;
  void track_row_changed(int track) override;

  QPointer<Transport> transport;
  QPointer<TrkSheet> sheet;

 private:
  engine::Engine& engine_;
};

}  // namespace morvane::views
