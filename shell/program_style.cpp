// The program's widget style.
#include "shell/program_style.h"

#include <QApplication>

#include "shell/mrvres.h"

namespace morvane {

namespace {

// The icon of the bundle that stands for a standard one, or null for the style's own.
const char* own_icon(QStyle::StandardPixmap icon) {
  switch (icon) {
    case QStyle::SP_TitleBarMenuButton:
      return "MrvIcon";
    case QStyle::SP_TitleBarMinButton:
      return "sysmenu_minimize";
    case QStyle::SP_TitleBarMaxButton:
      return "sysmenu_maximize";
    case QStyle::SP_TitleBarNormalButton:
      return "sysmenu_restore";
    case QStyle::SP_TitleBarCloseButton:
      return "sysmenu_close";
    case QStyle::SP_ToolBarHorizontalExtensionButton:
      return "menu_more";
    default:
      return nullptr;
  }
}

}  // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QApplication::style()) {}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
  if (const char* name = own_icon(icon)) {
    auto own = own_.find(icon);
    if (own == own_.end()) own = own_.insert(icon, mrvres::icon(name));
    if (!own->isNull()) return *own;
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

void install_program_style() {
  if (!dynamic_cast<ProgramStyle*>(QApplication::style())) QApplication::setStyle(new ProgramStyle);
}

}  // namespace morvane
