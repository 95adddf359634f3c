// MRVRES, the resource bundle: strings, menu, accelerators, dialog templates, bitmaps,
// cursors, icons, key tables and fonts, all under ":/" once registered.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane::mrvres {

inline constexpr const char* FILE_NAME = "mrvres.rcc";

// Registers mrvres.rcc from the program's directory. False when it is not there or unreadable.
bool load();
// The path load() looks at.
QString path();

// String n of the string table; empty when absent.
std::string string(int id);
// The RCDATA table of that name; empty when absent.
std::vector<uint8_t> rcdata(std::string_view name);

// Adds the bundled font files and maps the program's face names ("DIGITAL", "RMN", "Helv",
// "MUSIC", "Notes") to them. Call once, after load() and after the application exists.
void add_fonts();

// Artwork drawn from its SVG source at the size asked (in device-independent pixels), sharp at
// any device pixel ratio. name is the file name without folder or extension.
QIcon icon(const QString& name);
QPixmap bitmap(const QString& name, QSize size, qreal device_pixel_ratio);
QCursor cursor(const QString& name);

}  // namespace morvane::mrvres
