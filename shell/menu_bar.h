// Builds the frame's menu bar from the menu resource and keeps its items' state: before a
// popup opens each item asks for its state (enabled, check mark, text); F1 on a highlighted
// item asks for its help instead of running it.
#pragma once

#include <QMenuBar>
#include <QString>
#include <functional>
#include <vector>

#include "shell/menu_resource.h"

namespace morvane {

struct CommandState {
  bool enabled = true;
  bool checked = false;
  QString text;  // empty: the resource's text
};

struct MenuHandlers {
  std::function<void(int id)> run;
  std::function<CommandState(int id)> state;
  // F1 in an open menu: the command of the highlighted item.
  std::function<void(int id)> help;
  // Before the window menu opens: its list of windows is refreshed.
  std::function<void(QMenu* window_menu)> window_menu_opening;
};

// The position of the window menu among the popups.
inline constexpr int WINDOW_MENU_INDEX = 6;

// Fills bar; returns the window menu (null when the resource has fewer popups).
QMenu* build_menu_bar(QMenuBar* bar, const std::vector<MenuPopup>& popups,
                      const MenuHandlers& handlers);

// The command id an action carries; 0 for separators and foreign actions.
int action_command(const QAction* action);

}  // namespace morvane
