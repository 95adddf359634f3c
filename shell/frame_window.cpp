// The frame window and its client area.
#include "shell/frame_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>

#include "commands/command_table.h"
#include "files/open_file.h"
#include "session/session.h"
#include "shell/dialogs/incbtn_library.h"
#include "shell/dialogs/template_dialog.h"
#include "shell/mrvres.h"
#include "shell/program_dir.h"
#include "shell/qt_host.h"
#include "shell/screen_class.h"
#include "shell/window_factory.h"
#include "tools/demo_song.h"

namespace morvane {

namespace {

// A permanent child is minimised when the user closes it; it lives as long as the frame.
class PermanentSubWindow : public QMdiSubWindow {
 public:
  using QMdiSubWindow::QMdiSubWindow;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps the subwindow and its editor alive, so the pointers the registry
    // holds to the permanent children stay valid.
    event->ignore();
    showMinimized();
  }
};

struct PermanentChild {
  const char* cls;
  const char* title;
  const char* icon;
};
constexpr PermanentChild PERMANENT_CHILDREN[] = {
    {"TrkSheet", "Track Sheet", "trksheet"},
    {"SongEdit", "Song Editor", "songedit"},
    {"Tempo", "Tempo Map", "tempo"},
};

}  // namespace

FrameClient::FrameClient(QWidget* parent, int bar_height)
    : QWidget(parent), mdi_(new QMdiArea(this)), bar_height_(bar_height) {
  mdi_->setObjectName("mdiclient");
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void FrameClient::set_transport(QWidget* transport) {
  transport_ = transport;
  // The bar and the area do not overlap; the bar below paints first, which gives the track
  // sheet's first picture, drawn on a side thread, the bar's paint to get ready in.
  transport_->lower();
  resizeEvent(nullptr);
}

void FrameClient::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  mdi_->setGeometry(0, bar_height_, w, std::max(0, h - bar_height_));
  // The bar reaches one pixel past the left, top and right edges, which hides its outer border
  // there. With a height of 40 it covers y -1 to 39, and the MDI area starts at 40.
  if (transport_) transport_->setGeometry(-1, -1, w + 2, bar_height_ + 1);
}

Morvane::Morvane(QtHost& host, int screen_class)
    : host_(host),
      screen_class_(screen_class),
      client_(new FrameClient(this, bar_height(screen_class))),
      registry_([&host] { host.beep(); }) {
  setObjectName("Morvane");
  setWindowIcon(mrvres::icon("MrvIcon"));
  setCentralWidget(client_);
  // The default place: most of the screen, so the tiled children have room, and wide enough
  // for the whole transport bar, which is laid out for the screen's width (75 of its 80 cw).
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // A 1600 by 960 area gives margins of 40 and 60, so the frame is 1520 by 840. With a cw of
    // 1600 / 80 = 20 that is 76 cw wide, just over the 75 the bar needs.
    const int side = area.width() / 40;
    const int top = area.height() / 16;
    setGeometry(area.adjusted(side, top, -side, -top));
  }
  SetMainTitle(QString());
  host_.set_registry(&registry_);
  host_.set_active_window_sink(
      [this](int command, int32_t param) { send_midi_input(command, param); });
  // The dialogs' increment buttons come from INCBTN, loaded for as long as the frame lives.
  dialogs::load_incbtn(program_dir());
  build_menu();
}

Morvane::~Morvane() {
  // The sink captured this in the constructor, so it must be cleared before the frame goes, or
  // later MIDI input would call into a destroyed object.
  host_.set_active_window_sink(nullptr);
  dialogs::unload_incbtn();
}

// MIDI input while nothing records: the focused entry of an open dialog takes it first, else
// the active editor window.
void Morvane::send_midi_input(int command, int32_t param) {
  if (dialogs::send_midi_input_to_dialog(command, param)) return;
  if (QMdiSubWindow* sub = mdi()->activeSubWindow()) post_view_event(sub->widget(), command, param);
}

// Runs in the constructor, before the setters have supplied any handler. The lambdas therefore
// read the members when they are called, and until a state handler is set each item gets a default
// CommandState.
void Morvane::build_menu() {
  MenuHandlers handlers;
  handlers.run = [this](int id) { run_command(id); };
  handlers.state = [this](int id) { return command_state_ ? command_state_(id) : CommandState{}; };
  // Switching help mode on and then running the id makes run_command send it to the help handler
  // instead of carrying it out.
  handlers.help = [this](int id) {
    enter_help_mode();
    run_command(id);
  };
  handlers.window_menu_opening = [this](QMenu* menu) { fill_window_list(menu); };
  window_menu_ = build_menu_bar(menuBar(), read_menu(MENU_RESOURCE), handlers);
  for (const Accelerator& a : read_accelerators(ACCELERATOR_RESOURCE)) {
    auto* shortcut = new QShortcut(a.key, this);
    shortcut->setContext(Qt::WindowShortcut);
    // Accelerators use run_command like the menu does, so help mode applies to them too. The id is
    // copied into the lambda because a lasts only for one pass of the loop.
    connect(shortcut, &QShortcut::activated, this, [this, id = a.id] { run_command(id); });
  }
}

