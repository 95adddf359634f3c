// Icons drawn from an SVG file by the program itself, at whatever size and device pixel ratio
// they are asked for. Qt's own way to an SVG icon goes through its icon-engine plugin, whose
// loading cost more than a third of a millisecond of the start-up for the frame's first icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

class QSvgRenderer;

namespace morvane {

// The icon drawn from the SVG file at path (a resource path may be given).
QIcon svg_icon(const QString& path);
// The drawing over a transparent image of that many pixels; null when there are none.
QImage draw_svg(QSvgRenderer& svg, QSize pixels);

}  // namespace morvane
