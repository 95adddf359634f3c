// The frame window and its client area.
#include "shell/frame_window.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

#include "files/open_file.h"
#include "shell/mrvres.h"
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
    event->ignore();
    showMinimized();
  }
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
  resizeEvent(nullptr);
}

void FrameClient::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  mdi_->setGeometry(0, bar_height_, w, std::max(0, h - bar_height_));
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
  SetMainTitle(QString());
  host_.set_registry(&registry_);
}

WindowContext Morvane::context() {
  return WindowContext{song_, &host_, &registry_, this};
}

void Morvane::create_transport_bar() {
  QWidget* bar = make_window("Transport", context(), client_);
  bar->setWindowTitle("Transport");
  client_->set_transport(bar);
  bar->show();
}

QMdiSubWindow* Morvane::add_child(QWidget* window, const QString& title, const QString& icon) {
  auto* sub = new PermanentSubWindow;
  sub->setWidget(window);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setWindowTitle(title);
  sub->setWindowTitle(title);
  sub->setWindowIcon(mrvres::icon(icon));
  mdi()->addSubWindow(sub);
  return sub;
}

void Morvane::create_permanent_children() {
  struct Child {
    const char* cls;
    const char* title;
    const char* icon;
  };
  static constexpr Child CHILDREN[] = {
      {"TrkSheet", "Track Sheet", "trksheet"},
      {"SongEdit", "Song Editor", "songedit"},
      {"Tempo", "Tempo Map", "tempo"},
  };
  QWidget* made[3] = {};
  for (int i = 0; i < 3; ++i) {
    made[i] = make_window(CHILDREN[i].cls, context(), nullptr);
    QMdiSubWindow* sub = add_child(made[i], CHILDREN[i].title, CHILDREN[i].icon);
    sub->showMinimized();
  }
  registry_.set_permanent({made[0], made[1], made[2]});
  made[0]->setFocus();
}

QMdiSubWindow* Morvane::subwindow_of(QWidget* window) const {
  return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

void Morvane::SetMainTitle(const QString& song_name) {
  setWindowTitle(main_title(song_name));
}

}  // namespace morvane

namespace morvane {

void Morvane::run_command(int id) {
  if (command_handler_) command_handler_(id);
}

bool Morvane::open_song(const QString& path) {
  if (!song_) return false;
  if (path.isEmpty()) {
    song::new_song(*song_);
    if (!cli::build_demo_song(*song_)) return false;
    song_name_.clear();
  } else {
    if (!files::open_file(*song_, path.toStdString(), files::OpenOptions{})) return false;
    song_name_ = path;
  }
  SetMainTitle(song_name_);
  registry_.RefreshAll(1);
  return true;
}

}  // namespace morvane