void Morvane::fill_window_list(QMenu* menu) {
  // Takes out just the entries added last time, including their separator, so the menu's fixed
  // commands stay in place.
  for (QAction* a : window_list_) {
    menu->removeAction(a);
    delete a;
  }
  window_list_.clear();
  const QList<QMdiSubWindow*> subs = mdi()->subWindowList();
  if (subs.isEmpty()) return;
  window_list_ << menu->addSeparator();
  for (int i = 0; i < subs.size(); ++i) {
    QAction* a = menu->addAction(QString("&%1 %2").arg(i + 1).arg(subs[i]->windowTitle()));
    // Only the active window carries a mark, so the others show no empty box.
    a->setCheckable(subs[i] == mdi()->activeSubWindow());
    a->setChecked(a->isCheckable());
    // The subwindow may be destroyed between filling the menu and choosing the entry. The QPointer
    // is then null and the choice does nothing.
    connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(subs[i])] {
      if (!sub) return;
      if (sub->isMinimized()) sub->showNormal();
      mdi()->setActiveSubWindow(sub);
    });
    window_list_ << a;
  }
}

// Takes a snapshot of the session, dialogs and help topic handler, so these must be set before the
// windows that need them are made. run_command instead goes through this, so a command handler set
// later still takes effect.
WindowContext Morvane::context() {
  WindowContext c{session_ ? &session_->song : nullptr, &host_, &registry_, this, session_};
  c.dialogs = dialogs_;
  c.screen_class = screen_class_;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    c.cw = std::max(1, screen->size().width() / 80);
  c.run_command = [this](int id) { run_command(id); };
  c.show_help_topic = help_topic_handler_;
  c.bitmap = mrvres::bitmap;
  c.cursor = mrvres::cursor;
  return c;
}

void Morvane::create_transport_bar() {
  QWidget* bar = make_window("Transport", context(), client_);
  bar->setWindowTitle("Transport");
  // Sets the bar's geometry before it is shown, so it first appears in its final place.
  client_->set_transport(bar);
  bar->show();
}

QMdiSubWindow* Morvane::add_child(QWidget* window, const QString& icon) {
  // Made in the area's viewport, where it is to live: joining the area from outside lays its
  // title bar out again at each step of the change of parent, eliding the title every time.
  auto* sub = new PermanentSubWindow(mdi()->viewport());
  window->setWindowTitle(QString());
  sub->setWidget(window);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->setWindowIcon(mrvres::icon(icon));
  mdi()->addSubWindow(sub);
  return sub;
}

void Morvane::create_permanent_children() {
  QWidget* made[std::size(PERMANENT_CHILDREN)] = {};
  for (size_t i = 0; i < std::size(PERMANENT_CHILDREN); ++i) {
    made[i] = make_window(PERMANENT_CHILDREN[i].cls, context(), nullptr);
    ready_first_picture_ahead(*made[i]);
    add_child(made[i], PERMANENT_CHILDREN[i].icon)->showMinimized();
  }
  registry_.set_permanent({made[0], made[1], made[2]});
  made[0]->setFocus();
}

void Morvane::title_permanent_children() {
  const ViewRegistry::Permanent& p = registry_.permanent();
  QWidget* const made[] = {p.track_sheet, p.song_editor, p.tempo_map};
  for (size_t i = 0; i < std::size(PERMANENT_CHILDREN); ++i) {
    if (!made[i]) continue;
    const QString title = PERMANENT_CHILDREN[i].title;
    made[i]->setWindowTitle(title);
    subwindow_of(made[i])->setWindowTitle(title);
  }
}

QMdiSubWindow* Morvane::subwindow_of(QWidget* window) const {
  // Works because an MDI subwindow is the direct parent of its editor. A null window, or one with
  // another kind of parent, gives null.
  return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

void Morvane::SetMainTitle(const QString& song_name) {
  setWindowTitle(main_title(song_name));
}

}  // namespace morvane

namespace morvane {

void Morvane::run_command(int id) {
  if (help_mode_) {
    // Cleared before the handler is called, so help mode covers a single command, even when no
    // help handler is set.
    help_mode_ = false;
    if (help_handler_) help_handler_(id);
    return;
  }
  if (command_handler_) command_handler_(id);
}

void Morvane::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    // Goes through run_command, so F1 pressed in help mode asks for the help of the index command
    // itself.
    run_command(commands::CMD_HELP_INDEX);
    return;
  }
  if (key_handler_) key_handler_(event);
}

void Morvane::changeEvent(QEvent* event) {
  // Qt sends this event both when the window gains and when it loses activation; isActiveWindow
  // keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && activation_handler_)
    activation_handler_();
  QMainWindow::changeEvent(event);
}

void Morvane::closeEvent(QCloseEvent* event) {
  // Without a guard the frame closes unasked.
  if (close_guard_ && !close_guard_()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace morvane
