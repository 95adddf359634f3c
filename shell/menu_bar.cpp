// The menu bar: QActions carrying their command ids, refreshed as each popup opens.
#include "shell/menu_bar.h"

#include <QKeyEvent>
#include <QMenu>

namespace morvane {

namespace {

// build_menu_bar turns the popup table into menus whose actions carry their command id as data and
// their resource text as a property. Choosing an item passes its id to run. Just before a popup
// shows, refresh_items asks state about each id and updates the actions in place. One event
// filter, shared by the popups, catches F1 and hands the id to help instead.
constexpr const char* RESOURCE_TEXT = "resourceText";

// F1 on a highlighted item chooses it in help mode.
class MenuHelpFilter : public QObject {
 public:
  MenuHelpFilter(QObject* parent, std::function<void(int)> help)
      : QObject(parent), help_(std::move(help)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
      return false;
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || !menu->activeAction() || !help_) return false;
    const int id = action_command(menu->activeAction());
    // Closes the chain from the innermost popup outwards, ending at the first parent that is not a
    // menu. The id is read before this because closing a menu clears its active action.
    for (QWidget* w = menu; qobject_cast<QMenu*>(w); w = qobject_cast<QMenu*>(w)->parentWidget())
      w->close();
    help_(id);
    return true;
  }

 private:
  std::function<void(int)> help_;
};

void refresh_items(QMenu* menu, const MenuHandlers& handlers) {
  if (!handlers.state) return;
  for (QAction* a : menu->actions()) {
    const int id = action_command(a);
    if (id == 0) continue;
    const CommandState s = handlers.state(id);
    a->setEnabled(s.enabled);
    // Only a checked item is checkable, so the others show no empty box.
    a->setCheckable(s.checked);
    a->setChecked(s.checked);
    // Falling back to the stored text undoes a label that an earlier opening had replaced.
    a->setText(s.text.isEmpty() ? a->property(RESOURCE_TEXT).toString() : s.text);
  }
}

}  // namespace

int action_command(const QAction* action) {
  return action ? action->data().toInt() : 0;
}

QMenu* build_menu_bar(QMenuBar* bar, const std::vector<MenuPopup>& popups,
                      const MenuHandlers& handlers) {
  auto* help_filter = new MenuHelpFilter(bar, handlers.help);
  QMenu* window_menu = nullptr;
  for (size_t p = 0; p < popups.size(); ++p) {
    QMenu* menu = bar->addMenu(popups[p].title);
    menu->installEventFilter(help_filter);
    for (const MenuItem& item : popups[p].items) {
      if (item.id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(item.text);
      a->setData(item.id);
      a->setProperty(RESOURCE_TEXT, item.text);
      // run and id are copied into the lambda because item and handlers are only references, while
      // the connection lives on.
      QObject::connect(a, &QAction::triggered, bar, [run = handlers.run, id = item.id] {
        if (run) run(id);
      });
    }
    // p counts from 0, so index 6 is the seventh popup.
    const bool is_window_menu = static_cast<int>(p) == WINDOW_MENU_INDEX;
    if (is_window_menu) window_menu = menu;
    QObject::connect(menu, &QMenu::aboutToShow, bar, [menu, handlers, is_window_menu] {
      refresh_items(menu, handlers);
      if (is_window_menu && handlers.window_menu_opening) handlers.window_menu_opening(menu);
    });
  }
  return window_menu;
}

}  // namespace morvane
