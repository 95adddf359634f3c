// The monkey's actions. Each runs from a timer of the event loop, so a dialog an action
// opens runs its own loop, in which a second timer closes it again.
#include "shell/monkey/monkey.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <random>
#include <vector>

#include "commands/command_table.h"
#include "shell/MORVANE.h"

namespace morvane {

namespace {

// Commands the monkey leaves alone: Save writes over the song's file, Exit ends the run,
// the set-up program would start outside the test.
bool excluded(int id) {
  return id == commands::CMD_SAVE || id == commands::CMD_EXIT || id == commands::CMD_MIDI_SETUP;
}

const std::vector<int>& command_ids() {
  static const std::vector<int> ids = [] {
    std::vector<int> v;
    for (const commands::CommandEntry& e : commands::CommandTable::entries())
      if (!excluded(e.id)) v.push_back(e.id);
    return v;
  }();
  return ids;
}

constexpr Qt::Key KEYS[] = {
    Qt::Key_F1,     Qt::Key_F2,     Qt::Key_F3,        Qt::Key_F4,       Qt::Key_F5,
    Qt::Key_F6,     Qt::Key_F7,     Qt::Key_F8,        Qt::Key_F9,       Qt::Key_F11,
    Qt::Key_F12,    Qt::Key_Left,   Qt::Key_Right,     Qt::Key_Up,       Qt::Key_Down,
    Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_Return,
    Qt::Key_Escape, Qt::Key_Tab,    Qt::Key_Space,     Qt::Key_Plus,     Qt::Key_Minus,
    Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Backspace, Qt::Key_A,        Qt::Key_P,
    Qt::Key_R,      Qt::Key_S,      Qt::Key_1,         Qt::Key_5,        Qt::Key_0,
};
constexpr Qt::KeyboardModifiers MODIFIERS[] = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                               Qt::AltModifier};

class Monkey {
 public:
  Monkey(Program& program, const MonkeyRun& run)
      : program_(program), run_(run), random_(run.seed) {}

  int go() {
    QEventLoop loop;
    // Two timers: a timer is not run again while its own handler is still running, and an
    // action that opens a dialog runs inside its handler until the closer ends the dialog.
    QTimer tick, closer;
    clock_.start();
    QObject::connect(&closer, &QTimer::timeout, [this] { close_open_dialog(); });
    QObject::connect(&tick, &QTimer::timeout, [this, &loop] {
      if (close_open_dialog()) return;
      if (finished()) {
        loop.quit();
        return;
      }
      act();
      ++actions_;
    });
    closer.start(5);
    tick.start(run_.step_interval_ms);
    loop.exec();
    while (close_open_dialog()) QCoreApplication::processEvents();
    return actions_;
  }

 private:
  bool finished() const {
    if (run_.seconds > 0) return clock_.elapsed() >= run_.seconds * 1000;
    return actions_ >= run_.steps;
  }

  // Closes a menu or dialog an action left open; true when there was one.
  bool close_open_dialog() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      return true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Now and then a key first, so dialogs see input too. It is posted, not sent: a key
      // that opens a further dialog must not hold this handler, which closes that one too.
      if (pick(3) == 0) {
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        const Qt::Key key = KEYS[pick(std::size(KEYS))];
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
      } else {
        modal->close();
      }
      return true;
    }
    return false;
  }

  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

  QWidget* some_window() {
    Morvane& frame = *program_.frame;
    const QList<QMdiSubWindow*> subs = frame.mdi()->subWindowList();
    const size_t n = static_cast<size_t>(subs.size());
    const size_t choice = pick(n + 2);
    if (choice < n) return subs[static_cast<qsizetype>(choice)]->widget();
    if (choice == n && frame.transport()) return frame.transport();
    return &frame;
  }

  void act() {
    Morvane& frame = *program_.frame;
    switch (pick(4)) {
      case 0:
        frame.run_command(command_ids()[pick(command_ids().size())]);
        break;
      case 1: {
        QWidget* w = some_window();
        if (QMdiSubWindow* sub = frame.subwindow_of(w)) frame.mdi()->setActiveSubWindow(sub);
        QTest::keyClick(w, KEYS[pick(std::size(KEYS))], MODIFIERS[pick(std::size(MODIFIERS))]);
        break;
      }
      case 2: {
        QWidget* w = some_window();
        const QPoint at(int(pick(std::max(1, w->width()))), int(pick(std::max(1, w->height()))));
        const Qt::MouseButton button = pick(4) == 0 ? Qt::RightButton : Qt::LeftButton;
        if (pick(5) == 0)
          QTest::mouseDClick(w, button, {}, at);
        else
          QTest::mouseClick(w, button, {}, at);
        break;
      }
      default: {
        // Open a menu and choose an item the way a user does, F1 now and then.
        const QList<QAction*> menus = frame.menuBar()->actions();
        QMenu* menu = menus[qsizetype(pick(size_t(menus.size())))]->menu();
        const QList<QAction*> items = menu->actions();
        QAction* item = items[qsizetype(pick(size_t(items.size())))];
        if (item->isSeparator() || !item->isEnabled() || excluded(item->data().toInt())) break;
        if (pick(6) == 0) frame.enter_help_mode();
        item->trigger();
        break;
      }
    }
  }

  Program& program_;
  MonkeyRun run_;
  std::mt19937 random_;
  QElapsedTimer clock_;
  int actions_ = 0;
};

}  // namespace

int run_monkey(Program& program, const MonkeyRun& run) {
  // Questions get a random answer, but never the one that saves over the song's file.
  std::mt19937 answers(run.seed ^ 0x9E3779B9u);
  program.host.set_box_presenter(
      [answers](std::string_view text, std::string_view, Buttons b) mutable {
        if (b == Buttons::Ok) return int(ANSWER_OK);
        if (text.find("Save") != std::string_view::npos ||
            text.find("Replace") != std::string_view::npos)
          return b == Buttons::YesNoCancel ? int(ANSWER_CANCEL) : int(ANSWER_NO);
        const int choices[] = {ANSWER_YES, ANSWER_NO, ANSWER_CANCEL, ANSWER_OK};
        const int n = b == Buttons::YesNoCancel ? 3 : b == Buttons::YesNo ? 2 : 2;
        const int a = choices[answers() % n];
        return b == Buttons::OkCancel ? (a == ANSWER_YES ? int(ANSWER_OK) : int(ANSWER_CANCEL)) : a;
      });
  return Monkey(program, run).go();
}

}  // namespace morvane
