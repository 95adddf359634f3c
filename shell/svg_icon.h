// Icons drawn from an SVG file by the program itself, at whatever size and device pixel ratio
// they are asked for. Qt's own way to an SVG icon goes through its icon-engine plugin, whose
// loading cost more than a third of a millisecond of the start-up for the frame's first icon.
#pragma once

#include <QIcon>
#include <QString>

namespace morvane {

// The icon drawn from the SVG file at path (a resource path may be given).
QIcon svg_icon(const QString& path);

}  // namespace morvane
