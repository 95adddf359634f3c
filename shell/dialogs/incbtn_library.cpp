// The INCBTN library handle and its one entry point.
#include "shell/dialogs/incbtn_library.h"

#include <QDir>
#include <QLibrary>
#include <memory>

namespace morvane::dialogs {

namespace {

using Create = QWidget* (*)(QWidget*);

// Keeps one library handle for the process with the function resolved from it. Both are stored
// only once the file has loaded and the entry point is found, so a non-null create means the
// library is ready, and a failed load can be tried again.
struct Loaded {
  std::unique_ptr<QLibrary> library;
  Create create = nullptr;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

}  // namespace

bool load_incbtn(const QString& dir) {
  Loaded& l = loaded();
  if (l.create) return true;
  auto library = std::make_unique<QLibrary>(QDir(dir).filePath(INCBTN_FILE_NAME));
  if (!library->load()) return false;
  const auto create = reinterpret_cast<Create>(library->resolve("incbtn_create"));
  if (!create) return false;
  l.library = std::move(library);
  l.create = create;
  return true;
}

void unload_incbtn() {
  Loaded& l = loaded();
  // Cleared first because it points into the library's code, which unloading may remove.
  l.create = nullptr;
  if (l.library) l.library->unload();
  l.library.reset();
}

bool incbtn_loaded() {
  return loaded().create != nullptr;
}

QWidget* create_inc_button(QWidget* parent) {
  return loaded().create ? loaded().create(parent) : nullptr;
}

}  // namespace morvane::dialogs
