// The program's widget style.
#include "shell/program_style.h"

#include <QApplication>
#include <utility>

#include "shell/mrvres.h"

namespace morvane {

namespace {

// The bundle's icons that stand for the standard ones.
constexpr std::pair<QStyle::StandardPixmap, const char*> OWN_ICONS[] = {
    {QStyle::SP_TitleBarMenuButton, "MrvIcon"},
    {QStyle::SP_TitleBarMinButton, "sysmenu_minimize"},
    {QStyle::SP_TitleBarMaxButton, "sysmenu_maximize"},
    {QStyle::SP_TitleBarNormalButton, "sysmenu_restore"},
    {QStyle::SP_TitleBarCloseButton, "sysmenu_close"},
    {QStyle::SP_ToolBarHorizontalExtensionButton, "menu_more"},
};

// The icon of the bundle that stands for a standard one, or null for the style's own.
const char* own_icon(QStyle::StandardPixmap icon) {
  for (const auto& [standard, name] : OWN_ICONS)
    if (standard == icon) return name;
  return nullptr;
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
