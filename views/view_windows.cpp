// Builds the views' windows for the frame.
#include "views/view_windows.h"

namespace morvane {

QWidget* make_view_window(const QString& class_name, const WindowContext& context,
                          QWidget* parent) {
  // The transport bar and the track sheet need the engine, which the context gains with the
  // session; until then the frame keeps its empty windows.
  (void)class_name;
  (void)context;
  (void)parent;
  return nullptr;
}

}  // namespace morvane
