// The screenshot scenes: each step runs from the event loop, so a modal dialog a command opens
// keeps running while the later steps picture it and close it.
#include "shell/scene_runner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "shell/frame_commands.h"
#include "shell/frame_window.h"

namespace morvane {

namespace {

constexpr int STEP_PAUSE_MS = 150;

QWidget* key_target() {
  if (QWidget* w = QApplication::activePopupWidget()) return w;
  if (QWidget* w = QApplication::activeModalWidget())
    return w->focusWidget() ? w->focusWidget() : w;
  if (QWidget* w = QApplication::focusWidget()) return w;
  return QApplication::activeWindow();
}

void press(const QKeySequence& keys) {
  for (int i = 0; i < keys.count(); ++i) {
    const QKeyCombination k = keys[i];
    QWidget* target = key_target();
    if (!target) return;
    QKeyEvent down(QEvent::KeyPress, k.key(), k.keyboardModifiers());
    QApplication::sendEvent(target, &down);
    if (QWidget* after = key_target()) {
      QKeyEvent up(QEvent::KeyRelease, k.key(), k.keyboardModifiers());
      QApplication::sendEvent(after, &up);
    }
  }
}

QString without_mnemonic(QString text) {
  return text.remove('&');
}

}  // namespace

SceneRunner::SceneRunner(Morvane& frame, FrameCommands& commands, const QString& scene_file,
                         const QString& shots_dir)
    : frame_(frame), commands_(commands), scene_file_(scene_file), shots_dir_(shots_dir) {
  QFile f(scene_file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    fail("cannot read the scene");
    return;
  }
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty() && !line.startsWith('#')) steps_ << line;
  }
  QDir().mkpath(shots_dir_);
  QTimer::singleShot(STEP_PAUSE_MS, this, [this] { next(); });
}

void SceneRunner::next() {
  if (at_ >= steps_.size()) {
    QApplication::exit(0);
    return;
  }
  const QStringList words = steps_[at_++].split(' ', Qt::SkipEmptyParts);
  const int pause = run(words);
  if (pause >= 0) QTimer::singleShot(pause, this, [this] { next(); });
}

int SceneRunner::run(const QStringList& words) {
  const QString& verb = words[0];
  const QString rest = words.mid(1).join(' ');
  if (verb == "size" && words.size() == 3) {
    // At the screen's corner, so that a frame as large as the screen is pictured whole.
    frame_.move(0, 0);
    frame_.resize(words[1].toInt(), words[2].toInt());
  } else if (verb == "open") {
    commands_.open_song(rest == "demo" ? QString() : QDir(MORVANE_SOURCE_DIR).filePath(rest));
  } else if (verb == "command") {
    const int id = rest.toInt();
    // Run from the loop, so a dialog the command opens does not hold up the scene.
    QTimer::singleShot(0, &frame_, [this, id] { frame_.run_command(id); });
  } else if (verb == "menu") {
    for (QAction* a : frame_.menuBar()->actions())
      if (without_mnemonic(a->text()) == without_mnemonic(rest))
        frame_.menuBar()->setActiveAction(a);
  } else if (verb == "system-menu") {
    if (QMdiSubWindow* sub = frame_.mdi()->activeSubWindow()) sub->showSystemMenu();
  } else if (verb == "focus") {
    focus(rest);
  } else if (verb == "key") {
    // From the loop too: a key may open a dialog.
    QTimer::singleShot(0, &frame_, [rest] { press(QKeySequence(rest)); });
  } else if (verb == "wait") {
    return rest.toInt();
  } else if (verb == "shot") {
    shot(rest);
  } else {
    fail("unknown step: " + words.join(' '));
    return -1;
  }
  return STEP_PAUSE_MS;
}

void SceneRunner::focus(const QString& class_name) {
  for (QWidget* w : frame_.findChildren<QWidget*>())
    if (QString(w->metaObject()->className()).endsWith("::" + class_name)) {
      frame_.activateWindow();
      w->setFocus();
      return;
    }
  fail("no window of class " + class_name);
}

void SceneRunner::shot(const QString& name) {
  // The screen shows menus and dialogs over the frame; the picture is cut to the frame and
  // the menu, dialog or window in front.
  QRect area = frame_.frameGeometry();
  for (QWidget* w : {QApplication::activePopupWidget(), QApplication::activeModalWidget(),
                     QApplication::activeWindow()})
    if (w && w->isVisible()) area |= w->frameGeometry();
  QScreen* screen = QGuiApplication::primaryScreen();
  QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  if (picture.isNull()) picture = frame_.grab();
  const QString path = QDir(shots_dir_).filePath(name + ".png");
  if (!picture.save(path)) fail("cannot write " + path);
  std::printf("%s\n", qPrintable(path));
}

void SceneRunner::fail(const QString& why) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(scene_file_), qPrintable(why));
  QApplication::exit(1);
}

}  // namespace morvane
