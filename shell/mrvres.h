// MRVRES, the resource bundle: strings, menu, accelerators, dialog templates, bitmaps,
// cursors, icons, key tables and fonts, all under ":/" once registered.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/side_thread.h"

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

// Adds the bundled font files on a thread of its own, from construction on (a face whose very
// file is installed is taken as installed instead, see installed_font.h): the first font
// set-up, where fontconfig reads its whole configuration, is the slowest step of the start-up
// and needs no window. finish() waits for it and maps the program's face names ("DIGITAL",
// "RMN", "Helv", "MUSIC", "Notes") to the fonts; no text may be measured or drawn before.
// Make one, once, after load() and after the application exists.
class FontAdder {
 public:
  // fontconfig_ready, when given, runs on the thread before the first font is added.
  explicit FontAdder(std::function<void()> fontconfig_ready = nullptr);
  ~FontAdder();
  FontAdder(const FontAdder&) = delete;
  FontAdder& operator=(const FontAdder&) = delete;
  void finish();

 private:
  // Each face name and the family its first file brought, as the thread found them.
  std::vector<std::pair<const char*, QString>> families_;
  std::function<void()> fontconfig_ready_;
  SideThread thread_;
};

// Bitmaps drawn ahead on a thread of their own, from construction on: finish() waits for them,
// and bitmap() then hands each out once instead of drawing it.
class BitmapsAhead {
 public:
  // Each by name and size, at the device pixel ratio.
  BitmapsAhead(std::vector<std::pair<QString, QSize>> wanted, qreal device_pixel_ratio);
  ~BitmapsAhead();
  BitmapsAhead(const BitmapsAhead&) = delete;
  BitmapsAhead& operator=(const BitmapsAhead&) = delete;
  void finish();

 private:
  std::vector<std::pair<QString, QSize>> wanted_;
  qreal ratio_;
  std::vector<QImage> drawn_;
  SideThread thread_;
};

// Artwork drawn from its SVG source at the size asked (in device-independent pixels), sharp at
// any device pixel ratio. name is the file name without folder or extension.
QIcon icon(const QString& name);
QPixmap bitmap(const QString& name, QSize size, qreal device_pixel_ratio);
QCursor cursor(const QString& name);

}  // namespace morvane::mrvres
