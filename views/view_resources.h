// The artwork the views take from MRVRES, handed in by the program (which owns the bundle), so
// the views need not link the shell.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

namespace morvane::views {

struct ViewResources {
  // A bitmap by its resource name at a size in device-independent pixels; null when absent.
  std::function<QPixmap(const QString& name, QSize size, qreal device_pixel_ratio)> bitmap;
  std::function<QCursor(const QString& name)> cursor;
};

}  // namespace morvane::views
