// The menu "Morvane" and the accelerator table "MorvaneMenu" as MRVRES holds them.
#pragma once

#include <QKeySequence>
#include <QString>
#include <vector>

namespace morvane {

struct MenuItem {
  int id = 0;  // 0: a separator
  QString text;
};

struct MenuPopup {
  QString title;
  std::vector<MenuItem> items;
};

struct Accelerator {
  QKeySequence key;
  int id = 0;
};

// The popups of a menu file; empty when it cannot be read. A malformed line is skipped.
std::vector<MenuPopup> read_menu(const QString& path);
std::vector<Accelerator> read_accelerators(const QString& path);

inline constexpr const char* MENU_RESOURCE = ":/menu/Morvane.menu";
inline constexpr const char* ACCELERATOR_RESOURCE = ":/menu/MorvaneMenu.acc";

}  // namespace morvane
